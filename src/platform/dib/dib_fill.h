// The flood fill of the picture tools and the magic wand.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>

namespace halvora {

enum FillStyle : int32_t {
    kFillUniform = 0,
    kFillSample = 1,
    kFillLinear = 2,       // bands across the direction
    kFillRectangular = 3,  // nested rectangles around the direction's start
    kFillSunWheel = 4,     // by the angle around the area's centre
    kFillRay = 5,          // by the distance from the direction's start
};

// Directions of the gradients: from the first named side to the second.
enum FillDirection : int32_t { kNwSe = 0, kNS, kNeSw, kEW, kSeNw, kSN, kSwNe, kWE };

// Fills the area 4-connected to (x, y) whose colours differ from the colour there by at most
// `tolerance` in each of red, green and blue (palette pictures compare their entries' colours).
// Style 0 paints colour1, 1 the sample tiled from the picture's top-left corner, 2 to 5 a gradient
// from colour1 to colour2 in `direction`. With limit set, only pixels whose mask value is 1 are
// filled or crossed. work, a 1-bit picture of the picture's size, ends with 1 exactly at the
// area's pixels. Nothing happens when it or the picture is missing, or (x, y) lies outside.
void filldib(dib& d, int32_t x, int32_t y, uint32_t colour1, uint32_t colour2, int32_t tolerance, const dib& mask,
             bool limit, dib& work, int32_t style, int32_t direction, const dib* sample);

}  // namespace halvora
