#include "export/csv_text.h"

#include "foundation/utf.h"

namespace halvora {

std::u16string EscapeCSVValue(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (const char16_t c : value) {
        if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'"') {
            out += u"\"\"";
        } else {
            out += c;
        }
    }
    return out;
}

void AddCSVCell(std::u16string& line, std::u16string_view value) {
    if (!line.empty()) line += u';';
    line += u'"';
    line += value;
    line += u'"';
}

void CsvBytes::AddLine(std::u16string_view line) {
    bytes_ += ToUtf8(line);
    bytes_ += "\r\n";
}

}  // namespace halvora
