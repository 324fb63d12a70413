// The readers of the named colour spaces: each TTColor record is registered by the page resource
// pass and the resource merging and read once all resources are known.
#pragma once

#include "model/colour_space_state.h"
#include "pdf/resources/pdf_function.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Whether the record is known on 1-based page thepage under `name` (the operand bytes, with
// its slash): an entry of that page, or any entry of a record renamed from a form's resources.
bool ColourSpaceNamed(const TTColor& color, std::string_view name, int32_t thepage);

// The display colour of a Separation colourant name (the name token with its slash).
uint32_t SeparationDisplayColour(std::string_view colourant);

// Reads the colour-space value at the record's pos into the record. Moves the lexer.
void ReadInAColor(DocumentState& doc, TTColor& color);
// Reads every record of `colors`, with a status line and progress.
void ReadInColors(DocumentState& doc);

// The page resource pass: the entry `name` of page `page` (0-based) whose value lies at `pos`.
// Records are shared by position.
void RegisterPageColorSpace(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos);
// The resource merging: a colour space of a form's or pattern's resources under its new name,
// known on every page.
void AppendMergedColorSpace(DocumentState& doc, std::u16string_view newname, int32_t pos);

}  // namespace halvora
