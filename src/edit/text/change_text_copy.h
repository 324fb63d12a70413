// The "Change text" dialogs' working copy of one text run: the copy the preview draws, the edit
// line turned into its strings, the displayed form of a character picked in the glyph table, and
// the caret counted in characters of the displayed form ("##" and "#" with three characters each
// stand for one character).
#pragma once

#include "model/page_object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// Which of the twin dialogs: one-byte fonts, or two-byte (Unicode and CID-keyed) fonts.
enum class ChangeTextKind { Simple, Unicode };

// The copy of run t the dialog works on. Simple: the whole record with identity text directions
// (translation kept) at size 12; Unicode: all three strings hold the codes. No width lists.
ttext MakeChangeTextCopy(const ttext& t, ChangeTextKind kind);

// Whether edits of the edit line reach the copy: the Unicode dialog leaves a font with a code
// page alone.
bool ChangeTextFollowsEdits(const DocumentState& doc, const ttext& copy, ChangeTextKind kind);

// The edit line into the copy's strings, through the copy's font.
void EditLineToCopy(DocumentState& doc, ttext& copy, std::u16string_view line, ChangeTextKind kind);

// The text the glyph table inserts for code (simple fonts) or glyph/character w (Unicode).
std::u16string DisplayedCharacter(DocumentState& doc, const ttext& copy, char16_t w, ChangeTextKind kind);

// The caret position (UTF-16 units before it) counted in characters of the displayed form.
int32_t getselstart(std::u16string_view line, size_t caret);

// The line without the separators that join neighbouring runs.
std::u16string RemoveSeparators(std::u16string_view line);

// Recomputes the copy's glyph widths (with the document's current run pointed at it for the call).
void CopyGlyphWidths(DocumentState& doc, ttext& copy);

}  // namespace halvora
