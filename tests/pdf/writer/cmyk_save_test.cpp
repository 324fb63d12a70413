// The CMYK save variants: no RGB colour operator left in the page content, pictures stored as
// CMYK; the document keeps its own content and name.
#include "pdf/file/filters/inflate_buffer.h"
#include "pdf/writer/cmyk_save.h"
#include "save_fixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::SaveFixture;
using testing::StreamObj;

class CmykSave : public SaveFixture {};

// One page that uses RGB in three places: a red fill and a blue stroke in the content, and a 2 by
// 2 picture drawn 40 units wide and high.
std::string ColouredPage() {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("1 0 0 rg 0 0 1 RG 10 10 50 50 re B q 40 0 0 40 100 100 cm /Im1 Do Q"));
    // The length is passed because the samples hold zero bytes, where a plain C string would end:
    // 2 x 2 pixels x 3 channels = 12 bytes.
    pdf.Obj(5, StreamObj(std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12),
                         " /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8"));
    return SaveFixture::Finish(pdf, 5);
}

// Every stream of the file inflated where it is Flate, else as stored.
std::string AllStreams(const std::string& file) {
    std::string out;
    static const std::regex kStream("stream\r?\n");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), kStream); it != std::sregex_iterator(); ++it) {
        const size_t start = static_cast<size_t>(it->position() + it->length());
        // The pattern also matches the tail of "endstream", which opens no data. The test for
        // position 3 comes first so that the unsigned subtraction cannot wrap.
        if (it->position() >= 3 && file.compare(static_cast<size_t>(it->position()) - 3, 3, "end") == 0) continue;
        // The data runs to the next "endstream" keyword, /Length is not read, so a line end before
        // the keyword counts as data.
        const size_t end = file.find("endstream", start);
        if (end == std::string::npos) break;
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data() + start);
        std::vector<uint8_t> inflated;
        if (InflateBuffer(std::span(bytes, end - start), (end - start) * 4, inflated) == FilterResult::Decoded)
            out.append(inflated.begin(), inflated.end());
        else
            out.append(file, start, end - start);
        // Keeps the last operator of one stream apart from the first of the next; the tests look
        // for operators as whole words between white space.
        out += "\n";
    }
    return out;
}

TEST_F(CmykSave, EverythingToCmyk) {
    Open(doc, ColouredPage());
    const std::string name = doc.opening.afilename;
    ASSERT_TRUE(SaveasCMYKBtnExecute(doc, Path("cmyk.pdf")));
    const std::string file = ReadFile(Path("cmyk.pdf"));
    const std::string streams = AllStreams(file);
    // Covers both operators of the page, "1 0 0 rg" for the fill and "0 0 1 RG" for the stroke.
    EXPECT_FALSE(std::regex_search(streams, std::regex(R"((^|\s)(rg|RG)(\s|$))"))) << streams;
    EXPECT_TRUE(std::regex_search(streams, std::regex(R"((^|\s)k(\s|$))")));
    EXPECT_NE(file.find("/DeviceCMYK"), std::string::npos);
    EXPECT_EQ(doc.opening.afilename, name);
    // The save must leave neither CMYK switch on, or the plain save below would convert too.
    EXPECT_FALSE(doc.saveinputs.saveascmykpictures);
    EXPECT_FALSE(doc.objectedit.UseCMYK);
    // The document itself still saves its RGB colours.
    std::string plain;
    ASSERT_TRUE(SavePDFToMemory(doc, plain));
    EXPECT_TRUE(std::regex_search(AllStreams(plain), std::regex(R"((^|\s)rg(\s|$))")));
}

TEST_F(CmykSave, OnlyPictures) {
    Open(doc, ColouredPage());
    ASSERT_TRUE(SavePicturesAsCMYK(doc, Path("pictures.pdf")));
    const std::string file = ReadFile(Path("pictures.pdf"));
    EXPECT_NE(file.find("/DeviceCMYK"), std::string::npos);
    // The picture is converted while the page content keeps its RGB fill operator.
    EXPECT_TRUE(std::regex_search(AllStreams(file), std::regex(R"((^|\s)rg(\s|$))")));
}

}  // namespace
}  // namespace halvora
