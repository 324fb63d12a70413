/*
 * Holds the editing state of one page and carries out the commands on it. Split is the common path
 * for opening, re-cutting and turning: it replaces the page pictures and the objects together. The
 * editing commands then work on the object list, whose order is the drawing order, and those that
 * can be undone call SaveForUndo before they change anything. Mouse positions arrive in view
 * pixels; they are either compared with view rectangles at ZoomEd or converted to picture pixels
 * before objects move.
 */
#include "tools/scanned/scanned_page.h"

#include "tools/scanned/scanned_texts.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_resize.h"
#include "tools/scanned/page_blits.h"

#include <algorithm>
#include <new>

namespace halvora {

namespace {

// Trunc(v * 100 / zoom): a view length in picture pixels.
int32_t PicturePixels(int32_t v, int32_t zoom) { return static_cast<int32_t>(int64_t{v} * 100 / std::max(zoom, 1)); }

}  // namespace

ScannedPage::ScannedPage(MessageSink& messages, uint32_t seed) : messages_(messages), random_(seed) {
    // The page pictures start at a real size, so code that reads their headers, such as the
    // project writer, finds something before a page is opened.
    for (dib* d : {&dicol, &dimask, &ditmask, &dibk, &ditext}) d->Allocate(320, 200, 24);
}

bool MatchRects(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2, int32_t r2, int32_t b2) {
    if (l1 > r1) std::swap(l1, r1);
    if (t1 > b1) std::swap(t1, b1);
    if (l2 > r2) std::swap(l2, r2);
    if (t2 > b2) std::swap(t2, b2);
    return !(r1 < l2 || r2 < l1 || b1 < t2 || b2 < t1);
}

// Keeps the proportions by trying the full width first. For a 200 x 200 box, 400 x 100 gives 200 x
// 50; 100 x 400 would be 800 high, so the height becomes 200 and the width 50. The sides pw and ph
// must not be 0.
void FitPicture(int32_t pw, int32_t ph, int32_t w, int32_t h, int32_t& fw, int32_t& fh) {
    fw = w;
    fh = static_cast<int32_t>(int64_t{ph} * w / pw);
    if (fh > h) {
        fw = static_cast<int32_t>(int64_t{pw} * h / ph);
        fh = h;
    }
    // A picture far wider or taller than the box still gets one pixel each way.
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
}

// With no source the present dicol is cut again with the current percentages. A given source is
// moved from only after the split has succeeded, so on failure both it and the page stay as they
// were.
bool ScannedPage::Split(dib* source) {
    PageSplit split;
    if (!SplitPage(source ? *source : dicol, SchwellEd, SchwellWert2Ed, random_, split)) {
        messages_.show(MessageKind::Error, ScannedText(132));
        return false;
    }
    if (source) dicol = std::move(*source);
    dimask = std::move(split.dimask);
    ditmask = std::move(split.ditmask);
    dibk = std::move(split.dibk);
    ditext = std::move(split.ditext);
    charobjs = std::move(split.objects);
    thresholds = split.thresholds;
    // Levels of the previous page would bring its objects onto this one.
    undos.clear();
    // Without a name SaveTheFile refuses to write, so the new page cannot overwrite the project
    // file of the one before.
    afilename.clear();
    SetUnChanged();
    return true;
}

bool ScannedPage::OpenFromdib(dib picture) {
    DIBCheckDepth16(picture);
    if (picture.poi == nullptr) return false;
    if (DibBitCount(picture) != 24) ScannedDepthUpTo(picture);
    // The conversion can itself leave the picture empty or at another depth, so both are tested
    // again.
    if (picture.poi == nullptr || DibBitCount(picture) != 24) return false;
    if (!Split(&picture)) return false;
    rotation = 0;
    return true;
}

bool ScannedPage::RenderAll() { return Split(nullptr); }

bool ScannedPage::RotateLeft() {
    // The turn starts from the source picture and cuts it anew, so moves, deletions and undo
    // levels of the objects do not survive it.
    dib turned = RotateDibLeft(dicol);
    if (turned.poi == nullptr) {
        messages_.show(MessageKind::Error, ScannedText(132));
        return false;
    }
    if (!Split(&turned)) return false;
    // rotation counts right quarter turns modulo 4, so one left turn adds 3.
    rotation = (rotation + 3) % 4;
    return true;
}

bool ScannedPage::RotateRight() {
    dib turned = RotateDibRight(dicol);
    if (turned.poi == nullptr) {
        messages_.show(MessageKind::Error, ScannedText(132));
        return false;
    }
    if (!Split(&turned)) return false;
    rotation = (rotation + 1) % 4;
    return true;
}

dib ScannedPage::ResultPicture() {
    dib bit;
    // Zoom 100 makes view pixels equal to picture pixels; a failed drawing gives an empty picture.
    if (!DrawPage(bit, width(), height(), dibk, options.hideBackground, charobjs, 100)) bit.Release();
    return bit;
}

dib ScannedPage::RenderAtOwnSize() {
    DeSelectAll();
    dib page = ResultPicture();
    if (page.poi == nullptr) messages_.show(MessageKind::Error, ScannedText(132));
    return page;
}

dib ScannedPage::GetResultAsDIB() {
    DeSelectAll();
    dib page = ResultPicture();
    // Turned back to the orientation handed in: a page that cannot be turned back is not
    // handed back at all.
    const int32_t rights = rotation == 1 ? 3 : rotation == 2 ? 2 : rotation == 3 ? 1 : 0;
    // One right turn is undone by a single left turn instead of three right ones. Rotation 3, a
    // single left turn, takes one right turn.
    if (page.poi != nullptr && rotation == 1) {
        page = RotateDibLeft(page);
    } else {
        for (int32_t i = 0; i < rights && page.poi != nullptr; ++i) page = RotateDibRight(page);
    }
    if (page.poi == nullptr) messages_.show(MessageKind::Error, ScannedText(132));
    return page;
}

void ScannedPage::DeSelectAll() {
    for (TCharObj& o : charobjs) o.selected = false;
}

void ScannedPage::SelectAll() {
    for (TCharObj& o : charobjs) o.selected = true;
}

void ScannedPage::SelectNothing() { DeSelectAll(); }

void ScannedPage::InvertSelection() {
    for (TCharObj& o : charobjs) o.selected = !o.selected;
}

bool ScannedPage::SomethingSelected() const {
    return std::any_of(charobjs.begin(), charobjs.end(), [](const TCharObj& o) { return o.selected; });
}

// A plain band replaces the selection, shift adds to it and ctrl removes from it; ctrl wins when
// both are held. The walk goes from the end of the list because later objects are drawn on top, so
// a click stops at the topmost hit.
void ScannedPage::SelectBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool shift, bool ctrl) {
    if (!shift && !ctrl) DeSelectAll();
    const bool click = x1 == x2 && y1 == y2;
    for (size_t i = charobjs.size(); i-- > 0;) {
        TCharObj& o = charobjs[i];
        if (o.inbackground || o.deleted) continue;
        const ViewRect r = ObjectViewRect(o, ZoomEd);
        if (!MatchRects(r.left, r.top, r.right, r.bottom, x1, y1, x2, y2)) continue;
        o.selected = !ctrl;
        if (click) break;
    }
}

bool ScannedPage::PressOnSelection(int32_t x, int32_t y) const {
    return std::any_of(charobjs.begin(), charobjs.end(), [&](const TCharObj& o) {
        if (!o.selected || o.deleted) return false;
        const ViewRect r = ObjectViewRect(o, ZoomEd);
        return MatchRects(r.left, r.top, r.right, r.bottom, x, y, x, y);
    });
}

void ScannedPage::FinishDrag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    SaveForUndo();
    // The distance is converted, not the two end points, so every object moves by the same amount.
    // At zoom 200 a drag of 15 view pixels moves 7 picture pixels, and one of -15 moves -7.
    const int32_t dx = PicturePixels(x1 - x0, ZoomEd), dy = PicturePixels(y1 - y0, ZoomEd);
    for (TCharObj& o : charobjs) {
        if (!o.selected || o.deleted) continue;
        o.x += dx;
        o.y += dy;
    }
}

void ScannedPage::MoveSelection(int32_t dx, int32_t dy) {
    SaveForUndo();
    for (TCharObj& o : charobjs) {
        if (!o.selected) continue;
        o.x += dx;
        o.y += dy;
    }
}

void ScannedPage::DeleteSelection() {
    SaveForUndo();
    for (TCharObj& o : charobjs) {
        if (!o.selected) continue;
        // The object stays in the list and is only flagged; drawing and band selection pass over
        // it.
        o.deleted = true;
        o.selected = false;
    }
}

void ScannedPage::Copy() {
    CopyChars.clear();
    for (const TCharObj& o : charobjs) {
        if (o.selected) CopyChars.push_back(o);
    }
}

void ScannedPage::Paste() {
    SaveForUndo();
    DeSelectAll();
    // The copies were selected when Copy took them and still carry that flag, so after DeSelectAll
    // the pasted objects form the new selection.
    for (TCharObj o : CopyChars) {
        o.x += 10;
        o.y += 10;
        charobjs.push_back(std::move(o));
    }
}

void ScannedPage::PasteAt(int32_t popupx, int32_t popupy) {
    SaveForUndo();
    DeSelectAll();
    // The smallest x and y of the copies become the corner that lands on the click, which keeps
    // the objects' places relative to each other. Copies at (40, 30) and (70, 35) pasted at view
    // point (200, 100) with zoom 200 go to (100, 50) and (130, 55).
    int32_t mx = 999999, my = 999999;
    for (const TCharObj& o : CopyChars) {
        mx = std::min(mx, o.x);
        my = std::min(my, o.y);
    }
    const int32_t px = PicturePixels(popupx, ZoomEd), py = PicturePixels(popupy, ZoomEd);
    for (TCharObj o : CopyChars) {
        o.x += px - mx;
        o.y += py - my;
        charobjs.push_back(std::move(o));
    }
}

namespace {

// The selected objects taken out from the last to the first, in that order.
CharObjs TakeSelected(CharObjs& list) {
    CharObjs taken;
    // Walking down means an erase shifts only entries that were already visited.
    for (size_t i = list.size(); i-- > 0;) {
        if (!list[i].selected) continue;
        taken.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return taken;
}

}  // namespace

void ScannedPage::ToFront() {
    CharObjs taken = TakeSelected(charobjs);
    // The end of the list is drawn last and therefore lies in front.
    for (TCharObj& o : taken) charobjs.push_back(std::move(o));
}

void ScannedPage::ToBack() {
    CharObjs taken = TakeSelected(charobjs);
    for (size_t i = taken.size(); i-- > 0;) charobjs.insert(charobjs.begin(), std::move(taken[i]));
}

void ScannedPage::AddToBackground() {
    for (TCharObj& o : charobjs) {
        if (!o.selected) continue;
        o.inbackground = true;
        o.selected = false;
    }
    DeSelectAll();
}

void ScannedPage::FreeFromBackground() {
    for (TCharObj& o : charobjs) o.inbackground = false;
}

// Must run before the edit, since it stores the list as it is now. At the limit the oldest level
// goes to make room.
void ScannedPage::SaveForUndo() {
    SetChanged();
    if (undos.size() >= static_cast<size_t>(kScannedUndoLevels)) undos.pop_front();
    undos.push_back(charobjs);
}

bool ScannedPage::ReStoreFromUndo() {
    if (undos.empty()) return false;
    charobjs = std::move(undos.back());
    undos.pop_back();
    return true;
}

bool ScannedPage::AddTextObjects(const dib& textMask, const dib& textColours) {
    SaveForUndo();
    CharObjs cut;
    // The cut goes into a separate list, so a failed cut adds no objects.
    if (!CutTextIntoObjects(textMask, textColours, cut)) return false;
    for (TCharObj& o : cut) charobjs.push_back(std::move(o));
    return true;
}

void ScannedPage::InsertPic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, dib picture) {
    x1 = PicturePixels(x1, ZoomEd);
    y1 = PicturePixels(y1, ZoomEd);
    x2 = PicturePixels(x2, ZoomEd);
    y2 = PicturePixels(y2, ZoomEd);
    const int32_t left = std::min(x1, x2), top = std::min(y1, y2);
    const int32_t w = std::max(std::abs(x2 - x1), 1), h = std::max(std::abs(y2 - y1), 1);
    DIBCheckDepth16(picture);
    const int32_t bits = DibBitCount(picture);
    // Refused before an undo level is taken; the depths let through are those that StretchBlit can
    // draw.
    if (picture.poi == nullptr || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return;
    SaveForUndo();
    int32_t fw = 0, fh = 0;
    FitPicture(DibWidth(picture), DibHeight(picture), w, h, fw, fh);
    try {
        auto pixels = std::make_shared<dib>(ResizePicture(picture, fw, fh, true));
        // If resizing gives nothing, the picture goes in at its own size; the mask below takes its
        // size from whichever was used.
        if (pixels->poi == nullptr) *pixels = std::move(picture);
        auto mask = std::make_shared<dib>();
        // The whole rectangle is object.
        if (!mask->Allocate(DibWidth(*pixels), DibHeight(*pixels), 24)) {
            messages_.show(MessageKind::Error, ScannedText(132));
            return;
        }
        charobjs.push_back(TCharObj{left, top, std::move(pixels), std::move(mask)});
    } catch (const std::bad_alloc&) {
        messages_.show(MessageKind::Error, ScannedText(132));
    }
}

}  // namespace halvora
