// Applies a stream's /Filter names in order with the general-purpose decoders, as every stream
// reader does: content, embedded files, scripts, fonts, CMaps, functions, patterns, the
// pre-filters of pictures and the pre-pass. Image filters (DCT, JPX, CCITT, JBIG2) are not
// decoded here: the picture readers apply all names but the last and decode that one themselves.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct StreamFilterOptions {
    int32_t early_change = 1;   // /EarlyChange for LZW; only pictures pass their own value
    bool flate_retry = false;   // page contents: retry a stream that did not inflate 2 bytes shorter
    size_t max_output = kDefaultFilterOutputLimit;  // per filter; clamped below 2 GiB
};

enum class FilterChainStatus {
    Decoded,      // every name was applied (a Flate stage that did not inflate left its input)
    Unsupported,  // filter names a decoder we lack; the remaining names were not applied
    TooLarge,     // filter's output passed the limit; the buffer is empty
};

struct FilterChainResult {
    FilterChainStatus status = FilterChainStatus::Decoded;
    std::string filter;  // the name that stopped the chain
};

// Applies the names in order to sbuf. An empty sbuf counts as decoded and is left alone.
FilterChainResult ApplyStreamFilters(std::vector<uint8_t>& sbuf, std::span<const std::string> filters,
                                     const StreamFilterOptions& options = {});

// The filter names of a /Filter entry whose value is written in place (a name or an array):
// every value token except "[" and "]". tokens[0] is the key.
std::vector<std::string> FilterNamesFromEntry(std::span<const std::string> tokens);

// The filter names of a referenced filter array, given the tokens the reader read at the
// object: the tokens beginning with "/", among the first 101 and up to "endobj".
std::vector<std::string> FilterNamesFromObject(std::span<const std::string> tokens);

// The status line for a filter that stopped the chain: the text "This compression is not
// supported: " (in the user's language, passed by the caller), the name, and where the reader
// gives one, a blank and its reason ("Can not open the page!", ...).
std::u16string UnsupportedFilterLine(std::u16string_view not_supported_text, std::string_view filter,
                                     std::u16string_view reason = {});

}  // namespace halvora
