// The font records of the open document: one TPDFFont per font object that a page, a form or an
// appearance uses, its index in the list being the font number text objects carry.
#pragma once

#include "foundation/dyna_array.h"
#include "foundation/shared_text.h"
#include "model/font_face_handle.h"
#include "model/font_record_lists.h"
#include "model/glyph_name_table.h"
#include "model/indexed_text.h"
#include "platform/installed_font_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

class EncodingCMap;

// The renderer's glyph bitmap cache of one record.
struct TGlyphCache;

// Positions are byte offsets into the file buffer. Owned strings are UTF-16; byte-string names
// (glyph names, filter names) stay 8-bit.
struct TPDFFont {
    std::u16string resname;   // resource name under which the record was made, with its slash
    std::u16string basefont;  // /BaseFont as written, with its slash
    std::u16string fontname;  // family name without subset prefix and style suffix
    // Every resource name the font was met under, one per use: the uses of one name share its text.
    TDynaArray<SharedText16> resnames;
    std::shared_ptr<TGlyphCache> glyphcache;
    TDynaArray<int32_t> respages;         // 0-based page of each use, pairing with resnames
    int32_t charmapkind = 0;              // 0 none, 1 Unicode, 2 Mac Roman, 3 Symbol
    int32_t borrowedfrom = 0;
    int32_t descinsertpos = 0;
    int32_t descobj = 0, descgen = 0;
    int32_t cidcodeoffset = 0;
    int32_t cidsysinfopos = 0;
    int32_t fontflags = 0;
    int32_t fontcodepage = 0;
    int32_t fontobj = 0, fontgen = 0;     // 0 for a dictionary written inline
    int32_t tounicodeobj = 0, tounicodegen = 0;
    int32_t descendantobj = 0, descendantgen = 0;  // gen -1: inline, obj is the key's position
    int32_t encodingpos = 0;
    int32_t firstchar = 0;
    int32_t descpos = 0;
    int32_t baseencoding = 0;  // 0 Standard, 1 MacRoman, 2 WinAnsi, 3 PDFDoc, 4 Unicode CMap
    int32_t dictpos = 0;
    bool fromform = false;
    bool descisref = false;
    bool hascidsysinfo = false;
    bool identity = false;
    bool notpagefont = false;
    bool subset = false;
    bool systemfontdata = false;
    bool embedded = false;
    bool unicodecmap = false;
    bool hastounicode = false;
    bool cidfont = false;
    bool truetype = false;
    bool borrowed = false;
    bool newfont = false;
    bool type3 = false;
    bool encodingknown = false;
    bool hasencoding = false;
    bool hasencodingdict = false;
    bool hascharset = false;
    bool hasdescriptor = false;
    float missingwidth = 0;
    bool nosystemface = false;
    bool fromappearance = false;
    bool readdone = false;
    bool hasmissingwidth = false;
    float descent = 0;
    float bboxwidth = 0, bboxheight = 0;
    std::array<float, 6> fontmatrix{};
    bool hasfontmatrix = false;
    std::u16string charsetstr;
    std::array<uint16_t, 256> charsetcodes{};
    std::array<uint16_t, 256> unicodes{};
    std::array<bool, 256> unicodedefined{};
    GlyphNameTable glyphnames;  // at most 127 characters each
    std::array<int32_t, 256> glyphindex{};
    std::array<bool, 256> glyphnamedefined{};
    std::array<bool, 256> glyphindexdefined{};
    std::array<float, 256> widths{};  // indexed by code minus firstchar
    std::array<bool, 256> widthdefined{};
    int32_t fontfilekeypos = 0, fontfilekeylen = 0;
    int32_t fontsubtype = 0;  // 1 Type1, 2 TrueType, 3 Type3, 4 Type0
    int32_t fontdatalen = 0;
    int32_t fontfilelength = 0;
    int32_t fontfilekind = 0;  // 1 /FontFile, 2 /FontFile2, 3 /FontFile3
    int32_t fontfileobj = 0, fontfilegen = 0;
    bool hasfontfilekeypos = false;
    bool bold = false, italic = false;
    bool fontfilelengthknown = false, hasfontfile = false, fontfilehasfilters = false;
    std::vector<std::string> fontfilefilters;
    std::vector<uint8_t> fontdata;  // the decoded font program; lives as long as the face
    FtFaceHandle ftface;  // the face opened from fontdata; declared after it, so closed first
    // The installed font file the face was opened from in place instead, fontdata holding no copy
    // of it: a save that embeds the program reads it from there.
    InstalledFontFile systemfontfile;
    bool faceloaded = false;
    int32_t charprocspos = 0;
    bool faceready = false, hascharprocs = false;
    TDynaArray<TType3Glyph> type3glyphs;
    bool tounicodehasfilters = false;
    int32_t tounicodelength = 0;
    bool tounicodelengthknown = false;
    std::vector<std::string> tounicodefilters;
    TDynaArray<TToUnicodeRange> unicoderanges;
    std::vector<std::string> cidsetfilters;
    bool cidsetloaded = false, cidsetlengthknown = false, hascidset = false, cidsethasfilters = false;
    int32_t cidsetobj = 0;
    int32_t cidsetlen = 0;
    int32_t cidsetgen = 0;
    std::vector<uint8_t> cidsetdata;
    bool hascidwidths = false;
    std::unique_ptr<TCIDWidths> cidwidths;
    int32_t cidtogidlen = 0, cidtogidpos = 0;
    std::vector<std::string> cidtogidfilters;
    bool hascidtogid = false, cidtogidloaded = false, cidtogidlengthknown = false, cidtogidhasfilters = false;
    std::vector<uint8_t> cidtogiddata;
    int32_t cmaplength = 0;
    std::vector<std::string> cmapfilters;
    bool cmaphasfilters = false, cmaplengthknown = false, cmapread = false, cmaponebyte = false;
    // An encoding name of the font dictionary or its encoding object chose the base encoding
    // (Standard, MacRoman, WinAnsi, PDFDoc); without one the font's own encoding decides.
    bool namedbaseencoding = false;
    // The encoding is /Identity-H or /Identity-V: the codes are the CIDs.
    bool identitycmap = false;
    // The /Ordering of the descendant font's CIDSystemInfo, without its parentheses.
    std::string cidordering;
    // Codes whose text is longer than the one unit the code table holds for them (f_t).
    IndexedText codetexts;
    // The /Encoding name with its slash, when the encoding is given by name.
    std::string encodingname;
    // The encoding CMap when its code space and CIDs are read: an embedded CMap, or a predefined
    // one that has no code page and is no Unicode CMap.
    std::shared_ptr<const EncodingCMap> encodingcmap;
    // The Unicode text of each CID, from the character collection or the embedded program.
    std::shared_ptr<const IndexedText> cidtexts;
    // What the document save writes for a font the editor added (the dialogs fill these): the
    // font is written, Unicode two-byte codes, the user's embed choice, and the remaining font
    // dictionary keys ending in an inline descriptor closed by ">> ". programobj/programgen: the
    // number a save gives a system font program embedded into a loaded font's descriptor.
    bool tosave = false, isidentityh = false, embedfont = false;
    std::u16string fontdicttail;
    int32_t programobj = 0, programgen = 0;
};

struct FontState {
    FontState() = default;
    FontState(const FontState&) = delete;
    FontState& operator=(const FontState&) = delete;

    TPDFFont* afont = nullptr;
    TDynaArray<TPDFFont> fonts{&afont};
    // Cursors of the lists inside the current record.
    SharedText16* aname = nullptr;
    int32_t* afpage = nullptr;
    TType3Glyph* achar = nullptr;
    TToUnicodeRange* aunicode = nullptr;
    // "Read in Type3 Fonts": the glyph procedures of Type3 fonts are read while a document opens.
    bool ReadType3Check = true;
    // The FreeType library instance the faces of the records are opened with (made on first use).
    std::shared_ptr<FtLibrary> ftlib;
    // The Type3 glyphs being interpreted right now, against glyphs that draw themselves.
    Type3GlyphGuard type3guard;

    // Releases every record with all it owns and empties the list.
    void Clear();
};

}  // namespace halvora
