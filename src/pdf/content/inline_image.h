// Inline images (BI ... ID ... EI): the dictionary with its abbreviations, the raw data up to the
// end marker, the filters, the decoding into a picture and its palette.
#pragma once

#include "model/pixel_colour.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

struct TInterpState;

// The values of one inline image, all reset at BI.
struct InlineImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerComponent = 0;
    int32_t components = 1;
    int32_t filterkind = 0;  // 1 DCT, 2 Flate, 3 CCITT, 4 LZW, 5 RunLength, 0 others
    std::vector<std::string> filters;
    int32_t K = 0;
    bool EncodedByteAlign = false;
    bool inversion = false;
    bool ImageMask = false;
    bool readcolorspace = false;
    int32_t predictor = 0, prebits = 0, precolumns = 0, precolors = 0;
    std::vector<uint8_t> palette;
    int32_t hival = 0;
    int32_t palbase = 1;  // 1 gray, 3 RGB, 4 CMYK, 5 Lab
    int32_t mina = -128, maxa = 127, minb = -128, maxb = 127;
    std::vector<uint8_t> data;
};

// Expected bytes of unfiltered samples, in 64 bits; 0 for a size that is not positive.
int64_t InlineImageExpectedSize(const InlineImage& img);

// Reads the dictionary after BI up to "ID" (or the end of the content).
void ReadInlineImageDict(TInterpState& st, InlineImage& img);
// From the "ID" keyword: takes the data and moves the lexer past the end marker. Returns the
// position of the byte that ended the marker.
int32_t ReadInlineImageData(TInterpState& st, InlineImage& img);
// Applies the filters and decodes into di (empty when no picture results); sets the palette.
void DecodeInlineImage(TInterpState& st, InlineImage& img, dib& di);
// The same outside an interpretation: an unknown filter fails without a status line, CMYK samples
// and palettes convert through cmyk.
void DecodeInlineImage(const TCMYKTORGB& cmyk, InlineImage& img, dib& di);

}  // namespace halvora
