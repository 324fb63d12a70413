// Writing the laid-out document as a new PDF file through the PDF canvas, one page after another.
#pragma once

#include "foundation/translation.h"
#include "platform/services.h"
#include "tools/word/word_drawing.h"

#include <cstdint>
#include <string>

namespace halvora::word {

// True only when the whole file was written and put in place; otherwise numbered message 5
// with the file's name is shown and no file is left behind. seed repeats the file identifier.
bool SavePDFFile(WordDocument& doc, const std::string& fname, MessageSink& messages, Translation& translation,
                 uint32_t seed = 0, const LineHook* hook = nullptr);

}  // namespace halvora::word
