#include "platform/font_by_name.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace halvora {

MatchedFont FindFontByPostScriptName(std::string_view psname) {
    MatchedFont result;
    if (psname.empty()) return result;
    // The current configuration: fontconfig starts it on first use and keeps it for the run.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) return result;
    const std::string name(psname);
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr),
                                                                      &FcObjectSetDestroy);
    if (!objects) return result;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                &FcFontSetDestroy);
    if (!set || set->nfont < 1) return result;
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[0], FC_FILE, 0, &file) != FcResultMatch || !file) return result;
    result.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(set->fonts[0], FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
    return result;
}

}  // namespace halvora
