// "Export form fields as CSV file..": the values of all form fields of the document as one CSV
// row, in page order and the order of each page's annotations. The form-field import reads it back.
#pragma once

#include <string>

namespace halvora {

class DocumentState;

// The row: per widget a cell, "ON"/"OFF" for check boxes and radio buttons, else the escaped value.
std::u16string FormFieldsCsvRow(const DocumentState& doc);

// Writes the row (also when empty) as the file's one line. False, with message 5, when the file
// cannot be written.
bool ExportCSVFile(DocumentState& doc, const std::string& fname);

}  // namespace halvora
