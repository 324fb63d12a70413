/*
 * Carries out the tools that work on picture objects: a press finds the pictures under the pointer
 * from the top down, and the action of the picked tool runs on them until one uses up the press.
 * Adding a picture and deleting in an area take two presses instead and share the stored corner
 * and addpicmode between them. Moving a picture starts at the press, is previewed by the moves and
 * is written at the release. Dialogs and editors are optional callbacks; an unset one leaves the
 * document as it was. Edits of these tools end in one common step that marks the document and
 * redraws the view.
 */
#include "edit/tools/picture_tools.h"

#include "edit/objects/picture_maintenance.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/hit_geometry.h"
#include "edit/objects/inplace_picture.h"
#include "edit/objects/picture_commands.h"
#include "edit/objects/selection.h"
#include "edit/objects/transform_writers.h"
#include "edit/objects/view_geometry.h"
#include "edit/gestures/predicates.h"
#include "edit/tools/area_tools.h"
#include "edit/tools/gesture_geometry.h"
#include "foundation/utf.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/inline_image_rewrite.h"
#include "platform/dib/dib_library.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/inline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace halvora {

namespace {

bool IsRectangleTool(const ToolModel& t) {
    return t.Is("Bildhinzufgen1") || t.Is("AddNewPicBtn") || t.Is("DeletePicturesOnAllPages");
}

// The record number is 1-based here while index counts from 0. Both end positions lie two past
// streamend, the same bound the crop hands to SetGraphicsMatrix.
DragFields FieldsOf(const ttext& t, size_t index) {
    DragFields f;
    f.dragdibnr = static_cast<int32_t>(index + 1);
    f.dragpicstartpos = t.streampos;
    f.dragpicendpos = t.streamend + 2;
    f.dragtextfrompos = t.streampos;
    f.dragtextendpos = t.streamend + 2;
    return f;
}

// A picture with pixels of its own in the document (no form, not missing).
bool HasPixels(const DocumentState& doc, const ttext& t) {
    // -1 stands for a picture inline in the page source; it has no entry in bilder.
    if (t.bildnr == -1) return true;
    if (t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count) return false;
    return !doc.pictures.bilder[static_cast<size_t>(t.bildnr)].isform;
}

TBild* RecordOf(DocumentState& doc, const ttext& t) {
    if (t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count) return nullptr;
    return &doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
}

// Other placements of the picture record: other objects naming it, or pages the object list does
// not hold now.
bool PlacedElsewhere(const DocumentState& doc, const ttext& t, size_t index) {
    // Needs a bildnr that is a valid index into bilder, so the crop deals with inline pictures
    // before it asks. The picture's page list counts from 0 and the records from 1: a record on
    // page 3 matches the entry 2.
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& o = doc.texte[i];
        if (i != index && o.objtyp == kObjPicture && o.bildnr == t.bildnr) return true;
    }
    const TBild& b = doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
    for (const TPicPage& p : b.picpages) {
        if (p.page != t.page - 1) return true;
    }
    return false;
}

// Keeps the low byte of each character, since the page source is built from bytes.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (const char16_t c : s) out += static_cast<char>(c & 0xFF);
    return out;
}

}  // namespace

// The pixels of a record are loaded on first demand and stay in the record, so the caller gets a
// pointer it does not own. Null means no picture, a form, or a picture that yielded no pixels.
const dib* PicturePixels(DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return nullptr;
    ttext& t = doc.texte[static_cast<size_t>(index)];
    if (t.objtyp != kObjPicture) return nullptr;
    if (t.bildnr == -1) return DecodedInlinePicture(doc, t);
    TBild* b = RecordOf(doc, t);
    if (!b || b->isform) return nullptr;
    if (!b->di.poi) LoadOnePicture(doc, *b);
    return b->di.poi ? &b->di : nullptr;
}

// Cuts the pixels first and then shrinks the placement by the same share, so the kept part stays
// where it was on the page. The crop is given in picture pixels with both edges included and rows
// counted from the top. The new pixels go to one of three places: into the page source, into a
// record of their own, or into the existing record.
bool CropPictureObject(DocumentState& doc, int32_t index, TRect crop, const NewPictureRecord& addRecord) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return false;
    const auto i = static_cast<size_t>(index);
    if (doc.texte[i].objtyp != kObjPicture) return false;
    if (doc.texte[i].bildnr < -1) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(84),
                                     doc.translation.LanguageMessage(83));
        return false;
    }
    TBild* b = RecordOf(doc, doc.texte[i]);
    if (b && (b->isform || !(b->obj > 0 || b->toinclude))) return false;
    const dib* src = PicturePixels(doc, index);
    if (!src || !PageToEdit(doc, doc.texte[i].page)) return false;
    const int32_t ow = DibWidth(*src), oh = DibHeight(*src), bits = DibBitCount(*src);
    // The corners may come in either order and may lie outside the picture. With 100 columns, a
    // crop from 80 to 20 keeps columns 20 to 80, which is 61 columns because both edges count.
    const int32_t left = std::clamp(std::min(crop.left, crop.right), 0, ow - 1);
    const int32_t right = std::clamp(std::max(crop.left, crop.right), 0, ow - 1);
    const int32_t top = std::clamp(std::min(crop.top, crop.bottom), 0, oh - 1);
    const int32_t bottom = std::clamp(std::max(crop.top, crop.bottom), 0, oh - 1);
    const int32_t nw = right - left + 1, nh = bottom - top + 1;
    // The whole picture is kept: there is nothing to cut, and the page stays unwritten.
    if (nw == ow && nh == oh) return false;
    dib out;
    // A colour table is carried over only up to 8 bits per pixel, and only when it has 1 to 256
    // entries.
    const int32_t colours = bits <= 8 ? DibColorCount(*src) : 0;
    newdib(out, nw, nh, bits, colours > 0 && colours < 257 ? src->pmi->bmiColors.data() : nullptr, colours < 257 ? colours : 0);
    if (!out.poi) return false;
    for (int32_t y = 0; y < nh; ++y) {
        for (int32_t x = 0; x < nw; ++x) setpixel(out, x, y, getpixel(*src, left + x, top + y));
    }
    // The kept part in the unit square of the old placement (y up: the rows below the crop).
    const TMatrixx m{static_cast<float>(nw) / static_cast<float>(ow), 0, 0, static_cast<float>(nh) / static_cast<float>(oh),
                     static_cast<float>(left) / static_cast<float>(ow),
                     static_cast<float>(oh - 1 - bottom) / static_cast<float>(oh)};
    ttext& t = doc.texte[i];
    const int32_t page = t.page;
    const int32_t from = t.streampos;
    // The branches that change the length of the source correct this end. The start stays valid,
    // because the change lies behind it.
    int32_t end = t.streamend + 2;
    // Inline pixels belong to this one placement, so no other object has to be spared.
    if (t.bildnr == -1) {
        if (!t.rare) t.rare = std::make_unique<ttextrare>();
        t.rare->bilddi = std::make_shared<dib>(std::move(out));
        if (!WriteInlineImageNew(doc, t)) return false;
        InterpretPageAgain(doc, t.page - 1);
        // The inline image was written anew: its record moved with it.
        for (size_t k = 0; k < doc.texte.count; ++k) {
            const ttext& o = doc.texte[k];
            if (o.page == t.page && o.objtyp == kObjPicture && o.streampos == from) end = o.streamend + 2;
        }
    } else if (PlacedElsewhere(doc, t, i)) {
        // A picture of its own under a new name for this placement.
        const std::optional<uint32_t> own = addRecord ? addRecord(std::move(out)) : std::nullopt;
        if (!own || *own >= doc.pictures.bilder.count) return false;
        const std::string name = Narrow(doc.pictures.bilder[*own].toincludename) + " Do";
        // streamend is the last position of the old text, hence the + 1. If the old text fills 200
        // to 206 (7 characters) and the new one has 9, end goes from 208 to 210.
        const int32_t old = t.streamend - t.streampos + 1;
        if (!ReCreateVektorPageSrc(doc, from, t.streamend, name, false)) return false;
        end += static_cast<int32_t>(name.size()) - old;
    } else {
        // This is the only placement, so the record itself takes the new pixels. src points at
        // b->di here and must not be read from this line on.
        deldib(b->di);
        b->di = std::move(out);
        b->width = nw;
        b->height = nh;
        if (bits > 2) b->imagemask = false;
        MarkPictureReplaced(*b);
    }
    // Example for m: a 100 x 50 picture cropped to columns 20 to 59 and rows 10 to 29 keeps 40 x
    // 20 pixels. That gives the scale 0.4 and 0.4, the shift 20 / 100 = 0.2 to the right and (50 -
    // 1 - 29) / 50 = 0.4 upwards.
    const bool placed = SetGraphicsMatrix(doc, m, from, end);
    InterpretPageAgain(doc, page - 1);
    // Marked even when the matrix could not be written, because the pixels have been replaced by
    // then.
    SetStateToModified(doc);
    return placed;
}

// Shrinks one side and keeps the left and bottom edges. A square picture in a 200 x 100 rectangle
// would need a height of 200, so the width drops to 100 instead; a 100 x 50 picture in 200 x 300
// gets the height 100. Sizes of zero or less return the rectangle unchanged.
PictureRect FitToAspect(PictureRect r, double picturewidth, double pictureheight) {
    if (picturewidth <= 0 || pictureheight <= 0) return r;
    const double w = r.right - r.left, h = r.top - r.bottom;
    if (w <= 0 || h <= 0) return r;
    const double fitted = w * pictureheight / picturewidth;
    if (fitted < h) {
        r.top = static_cast<float>(r.bottom + fitted);
    } else {
        r.right = static_cast<float>(r.left + h * picturewidth / pictureheight);
    }
    return r;
}

// The filter index is 1-based: "scan" with 6 becomes "scan.jpg". A name that already has an
// extension keeps it, even when it differs from the filter.
std::string WithFilterExtension(std::string file, int32_t filterindex) {
    static constexpr std::array<const char*, 13> kExtensions = {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm",
                                                                ".pcx", ".rle", ".tga", ".tif", ".jp2", ".png"};
    if (filterindex < 1 || filterindex > 13) return file;
    if (std::filesystem::path(file).extension().empty()) file += kExtensions[static_cast<size_t>(filterindex - 1)];
    return file;
}

// The repaint also runs after a failed edit, because the callers may have taken away a highlight
// or ended a drag that is still on the screen.
void PictureTools::Changed(bool done) {
    if (done) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    view_.Repaint();
}

// The result tells Click whether the press is used up: false lets it go on to the next picture
// beneath. The tools handled before the common reset of the highlight decide for themselves
// whether the mark goes.
bool PictureTools::Apply(const PressValues& p, size_t index) {
    const ToolModel& t = gestures_.tools;
    ttext& obj = doc_.texte[index];
    const auto i = static_cast<int32_t>(index);
    if (t.Is("CutPictureBtn")) {
        if (crop) crop(i);
        return false;
    }
    if (t.Is("RecognizeDXFAction") || t.Is("RecognizeLinesAction")) {
        if (HasPixels(doc_, obj) && recognizeLines) recognizeLines(i);
        return false;
    }
    // The editors have nothing to show for a picture without pixels: the same box as from the
    // picture's context menu, and the pictures below are left alone.
    const bool editor = t.Is("PicturesEditpicture1") || t.Is("PicturesEdittextinscannedpicture1");
    if (editor && NotDecodedPictureMessage(doc_, i)) {
        obj.highlighted = false;
        view_.Repaint();
        return true;
    }
    if (t.Is("PicturesEditpicture1")) {
        obj.highlighted = false;
        if (editInEditor) editInEditor(i);
        view_.Repaint();
        return true;
    }
    if (t.Is("PicturesEdittextinscannedpicture1")) {
        // When the editor does not take the picture, it keeps its highlight and the one beneath
        // gets its turn.
        if (!editScanned || !editScanned(i)) return false;
        obj.highlighted = false;
        view_.Repaint();
        return true;
    }
    obj.highlighted = false;
    if (t.Is("Bildzoomen1")) {
        Changed(p.button == Qt::RightButton ? ZoomPicOutClick(doc_, i) : ZoomPicinClick(doc_, i));
    } else if (t.Is("Bildverschieben1")) {
        // Only the starting point is remembered here; the page is not written before Release.
        drag_ = Drag{true, i, QuadBox(RareOf(obj).selectedhhrect), p.X, p.Y};
    } else if (t.Is("PicturesPositionandsize2")) {
        const TPageBox& box = doc_.pages[static_cast<size_t>(p.page - 1)].pagebox;
        // Points become inches, 72 to the inch, and the height is measured down from the top of
        // the page box: with y2 = 792 and matrix0[5] = 576 the dialog is given 3.
        const auto placed = askPosition ? askPosition(obj.matrix0[4] / 72.0f, (box.y2 - obj.matrix0[5]) / 72.0f)
                                        : std::nullopt;
        if (placed) Changed(PosPicClick(doc_, i, placed->x, placed->y, placed->zoompercent));
    } else if (t.Is("PicturesRotate1")) {
        // An empty answer means no edit, yet the press counts as used, so no picture beneath asks
        // again.
        const auto angle = askRotation ? askRotation() : std::nullopt;
        if (angle) Changed(SetPictureRotation(doc_, FieldsOf(obj, index), *angle, true, false, 0, 0));
    } else if (t.Is("PicturesBringtothetopremoveclipingpath1") || t.Is("PicturesBringtothebackbehindthetext1")) {
        Changed(BringPictoTopOrBack(doc_, i, t.Is("PicturesBringtothetopremoveclipingpath1")));
    } else if (t.Is("PicturesMirror1")) {
        Changed(MirrorPicClick(doc_, i));
    } else if (t.Is("PicturesFlip1")) {
        Changed(FlipPicClick(doc_, i));
    } else if (t.Is("PicturesSkew1")) {
        const auto skew = askSkew ? askSkew() : std::nullopt;
        if (skew) Changed(SkewPicClick(doc_, i, skew->first, skew->second));
    } else if (t.Is("Bildspeichernunter1")) {
        // A form has no pixels to save, so the press passes to the picture beneath it.
        if (!HasPixels(doc_, obj)) return false;
        const auto target = askSaveFile ? askSaveFile() : std::nullopt;
        if (target) {
            const std::string file = WithFilterExtension(target->first, target->second);
            if (!SavePicTo(doc_, i, file, target->second)) {
                doc_.services().messages.show(MessageKind::Error,
                                              u"The picture could not be written to " + FromUtf8(file) + u".");
            }
        }
        view_.Repaint();
    } else if (t.Is("PicturesEditpicture2")) {
        const auto file = askReplaceFile ? askReplaceFile() : std::nullopt;
        if (file) Changed(ReplacePicFrom(doc_, i, *file));
    } else if (t.Is("Bildlschen1")) {
        if (PageToEdit(doc_, p.page)) Changed(DelPicFromPageSrc(doc_, obj.streampos, obj.streamend));
    }
    return true;
}

void PictureTools::Click(const PressValues& p) {
    const ViewGeometry v = PageViewOf(doc_, p.page);
    // Counting down meets the topmost picture first. The test comes before the decrement, so the
    // unsigned index reaches 0 without wrapping round.
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& t = doc_.texte[i];
        if (t.page != p.page || t.objtyp != kObjPicture) continue;
        if (!RecordHit(doc_, t, v, p.X, p.Y, false)) continue;
        if (Apply(p, i)) return;
        // Crop and line recognition go on with the pictures below.
    }
}

// The first press stores a corner and the second one completes the rectangle. Between them
// addpicmode is 1, which makes Move redraw the preview instead of highlighting pictures.
void PictureTools::AddClick(const PressValues& p) {
    GestureState& g = gestures_.state;
    const double k = p.k();
    // Pixel rows run down and page points run up, so y is turned over. With zoom 100 and 96 dots
    // per inch k is 0.75: row 199 of 1000 gives (1000 - 1 - 199) * 0.75 = 600 points.
    const auto x = static_cast<float>(p.X * k), y = static_cast<float>((p.H - 1 - p.Y) * k);
    if (g.addpicmode == 0) {
        picleft_ = x;
        pictop_ = y;
        corner_ = {p.X, p.Y};
        g.addpicmode = 1;
        view_.Repaint();
        return;
    }
    // Cleared before the first possible return, so the next press starts a new rectangle whatever
    // becomes of this one.
    g.addpicmode = 0;
    view_.Repaint();
    // Sorting the two corners lets the user draw in any direction.
    PictureRect r{std::min(picleft_, x), std::min(pictop_, y), std::max(picleft_, x), std::max(pictop_, y)};
    // The callback gets the rectangle measured from the lower left corner of the page, without the
    // offset of the page box that is added further down.
    if (!gestures_.tools.Is("AddNewPicBtn")) {
        if (addPicture) addPicture(r);
        return;
    }
    if (r.right <= r.left || r.top <= r.bottom || !PageToEdit(doc_, p.page)) return;
    // A white picture of the rectangle's aspect, 1024 pixels high.
    const auto index = newEmptyPicture ? newEmptyPicture((r.right - r.left) / (r.top - r.bottom)) : std::nullopt;
    if (!index || *index >= doc_.pictures.bilder.count) return;
    const TPageBox& box = doc_.pages[static_cast<size_t>(p.page - 1)].pagebox;
    NewPicture np;
    // A page box need not begin at 0: with x1 = 10 a left edge of 100 becomes 110 in the
    // coordinates of the page source.
    np.picleft = r.left + box.x1;
    np.picright = r.right + box.x1;
    np.picbottom = r.bottom + box.y1;
    np.pictop = r.top + box.y1;
    std::string name;
    for (const char16_t c : doc_.pictures.bilder[*index].toincludename) name += static_cast<char>(c & 0xFF);
    np.name = name;
    np.inback = false;
    Changed(AddNewPic(doc_, np));
}

// The second press applies the drawn rectangle to the pages EditPages hands over. The corners stay
// in page pixels, and each page is tested with its own view geometry.
void PictureTools::AreaDeleteClick(const PressValues& p) {
    GestureState& g = gestures_.state;
    if (g.addpicmode == 0) {
        corner_ = {p.X, p.Y};
        g.addpicmode = 1;
        view_.Repaint();
        return;
    }
    g.addpicmode = 0;
    const TRect area{corner_.x, corner_.y, p.X, p.Y};
    const bool surround = doc_.objectedit.surround;
    const int32_t changed = EditPages(doc_, true, [&](int32_t n) {
        doc_.interp.globalrrepage = n;
        const ViewGeometry v = PageViewOf(doc_, n);
        bool any = false;
        for (ttext& t : doc_.texte) {
            // Cleared on every record, including those skipped below; a selection left from before
            // would otherwise be deleted along with the pictures in the area.
            t.selected = false;
            if (t.page != n || t.objtyp != kObjPicture || !ComputeSelectionQuad(doc_, t, v, QuadVariant::ReRender)) continue;
            // With surround set the box around the picture is tested, otherwise the quad itself,
            // so a turned picture is then judged by its real outline.
            const TTextMarkInt& q = RareOf(t).selectedhhrect;
            t.selected = surround ? RectSelectsRect(true, area, QuadBox(q)) : SchnittRectTextMark(area, q);
            any = any || t.selected;
        }
        // A page without a hit reports no change, and nothing is deleted there.
        return any && DelSelectedObjects(doc_);
    });
    Changed(changed > 0);
}

// True means the release belonged to a picture move, even when it led to no edit.
bool PictureTools::Release(const PressValues& p) {
    if (!drag_.active || !gestures_.tools.In(ToolGroup::NewPic, "Bildverschieben1")) return false;
    const Drag d = drag_;
    // Ended before the checks that can return early, so no drag outlives its release.
    drag_.active = false;
    // The list may have become shorter between press and release.
    if (d.index < 0 || static_cast<uint32_t>(d.index) >= doc_.texte.count) return true;
    // A plain click without movement must not rewrite the page.
    if (p.X == d.startx && p.Y == d.starty) {
        view_.Repaint();
        return true;
    }
    // The stream positions are read now and not at the press, so they fit the present object list.
    // In spite of their names, the two start fields receive the distance moved.
    DragFields f = FieldsOf(doc_.texte[static_cast<size_t>(d.index)], static_cast<size_t>(d.index));
    f.dragpicstartx = p.X - d.startx;
    f.dragpicstarty = p.Y - d.starty;
    f.dragpiczoom = 1;
    Changed(PageToEdit(doc_, p.page) && SetPicBlockDragNow(doc_, f, true));
    return true;
}

void PictureTools::Move(const PressValues& p) {
    const ToolModel& t = gestures_.tools;
    // During a drag or between two presses only the preview changes; cursor and highlights stay as
    // they are.
    if (drag_.active || gestures_.state.addpicmode > 0) {
        view_.Repaint();
        return;
    }
    if (IsRectangleTool(t)) return;
    view_.SetCursorCode(t.Is("Bildverschieben1") ? 9 : t.Is("Bildzoomen1") ? 11 : 10);
    const ViewGeometry v = PageViewOf(doc_, p.page);
    bool marked = false;
    // Only the topmost hit is highlighted, but the loop runs through all records so that old
    // highlights vanish, also on other pages.
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& r = doc_.texte[i];
        if (r.objtyp != kObjPicture) continue;
        const bool hit = !marked && r.page == p.page && RecordHit(doc_, r, v, p.X, p.Y, false);
        r.highlighted = hit;
        marked = marked || hit;
    }
    view_.Repaint();
}

// Nothing has to be undone: neither the drag nor the first corner has touched the document yet.
void PictureTools::Cancel() {
    gestures_.state.addpicmode = 0;
    drag_.active = false;
    view_.Repaint();
}

}  // namespace halvora
