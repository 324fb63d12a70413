// The Annotations and forms commands that arrange the annotations of a page without touching its
// content: aligning, equal heights and spacing, a typed position, duplicates with their
// appearances, rotating the content of fields, the stacking order, deleting with kids and popups,
// and removing every annotation. Pages are 1-based; a page out of range changes nothing. Every
// command that changes a record marks the document modified.
#pragma once

#include <cstdint>
#include <random>

namespace halvora {

class DocumentState;
struct TComment;

enum class AlignEdge { Left, Top };
// Moves every selected annotation so that its left (top) edge is the smallest one; sizes stay.
bool AlignSelected(DocumentState& doc, int32_t page, AlignEdge edge);
// Gives every selected annotation the largest height among them; top edges stay.
bool MakeSameHeight(DocumentState& doc, int32_t page);
// Spreads the left edges and, independently, the top edges of the selected fields (text markups
// take no part) evenly between the smallest and the largest; needs three fields.
bool MakeEqualSpacing(DocumentState& doc, int32_t page);
// Moves the page's current annotation to (left, top) in inches; the size stays.
bool PositionCurrentAnnotation(DocumentState& doc, int32_t page, float left, float top);

// nr copies of every selected annotation except text markups and records without a kind, copy k
// k spaces (inches) away from its source. Copies get new ids, new on-state names (other than
// "/Off") that no appearance of the page uses, join their source's field and stay selected; the
// sources are deselected. Returns the number of copies.
int32_t MakeAnnotationCopies(DocumentState& doc, int32_t page, int32_t nr, float xspace, float yspace,
                             std::minstd_rand& random);

// Steps the rotation of every selected annotation a quarter turn (left: 0 -> 90 -> 180 -> 270 -> 0)
// and marks it changed so that its appearance is made again.
bool RotateSelected(DocumentState& doc, int32_t page, bool left);

// Moves the page's current annotation to the back (first in the list, no current annotation
// afterwards) or to the top (last, still current).
bool BringCurrentToBack(DocumentState& doc, int32_t page);
bool BringCurrentToTop(DocumentState& doc, int32_t page);

// Deletes the selected records of a page, with the parent field whose last kid goes and with
// their popups. Records read from the file are left out of the next save.
bool DeleteSelectedAnnotations(DocumentState& doc, int32_t page);
// Removes every annotation and form field of the document.
bool RemoveAllAnnotations(DocumentState& doc);

// Leaves a removed record's file object out of the next save.
void ForgetCommentObject(DocumentState& doc, const TComment& com);

}  // namespace halvora
