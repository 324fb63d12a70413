// The command-line forms on form fields: "a.pdf b.csv" fills the fields from the CSV file's
// first line, "a.pdf Replace old With new inFormFields" replaces text in field values and
// comments. Both save over the input (through a temporary file) and succeed only when written.
#pragma once

namespace halvora {

class DocumentState;
struct CommandLine;

int FillFormFromCsv(DocumentState& doc, const CommandLine& cmd);
int ReplaceInFormFields(DocumentState& doc, const CommandLine& cmd);

}  // namespace halvora
