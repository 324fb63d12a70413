// Fuzz target of the PDF functions and colour spaces: the input's pieces (cut at "%%%%") are a
// colour space, a function dictionary, a PostScript calculator program, a shading dictionary and
// an ExtGState. The page's resources name them, its content paints with them, and the opening
// reads every colour space, function, shading, pattern and graphics state; the functions are then
// evaluated over their domain.
#include "fuzz_document.h"

#include "pdf/resources/pdf_function.h"

namespace {

using halvora::fuzzing::Stream;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = halvora::fuzzing::Parts(data, size, 5);
    const std::string content =
        "q /CS1 cs 0.5 0.25 0.75 0.1 scn 10 10 100 100 re f /CS1 CS 1 0 0 1 SCN 0 0 m 200 200 l S "
        "/GS1 gs /Sh1 sh /Pattern cs /P1 scn 0 0 300 300 re f Q "
        "BI /W 2 /H 2 /CS /CS1 /BPC 8 ID \x01\x80\xff\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0\xd0 EI";
    const std::vector<std::string> bodies = {
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R >>",
        /* 2 */ "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        /* 3 */ "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
                "/ColorSpace << /CS1 5 0 R /CS2 [/Separation /Spot /DeviceRGB 6 0 R] /CS3 [/DeviceN [/A /B] "
                "/DeviceCMYK 7 0 R] >> /Shading << /Sh1 8 0 R >> /Pattern << /P1 9 0 R >> "
                "/ExtGState << /GS1 10 0 R >> /XObject << /Im1 11 0 R >> >> >>",
        /* 4 */ Stream("", content + " q /CS2 cs 0.5 scn /CS3 CS 0.1 0.9 SCN 5 5 5 5 re B /Im1 Do Q"),
        /* 5 */ parts[0],
        /* 6 */ parts[1],
        /* 7 */ Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", parts[2]),
        /* 8 */ parts[3],
        /* 9 */ "<< /Type /Pattern /PatternType 2 /Shading 8 0 R /Matrix [1 0 0 1 0 0] >>",
        /* 10 */ parts[4],
        /* 11 */ Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace 5 0 R /BitsPerComponent 8 "
                        "/Decode [0 1 0 1 0 1 0 1]",
                        std::string(16, '\x7f')),
    };
    halvora::fuzzing::FuzzDocument f;
    if (!f.Open(halvora::fuzzing::ClassicPdf(bodies))) return 0;
    f.InterpretFirstPage();
    halvora::DocumentState& doc = *f.doc;
    // The functions on their own, with one to four inputs over the unit square.
    for (const int32_t object : {6, 7}) {
        halvora::PFunc func = halvora::ReadAFunction(doc, true, object, 0);
        if (!func) continue;
        for (int32_t inputs = 1; inputs <= 4; ++inputs) {
            for (const float x : {-1.0f, 0.0f, 0.3f, 1.0f, 7.0f}) {
                int32_t numout = 0;
                float a = 0, b = 0, c = 0, d = 0;
                halvora::GetFunctionValue(func.get(), inputs, x, 1 - x, x / 2, 0.5f, numout, a, b, c, d);
            }
        }
    }
    return 0;
}
