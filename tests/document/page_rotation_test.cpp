// Physical page rotation: the new media box, the prefix put in front of the content, and the
// removal of logical rotations.
#include "model/document_state.h"
#include "edit/objects/page_rotation.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace halvora {
namespace {

class PageRotationTest : public ::testing::Test {
protected:
    void AddPage(TPageBox box, int32_t rotate, std::string content = "0 0 m 10 10 l S") {
        TPageRec* p = doc.pages.Add();
        p->mediabox = box;
        p->pagebox = box;
        p->rotate = rotate;
        p->content.assign(content.begin(), content.end());
        p->contentlen = static_cast<int32_t>(p->content.size());
        p->loaded = true;
    }
    std::string Content(int page) const {
        const TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        return std::string(p.content.begin(), p.content.begin() + p.contentlen);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(PageRotationTest, QuarterTurnOfAnA4Page) {
    AddPage({0, 0, 595, 842}, 0);
    PageRotatePhysical(doc, 1, 90, false);
    const TPageRec& p = doc.pages[0];
    EXPECT_NEAR(p.mediabox.x2, 842, 1e-3);
    EXPECT_NEAR(p.mediabox.y2, 595, 1e-3);
    EXPECT_EQ(p.mediabox.x1, 0);
    EXPECT_FALSE(p.croppresent);
    EXPECT_TRUE(p.contentchanged);
    const std::string content = Content(1);
    // Moved to the new centre, turned (the cosine of 90 degrees held in 32 bits is not 0), moved back.
    // 297.5 is the largest turned y held in 32 bits.
    EXPECT_EQ(content.rfind("1 0 0 1 421.00000000000000000000 297.5000", 0), 0u) << content;
    EXPECT_NE(content.find("\r\n-0.00000004371138828674 1.00000000000000000000 -1.00000000000000000000 "
                           "-0.00000004371138828674 0 0 cm\r\n"),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("1 0 0 1 -297.50000000000000000000 -421.00000000000000000000 cm\r\n0 0 m"),
              std::string::npos)
        << content;
}

TEST_F(PageRotationTest, BoxesTurnAboutTheirOwnCentre) {
    AddPage({0, 0, 100, 100}, 0);
    PageRotatePhysical(doc, 1, 45, false);
    EXPECT_NEAR(doc.pages[0].mediabox.x2, 100 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(doc.pages[0].mediabox.y2, 100 * std::sqrt(2.0), 1e-3);

    AddPage({100, 100, 300, 400}, 0);
    PageRotatePhysical(doc, 2, 0, false);
    // No turn: the content is moved by minus the old centre and plus the new one.
    const std::string content = Content(2);
    EXPECT_NE(content.find("1 0 0 1 100.00000000000000000000 150.00000000000000000000 cm"), std::string::npos);
    EXPECT_NE(content.find("1 0 0 1 -200.00000000000000000000 -250.00000000000000000000 cm"), std::string::npos);
}

TEST_F(PageRotationTest, PagesOutsideTheDocumentAndUndecodedContent) {
    AddPage({0, 0, 200, 100}, 0);
    PageRotatePhysical(doc, 2, 90, false);
    PageRotatePhysical(doc, 0, 90, false);
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");

    doc.pages[0].loaded = false;
    EXPECT_FALSE(PageRotatePhysical(doc, 1, 90, false));
    EXPECT_NEAR(doc.pages[0].mediabox.x2, 200, 1e-3);  // the page stays wholly as it was
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0], u"The content of the page could not be decoded!");
}

TEST_F(PageRotationTest, RemovingLogicalRotationTurnsOnlyRotatedPages) {
    AddPage({0, 0, 595, 842}, 0);
    AddPage({0, 0, 595, 842}, 90);
    AddPage({0, 0, 595, 842}, 270);
    RemovePageRotationExecute(doc);
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");
    EXPECT_FALSE(doc.pages[0].contentchanged);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(doc.pages[static_cast<size_t>(page - 1)].rotate, 0);
    EXPECT_NEAR(doc.pages[1].mediabox.x2, 842, 1e-3);
    EXPECT_NEAR(doc.pages[2].mediabox.x2, 842, 1e-3);
    // -90 degrees: sine -1.
    EXPECT_NE(Content(2).find(" -1.00000000000000000000 1.00000000000000000000 "), std::string::npos) << Content(2);
}

}  // namespace
}  // namespace halvora
