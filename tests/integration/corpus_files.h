// What the corpus tests share: the corpus files in a fixed order (sampled unless
// HALVORA_FULL_CORPUS is set), the program beside the test, outside tools and file bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace halvora::integration {

// Every .pdf of the corpus's qpdf and pdfjs folders, sorted; without HALVORA_FULL_CORPUS only
// every `every`-th of them.
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& corpus, size_t every);

// The halvora executable of the build the test belongs to.
std::string ProgramPath();

// Whether the tool starts at all (asked with --version, then -v).
bool ToolPresent(const std::string& tool);

std::string ReadBytes(const std::filesystem::path& file);

// A new private folder under HALVORA_TEST_TMP (or /tmp) whose name starts with `prefix`; empty
// when none could be made.
std::filesystem::path ScratchFolder(const std::string& prefix);

}  // namespace halvora::integration
