// "Import text file...": the lines of a plain text file laid out as text on new pages at the end
// of the document, one line per line of the file, 54 points from the page box's edges and one
// font size apart, each new page with a font of its own that is embedded in the saved file.
#pragma once

#include "edit/text/new_font.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The lines of a text file: its encoding from a byte-order mark, else UTF-8 when the bytes are
// valid UTF-8, else Windows-1252; CR LF, LF and CR end lines. Nothing when it cannot be read.
std::optional<std::vector<std::u16string>> ReadTextFileLines(const std::filesystem::path& file);

// The font the user chose for the text.
struct ImportFont {
    NewFontChoice choice;  // face, bold, italic, Unicode encoding, embedding
    float size = 12;       // points; its absolute value is taken
};

// Writes lines from `next` on the current page: each at x = 54 with its base line one size below
// the previous one, the first one size below the top margin; a new font record for the page
// first. Advances next; true while lines remain for another page.
bool WriteTextPage(DocumentState& doc, const std::vector<std::u16string>& lines, size_t& next, const ImportFont& font);

// Adds a new empty page at the end and fills it, then more pages while lines remain. An empty
// file gives one empty page. False when no page could be added.
bool ImportTextLines(DocumentState& doc, const std::vector<std::u16string>& lines, const ImportFont& font);

// The command after its two dialogs: the file read (message 70 when it cannot be) and imported.
bool ImportTextFile(DocumentState& doc, const std::filesystem::path& file, const ImportFont& font);

}  // namespace halvora
