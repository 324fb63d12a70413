// The "Selection" menu, "Delete", and the clipboard's pictures in the editor: what "Copy" puts on
// the clipboard (the picture or the selected part as a BMP file, and the selection's exact shape
// in a private block) and how a pasted picture becomes a floating selection.
#pragma once

#include "imageeditor/image_frame.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

void SelectAll(ImageFrame& f);
void SelectNoneCommand(ImageFrame& f);
void InvertSelection(ImageFrame& f);
// "Float" (only while something is selected and nothing floats) and "Defloat".
void FloatSelection(ImageFrame& f);
void DefloatSelection(ImageFrame& f);
// "Delete": a floating selection vanishes (the background under it stays); otherwise the selected
// pixels, or the whole picture when nothing is selected, take the background colour col2.
void DeleteSelection(ImageFrame& f);

// The private block of a copy without a selection.
inline constexpr uint8_t kNoSelectionByte = 7;
// Bytes before the mask rows in the private block: header, two colour entries, filler.
inline constexpr size_t kSelectionBlockHeader = 52;

struct ClipboardBlocks {
    std::vector<uint8_t> bmp;        // a BMP file: file header, bitmap header, colour table, rows
    std::vector<uint8_t> selection;  // the mask block, or the single byte 7
};

// "Copy": the selection's bounding rectangle with the selected pixels (others 0), or the whole
// picture. Empty blocks when the picture cannot be made.
ClipboardBlocks CopyToBlocks(ImageFrame& f);

// The mask of a private block for a pasted picture of width x height: nothing (empty) for the byte
// 7, a block shorter than its header and rows, or a mask of another size or depth.
dib ReadSelectionBlock(std::span<const uint8_t> block, int32_t width, int32_t height);

// A picture of di2's size in di's depth and palette with di2's colours (nearest palette entries
// where di has a palette); di2 stays as it is when the picture cannot be made.
void MakeCompatibleDib(const dib& di, dib& di2);

// The paste as a floating selection that follows the mouse: converted to the picture's depth,
// with the block's mask when it fits, the background colour transparent with `trans`. The caller
// has recorded the undo level. Nothing for a picture without pixels.
void PasteAsSelection(ImageFrame& f, dib pasted, std::span<const uint8_t> selection, bool trans);

}  // namespace halvora
