// A frame on headless services with a fixed random seed, and small pictures for its tests.
#pragma once

#include "imageeditor/image_frame.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"
#include "platform/headless_services.h"

#include <cstdint>
#include <random>
#include <string>

namespace halvora::test {

struct FrameFixture {
    StderrMessageSink messages;
    SilentProgress progress;
    std::mt19937 random{12345u};
    ImageFrame frame{messages, progress, random};
};

// A width x height picture at bits whose every pixel is value; paletted pictures get a grey ramp.
inline dib Flat(int32_t width, int32_t height, int32_t bits, uint32_t value) {
    dib d;
    newdib(d, width, height, bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) setpixel(d, x, y, value);
    return d;
}

// Mask as text rows, '#' selected.
inline std::string MaskRows(const dib& mask) {
    std::string s;
    for (int32_t y = 0; y < DibHeight(mask); ++y) {
        for (int32_t x = 0; x < DibWidth(mask); ++x) s += getpixel(mask, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace halvora::test
