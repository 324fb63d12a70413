// "Add pdf file to the background as letter paper...": the pages of a letterhead file put behind
// the content of every page; with m letter pages, page k gets letter page 1 + ((k - 1) mod m).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The letter page (1-based within the letterhead) that page k (1-based) of the document gets.
int32_t LetterPageFor(int32_t k, int32_t letterpages);

// Puts the letter files' pages (the files merged from the last to the first) behind the pages.
// The document keeps its name and is marked modified; when the letter adds no pages or a step
// fails or is cancelled, it is the document from before. A document without pages gets a
// message and stays as it is. True when the letter paper was pasted.
bool AddLetterPaper(DocumentState& doc, const std::vector<std::string>& files);

}  // namespace halvora
