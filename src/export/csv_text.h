// CSV text: ";" between cells, every cell in double quotes, lines ended by CR LF, UTF-8 with a
// byte-order mark so that spreadsheets take the characters of any script.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// A field value as a cell's text: carriage returns and line feeds as the two characters "\r"
// and "\n", double quotes doubled.
std::u16string EscapeCSVValue(std::u16string_view value);

// Appends one quoted cell (value as given) to line, with ";" before it unless line is empty.
void AddCSVCell(std::u16string& line, std::u16string_view value);

// The bytes of a CSV file holding these lines.
class CsvBytes {
public:
    CsvBytes() : bytes_("\xEF\xBB\xBF") {}
    void AddLine(std::u16string_view line);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace halvora
