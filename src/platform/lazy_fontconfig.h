// fontconfig, opened at the first font that is matched or listed instead of at start-up: a
// command-line run on a document that needs no installed font loads neither it nor expat.
#pragma once

#include <fontconfig/fontconfig.h>

namespace halvora {

struct FontconfigFunctions {
    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcFontList) fontList = nullptr;
    decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
    decltype(&FcObjectSetBuild) objectSetBuild = nullptr;
    decltype(&FcObjectSetDestroy) objectSetDestroy = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
    decltype(&FcPatternAddLangSet) patternAddLangSet = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
    decltype(&FcLangSetCreate) langSetCreate = nullptr;
    decltype(&FcLangSetAdd) langSetAdd = nullptr;
    decltype(&FcLangSetDestroy) langSetDestroy = nullptr;
    // All of them are there; otherwise none is used and no installed font is found.
    bool complete = false;
};

const FontconfigFunctions& Fontconfig();

}  // namespace halvora
