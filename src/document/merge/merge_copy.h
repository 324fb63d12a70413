// Copying one object of a merge input into the merged file under its new number: dictionaries
// and arrays are written token by token with their references renumbered and literal strings
// escaped anew; the rest, stream data included, is copied byte for byte.
#pragma once

#include "document/merge/merge_input.h"
#include "document/merge/merge_output.h"
#include "pdf/writer/token_tree.h"

#include <string>
#include <string_view>

namespace halvora {

// Copies object n of the input (an in-use entry numbered for the output).
void CopyMergeObject(MergeInput& in, int32_t n, MergeOutput& out);

// A literal string token (with its parentheses) as the merged file writes it: the bytes it stands
// for, escaped again.
std::string RewriteLiteralToken(std::string_view token);

// "N G R" in a token list: the reference's new number, or "null" for the three tokens when the
// object is not copied. Entries with an empty text are not written.
void RenumberReferences(const MergeInput& in, std::vector<std::string>& tokens, size_t first);

// A value, with a reference read from the input one level deep; nothing for a lost reference.
// The lexer position is kept.
TokenNode ResolvedMergeValue(MergeInput& in, const TokenNode& node);

}  // namespace halvora
