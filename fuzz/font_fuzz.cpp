// Fuzz target of the font readers: the input's pieces (cut at "%%%%") are an embedded font
// program, an encoding CMap and a ToUnicode CMap. The program is embedded as a Type 1 font
// (/FontFile), a TrueType font (/FontFile2) and a CFF font (/FontFile3 /Type1C) of simple fonts
// and as the CFF and TrueType descendants of composite fonts that use the CMaps; the page shows
// text in each, so that the opening loads the programs through FreeType and the interpreter maps
// codes to glyphs and characters.
#include "fuzz_document.h"


namespace {

using halvora::fuzzing::Stream;

std::string Descriptor(const std::string& fontfile) {
    return "<< /Type /FontDescriptor /FontName /F /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 "
           "/Descent -200 /CapHeight 700 /StemV 80 " + fontfile + " >>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = halvora::fuzzing::Parts(data, size, 3);
    const std::string& program = parts[0];
    const std::string content =
        "BT /F1 12 Tf 10 700 Td (Hello, glyphs!) Tj /F2 12 Tf (ABCabc012) Tj /F3 12 Tf [(xyz) -250 (W)] TJ "
        "/F4 12 Tf <0001000200410042> Tj /F5 12 Tf <00030004> Tj 3 Tr /F1 9 Tf (invisible) Tj ET";
    const std::vector<std::string> bodies = {
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R >>",
        /* 2 */ "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        /* 3 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << "
                "/F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R /F5 9 0 R >> >> >>",
        /* 4 */ Stream("", content),
        /* 5 */ "<< /Type /Font /Subtype /Type1 /BaseFont /F /FirstChar 32 /LastChar 126 /FontDescriptor 10 0 R "
                "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /A.alt /uni0042 /g3] >> "
                "/ToUnicode 17 0 R >>",
        /* 6 */ "<< /Type /Font /Subtype /TrueType /BaseFont /F /FirstChar 32 /LastChar 126 /Widths [500 600] "
                "/FontDescriptor 11 0 R /Encoding /MacRomanEncoding >>",
        /* 7 */ "<< /Type /Font /Subtype /Type1 /BaseFont /F /FontDescriptor 12 0 R >>",
        /* 8 */ "<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding 16 0 R /DescendantFonts [13 0 R] "
                "/ToUnicode 17 0 R >>",
        /* 9 */ "<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [14 0 R] >>",
        /* 10 */ Descriptor("/FontFile 18 0 R"),
        /* 11 */ Descriptor("/FontFile2 19 0 R"),
        /* 12 */ Descriptor("/FontFile3 20 0 R"),
        /* 13 */ "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /F /CIDSystemInfo << /Registry (Adobe) "
                 "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 15 0 R /W [1 [500 600] 65 66 700] /DW 1000 >>",
        /* 14 */ "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /F /CIDSystemInfo << /Registry (Adobe) "
                 "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 11 0 R /CIDToGIDMap /Identity >>",
        /* 15 */ Descriptor("/FontFile3 21 0 R"),
        /* 16 */ Stream("/Type /CMap /CMapName /Fuzz /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                        "/Supplement 0 >>",
                        parts[1]),
        /* 17 */ Stream("", parts[2]),
        /* 18 */ Stream("/Length1 " + std::to_string(program.size()) + " /Length2 0 /Length3 0", program),
        /* 19 */ Stream("/Length1 " + std::to_string(program.size()), program),
        /* 20 */ Stream("/Subtype /Type1C", program),
        /* 21 */ Stream("/Subtype /CIDFontType0C", program),
    };
    halvora::fuzzing::FuzzDocument f;
    if (!f.Open(halvora::fuzzing::ClassicPdf(bodies))) return 0;
    f.InterpretFirstPage();
    return 0;
}
