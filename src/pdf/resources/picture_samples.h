// Decoded picture data to `dib` bitmaps: PDF image samples of every supported component count
// and depth, and CCITT Group 4 data through our fax decoder.
#pragma once

#include "pdf/resources/colour_conversion_seam.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <span>

namespace halvora {

// Turns samples (rows top to bottom, each on a byte boundary, components in colour-space
// order, packed from the most significant bit) into a new bitmap in di, bottom-up, 24-bit
// pixels blue, green, red. FarbMode is the number of components, bpp the bits per component.
// Readcolorspace keeps 2- and 4-bit grey samples as palette indexes; invertccitt complements
// 1-bit samples. Nothing is read past the end of nbuf: rows the data does not reach stay 0.
// di is empty afterwards when the combination cannot be converted.
void InterPretPicData(std::span<const uint8_t> nbuf, int32_t FarbMode, int32_t bpp, int32_t width, int32_t height,
                      dib& di, bool readcolorspace, bool invertccitt, TCMYKTORGB CMYKTORGB = PlainCMYKToRGB);

// Decodes CCITT Group 4 data into a new 1-bit bitmap columns x rows (bits inverted unless
// `inversion`, so that without it a black pixel is 0, palette entry 0). Empty on failure.
dib FaxG4ToDib(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool inversion, bool byte_aligned);

}  // namespace halvora
