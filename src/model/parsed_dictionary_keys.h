// A cheaper dictionary parse for readers that look at a few keys of many dictionaries (the page
// tree's nodes): the same entries, positions and error flag as ParsedObjectStack::ParseDictionary,
// but only the listed keys keep the tokens of their values; every other entry holds its key alone.
#pragma once

#include "model/parsed_object_stack.h"

#include <span>
#include <string_view>

namespace halvora {

void ParseDictionaryKeeping(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys);

}  // namespace halvora
