// FreeType faces: opening a font program from memory or from an installed file, and the charmap
// preference.
#include "pdf/content/font_face.h"

#include "model/document_state.h"
#include "model/installed_face.h"
#include "pdf/content/font_record.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <limits>

namespace halvora {

namespace {

struct CharmapPass {
    int platform;
    int encoding;  // -1: any
    int32_t kind;
};

constexpr CharmapPass kPreference[] = {
    {3, 1, 1},   // Windows Unicode
    {0, -1, 1},  // Unicode platform
    {1, 0, 2},   // Macintosh Roman
    {3, 0, 3},   // Windows Symbol
};

// Selects charmaps 0, 1, 2 ... in turn and stops at the first that fits the pass.
bool RunPass(FT_Face face, const CharmapPass& pass) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        SetCharmapByIndex(face, i);
        // The map at index i itself: a map FreeType cannot select leaves the previous one current.
        const FT_CharMap cm = face->charmaps[i];
        if (cm == nullptr) continue;
        if (cm->platform_id == pass.platform && (pass.encoding < 0 || cm->encoding_id == pass.encoding)) return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<FtLibrary> EnsureFreeType(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    if (!fs.ftlib) fs.ftlib = FtLibrary::Create();
    return fs.ftlib;
}

namespace {

// Makes the face just opened the record's face and chooses its charmap.
bool TakeFace(TPDFFont& font, std::shared_ptr<FtLibrary> lib, FT_Face face) {
    font.ftface = FtFaceHandle(std::move(lib), face);
    font.faceloaded = true;
    font.faceready = true;
    SetFontEncoding(font);
    font.faceready = true;
    return true;
}

}  // namespace

bool LoadFontFaceNow(DocumentState& doc, TPDFFont& font, const uint8_t* data, size_t len) {
    font.faceloaded = false;
    font.ftface.reset();
    font.systemfontfile = {};
    if (data == nullptr || len == 0 || len > static_cast<size_t>(std::numeric_limits<FT_Long>::max())) return false;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib->get(), data, static_cast<FT_Long>(len), 0, &face) != 0 || face == nullptr) return false;
    return TakeFace(font, std::move(lib), face);
}

bool LoadFontFaceFromFile(DocumentState& doc, TPDFFont& font, InstalledFontFile file) {
    font.faceloaded = false;
    font.ftface.reset();
    font.systemfontfile = {};
    if (file.path.empty()) return false;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return false;
    FT_Face face = OpenInstalledFace(lib->get(), file);
    if (face == nullptr) return false;
    font.systemfontfile = std::move(file);
    return TakeFace(font, std::move(lib), face);
}

bool SetCharmapByIndex(FT_FaceRec_* face, int32_t index) {
    if (face == nullptr || index < 0 || index >= face->num_charmaps) return false;
    return FT_Set_Charmap(face, face->charmaps[index]) == 0;
}

void SetFontEncoding(TPDFFont& font) {
    FT_Face face = font.ftface;
    if (face == nullptr) return;
    for (const CharmapPass& pass : kPreference) {
        if (RunPass(face, pass)) {
            font.charmapkind = pass.kind;
            return;
        }
    }
}

void SetFontEncodingMac(TPDFFont& font) {
    FT_Face face = font.ftface;
    if (face == nullptr) return;
    if (RunPass(face, kPreference[2])) font.charmapkind = 2;
}

}  // namespace halvora
