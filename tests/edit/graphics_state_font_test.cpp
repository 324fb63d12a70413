// The font a graphics state's /Font entry selects, when a page sets several such states again and
// again: each gs takes the font and size of the state it names, whichever was set before.
#include "edit/pdf_builder.h"
#include "edit_fixture.h"
#include "model/document_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace halvora {
namespace {

using testing::EditFixture;

TEST(GraphicsStateFont, EachGsSelectsTheFontOfItsOwnState) {
    // /GS1 selects Courier at 20 (every glyph 12 wide), /GS2 Helvetica at 10 ("C" 7.22, "G" 7.78
    // wide); the page switches between them three times.
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
        "/F2 6 0 R >> /ExtGState << /GS1 7 0 R /GS2 8 0 R >> >> >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /ExtGState /Font [5 0 R 20] >>",
        "<< /Type /ExtGState /Font [6 0 R 10] >>",
    };
    const std::string content = "/F2 1 Tf /GS1 gs BT 20 150 Td (AB) Tj ET /GS2 gs BT 20 100 Td (CD) Tj ET "
                                "/GS1 gs BT 20 50 Td (EF) Tj ET /GS2 gs BT 20 20 Td (GH) Tj ET";
    std::vector<std::string> all = objects;
    all[3] = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    auto f = EditFixture::FromPdf(testing::PdfOfObjects(all));
    const auto xs = testing::GlyphXs(f->doc());
    const std::vector<std::pair<char16_t, float>> expected{{u'A', 20}, {u'B', 32},    {u'C', 20}, {u'D', 27.22f},
                                                           {u'E', 20}, {u'F', 32},    {u'G', 20}, {u'H', 27.78f}};
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i].first, expected[i].first) << i;
        EXPECT_NEAR(xs[i].second, expected[i].second, 0.01) << char(expected[i].first);
    }
}

}  // namespace
}  // namespace halvora
