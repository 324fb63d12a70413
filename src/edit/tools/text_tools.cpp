/*
 * Carries out the checked text tool at the press position. RunClick looks up the runs under the
 * press and BlockClick the block around it; both then branch on the tool's name, and a finished
 * edit usually goes through Changed, which marks the document modified and repaints. The move
 * tools only fill drag_ at the press; Release turns the pointer's travel into one edit, and Cancel
 * drops it. Object numbers are 0-based in the hit results but 1-based in drag_ and DragFields.
 */
#include "edit/tools/text_tools.h"

#include "edit/gestures/area_drags.h"
#include "edit/gestures/predicates.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/transform_writers.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/new_text.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/text_to_outlines.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "edit/undo_states.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// A left edge of this value means that there is no rectangle. It also starts a union, where min
// and max replace it with the first real edge.
constexpr int32_t kUnset = 999999999;

bool HasRect(const TRect& r) { return r.left != kUnset && r.left <= r.right && r.top <= r.bottom; }

}  // namespace

std::vector<size_t> TextRunsAt(DocumentState& doc, int32_t n, int32_t x, int32_t y) {
    std::vector<size_t> hits;
    const ViewGeometry v = PageViewOf(doc, n);
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjText) continue;
        const TRect r = TextRunRect(t, v);
        if (HasRect(r) && PointInRect(x, y, r.left, r.top, r.right, r.bottom)) hits.push_back(i);
    }
    return hits;
}

// Walks the records backwards, so an end marker opens a block, the runs before it widen the box,
// and the begin marker tests it. With BT at 4, runs at 5 and 6 and ET at 7, end becomes 7, the box
// joins 6 and 5, and a press inside returns 4 and 7. A block whose runs have no usable rectangle
// is not hit. Records passed on the way lose their highlight.
std::optional<TextBlockHit> TextBlockAt(DocumentState& doc, int32_t n, int32_t x, int32_t y) {
    const ViewGeometry v = PageViewOf(doc, n);
    TRect box{kUnset, kUnset, -kUnset, -kUnset};
    size_t end = 0;
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n) continue;
        t.highlighted = false;
        if (t.objtyp == kObjText) {
            const TRect r = TextRunRect(t, v);
            if (!HasRect(r)) continue;
            box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
        } else if (t.objtyp == kObjEndText) {
            box = TRect{kUnset, kUnset, -kUnset, -kUnset};
            end = i;
        } else if (t.objtyp == kObjBeginText && box.left != kUnset &&
                   PointInRect(x, y, box.left, box.top, box.right, box.bottom)) {
            return TextBlockHit{i, end, box};
        }
    }
    return std::nullopt;
}

// The repaint comes in both cases, so a cancelled dialog or a refused edit still refreshes the
// view.
void TextTools::Changed(bool done) {
    if (done) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    view_.Repaint();
}

// Deletes the run first and asks for the new text afterwards, so the old position has to be read
// before editRun: later the record at index may be another one.
void TextTools::Replace(const PressValues& p, size_t index) {
    const ttext& t = doc_.texte[index];
    const float xp = t.xp, yp = t.yp - t.hoch;
    // Shows later whether the deletion left a state to go back to; without a new one, undoing
    // would take back an earlier edit.
    const size_t states = doc_.undo.undopages.size();
    if (!editRun || !editRun(index, true, false)) return;
    view_.ContentChanged();
    // The new text goes where the old one started.
    const ViewGeometry v = PageViewOf(doc_, p.page);
    const auto x = static_cast<int32_t>(std::trunc(v.z * (xp - v.apagefx)));
    // Page coordinates count y upwards, the view's pixels downwards, hence the subtraction from
    // the height.
    const auto y = static_cast<int32_t>(std::trunc(p.H - 1 - v.z * (yp - v.apagefy)));
    if (addTextAt && addTextAt(x, y)) {
        Changed(true);
        return;
    }
    // Cancelled: the deleted run comes back.
    if (doc_.undo.undopages.size() > states) RckgngigmachenbiszumgespeichertenZustand1Click(doc_);
    Changed(true);
}

void TextTools::RunClick(const PressValues& p) {
    const ToolModel& t = gestures_.tools;
    std::vector<size_t> hits = TextRunsAt(doc_, p.page, p.X, p.Y);
    if (hits.empty()) return;
    const size_t first = hits.front();
    const ttext& run = doc_.texte[first];
    if (t.Is("TextReplacetext1")) return Replace(p, first);
    // The press only records the run and the starting point; Release writes the move.
    if (t.Is("TextMove1")) {
        drag_ = Drag{};
        drag_.active = true;
        drag_.obj = static_cast<int32_t>(first + 1);
        drag_.from = run.streampos;
        drag_.to = run.streamend2;
        drag_.startx = p.X;
        drag_.starty = p.Y;
        return;
    }
    if (t.Is("TextFont1")) return Changed(font && font(first));
    if (t.Is("TextPosition1")) {
        if (!run.textobj) return;
        const TPageBox& box = doc_.pages[static_cast<size_t>(p.page - 1)].pagebox;
        const float top = std::max(box.y1, box.y2);
        const TMatrixx& m = run.textobj->matrix2;
        // The dialog works in inches, with y measured down from the top of the page box: with the
        // top at 842, a matrix y of 770 is shown as 1.
        const auto at = askPosition ? askPosition(m[4] / 72.0f, (top - m[5]) / 72.0f) : std::nullopt;
        if (at) Changed(PosText(doc_, static_cast<int32_t>(first), at->first, at->second));
        return;
    }
    // Change, delete and conversion take every run under the press; the page is interpreted anew
    // after each, so the runs are looked up again from the last to the first.
    bool changed = false;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        // After an edit the list has been rebuilt, so an index found earlier may lie past its end
        // or name another kind of record.
        if (*it >= doc_.texte.count || doc_.texte[*it].objtyp != kObjText) continue;
        if (t.Is("TextToVectorBtn")) {
            OutlineConversion result;
            changed |= TextToVectorDo(doc_, *it, result);
        } else if (t.Is("Textlschen1") || t.Is("Textandernneu1") || t.Is("Textndern1")) {
            // Delete sets delit, Textandernneu1 sets zusammen, and Textndern1 passes both as
            // false. The right side of |= is evaluated even when changed is already true, so later
            // runs are not skipped.
            changed |= editRun && editRun(*it, t.Is("Textlschen1"), t.Is("Textandernneu1"));
        }
    }
    Changed(changed);
}

void TextTools::BlockClick(const PressValues& p) {
    const ToolModel& t = gestures_.tools;
    view_.SetCursorCode(10);
    const std::optional<TextBlockHit> hit = TextBlockAt(doc_, p.page, p.X, p.Y);
    if (!hit) return;
    const ttext& b = doc_.texte[hit->begin];
    const ttext& e = doc_.texte[hit->end];
    DragFields f;
    f.dragtextfrompos = b.streampos;
    f.dragtextendpos = e.streamend;
    f.dragtextfromobj = static_cast<int32_t>(hit->begin + 1);
    f.dragtextrre = hit->box;
    f.dragtextstartx = hit->box.left;
    f.dragtextendx = hit->box.right;
    // The box counts y down from the top, these two fields up from the bottom: with H 800, a top
    // of 100 becomes 699.
    f.dragtextstarty = p.H - 1 - hit->box.top;
    f.dragtextendy = p.H - 1 - hit->box.bottom;
    if (!PageToEdit(doc_, p.page)) return;
    if (t.Is("Textblocklschen1")) {
        TextEditArgs a;
        a.gfrom = b.streampos;
        // Holds the end at the last byte of the page's content.
        a.gtoo = std::min(e.streamend, doc_.pages[static_cast<size_t>(p.page - 1)].contentlen - 1);
        a.fontnr = a.fontnr2 = 0;
        a.delit = true;
        return Changed(EditTextFromTo(doc_, a, {}).written);
    }
    // The factors are reciprocal, so a right click takes back the enlargement of a left one, apart
    // from rounding.
    if (t.Is("Textblockzoomen1")) return Changed(ZoomTextBlock(doc_, f, p.button == Qt::RightButton ? 1 / 1.1f : 1.1f));
    if (t.Is("TextblockVerschieben1")) {
        drag_ = Drag{};
        drag_.active = true;
        drag_.block = true;
        drag_.from = f.dragtextfrompos;
        drag_.to = f.dragtextendpos;
        drag_.beginobj = f.dragtextfromobj;
        drag_.endobj = static_cast<int32_t>(hit->end + 1);
        drag_.box = hit->box;
        drag_.startx = p.X;
        drag_.starty = p.Y;
        return;
    }
    if (t.Is("TextblockPositionandsize1")) {
        const TPageBox& box = doc_.pages[static_cast<size_t>(p.page - 1)].pagebox;
        const auto at = askBlockPosition ? askBlockPosition(b.matrix0[4] / 72.0f, (box.y2 - b.matrix0[5]) / 72.0f)
                                         : std::nullopt;
        if (!at) return;
        const double s = p.s, z = p.z;
        // The entered inches become a pixel offset, the unit that a mouse drag hands to the same
        // function. With p.s 96 and p.z 100, a block at 144 points sent to 3 inches gives
        // -trunc((144 - 216) * 96 / 72) = 96, a move to the right. The vertical offset works
        // alike, counted downwards.
        f.dragtextmovex = -static_cast<int32_t>(std::trunc((b.matrix0[4] - at->first.first * 72) * s / 72 * z / 100));
        f.dragtextmovey =
            -static_cast<int32_t>(std::trunc((box.y2 - b.matrix0[5] - at->first.second * 72) * s / 72 * z / 100));
        // The size is entered in percent: 150 becomes 1.5, and 100 becomes 1, the factor a plain
        // move uses in Release.
        f.dragpiczoom = at->second / 100;
        return Changed(SetTextBlockDragNow(doc_, f));
    }
    if (t.Is("TextblockRotate1")) {
        const auto angle = askRotation ? askRotation() : std::nullopt;
        if (angle) Changed(SetTextBlockRotation(doc_, f, *angle));
        return;
    }
    if (t.Is("TextBlockSkew1")) {
        const auto skew = askSkew ? askSkew() : std::nullopt;
        if (skew) Changed(SetTextBlockSkew(doc_, f, skew->first, skew->second));
        return;
    }
    if (t.Is("TextBlockMirror1")) return Changed(SetTextBlockMirror(doc_, f, 0));
    if (t.Is("Textblockflip1")) return Changed(SetTextBlockMirror(doc_, f, 1));
    if (t.Is("Textblockndern1") && editBlock) {
        // For a block from record 4 to 7 the editor gets 5 and 8, which stand for the records 5
        // and 6 between the markers.
        const bool changed = editBlock(b.streampos, e.streamend, static_cast<int32_t>(hit->begin + 1),
                                       static_cast<int32_t>(hit->end + 1));
        if (changed) view_.ContentChanged();
        view_.Repaint();
    }
}

// Returns false when no text drag was running, so the caller can tell whether the release was
// used. The drag is copied and switched off first, so it has ended whichever way the method is
// left.
bool TextTools::Release(const PressValues& p) {
    if (!drag_.active) return false;
    const Drag d = drag_;
    drag_.active = false;
    const int32_t dx = p.X - d.startx, dy = p.Y - d.starty;
    // A press without travel writes nothing to the page.
    if (dx == 0 && dy == 0) {
        view_.Repaint();
        return true;
    }
    if (!d.block) {
        Changed(MoveTextObject(doc_, d.obj, dx, dy));
        return true;
    }
    DragFields f;
    f.dragtextfrompos = d.from;
    f.dragtextendpos = d.to;
    f.dragtextfromobj = d.beginobj;
    f.dragtextmovex = dx;
    f.dragtextmovey = dy;
    f.dragpiczoom = 1;
    f.dragtextrre = d.box;
    Changed(PageToEdit(doc_, p.page) && SetTextBlockDragNow(doc_, f));
    return true;
}

// A run's box is worked out from its record, because the press stores none for it; a block, or a
// number outside the list, uses the stored box.
TRect TextTools::DragBox(int32_t page) const {
    if (drag_.block || drag_.obj < 1 || static_cast<uint32_t>(drag_.obj) > doc_.texte.count) return drag_.box;
    return TextRunRect(doc_.texte[static_cast<size_t>(drag_.obj - 1)], PageViewOf(doc_, page));
}

// Nothing has to be undone here, because a move is written only on release.
void TextTools::Cancel() {
    drag_.active = false;
    view_.Repaint();
}

}  // namespace halvora
