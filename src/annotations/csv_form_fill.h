// Filling form fields from the first line of a CSV file: values are matched to the widgets by
// position (pages in order, each page's list in order). The whole line is checked before any
// field changes; a line that would be misread or lose values is refused with a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

struct CsvLine {
    std::vector<std::u16string> values;
    std::u16string error;  // empty when the line was read
};

// The values of the first line of a file's bytes: texts between pairs of double quotes when the
// line starts with one (a doubled quote inside is one quote), else the texts between ";".
// UTF-8 (with or without its mark) or Windows-1252; NUL bytes, UTF-16 and bytes Windows-1252
// does not define are refused.
CsvLine ReadCsvFirstLine(std::string_view bytes);

// The escapes of a text value: \r and \n become CR and LF; a backslash before a backslash is
// dropped (the second starts the next escape); any other backslash stays.
std::u16string UnescapeCsvValue(std::u16string_view value);

// Fills the fields of the open document from the CSV file; false (after an error message) when
// the file cannot be read or its line is refused. Nothing changes then.
bool ImportCSVFile(DocumentState& doc, const std::string& fname);

}  // namespace halvora
