// The generated appearance of standard stamps: colour and frame first, a frame that follows the
// caption's width, and display objects scaled onto the rectangle.
#include "annotation_fixture.h"

#include "annotations/stamp_appearance.h"

#include <regex>
#include <string>

namespace halvora::testing {
namespace {

class StampAppearance : public AnnotationFile {};

TEST_F(StampAppearance, FrameFollowsTheCaptionAndStartsWithTheColour) {
    Open(OnePage("[4 0 R 5 0 R 6 0 R]")
             .Set(4, "<< /Type /Annot /Subtype /Stamp /Name /Approved /Rect [100 600 300 660] /C [1 0 0] >>")
             .Set(5, "<< /Type /Annot /Subtype /Stamp /Name /NotApproved /Rect [100 500 300 560] /C [0 0 1] >>")
             .Set(6, "<< /Type /Annot /Subtype /Text /Rect [100 400 120 420] >>"));
    ASSERT_EQ(Comments().count, 3u);
    std::vector<int> widths;
    for (uint32_t i = 0; i < 2; ++i) {
        TComment& c = Com(i);
        c.comchanged = true;
        GetStampAppearance(doc, 1, c);
        ASSERT_EQ(c.apps.count, 1u);
        const TComAppearance& a = c.apps[0];
        const std::string stream(a.stream.begin(), a.stream.end());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(stream, m, std::regex("^([0-9. ]+) RG 50 w 1 J 100 50 m 50 1100 l S 50 1100 m ([0-9]+) 1150 l S")))
            << stream.substr(0, 120);
        const int W = std::stoi(m[2]) - 100;
        EXPECT_FLOAT_EQ(a.bbox[2], static_cast<float>(W + 200));
        EXPECT_FLOAT_EQ(a.bbox[3], 1200);
        EXPECT_GT(W, 300) << "the caption adds to the frame";
        EXPECT_NE(stream.find(" l S "), std::string::npos);
        EXPECT_GT(a.objects.count, 4u) << "frame and caption segments to paint";
        EXPECT_FALSE(c.comchanged);
        widths.push_back(W);
    }
    EXPECT_GT(widths[1], widths[0]) << "\"not approved\" is longer than \"approved\"";
    GetStampAppearance(doc, 1, Com(2));
    EXPECT_EQ(Com(2).apps.count, 0u) << "a note is no standard stamp";
}

}  // namespace
}  // namespace halvora::testing
