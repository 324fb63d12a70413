// The code words of fax coding (ITU-T T.4 and T.6): run-length codes per colour and the mode
// codes of two-dimensional coding, with lookup tables indexed by the next bits of the input.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace halvora {

enum FaxColour : int { kFaxWhite = 0, kFaxBlack = 1 };

struct FaxRunCode {
    uint16_t code;    // the code word's bits, right-aligned
    uint8_t length;   // in bits
    uint16_t run;     // run length: 0..63 terminating, 64..2560 make-up
};

// 104 codes per colour: terminating 0..63, the colour's make-up codes 64..1728 and the common
// make-up codes 1792..2560, in that order.
std::span<const FaxRunCode> FaxRunCodes(int colour);

inline constexpr int kFaxRunLookupBits = 13;  // the longest run code

struct FaxRunEntry {
    uint8_t length = 0;  // 0: the bits start no code of this colour
    uint16_t run = 0;
};

// Indexed by the next 13 input bits, most significant first.
const std::array<FaxRunEntry, 1 << kFaxRunLookupBits>& FaxRunLookup(int colour);

enum class FaxMode : uint8_t { Invalid, Pass, Horizontal, V0, VR1, VR2, VR3, VL1, VL2, VL3, Extension };

struct FaxModeEntry {
    FaxMode mode = FaxMode::Invalid;
    uint8_t length = 0;
};

inline constexpr int kFaxModeLookupBits = 7;  // the longest mode code

// Indexed by the next 7 input bits, most significant first.
const std::array<FaxModeEntry, 1 << kFaxModeLookupBits>& FaxModeLookup();

// The vertical offset a1 - b1 of a vertical mode (0 for the other modes).
int FaxVerticalOffset(FaxMode mode);

}  // namespace halvora
