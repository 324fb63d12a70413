// Finding pages by a text they show, for "Delete all pages which contain a given text string..."
// and "Split into separate files, search for text to separate pages...".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Whether page p (1-based) has a text object that contains text (upper-cased on both sides) in
// its codes through the font's ToUnicode table, its codes as text, or its two other texts. The
// page is interpreted for this; a page whose content is not decoded contains nothing.
bool PageContainsText(DocumentState& doc, int32_t p, const std::u16string& text);

// The search text as the dialogs hand it on: every "↔" removed.
std::u16string SearchTextOf(std::u16string text);

// "Delete all pages which contain a given text string...": from page `from` (1-based) to the
// last, pages with the text are marked deleted (others unmarked), then deleted finally. Pages
// before `from` keep their marks. The number of pages marked.
int32_t DeletePagesWhichContainsTextString(DocumentState& doc, const std::u16string& text, int32_t from);

// The first pages of the parts of a split by text: page 1, then every page (from 2) that shows
// the text.
std::vector<int32_t> PartStartsByText(DocumentState& doc, const std::u16string& text);

}  // namespace halvora
