// The object-command steps of the edit test tool: new shapes and the commands on selected paths.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace halvora {
class DocumentState;
}

namespace editsteps {

// Runs an object step: nullopt when verb is none, else the failure ("" when it ran). A redaction
// adds what it could not redact to unredacted.
std::optional<std::string> RunObjectStep(halvora::DocumentState& doc, int32_t page, const std::string& verb,
                                         std::istringstream& words, std::vector<std::string>& unredacted);

}  // namespace editsteps
