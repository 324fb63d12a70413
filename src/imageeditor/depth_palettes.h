// Colour depth and palette operations of the frame: raising and reducing the depth, palette
// files, counting colours, and splitting into and combining from channel pictures.
#pragma once

#include "imageeditor/image_frame.h"

#include <filesystem>

namespace halvora {

// Raises a 1-, 4- or 8-bit picture to nbpp bits (16- and 32-bit ones to 24); new palette entries
// are random colours (channels multiples of 4) from the frame's random source.
void FrameDepthUpTo(ImageFrame& f, int32_t nbpp);

enum DepthMethod : int32_t { kNearestColour = 0, kErrorDiffusion = 1, kOrderedDither = 2 };

// Reduces to nbpp 1, 4 or 8 bits, or with nbpp 0 to `colours` optimised colours (8 bits above 16,
// else 4), by method onto the standard or an optimised palette, optionally merged with the 20
// fixed system colours (8 bits). Ordered dither needs the standard 256 colours; with an optimised
// palette it maps to the nearest colour instead. False when nothing was done.
bool DepthDownTo(ImageFrame& f, int32_t nbpp, int32_t method, bool optimised, bool merge, int32_t colours = 64);

// The 1,028-byte palette record of a 16- or 256-colour picture, written atomically. False (with
// the error message) when it could not be written, or for other pictures (without one).
bool savepal(ImageFrame& f, const std::filesystem::path& file);
// Replaces the picture's palette with the file's when it fits (768, the picture's colour count of
// 16 or 256); a short, unreadable or foreign file changes nothing and shows its message.
bool loadpal(ImageFrame& f, const std::filesystem::path& file);
// Maps the picture onto the file's 16 or 256 colours, by error diffusion (dither) or nearest colour.
bool loadpal0(ImageFrame& f, const std::filesystem::path& file, bool dither);

// The number of different colours (selected pixels only while something is selected).
int32_t CountColors(ImageFrame& f);

// Three 8-bit pictures of the red, green and blue values; false (all empty) when one cannot be made.
bool SplittTORGB(ImageFrame& f, dib& red, dib& green, dib& blue);
// A 24-bit picture whose channels are the luminances of the three pictures; false with the
// message when the sizes differ or it cannot be made.
bool CombineFromRGB(ImageFrame& f, const dib& di1, const dib& di2, const dib& di3, dib& di0);

}  // namespace halvora
