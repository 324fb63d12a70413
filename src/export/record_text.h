// The text a text record stands for in the text, CSV and RTF exports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct ttext;

struct RecordText {
    std::u16string text;
    // Where the text of each code begins (one per code), or empty when the codes and the text do
    // not pair one to one.
    std::vector<size_t> starts;
    bool actual = false;  // the text of a marked-content span's /ActualText
};

// The /ActualText of the marked-content span that holds the show when there is one, since readers
// take it instead of the glyphs (a soft hyphen drawn as a blank, a word drawn as outlines): its
// first show gives all of it, as the text of its first code, and the span's later shows nothing.
// Otherwise the Unicode text of the codes (RecordUnicode).
RecordText ExportedRecordText(DocumentState& doc, const ttext& t);

}  // namespace halvora
