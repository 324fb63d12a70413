// The scanned-page editor's commands as the test tools give them: "delete I", "move I DX DY",
// "type X Y SIZE TEXT", "rotate left|right", "undo", several joined by ";".
#pragma once

#include "tools/scanned/scanned_page.h"

#include <string>
#include <vector>

namespace halvora::scanned_steps {

// Runs one command on the page; false with the reason in why when it is not understood or fails.
bool RunCommand(ScannedPage& page, const std::string& cmd, std::string& why);

// The commands of a list joined by ";", trimmed, empty ones left out.
std::vector<std::string> Commands(const std::string& list);

}  // namespace halvora::scanned_steps
