// The PostScript calculator language of type 4 functions: the operand stack of one evaluation
// and the interpreter that runs a program text on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// One stack slot: a number uses value, anything else (a word, a Boolean, a procedure) its text.
struct CalculatorEntry {
    float value = 0;
    bool isnumber = false;
    std::string text;
};

// The operand stack shared by every procedure level of one evaluation. Popping does not clear a
// slot: the function's outputs are read from the slots by position.
struct CalculatorStack {
    static constexpr int32_t kMaxDepth = 100;
    std::array<CalculatorEntry, kMaxDepth> slots;
    int32_t depth = 0;
    // Work left before the evaluation gives up; a program cannot loop, but procedures that run
    // copies of themselves through "if" could recurse without end.
    int32_t budget = 20000;
    int32_t nesting = 0;

    void PushNumber(float v);
    void PushText(std::string_view t);
    float PopNumber();
    std::string PopText();
    bool PopBoolean();
    bool TopIsBoolean() const;
};

// A slot's number: its value, or its text read as a decimal number (0 when it is none).
float EntryNumber(const CalculatorEntry& e);

// Runs a program text ("{ ... }", outer braces optional) on the stack.
void RunCalculatorFunction(CalculatorStack& stack, std::string_view program);

}  // namespace halvora
