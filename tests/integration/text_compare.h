// Comparing text with pdftotext's: the characters as multisets (text_counts.h), the copy of a
// file without its annotations that pdftotext reads, and the corpus files whose decoding differs
// from pdftotext's on purpose.
#pragma once

#include "text_counts.h"

#include <filesystem>
#include <map>
#include <string>

namespace halvora::integration {

// The file pdftotext reads: a decrypted copy at `scratch` without the pages' annotations when
// the file has some, else the file itself. pdftotext prints the text of annotation appearances,
// which belongs to the annotations, not to the page content.
std::filesystem::path WithoutAnnotations(const std::filesystem::path& file, const std::string* password,
                                         const std::filesystem::path& scratch);

// Corpus files ("folder/file.pdf") whose text differs from pdftotext's on purpose, with the reason.
const std::map<std::string, const char*>& TextDecodingDiffers();

}  // namespace halvora::integration
