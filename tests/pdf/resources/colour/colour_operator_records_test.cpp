// The colour operators on colour spaces read from a file: records registered by page and name,
// tint transforms evaluated through the functions read with them, Lab and Indexed spaces.
#include "foundation/utf.h"
#include "pdf/content/interpreter_fixture.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/resources/colour_space_record.h"

#include <string>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::StateRun;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }

class ColourFromFile : public testing::InterpreterTest {
protected:
    ColourFromFile() {
        pdf.Obj(1, "<</Spot [/Separation /Spot /DeviceCMYK 2 0 R]\n"
                   "/Duo [/DeviceN [/A /B] /DeviceRGB 3 0 R]\n"
                   "/LabSep [/Separation /L [/Lab << /Range [-100 100 -100 100] >>] 4 0 R]\n"
                   "/Lab0 [/Lab << /WhitePoint [0.9505 1 1.089] >>]\n"
                   "/Pal [/Indexed /DeviceRGB 1 <FF0000 00FF00>]>>")
            .Obj(2, "<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1>>")
            .Obj(3, "<</FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 5>>\nstream\n{ 0 }\nendstream")
            .Obj(4, "<</FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [0 0 0] /N 1>>");
        doc.fb.Load(pdf.Bytes());
        // Each value is registered where the resource pass puts it: where the value begins.
        for (const char* name : {"/Spot", "/Duo", "/LabSep", "/Lab0", "/Pal"}) {
            const size_t key = pdf.text.find(std::string(name) + " ");
            RegisterPageColorSpace(doc, 0, Latin1ToUtf16(name), static_cast<int32_t>(key + std::string(name).size() + 1));
        }
        ReadInColors(doc);
    }

    ClassicPdf pdf;
};

TEST_F(ColourFromFile, TintTransformsLabAndIndexed) {
    struct Case {
        const char* content;
        uint32_t fill;
        int32_t index;
    };
    const Case cases[] = {
        {"/Spot cs", 0x7F7F7F, 0},  // the display colour of an unknown colourant
        {"/Spot cs 1 sc", 0, 0},
        {"/Spot cs 0.5 scn", Rgb(127, 127, 127), 0},
        {"/Duo cs 1 0.5 sc", Rgb(255, 128, 0), 1},
        {"/LabSep cs 0 sc", Rgb(255, 255, 255), 2},
        {"/LabSep cs 1 sc", 0, 2},
        {"/Lab0 cs 100 0 0 sc", Rgb(255, 255, 255), 3},
        {"/Pal cs 1 sc", Rgb(0, 255, 0), 4},  // entry 1 of the lookup
        {"0.5 g /Spot cs", 0x7F7F7F, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        StateRun run(doc, c.content);
        EXPECT_EQ(run.state().fillcolor, c.fill);
        EXPECT_EQ(run.state().fillcsindex, c.index);
    }
    // On another page the names are unknown.
    StateRun other(doc, "0.5 g /Spot cs 1 sc", 2);
    EXPECT_EQ(other.state().fillcsindex, -1);
    EXPECT_EQ(other.state().fillcolor, 0xFFFFFFu);
}

TEST_F(ColourFromFile, ColourManagedBlackWhenTheConverterIsSwitched) {
    // The converter in the document is the one the operators use.
    doc.colour.CMYKTORGB = TCMYKTORGB([](uint8_t, uint8_t, uint8_t, uint8_t, uint8_t& r, uint8_t& g, uint8_t& b) {
        r = 1;
        g = 2;
        b = 3;
    });
    StateRun run(doc, "/Spot cs 1 sc 0 0 0 1 K");
    EXPECT_EQ(run.state().fillcolor, Rgb(1, 2, 3));
    EXPECT_EQ(run.state().strokecolor, Rgb(1, 2, 3));
}

}  // namespace
}  // namespace halvora
