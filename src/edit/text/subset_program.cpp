#include "edit/text/subset_program.h"

#include "edit/text/subset_glyphs.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "platform/font_by_name.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace halvora {

std::optional<SubsetGlyphCopy> CopyInstalledGlyph(DocumentState& doc, const TPDFFont& f, const std::string& psname,
                                                  char16_t ch) {
    std::optional<TrueTypeTables> program = ReadTrueTypeTables(f.fontdata);
    if (!program) return std::nullopt;
    const MatchedFont match = FindFontByPostScriptName(psname);
    if (match.file.empty()) return std::nullopt;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Face(lib->get(), match.file.c_str(), match.index, &face) != 0 || face == nullptr) return std::nullopt;
    const FtFaceHandle owner(lib, face);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return std::nullopt;
    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0 || glyph > 0xFFFF) return std::nullopt;
    const std::optional<TrueTypeTables> installed = TrueTypeTablesOfFace(face);
    if (!installed) return std::nullopt;
    const std::optional<CopiedGlyph> copied = CopyGlyph(*program, *installed, static_cast<uint16_t>(glyph));
    if (!copied) return std::nullopt;
    return SubsetGlyphCopy{std::move(*program), *copied};
}

std::optional<GlyphOutline> InstalledOutline(DocumentState& doc, const std::string& psname, char16_t ch,
                                             double unitsperem) {
    const MatchedFont match = FindFontByPostScriptName(psname);
    if (match.file.empty()) return std::nullopt;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Face(lib->get(), match.file.c_str(), match.index, &face) != 0 || face == nullptr) return std::nullopt;
    const FtFaceHandle owner(lib, face);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return std::nullopt;
    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0) return std::nullopt;
    return OutlineOfGlyph(face, glyph, unitsperem);
}

bool ReplaceSubsetProgram(DocumentState& doc, TPDFFont& f, const TrueTypeTables& program) {
    return ReplaceSubsetProgram(doc, f, WriteTrueTypeProgram(program));
}

bool ReplaceSubsetProgram(DocumentState& doc, TPDFFont& f, std::vector<uint8_t> grown) {
    // The face reads the program in place: it is closed before its bytes change.
    std::vector<uint8_t> old = std::move(f.fontdata);
    f.ftface.reset();
    f.fontdata = std::move(grown);
    if (!LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size())) {
        f.ftface.reset();
        f.fontdata = std::move(old);
        LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size());
        return false;
    }
    f.fontdatalen = static_cast<int32_t>(f.fontdata.size());
    f.glyphcache.reset();
    return true;
}

float CopiedGlyphWidth(const SubsetGlyphCopy& copy) {
    const uint16_t upem = copy.program.UnitsPerEm();
    return upem > 0 ? std::round(copy.copied.advance * 1000.0f / upem) : 0.0f;
}

}  // namespace halvora
