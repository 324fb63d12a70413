// The generic region and generic refinement region decoding procedures of JBIG2 (T.88 6.2, 6.3).
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/mq_decoder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace halvora {

inline constexpr size_t kGenericContextCount = 1 << 16;
inline constexpr size_t kRefinementContextCount = 1 << 13;

struct GenericRegionParams {
    int gb_template = 0;                 // 0..3
    bool tpgdon = false;                 // typical prediction
    std::array<int32_t, 8> at{};         // A1x, A1y, ... A4x, A4y (template 0 uses all four)
    const BilevelBitmap* skip = nullptr; // pixels set here are not coded and stay 0
};

// The adaptive pixels' nominal positions per template (the defaults when a segment gives none).
std::array<int32_t, 8> NominalGenericAt(int gb_template);

// Decodes every pixel of `bitmap` (its size set, all pixels 0) with the arithmetic decoder.
// `contexts` holds kGenericContextCount contexts and carries on from earlier calls unless the
// caller clears it.
void DecodeGenericRegion(MqDecoder& mq, std::vector<MqContext>& contexts, BilevelBitmap& bitmap,
                         const GenericRegionParams& params);

struct RefinementParams {
    int gr_template = 0;          // 0 or 1
    bool tpgron = false;
    std::array<int8_t, 4> at{};   // A1x, A1y, A2x, A2y (template 0 only)
    const BilevelBitmap* reference = nullptr;
    int32_t dx = 0, dy = 0;       // the reference's offset
};

// Decodes `bitmap` (size set, pixels 0) against the reference. `contexts` holds
// kRefinementContextCount contexts.
void DecodeRefinementRegion(MqDecoder& mq, std::vector<MqContext>& contexts, BilevelBitmap& bitmap,
                            const RefinementParams& params);

}  // namespace halvora
