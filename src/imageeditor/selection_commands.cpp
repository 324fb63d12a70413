// The selection menu's commands and the clipboard blocks of the editor.
#include "imageeditor/selection_commands.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

// Edits the editor's selection mask and moves picture parts to and from clipboard blocks. The mask
// is seldib, a 1-bit picture that shares coordinates with the picture di; mask commands change its
// bytes, then call UpdateSelddib and the repaint hook. CopyToBlocks writes the private block that
// ReadSelectionBlock later checks, so the two must agree on its layout. PasteAsSelection joins
// that mask with a picture, converted by MakeCompatibleDib where depths differ, and hands both to
// InitDraging.
size_t MaskBytes(const dib& mask) { return static_cast<size_t>(mask.bytew) * DibHeight(mask); }

void PutLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Le32At(std::span<const uint8_t> b, size_t at) {
    // The top byte is widened to unsigned before its shift, because a value of 0x80 or more
    // shifted by 24 would not fit a signed int. Callers check the block's length first; nothing is
    // checked here.
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t Le16At(std::span<const uint8_t> b, size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); }

}  // namespace

void SelectAll(ImageFrame& f) {
    // The undo level is saved before FinishDraging, so it records the state from before a floating
    // part is settled.
    f.SaveForUndo();
    f.FinishDraging();
    if (f.seldib.poi) std::memset(f.seldib.poi, 0xFF, MaskBytes(f.seldib));
    f.UpdateSelddib();
    f.Notify(f.hooks.repaint);
}

void SelectNoneCommand(ImageFrame& f) {
    f.SaveForUndo();
    f.FinishDraging();
    f.SelectNone();
    f.Notify(f.hooks.repaint);
    f.Notify(f.hooks.updateMenuItems);
}

void InvertSelection(ImageFrame& f) {
    f.SaveForUndo();
    f.FinishDraging();
    if (f.seldib.poi) {
        const size_t n = MaskBytes(f.seldib);
        // Flips eight pixels per byte: 0xF0 becomes 0x0F. Padding bits at the row ends flip too.
        for (size_t i = 0; i < n; ++i) f.seldib.poi[i] = static_cast<uint8_t>(~f.seldib.poi[i]);
    }
    f.UpdateSelddib();
    f.Notify(f.hooks.repaint);
}

void FloatSelection(ImageFrame& f) {
    if (f.selaktiv && !f.DragingNotFinished) f.MakeSelectionDragable();
    f.Notify(f.hooks.updateMenuItems);
}

void DefloatSelection(ImageFrame& f) {
    if (f.DragingNotFinished) f.FinishDraging();
    f.Notify(f.hooks.updateMenuItems);
}

void DeleteSelection(ImageFrame& f) {
    f.SaveForUndo();
    if (f.DragingNotFinished) {
        // The copy length comes from di alone, so tempdi must match it in width, height and depth,
        // or memcpy would run past the smaller buffer.
        if (f.tempdi.poi && DibWidth(f.tempdi) == DibWidth(f.di) && DibHeight(f.tempdi) == DibHeight(f.di) &&
            DibBitCount(f.tempdi) == DibBitCount(f.di))
            std::memcpy(f.di.poi, f.tempdi.poi, static_cast<size_t>(f.di.bytew) * DibHeight(f.di));
        f.SelectNone();
        f.FinishDraging();
    } else if (f.di.poi) {
        SelRect r = f.selrect;
        const bool all = !f.selaktiv;
        // Right and Bottom are inclusive: a 100 x 50 picture gives 0, 0, 99, 49. The loops below
        // therefore use <=.
        if (all) r = {0, 0, DibWidth(f.di) - 1, DibHeight(f.di) - 1};
        for (int32_t x = r.Left; x <= r.Right; ++x)
            for (int32_t y = r.Top; y <= r.Bottom; ++y)
                if (all || getpixel(f.seldib, x, y) == 1) setpixel(f.di, x, y, f.col2);
    }
    f.Notify(f.hooks.repaint);
}

ClipboardBlocks CopyToBlocks(ImageFrame& f) {
    ClipboardBlocks out;
    if (f.di.poi == nullptr) return out;
    const bool selected = f.selaktiv;
    // Without a selection this overwrites the frame's own selrect, which still covers the whole
    // picture after the copy; selaktiv stays false.
    if (!selected) f.selrect = {0, 0, DibWidth(f.di) - 1, DibHeight(f.di) - 1};
    const SelRect r = f.selrect;
    const int32_t w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
    if (w <= 0 || h <= 0) return out;
    const int32_t bits = DibBitCount(f.di);
    dib piece;
    // Up to 8 bits the piece takes over di's colour table, 1 << bits entries (16 for 4 bits), so
    // pixel values can be copied as plain indexes.
    newdib(piece, w, h, bits, bits <= 8 ? f.di.pmi->bmiColors.data() : nullptr, bits <= 8 ? 1 << bits : 0);
    dib mask;
    if (selected) newdib(mask, w, h, 1);
    if (piece.poi == nullptr || (selected && mask.poi == nullptr)) {
        f.MemoryMessage();
        return out;
    }
    for (int32_t y = r.Top; y <= r.Bottom; ++y) {
        for (int32_t x = r.Left; x <= r.Right; ++x) {
            const bool in = !selected || getpixel(f.seldib, x, y) == 1;
            if (!in) continue;
            // Shifts to the piece's own origin: with Left 10, picture column 12 lands in column 2.
            // The mask uses the same shift, so both stay aligned.
            setpixel(piece, x - r.Left, y - r.Top, getpixel(f.di, x, y));
            if (selected) setpixel(mask, x - r.Left, y - r.Top, 1);
        }
    }
    if (!SaveDibToMemory(piece, static_cast<int32_t>(DibFileType::Bmp), out.bmp)) {
        out.bmp.clear();
        return out;
    }
    if (!selected) {
        out.selection = {kNoSelectionByte};
        return out;
    }
    const size_t rows = MaskBytes(mask);
    // Zero filling covers the header fields not written below, the black entry at 40 to 43 and the
    // filler at 48 to 51.
    out.selection.assign(kSelectionBlockHeader + rows, 0);
    uint8_t* b = out.selection.data();
    PutLe32(b + 0, 40);
    PutLe32(b + 4, static_cast<uint32_t>(w));
    PutLe32(b + 8, static_cast<uint32_t>(h));
    PutLe16(b + 12, 1);
    PutLe16(b + 14, 1);
    PutLe32(b + 20, static_cast<uint32_t>(rows));
    PutLe32(b + 32, 2);
    // Entry 0 black, entry 1 white (blue, green, red, reserved).
    b[44] = b[45] = b[46] = 0xFF;
    std::memcpy(b + kSelectionBlockHeader, mask.poi, rows);
    return out;
}

dib ReadSelectionBlock(std::span<const uint8_t> block, int32_t width, int32_t height) {
    dib mask;
    // The length test comes first, so block[0] is not read from an empty block and the size
    // subtraction further down cannot wrap.
    if (block.size() < kSelectionBlockHeader || block[0] == kNoSelectionByte) return mask;
    const uint32_t size = Le32At(block, 0);
    const auto w = static_cast<int32_t>(Le32At(block, 4)), h = static_cast<int32_t>(Le32At(block, 8));
    const uint32_t bits = Le16At(block, 14);
    // Width and height were read as signed, so a stored value of 0x80000000 or more turns negative
    // and is refused here.
    if (size != 40 || bits != 1 || w != width || h != height || w <= 0 || h <= 0) return mask;
    const int32_t stride = DibStride(w, 1);
    if (stride <= 0) return mask;
    // Multiplied in 64 bits, so a huge height cannot wrap to a small byte count and pass the
    // length test.
    const uint64_t rows = static_cast<uint64_t>(stride) * static_cast<uint64_t>(h);
    if (block.size() - kSelectionBlockHeader < rows) return mask;
    newdib(mask, w, h, 1);
    if (mask.poi == nullptr) return mask;
    std::memcpy(mask.poi, block.data() + kSelectionBlockHeader, static_cast<size_t>(rows));
    return mask;
}

void MakeCompatibleDib(const dib& di, dib& di2) {
    if (di.poi == nullptr || di2.poi == nullptr) return;
    const int32_t bits = DibBitCount(di);
    const bool paletted = bits <= 8;
    const int32_t w = DibWidth(di2), h = DibHeight(di2);
    dib out;
    newdib(out, w, h, bits, paletted ? di.pmi->bmiColors.data() : nullptr, paletted ? 1 << bits : 0);
    if (out.poi == nullptr) return;
    std::vector<PALETTEENTRY> palette;
    if (paletted) palette = PaletteOf(di);
    // With more than 8 bits the palette is empty, and Find is not called.
    NearestColourCache nearest(palette);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const PixelColour c = ColourOfValue(di2, getpixel(di2, x, y));
            setpixel(out, x, y, paletted ? static_cast<uint32_t>(nearest.Find(c.r, c.g, c.b)) : RgbValue(c));
        }
    }
    // Replaced only after the last pixel is read, since the loop takes its colours from di2.
    di2 = std::move(out);
}

void PasteAsSelection(ImageFrame& f, dib pasted, std::span<const uint8_t> selection, bool trans) {
    if (pasted.poi == nullptr || f.di.poi == nullptr) return;
    // The mask is matched against the picture's width and height, which MakeCompatibleDib keeps; a
    // refused block leaves the mask empty and the paste unmasked.
    dib mask = ReadSelectionBlock(selection, DibWidth(pasted), DibHeight(pasted));
    // Kept in a variable because the call below moves the mask away, and the order in which
    // arguments are evaluated is not fixed.
    const bool masked = mask.poi != nullptr;
    DIBCheckDepth16(pasted);
    if (DibBitCount(pasted) != DibBitCount(f.di)) MakeCompatibleDib(f.di, pasted);
    f.InitDraging(std::move(pasted), std::move(mask), masked, trans, kPaintPlacePicture, true);
}

}  // namespace halvora
