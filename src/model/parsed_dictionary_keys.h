// A cheaper dictionary parse for readers that look at a few keys of many dictionaries (the page
// tree's nodes): the entries of the listed keys only, each with the tokens and positions that
// ParsedObjectStack::ParseDictionary gives it, the same error flag, and the lexer left where that
// parse leaves it. A dictionary of plain tokens alone is read without a token read each.
#pragma once

#include "model/parsed_object_stack.h"

#include <span>
#include <string_view>

namespace halvora {

void ParseDictionaryKeeping(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys);

}  // namespace halvora
