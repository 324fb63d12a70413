// The catalog's /Names dictionary written on save with its two rebuilt name trees: the embedded
// files and the document scripts, with the file dictionaries, file streams, script actions and
// script streams the editor added or changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TNamedStream;

// A name-tree key as a complete PDF string: UTF-16BE with byte-order mark, every byte an octal
// escape, so brackets, backslashes and any character survive.
std::string NameTreeKeyString(std::u16string_view name);

// The bytes of a script's stream: the text of a script that was written as a string or added
// by the editor (UTF-16 in memory) as ASCII when it is plain ASCII, else UTF-16BE with its
// byte-order mark; a script read from a stream as the bytes it held.
std::string ScriptStreamBytes(const TNamedStream& script);

// Numbering pass.
void ReserveNamesEntry(DocumentState& doc, SaveInProgress& save);
void ReserveEmbeddedFiles(DocumentState& doc, SaveInProgress& save);
void ReserveJavaScripts(DocumentState& doc, SaveInProgress& save);

// Copy pass: a loaded object of the names dictionary, a name tree, a deleted embedded file or a
// script, which the steps below write anew or leave out.
bool NameTreeObjectWrittenAnew(const DocumentState& doc, int32_t objnr);

// Writing pass.
void WriteNamesDictionary(DocumentState& doc, SaveInProgress& save);
void WriteEmbeddedFiles(DocumentState& doc, SaveInProgress& save);
void WriteJavaScripts(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
