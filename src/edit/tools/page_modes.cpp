// The two-press page modes that run on top of any tool: the crop box drawn for one page or a set
// of pages, the fine rotation by a drawn line, and the copy of a part of the page as a picture.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/page_gestures.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <optional>

namespace halvora {

namespace {

// The rectangle between the first and the second press in points of the page; nullopt without area.
std::optional<TPageBox> DrawnBox(const DocumentState& doc, const PressValues& p, int32_t startx, int32_t starty) {
    const TPageBox& box = doc.pages[static_cast<size_t>(p.page - 1)].pagebox;
    return PressRectangle(PixelScale{p.z, p.s, p.H}, box, {startx, starty}, {p.X, p.Y});
}

}  // namespace

void PageGestures::ToolPicked() {
    state.inmeasure = false;
    state.inpagecrop = false;
    state.inpagefinerot = false;
    state.endpointmarks.clear();
    state.addpicmode = 0;
    state.inaddbrushcords = false;
}

void PageGestures::StartPageCrop(CropPages pages) {
    state.inpagecrop = true;
    state.inpagecropstart = false;
    state.pagecropmode = 0;
    state.inpagecropoddpages = pages == CropPages::Odd;
    state.inpagecropevenpages = pages == CropPages::Even;
    state.inpagecropallpages = pages == CropPages::All;
}

void PageGestures::StartFineRotation() {
    state.inpagefinerot = true;
    state.inpagefinerotstart = false;
    state.inpagefinerotmode = 0;
}

void PageGestures::StartPageCopy() {
    state.inpagecopy = true;
    state.inpagecopystart = false;
    state.pagecopymode = 0;
}

bool PageGestures::PageCropPress(const PressValues& p) {
    GestureState& g = state;
    if (++g.pagecropmode == 1) {
        g.pagecropstartx = p.X;
        g.pagecropstarty = p.Y;
        g.inpagecropstart = true;
        g.inpagecopy = false;
        view_.Repaint();
        return true;
    }
    g.inpagecrop = false;
    g.inpagecropstart = false;
    const std::optional<TPageBox> box = DrawnBox(doc_, p, g.pagecropstartx, g.pagecropstarty);
    // A crop without area would hide the page: nothing changes.
    if (!box) {
        view_.Repaint();
        return false;
    }
    ApplyPageCrop(doc_, g.inpagecropoddpages    ? CropPages::Odd
                        : g.inpagecropevenpages ? CropPages::Even
                        : g.inpagecropallpages  ? CropPages::All
                                                : CropPages::Current,
                  *box);
    SetStateToModified(doc_);
    view_.ScrollToPage();
    view_.ContentChanged();
    return true;
}

bool PageGestures::FineRotationPress(const PressValues& p) {
    GestureState& g = state;
    if (++g.inpagefinerotmode == 1) {
        g.pagecropstartx = p.X;
        g.pagecropstarty = p.Y;
        g.inpagefinerotstart = true;
        g.inpagecopy = false;
        view_.Repaint();
        return true;
    }
    g.inpagefinerot = false;
    g.inpagefinerotstart = false;
    const bool turned = ApplyFineRotation(doc_, {g.pagecropstartx, g.pagecropstarty}, {p.X, p.Y});
    if (turned) {
        view_.ContentChanged();
    } else {
        view_.Repaint();
    }
    return turned;
}

bool PageGestures::PageCopyPress(const PressValues& p) {
    GestureState& g = state;
    if (++g.pagecopymode == 1) {
        g.pagecropstartx = p.X;
        g.pagecropstarty = p.Y;
        g.inpagecopystart = true;
        g.inpagecrop = false;
        view_.Repaint();
        return true;
    }
    g.inpagecopy = false;
    g.inpagecopystart = false;
    const std::optional<TPageBox> box = DrawnBox(doc_, p, g.pagecropstartx, g.pagecropstarty);
    if (!box || !routines.CopyPageToClipboard) {
        view_.Repaint();
        return false;
    }
    // The page is cropped only while it is copied; its own boxes come back afterwards.
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const TPageBox oldbox = page.cropbox;
    const bool oldpresent = page.croppresent;
    page.cropbox = *box;
    page.croppresent = true;
    routines.CopyPageToClipboard();
    page.cropbox = oldbox;
    page.croppresent = oldpresent;
    view_.Repaint();
    return true;
}

}  // namespace halvora
