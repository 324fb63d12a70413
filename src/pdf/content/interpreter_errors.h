// Error lines of the content interpreter and the operand conversions that produce them. Lines go
// to the error-messages window only while "Show error message window" is checked; interpretation
// goes on in every case.
#pragma once

#include "foundation/number_text.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvora {

struct TInterpState;

// Thrown by StrToIntChecked with the run time's invalid-integer text.
class StrToIntError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decimal integer with an optional sign (blanks before it allowed) that fits 32 bits.
int32_t StrToIntChecked(std::string_view text);
// The same reading without an exception: nothing when the text is no such integer.
std::optional<int32_t> ParsedInt32(std::string_view text);

// An integer operand of the operator in the window's slot: nothing when it does not convert, in
// which case the number error line listing the slot is written (as ConvertOperands would). Drawings
// often write such operands as "0.0"; this answer costs no exception.
std::optional<int32_t> IntegerOperand(TInterpState& st, int slot);

bool ErrorLinesShown(const TInterpState& st);
// Appends one line to the error-messages window when error lines are shown.
void WriteErrorLine(TInterpState& st, std::u16string_view line);
// "Exception", the error text and the help context 0, then each listed window slot, all
// separated by single blanks.
void WriteNumberErrorLine(TInterpState& st, std::string_view errortext, std::initializer_list<int> slots);

// Operands of cm and Tm are repaired: when `text` does not convert (site), it loses its last
// character and is converted again (repairsite) until that gives a number other than 0 or the
// text is empty (0). The first failure writes no line, every failed repair the number error line
// listing `slots`. Texts longer than kMaxRepairedOperand are not repaired: they read as 0 with
// one error line, so that a huge junk token costs no more than its own length.
inline constexpr size_t kMaxRepairedOperand = 64;
double RepairedNumber(TInterpState& st, std::string_view text, int site, int repairsite,
                      std::initializer_list<int> slots);

// Runs the conversions of one operator; when one fails, writes the number error line listing
// `slots` and answers false.
template <class Conversions>
bool ConvertOperands(TInterpState& st, std::initializer_list<int> slots, Conversions&& conversions) {
    try {
        conversions();
        return true;
    } catch (const StrToFloatError& e) {
        WriteNumberErrorLine(st, e.what(), slots);
    } catch (const StrToIntError& e) {
        WriteNumberErrorLine(st, e.what(), slots);
    }
    return false;
}

}  // namespace halvora
