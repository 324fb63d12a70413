// The text steps of the edit test tool: listing runs, fonts, new text, string changes.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

namespace halvora {
class DocumentState;
}

namespace editsteps {

// What the text steps keep between steps: the font new text is written in (-1: the default).
struct TextStepState {
    int32_t font = -1;
};

// Runs a text step: nullopt when verb is none, else the failure ("" when it ran). json receives
// extra members for the step's entry (", \"runs\": [...]").
std::optional<std::string> RunTextStep(halvora::DocumentState& doc, int32_t page, const std::string& verb,
                                       std::istringstream& words, TextStepState& state, std::string& json);

}  // namespace editsteps
