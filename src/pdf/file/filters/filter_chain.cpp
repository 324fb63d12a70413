// The filter-chain driver and the small helpers that feed it from parsed /Filter entries.
#include "pdf/file/filters/filter_chain.h"

#include "foundation/utf.h"
#include "pdf/file/filters/ascii85_decode.h"
#include "pdf/file/filters/ascii_hex_decode.h"
#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/filters/run_length_decode.h"

#include <optional>

namespace halvora {

namespace {

constexpr size_t kMaxObjectTokens = 101;

bool Is(std::string_view name, std::string_view full, std::string_view abbreviation) {
    return name == full || name == abbreviation;
}

// Page contents retry a stream that did not inflate without its last two bytes: writers that
// append a line end inside /Length leave zlib a stray tail.
FilterResult FlateWithRetry(std::vector<uint8_t>& sbuf, const StreamFilterOptions& options) {
    const FilterResult result = FlateDecode(sbuf, options.max_output);
    if (result != FilterResult::NotDecoded || !options.flate_retry || sbuf.size() < 2) return result;
    sbuf.resize(sbuf.size() - 2);
    return FlateDecode(sbuf, options.max_output);
}

// Runs one named filter; nullopt when the name is not one of ours.
std::optional<FilterResult> ApplyOne(std::string_view name, std::vector<uint8_t>& sbuf,
                                     const StreamFilterOptions& options) {
    if (Is(name, "/RunLengthDecode", "/RL")) return RunLengthdecode(sbuf, options.max_output);
    if (Is(name, "/ASCII85Decode", "/A85")) return Ascii85decode(sbuf, options.max_output);
    if (Is(name, "/ASCIIHexDecode", "/AHx")) {
        AsciiHEXdecode(sbuf);
        return FilterResult::Decoded;
    }
    if (Is(name, "/FlateDecode", "/Fl")) return FlateWithRetry(sbuf, options);
    if (Is(name, "/LZWDecode", "/LZW")) return LzwDecodeBuffer(sbuf, options.early_change, options.max_output);
    return std::nullopt;
}

}  // namespace

FilterChainResult ApplyStreamFilters(std::vector<uint8_t>& sbuf, std::span<const std::string> filters,
                                     const StreamFilterOptions& options) {
    if (sbuf.empty()) return {};
    for (const std::string& name : filters) {
        const std::optional<FilterResult> result = ApplyOne(name, sbuf, options);
        if (!result) return {FilterChainStatus::Unsupported, name};
        if (*result == FilterResult::TooLarge) return {FilterChainStatus::TooLarge, name};
    }
    return {};
}

std::vector<std::string> FilterNamesFromEntry(std::span<const std::string> tokens) {
    std::vector<std::string> names;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i] != "[" && tokens[i] != "]") names.push_back(tokens[i]);
    }
    return names;
}

std::vector<std::string> FilterNamesFromObject(std::span<const std::string> tokens) {
    std::vector<std::string> names;
    for (size_t i = 0; i < tokens.size() && i < kMaxObjectTokens; ++i) {
        if (tokens[i] == "endobj") break;
        if (!tokens[i].empty() && tokens[i][0] == '/') names.push_back(tokens[i]);
    }
    return names;
}

std::u16string UnsupportedFilterLine(std::u16string_view not_supported_text, std::string_view filter,
                                     std::u16string_view reason) {
    std::u16string line(not_supported_text);
    line += Latin1ToUtf16(filter);
    if (!reason.empty()) {
        line += u' ';
        line += reason;
    }
    return line;
}

}  // namespace halvora
