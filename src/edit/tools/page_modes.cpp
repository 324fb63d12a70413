// The two-press page modes that run on top of any tool: the crop box drawn for one page or a set
// of pages, the fine rotation by a drawn line, and the copy of a part of the page as a picture.
#include "edit/tools/page_gestures.h"

#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"
#include "pdf/file/page_content.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

// The rectangle between the start and the second press in PDF points of the page.
TPageBox DrawnBox(DocumentState& doc, const PressValues& p, int32_t startx, int32_t starty) {
    const PageView v = PageViewOf(doc, p.page);
    const double k = p.k();
    const double x0 = startx * k + v.apagefx, y0 = (p.H - 1 - starty) * k + v.apagefy;
    const double x1 = p.X * k + v.apagefx, y1 = (p.H - 1 - p.Y) * k + v.apagefy;
    return TPageBox{static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
                    static_cast<float>(std::max(x0, x1)), static_cast<float>(std::max(y0, y1))};
}

}  // namespace

void PageGestures::ToolPicked() {
    state.inmeasure = false;
    state.inpagecrop = false;
    state.inpagefinerot = false;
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
    const TPageBox box = DrawnBox(doc_, p, g.pagecropstartx, g.pagecropstarty);
    // A crop without area would hide the page: nothing changes.
    if (!(box.x2 > box.x1) || !(box.y2 > box.y1)) {
        view_.Repaint();
        return false;
    }
    for (uint32_t i = 0; i < doc_.pages.count; ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        const bool take = g.inpagecropoddpages     ? n % 2 == 1
                          : g.inpagecropevenpages  ? n % 2 == 0
                          : g.inpagecropallpages   ? true
                                                   : n == p.page;
        if (!take) continue;
        TPageRec& page = doc_.pages[i];
        // A page without a state of its own first keeps its uncropped one, so Undo can return to it.
        if (page.undocount < 1) {
            if (!page.loaded) LoadPageContent(doc_, page);
            SaveForUndo(doc_, n);
        }
        page.cropbox = box;
        page.croppresent = true;
        page.needsrepaint = true;
        SaveForUndo(doc_, n);
    }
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
    if (p.X == g.pagecropstartx && p.Y == g.pagecropstarty) {
        view_.Repaint();
        return false;
    }
    double a = std::atan2(p.Y - g.pagecropstarty, p.X - g.pagecropstartx) * 180.0 / std::numbers::pi;
    while (a > 45) a -= 90;
    while (a < -45) a += 90;
    const bool turned = routines.PageRotatePhysical && routines.PageRotatePhysical(p.page, a);
    view_.ContentChanged();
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
    const TPageBox box = DrawnBox(doc_, p, g.pagecropstartx, g.pagecropstarty);
    if (!(box.x2 > box.x1) || !(box.y2 > box.y1) || !routines.CopyPageToClipboard) {
        view_.Repaint();
        return false;
    }
    // The page is cropped only while it is copied; its own boxes come back afterwards.
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const TPageBox oldbox = page.cropbox;
    const bool oldpresent = page.croppresent;
    page.cropbox = box;
    page.croppresent = true;
    routines.CopyPageToClipboard();
    page.cropbox = oldbox;
    page.croppresent = oldpresent;
    view_.Repaint();
    return true;
}

}  // namespace halvora
