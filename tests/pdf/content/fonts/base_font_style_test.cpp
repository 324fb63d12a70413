// The style a font's /BaseFont names, as its suffix abbreviates it: the installed face that
// stands in for an unembedded font is bold or italic as the name says (a "-Bd" font drawn in the
// regular face looks like another font).
#include "fonts_fixture.h"

namespace halvora::testing {
namespace {

class BaseFontStyle : public FontsTest {};

TEST_F(BaseFontStyle, SuffixesNameBoldAndItalic) {
    struct Case {
        const char* basefont;
        bool bold, italic;
    };
    const Case cases[] = {
        {"/HelveticaNeueLTStd-Bd", true, false},     {"/ABCDEF+HelveticaNeueLTStd-BdCn", true, false},
        {"/HelveticaNeueLTStd-BdIt", true, true},    {"/HelveticaNeueLTStd-Blk", true, false},
        {"/HelveticaNeueLTStd-Roman", false, false}, {"/HelveticaNeueLTStd-Cn", false, false},
        {"/Helvetica-BoldOblique", true, true},      {"/Arial,BoldItalic", true, true},
        {"/Times-Italic", false, true},             {"/MinionPro-It", false, true},
        {"/Helvetica", false, false},                {"/Futura-Heavy", true, false},
    };
    for (const Case& c : cases) {
        const TPDFFont& f = ReadOne(std::string("<</Type /Font /Subtype /Type1 /BaseFont ") + c.basefont + ">>");
        EXPECT_EQ(f.bold, c.bold) << c.basefont;
        EXPECT_EQ(f.italic, c.italic) << c.basefont;
    }
}

}  // namespace
}  // namespace halvora::testing
