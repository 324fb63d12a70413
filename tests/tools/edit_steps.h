// The step language of the edit test tool, run on an opened document.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace editsteps {

struct RunResult {
    bool ok = false;
    bool partial = false;  // it ran, but a redaction left something under its area
    std::string reason;  // why it failed
    std::string json;    // the printed result, with a final newline
};

// Opens in, runs the steps (one a line) on 1-based page `page` and saves to out ("-": no save).
// With positions every step also lists where each drawable record of the page is.
RunResult Run(const std::string& in, const std::string& out, std::deque<std::string> passwords, int32_t page,
              const std::string& steps, bool positions = false);

}  // namespace editsteps
