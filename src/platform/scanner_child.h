// Scanning through the scanning helper, a program of its own that runs the scanning library.
// Backends stop their reader threads at any instruction, and a thread stopped while it holds the
// allocator's lock hangs every later allocation of its process: in the helper, a cancelled or
// stuck scan ends that process, never the program.
#pragma once

#include "platform/scanner.h"

#include <filesystem>
#include <memory>

namespace halvora {

// The helper's file name; it sits beside the program.
inline constexpr const char* kScanHelperName = "halvora_scan";

// A scanner whose scans run in `helper` (empty: the helper beside the running program, or one
// folder up, where a build tree keeps its programs above its test programs).
std::unique_ptr<Scanner> MakeChildScanner(std::filesystem::path helper = {});

}  // namespace halvora
