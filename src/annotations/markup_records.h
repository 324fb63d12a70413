// New text-markup annotations (highlight, underline, strike-out) made from a rectangle of text,
// the author name new comments carry, and the removal of the markups made since opening.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace halvora {

class DocumentState;

// The keyword dialog's kinds: 0 Highlight, 1 Underline, 2 Strikeout; the annotation kind of each.
int32_t MarkupKindOfRow(int32_t kindindex);

// The login name: the password database's entry of the user, else $USER; empty when neither.
std::u16string LoginName();

// Appends a markup to page (1-based) over the rectangle left, top, right, bottom in inches from
// the page's left edge and top (record coordinates). Its one quad and its rectangle are the
// rectangle's; the caption is author, or one blank when author is empty.
void AddMarkupAnnotation(DocumentState& doc, int32_t page, float left, float top, float right, float bottom,
                         int32_t kind, uint32_t colour, const std::u16string& author);
// The same over several rectangles (a word broken over two lines): a quad for each, the
// rectangle their bounds. Nothing for no rectangle.
struct MarkupRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};
void AddMarkupAnnotation(DocumentState& doc, int32_t page, std::span<const MarkupRect> rects, int32_t kind,
                         uint32_t colour, const std::u16string& author);

// "Delete all new highlight annotations": every highlight, underline and strike-out made since
// opening goes; those that came with the file stay. Returns the number removed; the document is
// marked modified when there were any.
int32_t DeleteNewHighlights(DocumentState& doc);

}  // namespace halvora
