// The text state of one interpreter run: spacing, scaling, rise, rendering mode, the selected font
// with the widths taken at Tf, and the text line matrix. q and Q save and restore the first part.
#pragma once

#include "model/page_object.h"

#include <array>
#include <cstdint>
#include <string>

namespace halvora {

struct TInterpTextState {
    float charspacing = 0;
    float wordspacing = 0;
    float hscaling = 100;
    float leading = 0;
    float textrise = 0;
    float rendermode = 0;
    float fontsize = 1;
    std::string fontresname = "/R1";  // with its slash
    int32_t fontnumber = -1;

    TMatrixx linematrix = kIdentityMatrix;
    float lineadvx = 0;
    float lineadvy = 0;
    float textangle = 0;
    int32_t intextobject = 0;

    // The widths of the selected font as they were at Tf.
    int32_t firstchar = 0;
    std::array<float, 256> widths{};
    std::array<bool, 256> widthdefined{};
    float missingwidth = 0;
    bool hasmissingwidth = false;

    // Hexadecimal decoding carries its nibbles from one show to the next within a run.
    int32_t nibblecount = 0;
    uint32_t nibbleacc = 0;
    // The string mode of the last string shown (1 literal, 4 literal two-byte, 2 hex, 3 hex
    // two-byte); 0 before the first.
    uint8_t smode = 0;
};

}  // namespace halvora
