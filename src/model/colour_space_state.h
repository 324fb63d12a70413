// The named colour spaces of the document: one TTColor record per distinct /ColorSpace value,
// with the pages that know it under which name, and the pixel converters chosen at start-up.
#pragma once

#include "foundation/dyna_array.h"
#include "model/pdf_function_record.h"
#include "model/pixel_colour.h"
#include "model/resource_page_entry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// Colour-space kinds (TTColor::kind).
inline constexpr int32_t kColourSpaceDevice = 0;  // device or ICCBased
inline constexpr int32_t kColourSpaceSeparation = 1;
inline constexpr int32_t kColourSpaceDeviceN = 2;
inline constexpr int32_t kColourSpaceIndexed = 3;
inline constexpr int32_t kColourSpacePattern = 4;
inline constexpr int32_t kColourSpaceLab = 5;

// Display colour of a Separation whose colourant name says nothing (0x7F7F7F grey).
inline constexpr uint32_t kSeparationGrey = 0x7F7F7F;

struct TTColor {
    TDynaArray<TPicPage> pages;  // the pages that use the space, under which name
    int32_t n = 0;               // colourants: 1 for Separation, the names of DeviceN
    int32_t rpallen = 0;         // bytes of the decoded Indexed lookup
    int32_t pallen = 0;          // /Length of a lookup stream
    int32_t indexobj = 0;
    int32_t indexgen = 0;
    int32_t indexcount = 0;      // Indexed hival
    int32_t ikind = 0;           // components of the underlying space: 1 gray, 3 RGB, 4 CMYK; 0 unknown
    int32_t kind = kColourSpaceDevice;
    int32_t pos = 0;             // file position of the colour-space value
    int32_t mina = -128;         // Lab /Range
    int32_t maxa = 127;
    int32_t minb = -128;
    int32_t maxb = 127;
    std::vector<uint8_t> rpal;   // decoded Indexed lookup
    bool islabinsep = false;     // a Separation whose alternate space is Lab
    bool isrenamedfromXObject = false;  // from a form's or pattern's resources: every page
    bool pallensetted = false;
    bool palfiltersetted = false;
    bool readpal = false;
    uint32_t sepcol = 0;         // display colour of a Separation, red in the low byte
    float calgamma = 0;          // /Gamma of a CalGray space (1 when not given); 0 for other spaces
    std::vector<std::string> palfilters;
    PFunc func;                  // tint transform of Separation and DeviceN
};

// The colour state of the document: the pixel converters chosen at start-up and the
// colour-space records (colors/acolor).
struct ColourServices : PixelColourConverters {
    TTColor* acolor = nullptr;
    TDynaArray<TTColor> colors{&acolor};
};

}  // namespace halvora
