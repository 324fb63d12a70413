/*
 * Looks up an installed font by PostScript name, takes a character's glyph or outline from it, and
 * swaps a font record's program for a new one. Copying works on tables parsed from the font's
 * bytes and leaves the record untouched, so a caller can still give up after it. Only the
 * replacing step changes the record, and it keeps the old bytes until the new face has opened.
 */
#include "edit/text/subset_program.h"

#include "edit/text/subset_glyphs.h"
#include "model/document_state.h"
#include "model/installed_face.h"
#include "pdf/content/font_face.h"
#include "platform/font_by_name.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace halvora {

namespace {

// The installed font of that PostScript name, opened, with the glyph it draws the character with;
// nothing when no such font is installed or it has no glyph for the character.
struct InstalledGlyph {
    FtFaceHandle face;
    FT_UInt glyph = 0;
};
std::optional<InstalledGlyph> FindInstalledGlyph(DocumentState& doc, const std::string& psname, char16_t ch) {
    const MatchedFont match = FindFontByPostScriptName(psname);
    if (match.file.empty()) return std::nullopt;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return std::nullopt;
    FT_Face face = OpenInstalledFace(lib->get(), match.file, match.index);
    if (face == nullptr) return std::nullopt;
    InstalledGlyph found{FtFaceHandle(lib, face), 0};
    // FT_Get_Char_Index looks in the selected charmap, so the Unicode one must be active before ch
    // is looked up. Index 0 is the missing-glyph shape and counts as not found.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return std::nullopt;
    found.glyph = FT_Get_Char_Index(face, ch);
    if (found.glyph == 0) return std::nullopt;
    return found;
}

}  // namespace

std::optional<SubsetGlyphCopy> CopyInstalledGlyph(DocumentState& doc, const TPDFFont& f, const std::string& psname,
                                                  char16_t ch) {
    std::optional<TrueTypeTables> program = ReadTrueTypeTables(f.fontdata);
    if (!program) return std::nullopt;
    const std::optional<InstalledGlyph> found = FindInstalledGlyph(doc, psname, ch);
    // CopyGlyph takes a 16-bit index. Without this test the cast would wrap, and 0x10003 would
    // copy glyph 3.
    if (!found || found->glyph > 0xFFFF) return std::nullopt;
    const std::optional<TrueTypeTables> installed = TrueTypeTablesOfFace(found->face);
    if (!installed) return std::nullopt;
    const std::optional<CopiedGlyph> copied = CopyGlyph(*program, *installed, static_cast<uint16_t>(found->glyph));
    if (!copied) return std::nullopt;
    return SubsetGlyphCopy{std::move(*program), *copied};
}

std::optional<GlyphOutline> InstalledOutline(DocumentState& doc, const std::string& psname, char16_t ch,
                                             double unitsperem) {
    const std::optional<InstalledGlyph> found = FindInstalledGlyph(doc, psname, ch);
    if (!found) return std::nullopt;
    return OutlineOfGlyph(found->face, found->glyph, unitsperem);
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
        // The face is dropped before the old bytes return, for the same reason as above. The
        // length and the glyph cache have not been touched yet, so they still fit the old program.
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
    // An advance of 1229 at 2048 units per em gives 600.1, rounded to 600. Zero units per em gives
    // width 0 instead of a division by zero.
    return upem > 0 ? std::round(copy.copied.advance * 1000.0f / upem) : 0.0f;
}

}  // namespace halvora
