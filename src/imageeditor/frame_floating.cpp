// The floating selection: pixels lifted, floated in place or inserted, carried over the saved
// background `tempdi`, put down and finally anchored.
#include "imageeditor/image_frame.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <cstring>

namespace halvora {

namespace {

// Equal width, height and depth imply rows of equal length, which is what lets CopyPixels move all
// the rows as one block.
bool SameLayout(const dib& a, const dib& b) {
    return a.poi != nullptr && b.poi != nullptr && DibWidth(a) == DibWidth(b) && DibHeight(a) == DibHeight(b) &&
           DibBitCount(a) == DibBitCount(b);
}

// Copies pixels only, not the palette, and does nothing when the layouts differ or a picture is
// empty.
void CopyPixels(const dib& from, dib& to) {
    if (SameLayout(from, to)) std::memcpy(to.poi, from.poi, static_cast<size_t>(to.bytew) * DibHeight(to));
}

// A picture of the floating picture's size in the frame picture's depth and palette.
dib LikePicture(const dib& picture, int32_t width, int32_t height) {
    dib out;
    const int32_t bits = DibBitCount(picture);
    // Palette pictures take over the full table of 1 << bits entries, 16 for 4 bits, so raw pixel
    // values can be copied between the two pictures unchanged. After a failure poi is null, which
    // the callers check.
    newdib(out, width, height, bits, bits <= 8 ? picture.pmi->bmiColors.data() : nullptr, bits <= 8 ? 1 << bits : 0);
    return out;
}

}  // namespace

// Anchors the floating selection. di needs no change because the pixels were already painted into
// it when they were put down; only the means of moving them again, the floating picture, its mask
// and the saved background, are given up.
void ImageFrame::FinishDraging() {
    if (!DragingNotFinished) return;
    DragingNotFinished = false;
    FreeDib(dragdi1);
    if (dragSel) FreeDib(dragdi2);
    FreeDib(tempdi);
}

// Starts carrying di2, taking over both pictures. With setoff false the caller's DragOx and DragOy
// are kept, which StartSelectionDrag needs because it sets them beforehand.
void ImageFrame::InitDraging(dib di2, dib savesel, bool saveselhan, bool trans, int32_t nr, bool setoff) {
    if (setoff) DragOx = DragOy = 0;
    FinishDraging();
    // Must follow FinishDraging, which may free tempdi, and must come before the floating picture
    // is drawn: this copy is what every later move restores.
    dib background = MakeDIBCopy(di);
    if (background.poi == nullptr) {
        MemoryMessage();
        return;
    }
    tempdi = std::move(background);
    PaintZeug = nr;
    inPaint = true;
    PaintInfo.ax = DibWidth(di) / 2;
    PaintInfo.ay = DibHeight(di) / 2;
    Capture = true;
    dragtrans = trans;
    dragdi1 = std::move(di2);
    dragdi2 = saveselhan ? std::move(savesel) : dib{};
    dragSel = saveselhan && dragdi2.poi != nullptr;
    // The selection now travels with the floating picture, so the mask on the picture is emptied
    // until the drop marks the new place.
    if (seldib.poi) std::memset(seldib.poi, 0, static_cast<size_t>(seldib.bytew) * DibHeight(seldib));
    selpunkte.clear();
    selaktiv = false;
}

// Paints the floating picture with its corner at paint box position (x, y). imtoo asks for the
// pixels and seltoo for the selection mask and the remembered position; moving uses only the
// first, dropping both. The transparent branch paints whatever imtoo says.
void ImageFrame::DrawDragedDib(int32_t x, int32_t y, bool imtoo, bool seltoo) {
    if (dragdi1.poi == nullptr || di.poi == nullptr) return;
    const int32_t px = ToPicture(x), py = ToPicture(y);
    const int32_t fw = DibWidth(dragdi1), fh = DibHeight(dragdi1);
    const int32_t w = DibWidth(di), h = DibHeight(di);
    if (dragtrans && seltoo && !dragSel) {
        // The transparent pixels stay out of the floating picture once it is put down, also when
        // it is carried again later: it gets a mask of its own.
        newdib(dragdi2, fw, fh, 1);
        if (dragdi2.poi != nullptr) {
            // Starts with all pixels belonging to the floating picture; the loop below then clears
            // those that equal col2.
            std::memset(dragdi2.poi, 0xFF, static_cast<size_t>(dragdi2.bytew) * fh);
            dragSel = true;
        }
    }
    auto counts = [&](int32_t i, int32_t j) { return !dragSel || getpixel(dragdi2, i, j) == 1; };
    if (seltoo) {
        FloatLeft = px;
        FloatTop = py;
    }
    auto inside = [&](int32_t i, int32_t j) { return px + i >= 0 && py + j >= 0 && px + i < w && py + j < h; };
    if (dragtrans) {
        for (int32_t j = 0; j < fh; ++j) {
            for (int32_t i = 0; i < fw; ++i) {
                if (!counts(i, j)) continue;
                const uint32_t c = getpixel(dragdi1, i, j);
                if (c != col2) {
                    setpixel(di, px + i, py + j, c);
                    if (seltoo) setpixel(seldib, px + i, py + j, 1);
                } else if (seltoo) {
                    setpixel(seldib, px + i, py + j, 0);
                    if (dragSel) setpixel(dragdi2, i, j, 0);
                }
            }
        }
        // The mask now holds the transparency, so later moves take the ordinary path. A pixel
        // painted in the colour col2 after the drop is then no longer lost.
        if (seltoo) dragtrans = false;
        return;
    }
    if (imtoo) {
        const int32_t bits = DibBitCount(di), fbits = DibBitCount(dragdi1);
        // 4-bit pictures are left out on purpose of the direct copies and go through the nearest
        // palette colour, even when both depths agree.
        const bool same = bits == fbits && (bits == 24 || bits == 8 || bits == 1);
        std::vector<PALETTEENTRY> palette = bits <= 8 ? PaletteOf(di) : std::vector<PALETTEENTRY>{};
        for (int32_t j = 0; j < fh; ++j) {
            // Has to come before TopRow(py + j), since a floating picture may hang over the top or
            // bottom edge.
            if (py + j < 0 || py + j >= h) continue;
            const uint8_t* src = dragdi1.TopRow(j);
            uint8_t* dst = di.TopRow(py + j);
            for (int32_t i = 0; i < fw; ++i) {
                if (!inside(i, j) || !counts(i, j)) continue;
                const int32_t tx = px + i;
                if (same && bits == 24) {
                    std::memcpy(dst + 3 * tx, src + 3 * i, 3);
                } else if (same && bits == 8) {
                    dst[tx] = src[i];
                } else if (same) {
                    setpixel(di, tx, py + j, getpixel(dragdi1, i, j));
                } else {
                    // Another depth: the colour the floating pixel shows, in the picture's terms.
                    const PixelColour c = ColourOfValue(dragdi1, getpixel(dragdi1, i, j));
                    setpixel(di, tx, py + j,
                             bits <= 8 ? static_cast<uint32_t>(NearestPaletteIndex(palette, c.r, c.g, c.b)) : RgbValue(c));
                }
            }
        }
    }
    if (seltoo) {
        for (int32_t j = 0; j < fh; ++j)
            for (int32_t i = 0; i < fw; ++i)
                if (counts(i, j)) setpixel(seldib, px + i, py + j, 1);
    }
}

// Lets the selection float where it is without changing the picture. The background copy still
// contains the selected pixels, so a later drag leaves the original standing and moves a
// duplicate, whereas StartSelectionDrag cuts a hole.
void ImageFrame::MakeSelectionDragable() {
    if (!selaktiv || DragingNotFinished || di.poi == nullptr) return;
    // Right and Bottom belong to the selection, hence the + 1: from 10 to 19 is 10 pixels.
    const int32_t fw = selrect.Right - selrect.Left + 1, fh = selrect.Bottom - selrect.Top + 1;
    dib pixels = LikePicture(di, fw, fh);
    dib background = pixels.poi ? MakeDIBCopy(di) : dib{};
    if (pixels.poi == nullptr || background.poi == nullptr) {
        MemoryMessage();
        return;
    }
    dib mask;
    newdib(mask, fw, fh, 1);
    if (mask.poi == nullptr) return;
    for (int32_t j = 0; j < fh; ++j) {
        for (int32_t i = 0; i < fw; ++i) {
            if (getpixel(seldib, selrect.Left + i, selrect.Top + j) != 1) continue;
            setpixel(pixels, i, j, getpixel(di, selrect.Left + i, selrect.Top + j));
            setpixel(mask, i, j, 1);
        }
    }
    DragOx = -ToPaintBox(selrect.Left);
    DragOy = -ToPaintBox(selrect.Top);
    FloatLeft = selrect.Left;
    FloatTop = selrect.Top;
    // The members are replaced only after all three pictures exist, so a failed allocation leaves
    // the frame's state as it was.
    tempdi = std::move(background);
    dragtrans = false;
    dragdi1 = std::move(pixels);
    dragdi2 = std::move(mask);
    dragSel = true;
    DragingNotFinished = true;
}

// Reads the put-down pixels back from the picture, so that changes made to them since the drop
// travel along. It needs seldib and di as they are and must therefore run before the mask is
// cleared and the background restored.
void ImageFrame::RefreshFloatingPixels() {
    const int32_t fw = DibWidth(dragdi1), fh = DibHeight(dragdi1);
    for (int32_t j = 0; j < fh; ++j)
        for (int32_t i = 0; i < fw; ++i)
            if (getpixel(seldib, FloatLeft + i, FloatTop + j) == 1)
                setpixel(dragdi1, i, j, getpixel(di, FloatLeft + i, FloatTop + j));
}

// Picks up a selection that is already floating, or else lifts the active one out of the picture,
// and then draws it once under the mouse.
void ImageFrame::StartSelectionDrag(int32_t X, int32_t Y) {
    if (DragingNotFinished) {
        RefreshFloatingPixels();
        PaintZeug = kPaintDragSelection;
        inPaint = true;
        PaintInfo.ax = X;
        PaintInfo.ay = Y;
        // Keeps the grabbed point under the mouse. With the left edge at 100 and the mouse at 130
        // the offset is -30, so moving to 180 puts the edge at 150.
        DragOx = ToPaintBox(FloatLeft) - X;
        DragOy = ToPaintBox(FloatTop) - Y;
        Capture = true;
        if (seldib.poi) std::memset(seldib.poi, 0, static_cast<size_t>(seldib.bytew) * DibHeight(seldib));
        selpunkte.clear();
        selaktiv = false;
    } else {
        if (!selaktiv) return;
        const int32_t fw = selrect.Right - selrect.Left + 1, fh = selrect.Bottom - selrect.Top + 1;
        dib pixels = LikePicture(di, fw, fh);
        dib mask;
        if (pixels.poi != nullptr) newdib(mask, fw, fh, 1);
        // Both allocations are checked before the loop starts, because the loop already cuts the
        // hole into di.
        if (pixels.poi == nullptr || mask.poi == nullptr) {
            MemoryMessage();
            return;
        }
        for (int32_t j = 0; j < fh; ++j) {
            for (int32_t i = 0; i < fw; ++i) {
                const int32_t x = selrect.Left + i, y = selrect.Top + j;
                if (getpixel(seldib, x, y) != 1) continue;
                setpixel(pixels, i, j, getpixel(di, x, y));
                setpixel(di, x, y, col2);  // the hole takes the background colour
                setpixel(mask, i, j, 1);
            }
        }
        DragOx = ToPaintBox(selrect.Left) - X;
        DragOy = ToPaintBox(selrect.Top) - Y;
        // Called after the hole is cut, so the background that InitDraging saves contains the hole
        // and not the lifted pixels.
        InitDraging(std::move(pixels), std::move(mask), true, false, kPaintDragSelection, false);
        if (tempdi.poi == nullptr) return;
    }
    MoveFloatingSelection(X, Y);
}

// Restores the entire background before drawing at the new place, so no trail of earlier positions
// remains. The selection mask is left alone until the drop.
void ImageFrame::MoveFloatingSelection(int32_t X, int32_t Y) {
    CopyPixels(tempdi, di);
    DrawDragedDib(X + DragOx, Y + DragOy, true, false);
    Notify(hooks.repaint);
}

void ImageFrame::DropFloatingSelection(int32_t X, int32_t Y) {
    PaintZeug = kPaintNone;
    inPaint = false;
    Capture = false;
    CopyPixels(tempdi, di);
    DrawDragedDib(X + DragOx, Y + DragOy, true, true);
    UpdateSelddib();
    // tempdi and the floating picture are kept, so StartSelectionDrag can pick the selection up
    // again until FinishDraging anchors it.
    DragingNotFinished = true;
    Notify(hooks.repaint);
}

}  // namespace halvora
