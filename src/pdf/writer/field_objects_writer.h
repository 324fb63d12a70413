// Form-field widgets and field parents of the save: each written from its record, with field
// names kept unique across the save and values in their written forms.
#pragma once

#include "annotations/comment_links.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;

// The /T line of the record (empty when none is written); the full name goes to
// save.writtenfieldnames. A name already written gets the first free suffix 1, 2, 3 ...
std::u16string FieldNameLine(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at);

// The /V line of a text-valued field (empty when none is written).
std::u16string FieldValueLine(DocumentState& doc, const CommentLocator& locator, CommentPos at, bool multiline);

// The whole parent-field object (kind 0).
void WriteFieldParent(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at);

// The widget's keys after the common header and its end (the caller writes its appearances).
void WriteWidgetAnnot(DocumentState& doc, const CommentLocator& locator, SaveInProgress& save, CommentPos at, float top);

}  // namespace halvora
