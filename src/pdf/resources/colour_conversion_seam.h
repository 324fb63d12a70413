// What the content interpreter's colour operators ask of the colour subsystem: the pixel
// converters, the document's named colour spaces and patterns, and tint transforms. Until that
// subsystem lands, the plain CMYK formula converts and no colour space or pattern is known; it
// will install its own converter and record lookup here.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

// A CMYK-to-RGB pixel converter.
using TCMYKTORGB = void (*)(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);

// R = 255 - C - K, or 0 when C + K > 254; likewise G from M and B from Y.
void PlainCMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
// CIE L*a*b* (D65 white, linear sRGB matrix, no gamma) to 8-bit RGB, each clamped to 0..255.
void LabToRGB(int32_t L, int32_t a, int32_t b, uint8_t& R, uint8_t& G, uint8_t& B);

// Colour-space kinds of a colour-space record.
inline constexpr int32_t kColourSpaceDevice = 0;
inline constexpr int32_t kColourSpaceSeparation = 1;
inline constexpr int32_t kColourSpaceDeviceN = 2;
inline constexpr int32_t kColourSpaceIndexed = 3;
inline constexpr int32_t kColourSpacePattern = 4;
inline constexpr int32_t kColourSpaceLab = 5;

// The values of one colour-space record that the colour operators read.
struct ColourSpaceFacts {
    int32_t kind = kColourSpaceDevice;
    int32_t n = 0;       // colourants of a Separation or DeviceN space
    int32_t ikind = 0;   // components of the underlying colour of a pattern space
    bool islabinsep = false;
    uint32_t sepcol = 0;  // display colour of a Separation, red in the low byte
};

// The document's colour-space records (in list order) and pattern records, as the colour
// subsystem holds them. Names are resource names with their slash, as bytes.
class ColourRecordLookup {
public:
    virtual ~ColourRecordLookup() = default;
    virtual int32_t ColourSpaceCount() const = 0;
    // Whether record `index` has a page entry named `name` that belongs to 1-based page `thepage`
    // or to every page (a space renamed from a form's or pattern's resources).
    virtual bool ColourSpaceNamed(int32_t index, std::string_view name, int32_t thepage) const = 0;
    virtual ColourSpaceFacts ColourSpace(int32_t index) const = 0;
    // Evaluates the tint transform of record `index` for its first `inputs` inputs (the rest 0).
    // Gives the number of outputs (at most four are written); false when there is no transform.
    virtual bool TintTransform(int32_t index, int32_t inputs, const float (&in)[4], int32_t& numout,
                               float (&out)[4]) const = 0;
    virtual int32_t PatternCount() const = 0;
    virtual bool PatternNamed(int32_t index, std::string_view name) const = 0;
};

// The colour services of the document: the active CMYK converter and the record lookup (none
// until the colour subsystem installs one).
struct ColourServices {
    TCMYKTORGB CMYKTORGB = PlainCMYKToRGB;
    const ColourRecordLookup* records = nullptr;
};

}  // namespace halvora
