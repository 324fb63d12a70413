// CCITTFaxDecode and JBIG2Decode as stream filters: the picture readers apply a stream's other
// filters with ApplyStreamFilters, which stops at these names, and then call these on the
// result to get the picture's samples.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

struct CcittFaxParams {
    int32_t k = 0;               // /K: 0 one-dimensional, < 0 Group 4, > 0 mixed
    int32_t columns = 1728;      // /Columns
    int32_t rows = 0;            // /Rows, or the picture's /Height when /Rows is absent
    bool encoded_byte_align = false;
    bool black_is_1 = false;     // /BlackIs1
};

// Replaces sbuf with Rows rows of ceil(Columns / 8) bytes, top row first, pixels most
// significant bit first, 0 = black unless black_is_1 (the samples of a 1-bit DeviceGray
// picture). NotDecoded, sbuf unchanged, for sizes outside the decoders' limits.
FilterResult CCITTFaxDecodeFilter(std::vector<uint8_t>& sbuf, const CcittFaxParams& params);

// Replaces sbuf with the first page of the JBIG2 stream (with the bytes of its /JBIG2Globals
// stream, or none), decoded by our own decoder and, where it reports damage, by jbig2dec.
// The samples are width x height (the picture's /Width and /Height), rows of ceil(width / 8)
// bytes, 0 = black as the filter defines its output; a page of another size is cut or padded
// with white. NotDecoded, sbuf unchanged, when neither decoder composes a page or the size is
// outside the limits.
FilterResult JBIG2DecodeFilter(std::vector<uint8_t>& sbuf, std::span<const uint8_t> globals, int32_t width,
                               int32_t height);

}  // namespace halvora
