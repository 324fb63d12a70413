// Forms, pattern cells, soft-mask groups and Type3 glyphs that place themselves, directly or
// through each other, paint once and stop, quickly.
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace halvora::testing {
namespace {

struct Cycle {
    const char* name;
    std::string content, resources;
    std::map<int, std::string> objects;
};

std::vector<Cycle> Cycles() {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    return {
        {"form places itself", "/A Do", "<</XObject <</A 5 0 R>>>>",
         {{5, Stream("0 g 10 10 5 5 re f /A Do", form + " /Resources <</XObject <</A 5 0 R>>>>")}}},
        {"forms place each other", "/A Do", "<</XObject <</A 5 0 R>>>>",
         {{5, Stream("0 g 10 10 5 5 re f /B Do", form + " /Resources <</XObject <</B 6 0 R>>>>")},
          {6, Stream("0 g 20 20 5 5 re f 0.9 0 0 0.9 1 1 cm /A Do", form + " /Resources <</XObject <</A 5 0 R>>>>")}}},
        // An isolated group is looked into for blend modes through the forms it places.
        {"isolated group's forms place each other and the group", "/G Do", "<</XObject <</G 5 0 R>>>>",
         {{5, Stream("/A Do", form + " /Group <</S /Transparency /I true>> /Resources <</XObject <</A 6 0 R>>>>")},
          {6, Stream("0 g 10 10 5 5 re f /B Do", form + " /Resources <</XObject <</B 7 0 R>>>>")},
          {7, Stream("/A Do", form + " /Resources <</XObject <</A 6 0 R /G 5 0 R>>>>")}}},
        {"pattern fills with itself", "/Pattern cs /P scn 0 0 100 100 re f", "<</Pattern <</P 5 0 R>>>>",
         {{5, Stream("/Pattern cs /P scn 0 0 10 10 re f",
                     " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources <</Pattern <</P 5 0 R>>>>")}}},
        {"soft mask uses itself", "/G gs 0 g 0 0 100 100 re f", "<</ExtGState <</G 5 0 R>>>>",
         {{5, "<</Type /ExtGState /SMask <</S /Luminosity /G 6 0 R>>>>"},
          {6, Stream("/G gs 1 g 0 0 100 100 re f",
                     form + " /Group <</S /Transparency>> /Resources <</ExtGState <</G 5 0 R>>>>")}}},
        {"Type3 glyph shows itself", "BT /T 10 Tf 10 10 Td (a) Tj ET", "<</Font <</T 5 0 R>>>>",
         {{5, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
              "/CharProcs <</a 6 0 R>> /Encoding <</Type /Encoding /Differences [97 /a]>> /FirstChar 97 "
              "/LastChar 97 /Widths [1000] /Resources <</Font <</T 5 0 R>>>>>>"},
          {6, Stream("1000 0 d0 0 0 500 500 re f BT /T 1000 Tf (a) Tj ET")}}},
    };
}

TEST(HostileCycles, PaintWithinASecond) {
    for (const Cycle& c : Cycles()) {
        RenderDoc d(c.content, c.resources, c.objects);
        ASSERT_TRUE(d.opened) << c.name;
        const auto start = std::chrono::steady_clock::now();
        PaintPageResult r;
        d.Paint(72, 1, &r);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(r.painted) << c.name;
        EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
    }
}

// Forms whose box reaches beyond what a pixel rectangle holds, holding a blended or transparent
// object: the page paints (other readers refuse such boxes and draw nothing of the form) without
// an overflow, and an isolated group's multiply never takes in the page's blue.
TEST(HostileBoxes, FormsBeyondAnyPicturePaint) {
    for (const char* box : {"[-1e38 -1e38 1e38 1e38]", "[0 0 1e30 1e30]", "[0 0 1e8 1e8]"}) {
        for (const char* group : {" /Group <</S /Transparency /I true>>", ""}) {
            for (const char* state : {"<</Type /ExtGState /BM /Multiply>>", "<</Type /ExtGState /ca 0.5>>"}) {
                RenderDoc d("0 0 1 rg 0 0 100 100 re f /A Do", "<</XObject <</A 5 0 R>>>>",
                            {{5, Stream("/M gs 1 0 0 rg 0 0 100 100 re f",
                                        std::string("/Type /XObject /Subtype /Form /BBox ") + box + group +
                                            " /Resources <</ExtGState <</M 6 0 R>>>>")},
                             {6, state}});
                ASSERT_TRUE(d.opened) << box;
                PaintPageResult r;
                const QImage img = d.Paint(72, 1, &r);
                EXPECT_TRUE(r.painted) << box << group << state;
                if (*group != '\0' && std::string_view(state).find("Multiply") != std::string_view::npos) {
                    EXPECT_NE(img.pixel(50, 50) & 0xFFFFFF, 0u) << box;
                }
            }
        }
    }
}

TEST(HostileCycles, ASelfPlacingFormIsPaintedOnce) {
    RenderDoc d("/A Do", "<</XObject <</A 5 0 R>>>>",
                {{5, Stream("0 g 10 10 5 5 re f /A Do", "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                                         "/Resources <</XObject <</A 5 0 R>>>>")}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 12, 87), 0x000000u);
}

// A places B and B places A, each named in the other's resources: every reader stops where A
// would enter itself, so A is drawn once, not again inside B (the second resource dictionary
// gave A a record of its own, which passed for another form).
TEST(HostileCycles, FormsPlacingEachOtherStopWhereOneWouldEnterItself) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    RenderDoc d("/A Do", "<</XObject <</A 5 0 R>>>>",
                {{5, Stream("0 0 1 rg 0 0 10 10 re f 0.5 0 0 0.5 20 20 cm /B Do", form + " /Resources <</XObject <</B 6 0 R>>>>")},
                 {6, Stream("1 0 0 rg 0 0 10 10 re f 0.5 0 0 0.5 20 20 cm /A Do", form + " /Resources <</XObject <</A 5 0 R>>>>")}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 5, 95), 0x0000FFu);   // A
    EXPECT_EQ(PixelAt(img, 22, 77), 0xFF0000u);  // B inside A
    EXPECT_EQ(PixelAt(img, 31, 69), 0xFFFFFFu);  // no A inside B
}

}  // namespace
}  // namespace halvora::testing
