// The samples of a DeviceGray or DeviceCMYK picture as the page paints them, read again from the
// file rather than from the decoded bitmap (which holds RGB): writers that recompress a picture
// keep its colour space with them instead of turning it into RGB.
#pragma once

#include "pdf/resources/picture_decoding.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;
struct TBild;

struct DeviceSamples {
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;      // 1 grey, 4 C, M, Y, K
    std::vector<uint8_t> bytes;  // rows top-down, components bytes per pixel, no padding
};

// The components (1 or 4) of a picture whose samples can be kept in their own device space: a
// plain DeviceGray or DeviceCMYK picture at 8 bits (JPEG, JPEG 2000, Flate, LZW or none), not
// indexed, separated, Lab or masked; 0 for any other.
int32_t DeviceSampleComponents(const PictureDecodeFields& b);

// Reads the picture's samples, /Decode inversion applied; nothing when the stream does not give
// width x height samples of those components (the caller then keeps the picture as it is).
std::optional<DeviceSamples> ReadDeviceSamples(const PictureDecodeFields& b, PictureDecodeContext& ctx);

// The same for a picture record of the document; its colour space must have been read by a
// decoding of the record first.
std::optional<DeviceSamples> ReadDeviceSamples(DocumentState& doc, const TBild& bild);
int32_t DeviceSampleComponents(const TBild& bild);

}  // namespace halvora
