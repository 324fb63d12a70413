// The page list: marks, hidden content, moves with everything that names a page by its place,
// the drop rule and the thumbnail zoom.
#include "document/page_list.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

class PageListTest : public ::testing::Test {
protected:
    // n pages with object numbers 101, 102, ... and rows as the reader leaves them.
    void Open(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            TPageRec* p = doc.pages.Add();
            p->obj = 101 + i;
            p->mediabox = p->pagebox = {0, 0, 612, 792};
        }
        FillPageListRows(doc);
    }
    std::vector<int32_t> Order() const {
        std::vector<int32_t> out;
        for (const TPageRec& p : doc.pages) out.push_back(p.obj - 100);
        return out;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const PageListRow& r : doc.pagelist.rows) out.push_back(std::string(r.caption.begin(), r.caption.end()));
        return out;
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(PageListTest, OpeningGivesOneBlankRowPerPageWithTheFirstSelected) {
    Open(3);
    ASSERT_EQ(doc.pagelist.rows.size(), 3u);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(doc.pagelist.rows[1].state, u"Not deleted");
    EXPECT_EQ(SelectedPageRows(doc), std::vector<int32_t>{0});
    ASSERT_EQ(doc.pagelist.images.size(), 3u);
    EXPECT_EQ(doc.pagelist.images[2].pixels.size(), 64u * 64u);
    EXPECT_EQ(doc.pagelist.images[2].pixels[0], 0xFFFFFFFFu);
}

TEST_F(PageListTest, MarksFollowTheSelectionAndMarkTheDocumentModified) {
    Open(4);
    SelectPageRows(doc, {1, 3});
    DelBtnClick(doc);
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_TRUE(doc.pages[1].deleted);
    EXPECT_TRUE(doc.pages[3].deleted);
    EXPECT_FALSE(doc.pages[0].deleted);
    EXPECT_EQ(doc.pagelist.rows[3].state, u"Deleted");
    SelectPageRows(doc, {3});
    ShowBtnClick(doc);
    EXPECT_FALSE(doc.pages[3].deleted);
    EXPECT_EQ(doc.pagelist.rows[3].state, u"Not deleted");
    EXPECT_TRUE(doc.pages[1].deleted);
}

TEST_F(PageListTest, RowsTwoAndThreeMoveUpTwiceThenStopAtTheTop) {
    Open(5);
    SelectPageRows(doc, {2, 3});
    EXPECT_TRUE(MoveUpBtnDo(doc));
    EXPECT_EQ(SelectedPageRows(doc), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(MoveUpBtnDo(doc));
    EXPECT_EQ(SelectedPageRows(doc), (std::vector<int32_t>{0, 1}));
    doc.flags.modifieddocument = false;
    EXPECT_FALSE(MoveUpBtnDo(doc));
    EXPECT_EQ(SelectedPageRows(doc), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 4, 1, 2, 5}));
    EXPECT_FALSE(doc.flags.modifieddocument);
    // The block moves down together and stops when its last row is the list's last.
    MovePagesTimes(doc, 10, false);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 5, 3, 4}));
    EXPECT_EQ(SelectedPageRows(doc), (std::vector<int32_t>{3, 4}));
}

// The drop rule: the dragged rows land just in front of the row they were dropped on.
TEST_F(PageListTest, DropsLandInFrontOfTheTargetRow) {
    struct Case {
        std::vector<int32_t> selected;
        int32_t target;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{2}, 5, {1, 2, 4, 5, 3, 6, 7}},   // two steps down, before the page dropped on
        {{2}, 3, {1, 2, 3, 4, 5, 6, 7}},   // onto the next row: nothing
        {{2}, 2, {1, 2, 3, 4, 5, 6, 7}},   // onto itself: nothing
        {{2}, 0, {3, 1, 2, 4, 5, 6, 7}},   // two steps up
        {{2}, -1, {1, 2, 4, 5, 6, 7, 3}},  // below the last row: to the end
        {{1, 2}, 5, {1, 4, 5, 2, 3, 6, 7}},
        {{1, 4}, 6, {1, 3, 4, 2, 6, 7, 5}},  // selected rows between count against the steps
    };
    for (const Case& c : cases) {
        doc.pages.Clear();
        Open(7);
        SelectPageRows(doc, c.selected);
        DropPageRows(doc, c.target);
        EXPECT_EQ(Order(), c.order) << "target " << c.target;
    }
}

TEST_F(PageListTest, AMoveCarriesCaptionsIconsMarksAndEveryPageReference) {
    Open(4);
    doc.pagelist.images[2].pixels[0] = 0xFF0000FFu;
    doc.pages[2].deleted = true;
    doc.pagelist.rows[2].state = u"Deleted";
    // Uses on pages 2 and 3 (0-based 1 and 2) in every list that names pages by place.
    TBild* pic = doc.pictures.bilder.Add();
    *pic->picpages.Add() = {1, u"/Im1"};
    *pic->picpages.Add() = {2, u"/Im2"};
    TPDFFont* font = doc.fontrecords.fonts.Add();
    *font->respages.Add() = 2;
    *doc.colour.colors.Add()->pages.Add() = {2, u"/CS0"};
    *doc.GStates.Add()->pages.Add() = {1, u"/GS0"};
    *doc.properties.Add()->pages.Add() = {2, u"/P0"};
    doc.shadings.Add()->page = 2;
    doc.patterns.Add()->page = -1;
    doc.undo.undopages = {2, 0, 1};
    ttext* t3 = doc.texte.Add();
    t3->page = 3;
    ttext* t2 = doc.texte.Add();
    t2->page = 2;
    ttext* t4 = doc.texte.Add();
    t4->page = 4;

    SelectPageRows(doc, {2});
    ASSERT_TRUE(MoveUpBtnDo(doc));  // page 3 in front of page 2

    EXPECT_EQ(Captions(), (std::vector<std::string>{"Page 1", "Page 3", "Page 2", "Page 4"}));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 3, 2, 4}));
    EXPECT_TRUE(doc.pages[1].deleted);
    EXPECT_EQ(doc.pagelist.rows[1].state, u"Deleted");
    EXPECT_EQ(doc.pagelist.rows[2].state, u"Not deleted");
    EXPECT_EQ(doc.pagelist.images[1].pixels[0], 0xFF0000FFu);
    EXPECT_EQ(doc.pagelist.rows[1].imageindex, 1);
    EXPECT_EQ(doc.pagelist.rows[2].imageindex, 2);
    EXPECT_EQ(doc.texte[0].page, 2);
    EXPECT_EQ(doc.texte[1].page, 3);
    EXPECT_EQ(doc.texte[2].page, 4);
    EXPECT_EQ(doc.pictures.bilder[0].picpages[0].page, 2);
    EXPECT_EQ(doc.pictures.bilder[0].picpages[1].page, 1);
    EXPECT_EQ(doc.fontrecords.fonts[0].respages[0], 1);
    EXPECT_EQ(doc.colour.colors[0].pages[0].page, 1);
    EXPECT_EQ(doc.GStates[0].pages[0].page, 2);
    EXPECT_EQ(doc.properties[0].pages[0].page, 1);
    EXPECT_EQ(doc.shadings[0].page, 1);
    EXPECT_EQ(doc.patterns[0].page, -1);
    EXPECT_EQ(doc.undo.undopages, (std::vector<int32_t>{1, 0, 2}));
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST_F(PageListTest, ACancelledReadInLeavesFewerIconsAndMovesStillWork) {
    Open(4);
    doc.pagelist.images.resize(2);
    SelectPageRows(doc, {3});
    MoveTotheStartClick(doc);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 1, 2, 3}));
    EXPECT_EQ(doc.pagelist.images.size(), 2u);
}

TEST_F(PageListTest, HideTwiceWarnsOnceAndShowRestores) {
    Open(2);
    doc.pages[0].mediabox = doc.pages[0].pagebox = {0, 0, 595, 842};
    HideBtnClick(doc);
    const TPageBox hidden{595, 0, 1190, 842};
    EXPECT_EQ(doc.pages[0].mediabox.x1, hidden.x1);
    EXPECT_EQ(doc.pages[0].mediabox.x2, hidden.x2);
    EXPECT_TRUE(hs.messages.shown().empty());
    SelectPageRows(doc, {0, 1});
    HideBtnClick(doc);
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_NE(hs.messages.shown()[0].find(u"already hidden"), std::u16string::npos);
    EXPECT_EQ(doc.pages[0].mediabox.x2, hidden.x2);  // unchanged by the second run
    EXPECT_EQ(doc.pages[1].mediabox.x1, 612);        // the other page is hidden all the same
    ShowContentBtnClick(doc);
    EXPECT_EQ(doc.pages[0].mediabox.x1, 0);
    EXPECT_EQ(doc.pages[0].mediabox.x2, 595);
    EXPECT_EQ(doc.pages[1].mediabox.x2, 612);
}

TEST_F(PageListTest, MoveLastPagesPutsThemAtThePosition) {
    Open(6);
    MoveLastPages(doc, 2, 2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 5, 6, 2, 3, 4}));
    MoveLastPages(doc, 1, 6);  // already there
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 5, 6, 2, 3, 4}));
}

TEST(ThumbnailZoom, LargerSideBecomesSixtyFourPixels) {
    EXPECT_NEAR(ThumbnailZoom({0, 0, 595, 842}, 96, false), 5.70, 0.005);
    EXPECT_NEAR(ThumbnailZoom({0, 0, 842, 595}, 96, true), 5.70, 0.005);
    EXPECT_GT(ThumbnailZoom({0, 0, 40, 47}, 96, false), 100);
    // Huge pages: the preview path keeps 2 %, the read-in does not.
    EXPECT_NEAR(ThumbnailZoom({0, 0, 14400, 14400}, 96, false), 0.333, 0.001);
    EXPECT_EQ(ThumbnailZoom({0, 0, 14400, 14400}, 96, true), 2);
    // A box without area keeps its blank icon.
    EXPECT_EQ(ThumbnailZoom({0, 0, 0, 842}, 96, true), 0);
    EXPECT_EQ(ThumbnailZoom({10, 10, 600, 10}, 96, false), 0);
}

}  // namespace
}  // namespace halvora
