// FreeType faces for tests that read back a written font program: a library for the test's
// length, and faces over bytes in memory or over an installed font.
#pragma once

#include "platform/font_by_name.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace halvora::testing {

struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&lib); }
    ~FreeTypeLibrary() { FT_Done_FreeType(lib); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// A face, or none (face null) where FreeType refused the program.
struct FreeTypeFace {
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;  // a memory face reads them in place
    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
    }
};

inline std::unique_ptr<FreeTypeFace> OpenMemoryFace(FT_Library lib, std::vector<uint8_t> bytes) {
    auto f = std::make_unique<FreeTypeFace>();
    f->bytes = std::move(bytes);
    if (FT_New_Memory_Face(lib, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0) f->face = nullptr;
    return f;
}

// The installed font of that PostScript name, as the font matcher finds it.
inline std::unique_ptr<FreeTypeFace> OpenInstalledFace(FT_Library lib, const char* psname) {
    const MatchedFont m = FindFontByPostScriptName(psname);
    auto f = std::make_unique<FreeTypeFace>();
    if (m.file.empty() || FT_New_Face(lib, m.file.c_str(), m.index, &f->face) != 0) f->face = nullptr;
    return f;
}

}  // namespace halvora::testing
