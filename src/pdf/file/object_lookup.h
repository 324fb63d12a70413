// Small helpers the document-structure readers share: token access on a parsed entry and the
// look-up of a referenced object that leaves the lexer where it was.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Token n of an entry (token 0 is the key); the empty string past the end.
const std::string& EntryToken(const TDirEntry& e, size_t n);

// True when the entry's value is a reference: at least 4 tokens and token 3 is "R".
bool IsReferenceEntry(const TDirEntry& e);

// The position just after the header of the object that the two tokens name, with the lexer
// position restored afterwards. Nothing when a number does not convert, the object number is
// below 1, or the object is not found.
std::optional<int32_t> ObjectPosition(DocumentState& doc, const std::string& objtoken, const std::string& gentoken);
std::optional<int32_t> ObjectPosition(DocumentState& doc, int32_t obj, int32_t gen);

// The value's object: for a reference (at least four tokens, "R" fourth) the position just after
// the referenced object's header, nothing when it cannot be found; for any other value the
// position just after the key. The lexer position is kept.
std::optional<int32_t> EntryValuePosition(DocumentState& doc, const TDirEntry& e);

// The integer an entry gives (a stream's /Length, a picture's /Width): its one value token, or the
// first token of the object that a reference "n g R" names, read with the lexer position kept.
// Nothing when the object is not found or the token is no integer.
std::optional<int32_t> IntegerEntryValue(DocumentState& doc, const TDirEntry& e);

// The filter names of a /Filter entry that refers to an array object ("n g R"), read from at most
// 101 tokens of that object; empty when the object cannot be found. The lexer position is kept.
std::vector<std::string> ReferencedFilterNames(DocumentState& doc, const TDirEntry& e);

// The filter names of a /Filter entry, written in place (a name or an array) or through a reference.
std::vector<std::string> EntryFilterNames(DocumentState& doc, const TDirEntry& e);

}  // namespace halvora
