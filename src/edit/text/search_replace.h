// Search and replace on the open document: replacement inside every text object (plain or
// prices), the object search, the search and replacement across text objects joined along their
// reading direction, and the replacement of bytes in the content of every page. Every replacement
// inside text objects goes through the text-range editor with the replace engine.
#pragma once

#include "edit/text/replace_engine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// Replaces in every text object of the document (only in the selected ones with onlyselected);
// the number of objects rewritten.
int32_t SearchandReplacewithinTextObjects(DocumentState& doc, const ReplaceSettings& settings);

// The object search from page startpage on: on the first page with a hit every text object whose
// text contains the pattern ("*" and "?" allowed, case ignored) is selected and the others are
// not; that page is returned (and shown), 0 when no page has a hit. Throws WildcardError.
int32_t SearchWithinTextObjects(DocumentState& doc, std::u16string_view search, int32_t startpage);

// The search across joined text objects from page firstpage on: on the first page with a hit the
// objects that hold the pattern alone, or joined with their neighbours in reading direction, are
// selected; that page is returned, 0 when none. Throws WildcardError.
int32_t SearchwithTextFlow(DocumentState& doc, std::u16string_view search, int32_t firstpage);

// Merges the texts of neighbouring objects whose joined text holds the search text into the first
// of them, then replaces in all text objects; the number of merges and objects rewritten.
int32_t SearchandReplacewithTextFlow(DocumentState& doc, const ReplaceSettings& settings);

// Replacement in the content bytes of every page. Both texts are given with PDF string escapes
// ("\n", "\r", "\t", "\b", "\f", "\\", "\(", "\)", "\ddd").
struct SourceReplaceResult {
    int32_t replaced = 0;     // occurrences replaced
    int32_t undecoded = 0;    // pages skipped because their content could not be decoded
    bool cancelled = false;
};
SourceReplaceResult SearchandReplacewithinsourcecode(DocumentState& doc, std::u16string_view search,
                                                     std::u16string_view replacement);

// The long loops stop when Escape was pressed.
bool SearchCancelled(DocumentState& doc);

}  // namespace halvora
