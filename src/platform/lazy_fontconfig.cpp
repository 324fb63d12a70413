#include "platform/lazy_fontconfig.h"

#include "platform/lazy_library.h"

namespace halvora {

const FontconfigFunctions& Fontconfig() {
    static const FontconfigFunctions functions = [] {
        static LazyLibrary library("libfontconfig.so.1");
        FontconfigFunctions f;
        f.complete = library.Load(f.initLoadConfigAndFonts, "FcInitLoadConfigAndFonts") &&
                     library.Load(f.configDestroy, "FcConfigDestroy") &&
                     library.Load(f.configSubstitute, "FcConfigSubstitute") &&
                     library.Load(f.defaultSubstitute, "FcDefaultSubstitute") &&
                     library.Load(f.fontMatch, "FcFontMatch") && library.Load(f.fontList, "FcFontList") &&
                     library.Load(f.fontSetDestroy, "FcFontSetDestroy") &&
                     library.Load(f.objectSetBuild, "FcObjectSetBuild") &&
                     library.Load(f.objectSetDestroy, "FcObjectSetDestroy") &&
                     library.Load(f.patternCreate, "FcPatternCreate") &&
                     library.Load(f.patternDestroy, "FcPatternDestroy") &&
                     library.Load(f.patternAddString, "FcPatternAddString") &&
                     library.Load(f.patternAddInteger, "FcPatternAddInteger") &&
                     library.Load(f.patternAddLangSet, "FcPatternAddLangSet") &&
                     library.Load(f.patternGetString, "FcPatternGetString") &&
                     library.Load(f.patternGetInteger, "FcPatternGetInteger") &&
                     library.Load(f.langSetCreate, "FcLangSetCreate") && library.Load(f.langSetAdd, "FcLangSetAdd") &&
                     library.Load(f.langSetDestroy, "FcLangSetDestroy");
        return f;
    }();
    return functions;
}

}  // namespace halvora
