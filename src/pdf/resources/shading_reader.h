// Registering the document's shadings and reading their dictionaries: type, geometry, domain,
// extension, colour space and colour function.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvora {

class DocumentState;
struct TShadingRec;

// One entry of a page's /Shading sub-dictionary: a new record for that page (never shared).
void RegisterPageShading(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos);
// A shading of a form's or pattern's resources under its new name, valid on every page.
void AppendMergedShading(DocumentState& doc, std::u16string_view newname, int32_t pos);

// Reads every record of shadings not yet read, making each current (ashading) first.
void ReadinShadings(DocumentState& doc);

// Reads the dictionary at sh.pos into sh (also the shading a pattern holds); the lexer moves.
void ReadInAShading(DocumentState& doc, TShadingRec& sh);

// The /Background colour components of the shading dictionary at sh.pos (up to four), read when a
// shading pattern is painted; none when absent or without a number. The lexer position is kept.
std::optional<std::array<float, 4>> ReadShadingBackground(DocumentState& doc, const TShadingRec& sh);

}  // namespace halvora
