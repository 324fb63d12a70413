// The installed font file of an exact PostScript name ("LiberationSerif"), as fontconfig lists
// it: unlike a family match, never a stand-in, for the fonts an embedded subset was made from.
#pragma once

#include "platform/font_match.h"

#include <string_view>

namespace halvora {

// Empty when no installed font has that PostScript name. (In font_match.cpp, with its
// configuration.)
MatchedFont FindFontByPostScriptName(std::string_view psname);

}  // namespace halvora
