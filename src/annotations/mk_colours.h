// The border and background colours of a widget's /MK as the file wrote them. The reading keeps
// them at the front of the record's other /MK entries (`mkrest`); the writer gives them back
// while the record's colour is the one they were read as, so that components finer than a byte
// and grey or CMYK colours stay as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

struct LoadedMkColours {
    std::u16string bc, bg;  // the arrays as written ("[ 0.3 0.55 0.8 ]"), empty when none
    std::u16string rest;    // the other entries
};

// Takes the leading "/BC [ ... ] " and "/BG [ ... ] " entries off the kept /MK entries.
LoadedMkColours SplitLoadedMkColours(std::u16string_view mkrest);

// The colour an /MK colour array reads as (RGB bytes, red lowest); nothing for no colour.
std::optional<uint32_t> MkColourOf(const DocumentState& doc, std::u16string_view array);

}  // namespace halvora
