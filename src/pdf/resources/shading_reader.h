// Registering the document's shadings and reading their dictionaries: type, geometry, domain,
// extension, colour space and colour function.
#pragma once

#include <cstdint>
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

}  // namespace halvora
