// Texts of actions as the annotation reader keeps them: an entry with a referenced dictionary
// written out in place, and the JavaScript of an action (a string, or a stream decoded by the
// general-purpose filters). Scripts are only kept as text; nothing runs them.
#pragma once

#include "model/parsed_object_stack.h"

#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// The entry's text with a value "n g R" replaced by the referenced dictionary, written as the
// key, " <<", CR, then CR and each token of each of its entries, then CR ">>" CR. Any other value
// gives the entry text. The lexer position is kept.
std::string ResolveEntryText(DocumentState& doc, const TDirEntry& e);

// The JavaScript of an action text (a key followed by the action dictionary); empty without /JS.
std::u16string ScriptOfAction(DocumentState& doc, std::string_view actiontext);

// The text of a /JS entry: a string's content, or a stream's data decoded one character per
// byte. A stream with a filter we do not decode gives an empty script and one status line.
std::u16string ReadScriptValue(DocumentState& doc, const TDirEntry& js);

// Entry text as bytes (each token followed by CR LF).
std::string EntryBytes(const TDirEntry& e);

}  // namespace halvora
