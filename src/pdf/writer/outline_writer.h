// The outline (bookmarks) written on save from the bookmark tree: the root under its loaded or
// reserved number, and one item per bookmark, breadth first, numbered above every number the
// numbering pass reserved so that no item can take a number another object was given.
#pragma once

namespace halvora {

class DocumentState;
class SaveInProgress;

// A save of the reached objects only (a part, a clean-up) that keeps no bookmark writes no
// outline root: neither a new one nor the loaded one, whose catalog entry is left out.
bool OutlineRootLeftOut(const DocumentState& doc);
// Numbering pass: the root's number (a new one when the catalog had no /Outlines).
void ReserveOutlinesEntry(DocumentState& doc, SaveInProgress& save);
// Copy pass: the loaded outline items are not copied (the outline is written anew).
void MarkOutlineItemsWrittenAnew(DocumentState& doc, SaveInProgress& save);
void WriteOutlines(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
