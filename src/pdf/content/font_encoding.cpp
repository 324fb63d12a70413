// The encoding names a font record understands, the code pages of the CJK CMaps, /Differences
// and the code-space test of an embedded CMap.
#include "pdf/content/font_encoding.h"

#include "pdf/content/glyph_table.h"
#include "pdf/content/font_record.h"
#include "model/file_buffer.h"
#include "pdf/file/xref_table.h"

#include <freetype/freetype.h>

#include <array>
#include <limits>

namespace halvora {

namespace {

struct EncodingName {
    std::string_view name;
    int32_t baseencoding;  // -1: unchanged
    bool unicodecmap;
};

constexpr std::array kEncodingNames{
    EncodingName{"/StandardEncoding", 0, false},  EncodingName{"/MacRomanEncoding", 1, false},
    EncodingName{"/WinAnsiEncoding", 2, false},   EncodingName{"/PDFDocEncoding", 3, false},
    EncodingName{"/Identity-H", 4, true},         EncodingName{"/Identity-V", 4, true},
    EncodingName{"/UniGB-UCS2-H", 4, true},       EncodingName{"/UniGB-UCS2-V", 4, true},
    EncodingName{"/UniGB-UTF16-H", 4, true},      EncodingName{"/UniGB-UTF16-V", 4, true},
    EncodingName{"/UniCNS-UCS2-H", 4, true},      EncodingName{"/UniCNS-UCS2-V", 4, true},
    EncodingName{"/UniCNS-UTF16-H", 4, true},     EncodingName{"/UniJIS-UCS2-H", 4, true},
    EncodingName{"/UniJIS-UCS2-V", 4, true},      EncodingName{"/UniJIS-UCS2-HW-H", 4, true},
    EncodingName{"/UniJIS-UCS2-HW-V", 4, true},   EncodingName{"/UniJIS-UTF16-H", 4, true},
    EncodingName{"/UniJIS-UTF16-V", 4, true},     EncodingName{"/UniKS-UCS2-H", 4, true},
    EncodingName{"/UniKS-UCS2-V", 4, true},       EncodingName{"/UniKS-UTF16-H", 4, true},
    EncodingName{"/UniKS-UTF16-V", 4, true},
};

struct CodePageName {
    std::string_view name;
    int32_t codepage;
};

constexpr std::array kCodePageNames{
    CodePageName{"/90ms-RKSJ-H", 932},   CodePageName{"/90msp-RKSJ-H", 932},  CodePageName{"/90ms-RKSJ-V", 932},
    CodePageName{"/90msp-RKSJ-V", 932},  CodePageName{"/83pv-RKSJ-H", 932},   CodePageName{"/90pv-RKSJ-H", 932},
    CodePageName{"/GB-EUC-H", 936},      CodePageName{"/GB-EUC-V", 936},      CodePageName{"/GBpc-EUC-H", 936},
    CodePageName{"/GBpc-EUC-V", 936},    CodePageName{"/GBK-EUC-H", 936},     CodePageName{"/GBK-EUC-V", 936},
    CodePageName{"/B5pc-H", 950},        CodePageName{"/B5pc-V", 950},        CodePageName{"/ETen-B5-H", 950},
    CodePageName{"/ETen-B5-V", 950},     CodePageName{"/ETenms-B5-H", 950},   CodePageName{"/KSC-EUC-H", 949},
    CodePageName{"/KSC-EUC-V", 949},     CodePageName{"/KSCms-UHC-H", 949},   CodePageName{"/KSCms-UHC-V", 949},
    CodePageName{"/KSCms-UHC-HW-H", 949}, CodePageName{"/KSCms-UHC-HW-V", 949}, CodePageName{"/KSCpc-EUC-H", 949},
};

constexpr size_t kMaxGlyphNameLength = 127;

// The first glyph index (from 1) of the face whose name equals the glyph name.
void FindGlyphIndex(TPDFFont& font, int32_t code, const std::string& name) {
    if (!font.faceloaded || font.ftface == nullptr || !FT_HAS_GLYPH_NAMES(font.ftface)) return;
    char buffer[256];
    for (FT_Long g = 1; g < font.ftface->num_glyphs; ++g) {
        if (FT_Get_Glyph_Name(font.ftface, static_cast<FT_UInt>(g), buffer, sizeof buffer) != 0) continue;
        if (name == buffer) {
            font.glyphindex[static_cast<size_t>(code)] = static_cast<int32_t>(g);
            font.glyphindexdefined[static_cast<size_t>(code)] = true;
            return;
        }
    }
}

void ApplyDifferenceName(TPDFFont& font, int32_t code, const std::string& token) {
    const auto decoded = DecodeNameHexEscapes(std::string_view(token).substr(1));
    if (!decoded) return;  // a broken escape drops the name, as a failed conversion would
    const std::string& name = *decoded;
    const uint16_t u = GlyphNameToUnicode(name);
    if (code < 0 || code > 255) return;
    const auto k = static_cast<size_t>(code);
    font.glyphnamedefined[k] = true;
    font.glyphnames.Set(k, name.substr(0, kMaxGlyphNameLength));
    FindGlyphIndex(font, code, name);
    if (u != 0) {
        font.unicodedefined[k] = true;
        font.unicodes[k] = u;
    }
}

}  // namespace

bool ApplyEncodingName(TPDFFont& font, std::string_view name, bool withHV) {
    if (withHV && (name == "/H" || name == "/V")) {
        font.unicodecmap = true;
        font.encodingknown = true;
        return true;
    }
    for (const EncodingName& e : kEncodingNames) {
        if (e.name != name) continue;
        font.baseencoding = e.baseencoding;
        if (e.baseencoding < 4) font.namedbaseencoding = true;
        if (e.name == "/Identity-H" || e.name == "/Identity-V") font.identitycmap = true;
        if (e.unicodecmap) font.unicodecmap = true;
        font.encodingknown = true;
        return true;
    }
    return false;
}

int32_t CMapNameToCodePage(std::string_view name) {
    for (const CodePageName& c : kCodePageNames) {
        if (c.name == name) return c.codepage;
    }
    return 0;
}

void ApplyDifferences(TPDFFont& font, std::span<const std::string> tokens) {
    if (tokens.size() < 4 || tokens[1] != "[") return;
    int32_t code = 0;
    for (size_t i = 2; i + 1 < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (!t.empty() && t[0] == '/') {
            ApplyDifferenceName(font, code, t);
            if (code < std::numeric_limits<int32_t>::max()) ++code;
        } else {
            TokenToInt(t, code);  // a token that is no number keeps the code
        }
    }
}

bool CMapDeclaresOneByteCodes(std::span<const uint8_t> data) {
    if (data.empty()) return true;
    FileBuffer fb;
    fb.Point(data.data(), static_cast<int32_t>(std::min<size_t>(data.size(), FileBuffer::kMaxLength)));
    bool onebyte = true;
    bool inrange = false;
    while (fb.fpos < fb.flen) {
        const std::string t = fb.ReadToken();
        if (t == "begincodespacerange") {
            inrange = true;
        } else if (t == "endcodespacerange") {
            inrange = false;
        } else if (inrange && t.size() > 4 && t[0] == '<') {
            onebyte = false;
        }
    }
    return onebyte;
}

}  // namespace halvora
