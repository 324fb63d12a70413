// What the word tool reports of a document read from a .doc file before its layout: each
// area's text a line per model line, and the cells of every table row.
#pragma once

#include "tools/word/word_document.h"

#include <array>
#include <string>
#include <vector>

namespace halvora::word {

struct ReadView {
    std::array<std::string, 7> text;  // UTF-8; lines joined by "\n"; paragraph marks in cells as " "
    std::vector<int32_t> rows;        // cells per table row, in body order
};

ReadView CaptureReadView(const WordDocument& doc);

}  // namespace halvora::word
