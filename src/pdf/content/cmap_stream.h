// Reading the stream of an encoding CMap or a ToUnicode map: the /Filter and /Length entries of
// its dictionary, then its bytes after "stream" with the filters undone.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

struct TCMapStreamInfo {
    std::vector<std::string> filters;
    bool hasfilters = false;
    int32_t length = 0;
    bool lengthknown = false;
};

// Handles /Filter and /Length of the stream dictionary being parsed; other keys are left alone.
// References are followed with the lexer position kept.
void ReadCMapStreamEntry(DocumentState& doc, const TDirEntry& e, TCMapStreamInfo& info);

struct TCMapStreamData {
    std::vector<uint8_t> bytes;
    std::string unsupported;  // the filter name that stopped decoding; bytes are then empty
};

// With the lexer just after the stream dictionary: "stream" must follow; reads the known length
// (limited to the bytes the file holds) and undoes the filters. Nothing when "stream" is
// missing, the length is unknown or negative, or a filter fails.
std::optional<TCMapStreamData> ReadCMapStreamBytes(DocumentState& doc, TCMapStreamInfo& info);

}  // namespace halvora
