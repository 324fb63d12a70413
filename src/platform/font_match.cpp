// fontconfig's best match for a family with a weight and slant; its substitution rules map the
// common Windows names to their metric-compatible free faces.
#include "platform/font_match.h"
#include "platform/font_by_name.h"

#include "platform/lazy_fontconfig.h"

#include <fstream>
#include <memory>
#include <string>

namespace halvora {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { Fontconfig().patternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { Fontconfig().objectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { Fontconfig().fontSetDestroy(s); }
};

// One configuration for the run, released at exit. fontconfig's own caches stay: Qt's font
// database holds them too, and FcFini under its feet aborts the program on its way out.
struct ConfigOwner {
    FcConfig* config = Fontconfig().complete ? Fontconfig().initLoadConfigAndFonts() : nullptr;
    ~ConfigOwner() {
        if (config) Fontconfig().configDestroy(config);
    }
};

FcConfig* Config() {
    static ConfigOwner owner;
    return owner.config;
}

}  // namespace

std::vector<uint8_t> ReadFontFileBytes(const std::string& path) {
    constexpr std::streamoff kMaxFontFileSize = 64 * 1024 * 1024;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFontFileSize) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

MatchedFont MatchFontFile(std::string_view family, bool bold, bool italic, std::string_view lang) {
    MatchedFont result;
    FcConfig* config = Config();
    if (!config) return result;
    const FontconfigFunctions& fc = Fontconfig();
    PatternPtr pattern(fc.patternCreate());
    if (!pattern) return result;
    const std::string name(family.empty() ? std::string_view("Arial") : family);
    fc.patternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    fc.patternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.patternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (!lang.empty()) {
        FcLangSet* langs = fc.langSetCreate();
        if (langs) {
            fc.langSetAdd(langs, reinterpret_cast<const FcChar8*>(std::string(lang).c_str()));
            fc.patternAddLangSet(pattern.get(), FC_LANG, langs);
            fc.langSetDestroy(langs);
        }
    }
    fc.configSubstitute(config, pattern.get(), FcMatchPattern);
    fc.defaultSubstitute(pattern.get());
    FcResult status = FcResultNoMatch;
    PatternPtr match(fc.fontMatch(config, pattern.get(), &status));
    if (!match) return result;
    FcChar8* file = nullptr;
    if (fc.patternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return result;
    result.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (fc.patternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
    return result;
}

MatchedFont FindFontByPostScriptName(std::string_view psname) {
    MatchedFont result;
    FcConfig* config = Config();
    if (!config || psname.empty()) return result;
    const FontconfigFunctions& fc = Fontconfig();
    PatternPtr pattern(fc.patternCreate());
    if (!pattern) return result;
    const std::string name(psname);
    fc.patternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(fc.objectSetBuild(FC_FILE, FC_INDEX, nullptr));
    if (!objects) return result;
    std::unique_ptr<FcFontSet, FontSetDeleter> set(fc.fontList(config, pattern.get(), objects.get()));
    if (!set || set->nfont < 1) return result;
    FcChar8* file = nullptr;
    if (fc.patternGetString(set->fonts[0], FC_FILE, 0, &file) != FcResultMatch || !file) return result;
    result.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (fc.patternGetInteger(set->fonts[0], FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
    return result;
}

}  // namespace halvora
