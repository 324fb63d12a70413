// Error lines and integer operands of the content interpreter.
#include "pdf/content/interpreter_errors.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter_state.h"

#include <limits>
#include <optional>
#include <string>

namespace halvora {

std::optional<int32_t> ParsedInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t digits = i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (i == digits || i != text.size() || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

namespace {

std::string InvalidIntegerText(std::string_view text) { return "'" + std::string(text) + "' is not a valid integer value"; }

}  // namespace

int32_t StrToIntChecked(std::string_view text) {
    if (const std::optional<int32_t> value = ParsedInt32(text)) return *value;
    throw StrToIntError(InvalidIntegerText(text));
}

std::optional<int32_t> IntegerOperand(TInterpState& st, int slot) {
    const std::string& text = st.window.slot(slot);
    const std::optional<int32_t> value = ParsedInt32(text);
    if (!value && ErrorLinesShown(st)) WriteNumberErrorLine(st, InvalidIntegerText(text), {slot});
    return value;
}

bool ErrorLinesShown(const TInterpState& st) { return st.doc.interp.ShowErrorMessagesCheck; }

void WriteErrorLine(TInterpState& st, std::u16string_view line) {
    if (ErrorLinesShown(st)) st.doc.services().log.append(line);
}

void WriteNumberErrorLine(TInterpState& st, std::string_view errortext, std::initializer_list<int> slots) {
    if (!ErrorLinesShown(st)) return;
    std::u16string line = st.doc.translation.LanguageMessage(167);
    line += u' ';
    line += Latin1ToUtf16(errortext);
    line += u" 0";
    for (const int slot : slots) {
        line += u' ';
        line += Latin1ToUtf16(st.window.slot(slot));
    }
    WriteErrorLine(st, line);
}

double RepairedNumber(TInterpState& st, std::string_view text, int site, int repairsite,
                      std::initializer_list<int> slots) {
    try {
        return StrToFloatChecked(text, site);
    } catch (const StrToFloatError& e) {
        if (text.size() > kMaxRepairedOperand) {
            WriteNumberErrorLine(st, e.what(), slots);
            return 0;
        }
    }
    while (!text.empty()) {
        text.remove_suffix(1);
        if (text.empty()) break;
        try {
            const double value = StrToFloatChecked(text, repairsite);
            if (value != 0) return value;
        } catch (const StrToFloatError& e) {
            WriteNumberErrorLine(st, e.what(), slots);
        }
    }
    return 0;
}

}  // namespace halvora
