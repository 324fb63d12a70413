// Arranging, copying, restacking and deleting the annotation records of a page.
#include "annotations/field_layout.h"

#include "annotations/comment_links.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "model/modified_state.h"
#include "model/record_copy.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace halvora {

namespace {

// Carries out editing commands on the annotation records of a page: arranging, copying, rotating,
// restacking and deleting them, and emptying the whole document. Page numbers and a page's
// acomment count from 1, with acomment 0 for no current record, while list indexes count from 0.
// Commands work on the records marked selected or on the current one, and mark the document
// modified only when something changed. Adding or deleting records can move the others, so the
// commands that do so go by index, while the rest hold pointers for the length of one call.
bool IsTextMarkup(int32_t kind) {
    return kind == kAnnotStrikeOut || kind == kAnnotHighlight || kind == kAnnotUnderline;
}

TPageRec* PageOf(DocumentState& doc, int32_t page) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return nullptr;
    return &doc.pages[static_cast<size_t>(page - 1)];
}

TComment* CurrentOf(TPageRec& p) {
    if (p.acomment < 1 || static_cast<uint32_t>(p.acomment) > p.comments.count) return nullptr;
    return &p.comments[static_cast<size_t>(p.acomment - 1)];
}

// The pointers lead into the page's list and hold only while no record is added or deleted.
std::vector<TComment*> Selected(TPageRec& p) {
    std::vector<TComment*> out;
    for (TComment& c : p.comments)
        if (c.selected) out.push_back(&c);
    return out;
}

// Both corners move by the same amount, so the size stays.
void MoveBy(TComment& c, float dx, float dy) {
    c.x1 += dx, c.x2 += dx;
    c.y1 += dy, c.y2 += dy;
}

bool Changed(DocumentState& doc, bool changed) {
    if (changed) SetStateToModified(doc);
    return changed;
}

// A state name no appearance of the page uses and none given before in this command: "/" and
// random lower-case letters, one more letter while the name is taken.
std::u16string NewStateName(const std::set<std::u16string>& taken, std::minstd_rand& random) {
    // The name grows by a letter for each clash, so the loop ends at the latest when it is longer
    // than every taken name: "/k" may become "/kq".
    std::uniform_int_distribution<int> letter(0, 25);
    std::u16string name = u"/";
    do {
        name += static_cast<char16_t>(u'a' + letter(random));
    } while (taken.contains(name));
    return name;
}

// The /AS text (tokens each followed by CR LF) with one state name replaced.
std::u16string RenameToken(const std::u16string& text, const std::u16string& from, const std::u16string& to) {
    // Whole tokens are compared, so renaming "/A" leaves "/AB" alone. "/A", CR LF, "/Off", CR LF
    // keeps its line ends and changes only the first token; a last token without CR LF gets none.
    std::u16string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string token = text.substr(at, end - at);
        out += token == from ? to : token;
        if (end < text.size()) out += u"\r\n";
        at = end + 2;
    }
    return out;
}

// A kid marked byflex is matched by the id flex; otherwise object and generation number decide,
// and then only for a record with readed set, since a new copy has zeros there.
bool NamesRecord(const TComKid& k, const TComment& c) {
    return k.byflex ? k.flex == c.flex : c.readed && k.obj == c.comobj && k.gen == c.comgen;
}

}  // namespace

// Has to run before the record is freed or removed, as it takes the object number from it. A copy,
// with readed false and comobj 0, adds nothing to the list.
void ForgetCommentObject(DocumentState& doc, const TComment& com) {
    if (com.readed && com.comobj > 0) doc.saveinputs.dels.push_back(com.comobj);
}

// Every selected record moves to the smallest left or top edge among them. Left edges at 50, 80
// and 120 move by 0, -30 and -70.
bool AlignSelected(DocumentState& doc, int32_t page, AlignEdge edge) {
    TPageRec* p = PageOf(doc, page);
    if (!p) return false;
    const std::vector<TComment*> sel = Selected(*p);
    float least = 1000000;
    for (const TComment* c : sel) least = std::min(least, edge == AlignEdge::Left ? c->x1 : c->y1);
    bool changed = false;
    for (TComment* c : sel) {
        const float d = least - (edge == AlignEdge::Left ? c->x1 : c->y1);
        if (d == 0) continue;
        MoveBy(*c, edge == AlignEdge::Left ? d : 0, edge == AlignEdge::Top ? d : 0);
        changed = true;
    }
    return Changed(doc, changed);
}

// The tallest selected record gives the height. Each y1 stays and only y2 moves; a height of 0, as
// with an empty selection, changes nothing.
bool MakeSameHeight(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (!p) return false;
    const std::vector<TComment*> sel = Selected(*p);
    float height = 0;
    for (const TComment* c : sel) height = std::max(height, c->y2 - c->y1);
    if (height == 0) return false;
    bool changed = false;
    for (TComment* c : sel) {
        if (c->y2 == c->y1 + height) continue;
        c->y2 = c->y1 + height;
        changed = true;
    }
    return Changed(doc, changed);
}

bool MakeEqualSpacing(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (!p) return false;
    std::vector<TComment*> fields;
    for (TComment* c : Selected(*p))
        if (!IsTextMarkup(c->kind)) fields.push_back(c);
    // The two outer records keep their places, so there must be a third one between them to move.
    if (fields.size() < 3) return false;
    bool changed = false;
    // Left edges and top edges are spread each on their own.
    for (const bool horizontal : {true, false}) {
        auto edge = [horizontal](TComment* c) -> float& { return horizontal ? c->x1 : c->y1; };
        // Each direction sorts afresh, because the order from left to right need not be the order
        // from top to bottom. Records with equal edges keep their list order.
        std::vector<TComment*> order = fields;
        std::stable_sort(order.begin(), order.end(), [&](TComment* a, TComment* b) { return edge(a) < edge(b); });
        const float least = edge(order.front()), most = edge(order.back());
        const auto n = static_cast<float>(order.size() - 1);
        for (size_t k = 0; k < order.size(); ++k) {
            TComment* c = order[k];
            // The old edge is kept in ox1 or oy1 even for a record that stays. With edges 10, 20
            // and 70 the step is 60 / 2 = 30, so the middle one moves to 40.
            const float old = edge(c);
            const float now = least + static_cast<float>(k) * (most - least) / n;
            (horizontal ? c->ox1 : c->oy1) = old;
            if (now == old) continue;
            MoveBy(*c, horizontal ? now - old : 0, horizontal ? 0 : now - old);
            changed = true;
        }
    }
    return Changed(doc, changed);
}

bool PositionCurrentAnnotation(DocumentState& doc, int32_t page, float left, float top) {
    TPageRec* p = PageOf(doc, page);
    TComment* c = p ? CurrentOf(*p) : nullptr;
    if (!c) return false;
    // The old place is recorded before the comparison, so it is set even when the call returns
    // false.
    c->ox1 = c->x1, c->oy1 = c->y1;
    if (left == c->x1 && top == c->y1) return false;
    MoveBy(*c, left - c->x1, top - c->y1);
    return Changed(doc, true);
}

// Returns the number of copies made. Copy k lies k times the spacing from its source: with yspace
// 20 and nr 3 the copies are shifted by 20, 40 and 60. The copies end up selected and their
// sources do not.
int32_t MakeAnnotationCopies(DocumentState& doc, int32_t page, int32_t nr, float xspace, float yspace,
                             std::minstd_rand& random) {
    TPageRec* p = PageOf(doc, page);
    if (!p || nr <= 0) return 0;
    // Copies are appended behind this count, so the loop does not copy them again.
    const uint32_t before = p->comments.count;
    // On-state names already in use on the page: a copy's new name must differ from all of them,
    // or two choices of one radio group would switch together.
    std::set<std::u16string> taken;
    for (const TComment& c : p->comments)
        for (const TComAppearance& a : c.apps) taken.insert(a.statename);
    int32_t made = 0;
    for (uint32_t i = 0; i < before; ++i) {
        if (!p->comments[i].selected || p->comments[i].kind == kAnnotNone || IsTextMarkup(p->comments[i].kind)) continue;
        for (int32_t k = 1; k <= nr; ++k) {
            TComment* copy = p->comments.Add();
            const TComment& source = p->comments[i];  // after the add: the list may have moved
            CopyComment(source, *copy, true);
            copy->quads.Clear();
            // The kids listed there belong to the source; kept in the copy, they would be claimed
            // by two parents.
            if (copy->lists) copy->lists->ckids.Clear();
            // One map serves all appearances of the copy, so those that shared a state name share
            // the new one too. Empty names and "/Off" stay.
            std::map<std::u16string, std::u16string> renamed;
            for (TComAppearance& a : copy->apps) {
                a.toread = false;
                if (a.statename.empty() || a.statename == u"/Off") continue;
                auto [it, fresh] = renamed.try_emplace(a.statename);
                if (fresh) {
                    it->second = NewStateName(taken, random);
                    taken.insert(it->second);
                }
                a.statename = it->second;
            }
            // The checked state and the /AS text have to follow, or they would name states the
            // copy no longer has. A new name is never one of the old ones, so no token is renamed
            // twice.
            for (const auto& [from, to] : renamed) {
                if (copy->checkedstate == from) copy->checkedstate = to;
                copy->texts.Edit().appearstate = RenameToken(copy->texts->appearstate, from, to);
            }
            MoveBy(*copy, static_cast<float>(k) * xspace, static_cast<float>(k) * yspace);
            // The copy has no object in the file yet. Keeping the source's numbers would make a
            // later deletion of the copy drop the source's object.
            copy->readed = false;
            copy->comsetted = false;
            copy->compos = 0, copy->compossetted = false;
            copy->appobj = 0;
            copy->popupobj = 0, copy->popupgen = 0;
            copy->comobj = 0, copy->comgen = 0;
            copy->selected = true;
            // The new id is drawn with the copy already in the list, so no record shares it.
            copy->flex = -1;
            copy->flex = getnewflex(p->comments, random);
            const int32_t flex = copy->flex;
            ++made;
            if (p->comments[i].parentsetted) {
                if (const auto parent = FindParent(doc, CommentPos{static_cast<uint32_t>(page - 1), i}, true)) {
                    // The parent lists the new kid by flex because the copy has no object number.
                    TComKid* kid = EditLists(CommentAt(doc, *parent)).ckids.Add();
                    kid->flex = flex;
                    kid->byflex = true;
                }
            }
        }
        p->comments[i].selected = false;
    }
    if (made == 0) return 0;
    p->acomment = 0;
    SetStateToModified(doc);
    return made;
}

// Left adds 90 degrees and right adds 270, each modulo 360, so 270 turned left gives 0 and 0
// turned right gives 270. A record with any other angle is skipped.
bool RotateSelected(DocumentState& doc, int32_t page, bool left) {
    TPageRec* p = PageOf(doc, page);
    if (!p) return false;
    bool changed = false;
    for (TComment* c : Selected(*p)) {
        const int32_t r = c->rotate;
        if (r != 0 && r != 90 && r != 180 && r != 270) continue;
        c->rotate = left ? (r + 90) % 360 : (r + 270) % 360;
        c->comchanged = true;
        changed = true;
    }
    return Changed(doc, changed);
}

// Index 0 is the back. The current mark is dropped even when the record is already there and false
// is returned.
bool BringCurrentToBack(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (!p || !CurrentOf(*p)) return false;
    const auto at = static_cast<uint32_t>(p->acomment - 1);
    p->acomment = 0;
    if (at == 0) return false;
    // Going step by step past each neighbour keeps the order of the others: A B C D with C current
    // becomes C A B D.
    for (uint32_t k = at; k > 0; --k) p->comments.Change(static_cast<int32_t>(k), static_cast<int32_t>(k - 1));
    return Changed(doc, true);
}

bool BringCurrentToTop(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (!p || !CurrentOf(*p)) return false;
    const auto at = static_cast<uint32_t>(p->acomment - 1);
    const uint32_t last = p->comments.count - 1;
    if (at == last) return false;
    for (uint32_t k = at; k < last; ++k) p->comments.Change(static_cast<int32_t>(k), static_cast<int32_t>(k + 1));
    // Unlike when sent to the back, the record stays current, under its new number.
    p->acomment = static_cast<int32_t>(last + 1);
    return Changed(doc, true);
}

bool DeleteSelectedAnnotations(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (!p) return false;
    const auto pageindex = static_cast<uint32_t>(page - 1);
    bool changed = false;
    // Walking from the end means a deletion only shifts records that were already visited.
    int64_t i = static_cast<int64_t>(p->comments.count) - 1;
    while (i >= 0) {
        const auto index = static_cast<uint32_t>(i);
        if (!p->comments[index].selected) {
            --i;
            continue;
        }
        // Set when the deletion selects a further record that the walk may already have passed.
        bool again = false;
        TComment& com = p->comments[index];
        if (com.kind == kAnnotPopup) {
            // A popup's /Parent is the annotation it belongs to, not a field: that one stays and
            // loses its popup.
            for (TComment& owner : p->comments) {
                if (owner.popupsetted && (owner.popupflex ? owner.popflex == com.flex
                                                           : com.readed && owner.popupobj == com.comobj && owner.popupgen == com.comgen))
                    owner.popupsetted = false;
            }
        } else if (com.parentsetted) {
            if (const auto parent = FindParent(doc, CommentPos{pageindex, index}, true)) {
                TComment& field = CommentAt(doc, *parent);
                if (field.lists) {
                    TDynaArray<TComKid>& kids = field.lists->ckids;
                    // Backwards, so that deleting a kid does not make the loop skip the next one.
                    for (int64_t k = static_cast<int64_t>(kids.count) - 1; k >= 0; --k) {
                        if (NamesRecord(kids[static_cast<size_t>(k)], com)) kids.Delete(static_cast<int32_t>(k));
                    }
                }
                // A field that has lost its last kid is selected so that it is deleted as well.
                if (ListsOf(field).ckids.count == 0 && !field.selected) {
                    field.selected = true;
                    again = parent->page == pageindex;
                }
            }
        }
        // A popup goes together with the annotation it belongs to.
        if (const auto popup = FindPopup(doc, CommentPos{pageindex, index})) {
            if (!p->comments[popup->index].selected) {
                p->comments[popup->index].selected = true;
                again = true;
            }
        }
        // The object number is noted first, while the record still holds it; then its contents are
        // freed and the entry leaves the list.
        ForgetCommentObject(doc, p->comments[index]);
        FreeAcom(p->comments[index]);
        p->comments.Delete(static_cast<int32_t>(index));
        changed = true;
        // After a restart, records that are not selected are passed over again. The walk still
        // ends, as each restart follows a deletion.
        i = again ? static_cast<int64_t>(p->comments.count) - 1 : i - 1;
    }
    if (!changed) return false;
    p->acomment = 0;
    return Changed(doc, true);
}

bool RemoveAllAnnotations(DocumentState& doc) {
    // Read first: a page not shown yet would otherwise bring its annotations back when it is.
    EnsureAllPageAnnotations(doc);
    bool changed = false;
    for (TPageRec& p : doc.pages) {
        for (int64_t i = static_cast<int64_t>(p.comments.count) - 1; i >= 0; --i) {
            ForgetCommentObject(doc, p.comments[static_cast<size_t>(i)]);
            FreeAcom(p.comments[static_cast<size_t>(i)]);
            p.comments.Delete(static_cast<int32_t>(i));
            changed = true;
        }
        p.acomment = 0;
    }
    // Fields the form lists without records go with them.
    changed = changed || !doc.form.bestehendeAcroform.empty();
    // The test for entries above has to come before this, or a document with form entries but no
    // records would count as unchanged.
    doc.form.bestehendeAcroform.clear();
    doc.form.bestehendeAcroformCO.clear();
    DeHighlightAll(doc);
    return Changed(doc, changed);
}

}  // namespace halvora
