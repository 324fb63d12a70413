// The page tree of the save: one flat root listing every page that is not deleted, a new content
// stream for each page whose content was regenerated, every page object written anew from its
// record and loaded entries, and an /Annots array object per page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPageRec;

// Writes the root, the pages and their annotation arrays; deleted pages go to the free list.
void WritePageTree(DocumentState& doc, SaveInProgress& save);

// One loaded page-dictionary entry as the page object writes it (without line end): tokens
// joined by blanks; a /Resources dictionary gets the shared resource texts, its missing kinds
// added and its sub-dictionaries filtered; with contentchanged it keeps only what the new
// content uses. Empty for an entry the page writer leaves out.
std::string PageEntryText(DocumentState& doc, SaveInProgress& save, const TPageRec& page,
                          const std::vector<std::string>& tokens, bool contentchanged);

}  // namespace halvora
