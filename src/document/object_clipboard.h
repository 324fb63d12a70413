// Objects between documents: the selection of a page as the bytes of a one-page PDF file (what
// the clipboard carries to another document or another running program), the paste of such a
// file's objects onto the current page, and keeping only the selection of a page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvora {

class DocumentState;

// The selected objects of the current page written as a complete one-page PDF file (an empty
// page when nothing is selected). The document is left exactly as it was: content, undo states,
// deleted marks, name and modified state; only the object clipboard holds the selection
// afterwards. Nothing (message 53 for undecoded content) when there is no page to copy from or
// the writer fails.
std::optional<std::string> CopySelectionAsPdf(DocumentState& doc);

// The largest file a paste takes.
inline constexpr size_t kMaxPastedPdf = size_t{1} << 30;

// Pastes the objects of the first page of the PDF file in data onto the current page, in front
// of its content and at the same place, and selects them. The file is appended to the document
// and removed again, so the document keeps its pages (and their deleted marks); it is marked
// modified. False, with the document unchanged, for data that is no PDF file or a file that
// cannot be merged.
bool PasteFromPdf(DocumentState& doc, std::span<const uint8_t> data);

// "Delete all objects except selected objects": the current page keeps only its selected
// objects (an empty page, content " ", when nothing is selected). False when the page cannot be
// edited.
bool Remainonlyselection(DocumentState& doc);

}  // namespace halvora
