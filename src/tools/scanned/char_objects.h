// The text objects of the scanned-page editor and the cut that makes them: every 4-connected blob
// of text pixels of a mask becomes one object with its own pixels and its own mask.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

// One object. Copies in the copy buffer and the undo levels share the two pictures with the
// list; a picture is released when its last holder goes.
struct TCharObj {
    int32_t x = 0;  // left edge in source pixels
    int32_t y = 0;  // top edge, rows counted from the top
    std::shared_ptr<const dib> dichar;      // the object's pixels, (0, 0, 0) outside the object
    std::shared_ptr<const dib> dicharmask;  // 24-bit: (0, 0, 0) on the object, white elsewhere
    bool deleted = false;
    bool inbackground = false;  // locked into the background: drawn, not selectable
    bool selected = false;

    int32_t width() const { return DibWidth(*dichar); }
    int32_t height() const { return DibHeight(*dichar); }
};

using CharObjs = std::vector<TCharObj>;

// Cuts the 24-bit mask into objects: a pixel whose first byte is 0 is text. Blobs are found in
// stored row order (bottom row first), each row from left to right, and filled on an explicit
// stack, so a blob the size of the page needs no deep recursion. Each object takes its colours
// from `colours` (24-bit, the mask's size). False, with `out` unchanged, when a picture cannot
// be made.
bool CutTextIntoObjects(const dib& mask, const dib& colours, CharObjs& out);

}  // namespace halvora
