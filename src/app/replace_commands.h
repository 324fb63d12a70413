// The command-line forms "a.pdf Replace old With new [inText|inTextFlow|...]": the text replaced
// in the content source of every page, inside each text object, or across joined text objects.
// The file is written over (through a temporary file in its folder) only when something was
// replaced.
#pragma once

namespace halvora {

class DocumentState;
struct CommandLine;

// The exit status: 0 replaced and written, 3 nothing matched (the file untouched), 1 failed.
int ReplaceFromCommandLine(DocumentState& doc, const CommandLine& cmd);

}  // namespace halvora
