// Registering the pages' ExtGState entries and reading the dictionaries of the document's
// graphics states (blend mode, alphas, flags and the soft mask).
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Registers one entry of a page's /ExtGState sub-dictionary: every record whose pos is the
// entry's object position gains the page entry; without one, a new record is appended.
void RegisterPageExtGState(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos);

// Appends the state of a form's or pattern's resources under its new name, valid on every page.
void AppendMergedExtGState(DocumentState& doc, std::u16string_view newname, int32_t pos);

// Reads every record of GStates not yet read; each record is read once.
void ReadInExtGState(DocumentState& doc);

// The font record `number` (1-based) selects by its /Font entry [font size], read from the file
// whatever the lexer reads now; nothing for a state without one or with a font written inline.
struct GStateFont {
    int32_t obj = 0, gen = 0;
    float size = 0;
};
std::optional<GStateFont> ExtGStateFont(DocumentState& doc, int32_t number);

// The line style entries (/LW /LC /LJ /D) of record `number` (1-based), read from the file
// whatever the lexer reads now: a gs operator sets those the dictionary names, as w J j d would.
struct GStateLineStyle {
    std::optional<float> width;
    std::optional<int32_t> cap, join;
    bool dashset = false;
    TDashArray dash;  // null for a solid line
    float dashphase = 0;
};
GStateLineStyle ExtGStateLineStyle(DocumentState& doc, int32_t number);

// The keys of the dictionary of record `number` (1-based), read from the file whatever the lexer
// reads now; nothing for a state the editor made or whose dictionary cannot be reached.
std::optional<std::vector<std::string>> ExtGStateKeys(DocumentState& doc, int32_t number);

}  // namespace halvora
