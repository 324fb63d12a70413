// Fills a new document model from the JSON description the word tool reads (see word_tool.cpp).
#pragma once

#include "tools/word/word_document.h"

#include <string>

namespace halvora::word {

// False with a message naming the offending part when the text is not a model; the document is
// then left as it was given.
bool LoadModelJson(WordDocument& doc, std::string_view text, const std::string& folder, std::string& error);

}  // namespace halvora::word
