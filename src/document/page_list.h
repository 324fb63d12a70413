// The page list's commands on the open document: deleted marks, hiding and showing content, and
// moving the selected pages. A move swaps the page records together with everything that names a
// page by its place: the list rows and icons, the page lists of the document's resources, the
// page numbers of the interpreted page objects and the undo ring's page list.
#pragma once

#include "model/page_record.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// Selection of the list's rows (0-based). Rows out of range are ignored.
void SelectPageRows(DocumentState& doc, const std::vector<int32_t>& rows, bool only = true);
void SelectAllPageRows(DocumentState& doc);
std::vector<int32_t> SelectedPageRows(const DocumentState& doc);

// Marks the selected pages deleted, or clears the mark; both mark the document modified.
void DelBtnClick(DocumentState& doc);
void ShowBtnClick(DocumentState& doc);

// "Hide content": moves the media box of every selected page one page width to the right. Pages
// whose media box does not start at x = 0 count as hidden already and get one message together.
void HideBtnClick(DocumentState& doc);
// "Show content again": the media box of every selected page starts at x = 0 again.
void ShowContentBtnClick(DocumentState& doc);

// One step of the selected rows towards the start or the end. Nothing moves when the first
// (last) row is selected. True when pages moved.
bool MoveUpBtnDo(DocumentState& doc);
bool MoveDownBtnDo(DocumentState& doc);

// Swaps the page numbers 1-based i1 + 1 and i2 + 1 of the interpreted page objects.
void VertauscheTextePages(DocumentState& doc, int32_t i1, int32_t i2);

// As many steps as the document has pages; n steps (nothing when n <= 0).
void MoveTotheStartClick(DocumentState& doc);
void MoveToTheEndClick(DocumentState& doc);
void MovePagesTimes(DocumentState& doc, int32_t n, bool towardsstart);

// Drops the selected rows on row `target` (-1: below the last row): they land just in front of
// the page they were dropped on, at the end for -1.
void DropPageRows(DocumentState& doc, int32_t target);

// Moves the last num pages so that they stand at 1-based positions apag ... apag + num - 1.
void MoveLastPages(DocumentState& doc, int32_t num, int32_t apag);

// Before the current page changes: when more than 10 pages are interpreted, every interpretation
// is dropped, so memory stays bounded while paging through a long document. True when dropped.
bool DropInterpretationsWhenMany(DocumentState& doc);

// The zoom in percent at which the larger side of `box` is 64 pixels on a screen of `dpi`
// pixels per inch; the preview raises it to at least 2 %. 0 for a box without area, which keeps
// its blank icon.
double ThumbnailZoom(const TPageBox& box, double dpi, bool withfloor);

}  // namespace halvora
