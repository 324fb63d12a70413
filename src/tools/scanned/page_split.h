// The split of a colour page into a background picture with the text painted over, a text
// picture, their two masks and the text objects. The thresholds come from the grey histogram:
// the most frequent grey is the background, the nearest other peak sets the distance that the
// two percentages scale.
#pragma once

#include "tools/scanned/char_objects.h"

#include <array>
#include <cstdint>
#include <random>

namespace halvora {

struct GreyThresholds {
    int32_t background_grey = 0;  // bg
    int32_t peak_distance = 255;  // d
    int32_t t1 = 0;               // background threshold
    int32_t t2 = 0;               // text threshold
};

// bg, d, t1 and t2 of a 24-bit picture for the two percentages (1..99).
GreyThresholds FindThresholds(const dib& dicol, int32_t backgroundPercent, int32_t textPercent);

// The same from a grey histogram (counts of (blue + green + red) div 3).
GreyThresholds ThresholdsOfHistogram(const std::array<int32_t, 256>& counts, int32_t backgroundPercent,
                                     int32_t textPercent);

struct PageSplit {
    dib dimask;   // white where background for the background picture
    dib ditmask;  // white where background for the text picture, black on text
    dib dibk;     // the source with every non-background pixel replaced by a random background pixel
    dib ditext;   // the source with the text mask's background white
    CharObjs objects;
    GreyThresholds thresholds;
};

// Splits dicol (24-bit). False when a picture cannot be made; `out` is then unusable and the
// caller keeps what it had.
bool SplitPage(const dib& dicol, int32_t backgroundPercent, int32_t textPercent, std::mt19937& random,
               PageSplit& out);

}  // namespace halvora
