// The frame's picture, mask, outline, colours and zoom.
#include "imageeditor/image_frame.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cstring>

namespace halvora {

ImageFrame::ImageFrame(MessageSink& messages, Progress& progress, std::mt19937& random)
    : messages_(messages), progress_(progress), random_(random) {}

namespace {

// One bit per pixel at the picture's size; empty when it cannot be made, which both callers test.
dib BlankMask(const dib& picture) {
    dib mask;
    newdib(mask, DibWidth(picture), DibHeight(picture), 1);
    return mask;
}

}  // namespace

bool ImageFrame::LoadPicture(dib picture, std::u16string name) {
    if (picture.poi == nullptr) return false;
    // The mask is made before anything of the frame is touched, so a shortage of memory keeps the
    // old picture with its undo levels and selection.
    dib mask = BlankMask(picture);
    if (mask.poi == nullptr) {
        MemoryMessage();
        return false;
    }
    FinishDraging();
    while (CanUndo > 0) FreeUndoBuffer(1);
    di = std::move(picture);
    seldib = std::move(mask);
    selpunkte.clear();
    selaktiv = false;
    lasso.clear();
    zoomin = zoomout = 1;
    WinName = std::move(name);
    changed = false;
    setcol1(0);
    // The second colour starts as the last palette entry, or as white in pictures without a
    // palette. This needs the new di in place.
    setcol2(Paletted() ? static_cast<uint32_t>(DibColorCount(di) - 1) : 0xFFFFFFu);
    UpdateSelddib();
    Notify(hooks.repaint);
    return true;
}

// Unlike LoadPicture, this keeps undo levels, name, colours and zoom. The mask is always new,
// since it must match the picture's size, so any selection is lost.
bool ImageFrame::ReplacePicture(dib picture) {
    if (picture.poi == nullptr) return false;
    dib mask = BlankMask(picture);
    if (mask.poi == nullptr) {
        MemoryMessage();
        return false;
    }
    FinishDraging();
    di = std::move(picture);
    seldib = std::move(mask);
    UpdateSelddib();
    Notify(hooks.repaint);
    return true;
}

void ImageFrame::ClearMask() {
    if (seldib.poi) std::memset(seldib.poi, 0, static_cast<size_t>(seldib.bytew) * DibHeight(seldib));
}

void ImageFrame::SelectNone() {
    ClearMask();
    // Clearing the mask alone would leave the old outline, bounds and selaktiv behind.
    UpdateSelddib();
}

// Widens selrect, whose sides are inclusive, and turns selaktiv on with the first point accepted.
// Points outside the picture are dropped.
void ImageFrame::AddSelPoint(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= DibWidth(di) || y >= DibHeight(di)) return;
    selpunkte.push_back({x, y});
    selrect.Left = std::min(selrect.Left, x);
    selrect.Top = std::min(selrect.Top, y);
    selrect.Right = std::max(selrect.Right, x);
    selrect.Bottom = std::max(selrect.Bottom, y);
    selaktiv = true;
}

// Derives outline points, bounds and selaktiv from the mask, so it has to run after every change
// to seldib. A corner pixel can enter selpunkte more than once.
void ImageFrame::UpdateSelddib() {
    selpunkte.clear();
    const int32_t w = DibWidth(seldib), h = DibHeight(seldib);
    // The bounds start inside out, {9, 7, 0, 0} for a 10 x 8 picture, so that the first point sets
    // all four sides.
    selrect = {DibWidth(di) - 1, DibHeight(di) - 1, 0, 0};
    selaktiv = false;
    if (seldib.poi != nullptr) {
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        auto bit = [&](const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7)) & 1) != 0; };
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = seldib.TopRow(y);
            const uint8_t* below = y + 1 < h ? seldib.TopRow(y + 1) : nullptr;
            // Rows without a selected pixel, above and below rows equally empty, add nothing.
            for (int32_t x = 0; x < w; ++x) {
                const bool here = bit(row, x);
                // Selected pixels on the picture's edge always belong to the outline. Handling
                // them here also keeps the x + 1 and below lookups inside the mask.
                if (y == 0 || y == h - 1 || x == 0 || x == w - 1) {
                    if (here) AddSelPoint(x, y);
                    continue;
                }
                const bool right = bit(row, x + 1);
                // The point goes on the selected pixel of the pair: in a row 00110, x = 1 adds 2
                // and x = 3 adds 3.
                if (here != right) AddSelPoint(here ? x : x + 1, y);
                const bool down = bit(below, x);
                if (here != down) AddSelPoint(x, here ? y : y + 1);
            }
        }
    }
    Notify(hooks.updateMenuItems);
}

bool ImageFrame::Paletted() const { return DibBitCount(di) <= 8; }

void ImageFrame::GetColorRGB(uint32_t c, int32_t& r, int32_t& g, int32_t& b) const {
    if (Paletted() && di.pmi != nullptr) {
        const RGBQUAD& q = di.pmi->bmiColors[c & 0xFF];
        r = q.rgbRed;
        g = q.rgbGreen;
        b = q.rgbBlue;
        return;
    }
    // Without a palette the red byte is lowest: 0x204080 gives red 0x80, green 0x40 and blue 0x20.
    r = static_cast<int32_t>(c & 0xFF);
    g = static_cast<int32_t>(c >> 8 & 0xFF);
    b = static_cast<int32_t>(c >> 16 & 0xFF);
}

void ImageFrame::setcol1(uint32_t c) {
    col1 = c;
    Notify(hooks.paletteChanged);
}

void ImageFrame::setcol2(uint32_t c) {
    col2 = c;
    Notify(hooks.paletteChanged);
}

void ImageFrame::MemoryMessage(bool withCaption) {
    messages_.show(MessageKind::Error, kNotEnoughMemory, withCaption ? u"Error" : u"");
}

void ImageFrame::RowProgress(int32_t row, int32_t rows) {
    // A one-row picture has no steps between start and end.
    if (rows > 1) progress_.step(static_cast<int>(static_cast<int64_t>(row) * 100 / (rows - 1)));
}

// Yields 0..n - 1. For n below 2 the answer is 0 and the generator does not advance.
int32_t ImageFrame::Random(int32_t n) {
    if (n < 2) return 0;
    return std::uniform_int_distribution<int32_t>(0, n - 1)(random_);
}

int32_t ImageFrame::PaintBoxWidth() const { return ToPaintBox(DibWidth(di)); }
int32_t ImageFrame::PaintBoxHeight() const { return ToPaintBox(DibHeight(di)); }

// When the picture is smaller than the window the limit is 0, so that direction cannot scroll.
void ImageFrame::ClampScroll() {
    const int32_t maxH = std::max(0, PaintBoxWidth() - view.clientWidth);
    const int32_t maxV = std::max(0, PaintBoxHeight() - view.clientHeight);
    view.h = std::clamp(view.h, 0, maxH);
    view.v = std::clamp(view.v, 0, maxV);
}

void ImageFrame::ApplyZoomAt(int32_t X, int32_t Y, int32_t in, int32_t out) {
    // Must come before the factors change, because ToPicture depends on the zoom. The point is
    // then centred: X = 300 going from 1:1 to 2:1 in a window 400 wide gives 300 * 2 - 200 = 400.
    const int32_t px = ToPicture(X), py = ToPicture(Y);
    zoomin = in;
    zoomout = out;
    view.h = px * zoomin / zoomout - view.clientWidth / 2;
    view.v = py * zoomin / zoomout - view.clientHeight / 2;
    ClampScroll();
    Notify(hooks.updateMenuItems);
}

void ImageFrame::ZoomInAt(int32_t X, int32_t Y) {
    // One step towards 16:1: first fewer picture pixels per screen pixel, then more screen pixels.
    if (zoomout > 1)
        ApplyZoomAt(X, Y, zoomin, zoomout - 1);
    else
        ApplyZoomAt(X, Y, std::min(zoomin + 1, 16), zoomout);
}

// Mirrors ZoomInAt: zoomin returns to 1 before zoomout grows, so at most one of them is above 1.
void ImageFrame::ZoomOutAt(int32_t X, int32_t Y) {
    if (zoomin > 1)
        ApplyZoomAt(X, Y, zoomin - 1, zoomout);
    else
        ApplyZoomAt(X, Y, zoomin, std::min(zoomout + 1, 16));
}

void ImageFrame::SetZoomFactors(int32_t in, int32_t out) {
    zoomin = std::clamp(in, 1, 16);
    // Enlargement wins when both factors are above 1.
    zoomout = zoomin > 1 ? 1 : std::clamp(out, 1, 16);
    ClampScroll();
    Notify(hooks.updateMenuItems);
}

// Runs from 0 for 16:1 through 14 for 2:1 and 15 for 1:1 to 30 for 1:16.
int32_t ImageFrame::ZoomBoxIndex() const {
    if (zoomin > 1) return 16 - zoomin;
    if (zoomout > 1) return 14 + zoomout;
    return 15;
}

std::u16string ImageFrame::Caption(std::u16string_view title) const {
    auto number = [](int32_t n) {
        std::u16string s;
        for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
        return s;
    };
    std::u16string s(title);
    s += u" - " + WinName;
    if (changed) s += u"*";
    s += u" [" + number(zoomin) + u":" + number(zoomout) + u"]";
    return s;
}

// ox and oy stay at the press point on purpose. X and Y count from the paint box, which moves with
// the scroll, so after each step the grabbed point is under the mouse again and the difference
// returns to 0.
void ImageFrame::HandScroll(int32_t X, int32_t Y) {
    view.h += PaintInfo.ox - X;
    view.v += PaintInfo.oy - Y;
    ClampScroll();
}

}  // namespace halvora
