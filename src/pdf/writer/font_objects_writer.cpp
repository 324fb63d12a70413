// The font objects of the save. Texts and numbers are fixed by the font kinds: every line here
// is part of what readers of the saved files rely on.
#include "pdf/writer/font_objects_writer.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/writer/acroform_writer.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/save_in_progress.h"

#include <array>
#include <string_view>

namespace halvora {

namespace {

constexpr std::array<std::string_view, 9> kHelvWidthLines = {
    "/FirstChar 32 /LastChar 255 /Widths [278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556",
    "556 556 556 556 556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 500 667 556 833",
    "722 778 667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 556 333 556 556 500 556 556 278 556 556 222 222 500",
    "222 833 556 556 556 556 333 500 278 556 500 722 500 500 500 334 260 334 584 750 556 750 222 556 333 1000 556 556 333",
    "1000 667 333 1000 750 611 750 750 222 222 333 333 350 556 1000 333 1000 500 333 944 750 500 667 278 333 556 556 556",
    "556 260 556 333 737 370 556 584 333 737 552 400 549 333 333 333 576 537 333 333 333 365 556 834 834 834 611 667 667",
    "667 667 667 667 1000 722 667 667 667 667 278 278 278 278 722 722 778 778 778 778 778 584 778 722 722 722 722 667 667",
    "611 556 556 556 556 556 556 889 500 556 556 556 556 278 278 278 278 556 556 556 556 556 556 556 549 611 556 556 556",
    "556 500 556 500 ] /FontDescriptor <</Type/FontDescriptor /FontName /Arial /MissingWidth 1000 /FontBBox[-665 -325 2000 "
    "1006] /Flags 32/Ascent 728/Descent -210/ItalicAngle 0>>"};

constexpr std::array<std::string_view, 28> kCyrillicDifferences = {
    "/Differences [ 0/grave/acute/circumflex/tilde/dieresis/hungarumlaut",
    "/ring/caron/breve/macron/dotaccent/cedilla/ogonek 14/guilsinglleft",
    "/guilsinglright/quotedblleft/quotedblright/cyrflex/dblgrave/cyrbreve",
    "/endash/emdash/questiondown/exclamdown/dotlessi 27/ff/fi/fl/ffi",
    "/ffl/space/exclam/quotedbl/numbersign/dollar/percent/ampersand",
    "/quoteright/parenleft/parenright/asterisk/plus/comma/hyphen/period",
    "/slash/zero/one/two/three/four/five/six/seven/eight/nine/colon",
    "/semicolon/less/equal/greater/question/at/A/B/C/D/E/F/G/H/I/J",
    "/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z/bracketleft/backslash/bracketright",
    "/asciicircum/underscore/quoteleft/a/b/c/d/e/f/g/h/i/j/k/l/m/n",
    "/o/p/q/r/s/t/u/v/w/x/y/z/braceleft/bar/braceright/asciitilde",
    "/hyphen/afii10050 130/afii10051/afii10060 135/afii10058/afii10056",
    " 143/afii10054 146/afii10062 150/afii10145 153/afii10053 155/afii10059",
    "/afii10023/afii61352/currency/section/afii10098 162/afii10099",
    "/afii10108 167/afii10106/afii10104 175/afii10102 178/afii10110",
    " 182/afii10193 185/afii10101/afii10846/afii10107/afii10071/quotedblbase",
    "/guillemotleft/guillemotright/afii10017/afii10018/afii10019/afii10020",
    "/afii10021/afii10022/afii10024/afii10025/afii10026/afii10027",
    "/afii10028/afii10029/afii10030/afii10031/afii10032/afii10033",
    "/afii10034/afii10035/afii10036/afii10037/afii10038/afii10039",
    "/afii10040/afii10041/afii10042/afii10043/afii10044/afii10045",
    "/afii10046/afii10047/afii10048/afii10049/afii10065/afii10066",
    "/afii10067/afii10068/afii10069/afii10070/afii10072/afii10073",
    "/afii10074/afii10075/afii10076/afii10077/afii10078/afii10079",
    "/afii10080/afii10081/afii10082/afii10083/afii10084/afii10085",
    "/afii10086/afii10087/afii10088/afii10089/afii10090/afii10091",
    "/afii10092/afii10093/afii10094/afii10095/afii10096/afii10097",
    "]"};

constexpr std::array<std::string_view, 20> kIdentityToUnicode = {
    "/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap", "/CIDSystemInfo",
    "<< /Registry (Adobe)", "/Ordering (UCS)", "/Supplement 0", ">> def", "/CMapName /VORLUNDIdentity def",
    "/CMapType 2 def", "1 begincodespacerange", "<0000><FFFF>", "endcodespacerange", "1 beginbfrange",
    "<0000><FFFF><0000>", "endbfrange", "endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"};

constexpr std::array<std::string_view, 17> kJapaneseDescriptorLines = {
    "/Flags 16422", "/FontBBox [ -150 -125 1000 875 ]", "/MissingWidth 417", "/StemV 132", "/StemH 132",
    "/ItalicAngle 0", "/CapHeight 875", "/XHeight 612", "/Ascent 875", "/Descent -125", "/Leading 0",
    "/MaxWidth 875", "/AvgWidth 417", "/Style", "<< /Panose <0801020B0600000000000000> >>", ">>", "endobj"};

std::string Ref(int32_t obj) { return std::to_string(obj) + " 0 R"; }

bool InLoadedFile(const TPDFFont& f) { return !f.newfont; }
bool CIDToGIDSet(const TPDFFont& f) { return f.hascidtogid && !f.cidtogiddata.empty(); }
bool CIDWidthsSet(const TPDFFont& f) { return f.hascidwidths && f.cidwidths != nullptr; }
bool WrittenByFontWriter(const TPDFFont& f) { return f.tosave && !InLoadedFile(f); }

std::string_view BytesOf(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
std::string_view ProgramBytes(const TPDFFont& f) { return BytesOf(f.fontdata); }

// The font-dictionary tail with the program reference put into its inline descriptor.
std::u16string DescriptorLine(const DocumentState& doc, const TPDFFont& f, int32_t programobj) {
    const std::u16string& tail = f.fontdicttail;
    if (!FontEmbeddingRule(doc, f) || tail.size() < 3 || tail.compare(tail.size() - 3, 3, u">> ") != 0) return tail;
    const std::string ref = " /FontFile2 " + Ref(programobj) + " >> ";
    return tail.substr(0, tail.size() - 3) + std::u16string(ref.begin(), ref.end());
}

// Opens the next reserved object; the first object of a font must be the number its page
// resources name.
int32_t OpenFontObject(SaveInProgress& save, int32_t expected) {
    const int32_t n = save.OpenObject();
    if (expected > 0 && n != expected) {
        save.failed = true;
        save.failure = u"a font was written under another number than its resources name";
    }
    return n;
}

void WriteJapaneseFont(SaveInProgress& save, const TPDFFont& f) {
    const int32_t n = OpenFontObject(save, f.fontobj);
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Font");
    save.WritePDFLine("/Subtype /Type0");
    save.WritePDFLine(u"/Name " + f.resname);
    save.WritePDFLine("/Encoding /90msp-RKSJ-H");
    save.WritePDFLine(u"/BaseFont " + f.basefont);
    save.WritePDFLine("/DescendantFonts [ " + Ref(n + 1) + " ]");
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    save.OpenObject();
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Font");
    save.WritePDFLine("/Subtype /CIDFontType2");
    save.WritePDFLine(u"/BaseFont " + f.basefont);
    save.WritePDFLine("/WinCharSet 128/FontDescriptor " + Ref(n + 2));
    for (const char* line : {"/CIDSystemInfo", "<<", "/Registry(Adobe)", "/Ordering(Japan1)", "/Supplement 2", ">>",
                             "/DW 1000", ">>", "endobj"}) {
        save.WritePDFLine(line);
    }
    save.OpenObject();
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /FontDescriptor");
    save.WritePDFLine(u"/FontName " + f.basefont);
    for (const std::string_view line : kJapaneseDescriptorLines) save.WritePDFLine(line);
}

void WriteWidths(SaveInProgress& save, const TPDFFont& f) {
    if (!CIDWidthsSet(f)) {
        save.WritePDFLine("/DW 750");
        return;
    }
    const int32_t dw = CIDDefaultWidth(*f.cidwidths);
    save.WritePDFLine("/DW " + std::to_string(dw));
    save.WritePDFLine(CIDWidthArray(*f.cidwidths, dw));
}

void WriteIdentityHFont(const DocumentState& doc, SaveInProgress& save, const TPDFFont& f) {
    const int32_t n = OpenFontObject(save, f.fontobj);
    const int32_t c = n + 2;
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Font");
    save.WritePDFLine("/Subtype /Type0");
    save.WritePDFLine("/Encoding /Identity-H");
    save.WritePDFLine("/ToUnicode " + Ref(n + 1));
    save.WritePDFLine(u"/BaseFont " + f.basefont);
    save.WritePDFLine("/DescendantFonts [ " + Ref(c) + " ]");
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    save.OpenObject();
    std::string cmap;
    for (const std::string_view line : kIdentityToUnicode) (cmap += line) += "\r\n";
    WriteFlateStream(save, cmap);
    save.OpenObject();
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Font");
    save.WritePDFLine("/Subtype /CIDFontType2");
    save.WritePDFLine(u"/BaseFont " + f.basefont);
    save.WritePDFLine(DescriptorLine(doc, f, CIDToGIDSet(f) ? c + 2 : c + 1));
    for (const char* line :
         {"/CIDSystemInfo", "<<", "/Registry(Adobe)", "/Ordering(Identity)", "/Supplement 0", ">>"}) {
        save.WritePDFLine(line);
    }
    WriteWidths(save, f);
    if (CIDToGIDSet(f)) save.WritePDFLine("/CIDToGIDMap " + Ref(c + 1));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    if (CIDToGIDSet(f)) {
        save.OpenObject();
        WriteFlateStream(save, BytesOf(f.cidtogiddata));
    }
    if (FontEmbeddingRule(doc, f)) {
        save.OpenObject();
        WriteFontProgramStream(save, ProgramBytes(f));
    }
}

std::string EncodingLine(int32_t codepage, int32_t n) {
    switch (codepage) {
        case 1251: return "/Encoding " + Ref(n + 1);
        case 949: return "/Encoding /KSCms-UHC-H";
        case 950: return "/Encoding /ETen-B5-H";
        case 936: return "/Encoding /GB-EUC-H";
        default: return "/Encoding /WinAnsiEncoding";
    }
}

void WriteTrueTypeFont(const DocumentState& doc, SaveInProgress& save, const TPDFFont& f) {
    const int32_t n = OpenFontObject(save, f.fontobj);
    const bool cyrillic = f.fontcodepage == 1251;
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Font");
    save.WritePDFLine("/Subtype /TrueType");
    save.WritePDFLine(u"/Name " + f.resname);
    save.WritePDFLine(EncodingLine(f.fontcodepage, n));
    save.WritePDFLine(u"/BaseFont " + f.basefont);
    save.WritePDFLine(DescriptorLine(doc, f, cyrillic ? n + 2 : n + 1));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    if (cyrillic) {
        save.OpenObject();
        save.WritePDFLine("<<");
        save.WritePDFLine("/Type /Encoding");
        for (const std::string_view line : kCyrillicDifferences) save.WritePDFLine(line);
        save.WritePDFLine(">>");
        save.WritePDFLine("endobj");
    }
    if (FontEmbeddingRule(doc, f)) {
        save.OpenObject();
        WriteFontProgramStream(save, ProgramBytes(f));
    }
}

}  // namespace

bool FontEmbeddingRule(const DocumentState& doc, const TPDFFont& f) {
    if (f.fontdata.empty()) return false;
    const SaveInputs& in = doc.saveinputs;
    return f.embedfont || ((in.createpdfa || in.embedallfonts) && f.fontsubtype != 1);
}

int32_t FontObjectCount(const DocumentState& doc, const TPDFFont& f) {
    const int32_t program = FontEmbeddingRule(doc, f) ? 1 : 0;
    if (f.fontcodepage == 932) return 3;
    if (f.isidentityh) return 3 + (CIDToGIDSet(f) ? 1 : 0) + program;
    if (f.fontcodepage == 1251) return 2 + program;
    return 1 + program;
}

int32_t CIDDefaultWidth(const TCIDWidths& widths) {
    std::array<int32_t, 10001> counts{};
    for (const int16_t w : widths.widths) {
        if (w >= 0 && w <= 10000) ++counts[static_cast<size_t>(w)];
    }
    // Strictly greater: on a tie the smaller width, met first, stays.
    size_t best = 0;
    for (size_t w = 1; w < counts.size(); ++w) {
        if (counts[w] > counts[best]) best = w;
    }
    return counts[best] == 0 ? 1000 : static_cast<int32_t>(best);
}

std::string CIDWidthArray(const TCIDWidths& widths, int32_t dw) {
    std::string text = "/W[";
    int64_t last = -2;
    bool written = false;
    for (int64_t code = 0; code < 65536; ++code) {
        const int32_t w = widths.widths[static_cast<size_t>(code)];
        if (w == dw) continue;
        if (code == last + 1) {
            text += " " + std::to_string(w);
        } else {
            if (written) text += "] ";
            text += std::to_string(code) + " [" + std::to_string(w);
        }
        written = true;
        last = code;
    }
    if (!written) return {};
    return text + "]]";
}

void ReserveFormFonts(DocumentState& doc, SaveInProgress& save) {
    // Only form fields name the two fonts: a document or part without a form does not carry them.
    if (!FormDictionaryWritten(doc)) {
        save.helvobj = save.zadbobj = 0;
        return;
    }
    save.helvobj = save.Reserve();
    save.zadbobj = save.Reserve();
}

void BuildFontResources(DocumentState& doc, SaveInProgress& save) {
    save.fontres.clear();
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (!f.tosave) continue;
        std::u16string entry;
        if (InLoadedFile(f)) {
            if (f.fontobj <= 0) continue;  // a dictionary written inline has no number to name
            entry = f.resname + u" " + Latin1ToUtf16(std::to_string(f.fontobj) + " " + std::to_string(f.fontgen) + " R");
        } else {
            f.fontobj = save.Reserve();
            f.fontgen = 0;
            for (int32_t k = 1; k < FontObjectCount(doc, f); ++k) save.Reserve();
            entry = f.resname + u" " + Latin1ToUtf16(Ref(f.fontobj));
        }
        if (!save.fontres.empty()) save.fontres += ' ';
        for (const char16_t c : entry) save.fontres += static_cast<char>(c & 0xFF);
    }
}

void WriteFormFonts(DocumentState&, SaveInProgress& save) {
    if (save.helvobj == 0) return;
    save.OpenObject();
    for (const char* line : {"<<", "/Type /Font", "/Subtype /TrueType", "/Name /Helv", "/Encoding /WinAnsiEncoding",
                             "/BaseFont /Arial"}) {
        save.WritePDFLine(line);
    }
    for (const std::string_view line : kHelvWidthLines) save.WritePDFLine(line);
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    save.OpenObject();
    for (const char* line : {"<<", "/Type /Font", "/Subtype /Type1", "/Name /ZaDb", "/BaseFont /ZapfDingbats", ">>",
                             "endobj"}) {
        save.WritePDFLine(line);
    }
}

void WriteFontObjects(DocumentState& doc, SaveInProgress& save) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (!WrittenByFontWriter(f)) continue;
        if (f.fontcodepage == 932) {
            WriteJapaneseFont(save, f);
        } else if (f.isidentityh) {
            WriteIdentityHFont(doc, save, f);
        } else {
            WriteTrueTypeFont(doc, save, f);
        }
    }
}

}  // namespace halvora
