// The page resource pass of the opening: registers every named entry of every page's resource
// sub-dictionaries in the document-wide lists (shadings, patterns, graphics states, properties,
// colour spaces, fonts, XObjects), records where new entries of each sub-dictionary go, and ends
// with the page loop that reads annotations and content.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <functional>

namespace halvora {

class DictionaryMemo;
class DocumentState;
struct TPageRec;

void ReadPageResourcesAndAnnotations(DocumentState& doc);

// Reads what the opening left of the records of pages 0 to `through` (recordpending), in page
// order and kind by kind as the opening's pass does, then the resource records this appends.
// Leaves the lexer, its buffer, the parse-error flag and the page cursor as they were.
void ReadPendingPageRecords(DocumentState& doc, uint32_t through);

// The collectors of one page (0-based pageindex); each assumes the page has that kind.
void CollectPageShadings(DocumentState& doc, TPageRec& page, int32_t pageindex);
void CollectPagePatterns(DocumentState& doc, TPageRec& page, int32_t pageindex);
void CollectPageExtGStates(DocumentState& doc, TPageRec& page, int32_t pageindex);
void CollectPageProperties(DocumentState& doc, TPageRec& page, int32_t pageindex);
void CollectPageColorSpaces(DocumentState& doc, TPageRec& page, int32_t pageindex);

// Parses the sub-dictionary at dictpos, sets insertpos (before the first key, or dictpos + 2 when
// it is empty) and hands each entry with its object position to visit: after the referenced
// object's header, 0 when that is not found, or the value position of a direct value. The
// parsed-object stack is free again before visit runs, so visit may parse.
// A memo kept over a pass spares parsing the sub-dictionary the previous page shares.
void ForEachPageResourceEntry(DocumentState& doc, int32_t dictpos, int32_t& insertpos,
                              const std::function<void(const TDirEntry& e, int32_t objectpos)>& visit,
                              DictionaryMemo* memo = nullptr);

}  // namespace halvora
