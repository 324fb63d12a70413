// Fuzz target for the Word 97-2003 reader: any bytes, read as a document into a new model and
// laid out, must give a document or a reason, without reading or writing out of bounds.
#include "tools/word/font_metrics.h"
#include "tools/word/word_document.h"
#include "tools/word/word_reader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    halvora::word::FixedFontMetrics metrics;
    halvora::word::WordDocument doc(metrics);
    halvora::word::ReadWordDocument(doc, std::span<const uint8_t>(data, size));
    return 0;
}
