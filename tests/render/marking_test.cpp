// Painting only the visible part of a page, text marking, the caret and the reflow guides.
#include "render_fixture.h"

#include "render/text_marking.h"
#include "render/visible_part.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

void ExpectBox(const TPageBox& got, const TPageBox& want) {
    EXPECT_FLOAT_EQ(got.x1, want.x1);
    EXPECT_FLOAT_EQ(got.y1, want.y1);
    EXPECT_FLOAT_EQ(got.x2, want.x2);
    EXPECT_FLOAT_EQ(got.y2, want.y2);
}

TEST(VisiblePart, NarrowsTheBoxToTheShownRectangle) {
    const TPageBox box{0, 0, 200, 100};
    struct Case {
        int32_t state;
        QRect visible;
        TPageBox narrowed;
        int32_t divx, divy;
    };
    const Case cases[] = {
        {0, QRect(-10, -10, 500, 500), box, 0, 0},              // the whole page is visible
        {0, QRect(0, 30, 200, 40), {0, 30, 200, 70}, 0, -30},  // scrolled down: the top edge moves down
        {0, QRect(50, 0, 100, 100), {50, 0, 150, 100}, -50, 0},
        {0, QRect(-20, 0, 100, 100), {0, 0, 80, 100}, 0, 0},     // the page starts right of the view's left
        {2, QRect(0, 50, 100, 100), {50, 0, 150, 100}, -50, 0},  // turned 90: the view's top is x1
        {3, QRect(0, 0, 50, 100), {150, 0, 200, 100}, -150, 0},  // upside down: the view's left is x2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const VisiblePart p = ClipPageBoxToVisiblePart(box, c.state, c.visible, 1.0);
        ExpectBox(p.box, c.narrowed);
        EXPECT_EQ(p.divx, c.divx);
        EXPECT_EQ(p.divy, c.divy);
        EXPECT_EQ(p.width, c.narrowed.x2 - c.narrowed.x1);
        EXPECT_EQ(p.height, c.narrowed.y2 - c.narrowed.y1);
    }
    // At 2 pixels per point, 300 pixels scrolled down are 150 points.
    const VisiblePart p = ClipPageBoxToVisiblePart({0, 0, 600, 800}, 0, QRect(0, 300, 1200, 400), 2.0);
    ExpectBox(p.box, {0, 450, 600, 650});
    EXPECT_EQ(p.divy, -300);
    EXPECT_EQ(p.pixfy, 900);
    EXPECT_EQ(p.height, 400);
}

TEST(VisiblePart, PaintsTheSamePixelsAsTheWholePage) {
    RenderDoc d("1 0 0 rg 10 10 60 30 re f 0 0 1 RG 4 w 0 0 m 100 100 l S", "<<>>", {}, "0 0 100 100");
    ASSERT_TRUE(d.opened);
    const QImage whole = d.Paint(144);
    for (const int32_t state : {0, 2}) {
        PaintPageArgs args;
        args.dpi = 144;
        args.visible = QRect(30, 50, 90, 70);
        args.rotation = state;
        TBitmapPart bit;
        ASSERT_TRUE(d.PaintWith(args, bit).painted);
        ASSERT_FALSE(bit.image.isNull());
        EXPECT_LT(bit.width(), whole.width());
        int differing = 0;
        for (int y = 0; y < bit.height(); ++y)
            for (int x = 0; x < bit.width(); ++x)
                differing += PixelAt(bit.image, x, y) != PixelAt(whole, x + bit.startx, y + bit.starty);
        EXPECT_EQ(differing, 0) << state;
    }
}

// Four lines of four characters 10 points wide and high, 20 points apart, from (20, 50) down on a
// 200-point page painted at 72 dpi (one pixel per point).
class Marking : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc_.opened);
        doc_.Paint();  // interpreted before the lines are put in
        for (const float yp : {150.f, 130.f, 110.f, 90.f}) {
            ttext* t = doc_.doc->texte.Add();
            t->page = 1;
            t->objtyp = kObjText;
            t->fontnr = -1;
            t->xp = 20;
            t->yp = yp;
            t->hoch = 10;
            t->textobj = std::make_unique<ttextobj>();
            t->textobj->disptext = u"ABCD";
            t->textobj->wids = {10, 10, 10, 10};
            t->textobj->adds = {0, 0, 0, 0};
            t->textobj->hscaling = 100;
            t->textobj->matrix2 = kIdentityMatrix;
            t->textobj->rendermode = 3;  // invisible: only the marking shows
        }
    }

    QImage Paint(const TextMarkingState& state, TextMarkingResult& result) {
        PaintPageArgs args;
        args.dpi = 72;
        args.marking = &state;
        args.marked = &result;
        TBitmapPart bit;
        EXPECT_TRUE(doc_.PaintWith(args, bit).painted);
        return bit.image;
    }

    static TextMarkingState Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        TextMarkingState s;
        s.textmarking = true;
        s.textmarkingsx = x1;
        s.textmarkingsy = y1;
        s.textmarkingsx2 = x2;
        s.textmarkingsy2 = y2;
        return s;
    }

    RenderDoc doc_{"", "<<>>", {}, "0 0 200 200"};
};

constexpr QRgb kBlue = 0x0000FF, kWhite = 0xFFFFFF, kRed = 0xFF0000;

TEST_F(Marking, RunsFromTheStartPointOverWholeLinesToTheEndPoint) {
    // Dragged from the second character of the first line to the third of the last (backwards,
    // so the corners are ordered first).
    TextMarkingResult r;
    const QImage img = Paint(Rectangle(45, 115, 35, 55), r);
    EXPECT_EQ(r.textmark.size(), 3u + 4 + 4 + 3);
    struct Probe {
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {{25, 55, kWhite}, {35, 55, kBlue}, {55, 55, kBlue},   // first line from the start
                            {25, 75, kBlue},  {55, 95, kBlue},                    // middle lines whole
                            {45, 115, kBlue}, {55, 115, kWhite}, {100, 55, kWhite}};  // last line to the end
    for (const Probe& p : probes) EXPECT_EQ(PixelAt(img, p.x, p.y), p.colour) << p.x << "," << p.y;
    // The first mark: the second character, widened by the descent, in inches from the top-left.
    ASSERT_FALSE(r.textmark.empty());
    const TTextMark& m = r.textmark.front();
    EXPECT_NEAR(m.x1 * 72, 30, 1e-3);
    EXPECT_NEAR(m.x2 * 72, 40, 1e-3);
    EXPECT_NEAR(m.y1 * 72, 50.505, 1e-3);
    EXPECT_NEAR(m.y3 * 72, 61.4195, 1e-3);
}

TEST_F(Marking, BlockModeMarksOnlyInsideTheRectangle) {
    TextMarkingState s = Rectangle(35, 55, 45, 115);
    s.blockmode = true;
    TextMarkingResult r;
    const QImage img = Paint(s, r);
    EXPECT_EQ(r.textmark.size(), 4u * 2);
    EXPECT_EQ(PixelAt(img, 55, 55), kWhite);
    EXPECT_EQ(PixelAt(img, 25, 75), kWhite);
    EXPECT_EQ(PixelAt(img, 35, 75), kBlue);
}

// A fifth line clipped to the page's left 45 points (inside q ... Q) and a sixth line after the Q:
// the marking of the clipped line stops at the clip, as the page shows it; the next line is whole.
TEST_F(Marking, StaysInsideTheClipOfTheText) {
    auto marker = [](bool save) {
        ttext t;
        t.page = 1;
        t.objtyp = kObjPath;
        t.saveclippath = save;
        t.restoreclippath = !save;
        return t;
    };
    auto line = [](float yp) {
        ttext t;
        t.page = 1;
        t.objtyp = kObjText;
        t.fontnr = -1;
        t.xp = 20;
        t.yp = yp;
        t.hoch = 10;
        t.textobj = std::make_unique<ttextobj>();
        t.textobj->disptext = u"ABCD";
        t.textobj->wids = {10, 10, 10, 10};
        t.textobj->adds = {0, 0, 0, 0};
        t.textobj->hscaling = 100;
        t.textobj->matrix2 = kIdentityMatrix;
        t.textobj->rendermode = 3;
        return t;
    };
    ttext clip;
    clip.page = 1;
    clip.objtyp = kObjPath;
    clip.setclip = 1;
    const float corners[][2] = {{0, 0}, {45, 0}, {45, 200}, {0, 200}};
    for (size_t i = 0; i < 4; ++i) {
        TPathPoint p;
        p.draws = i > 0;
        p.endx = corners[i][0];
        p.endy = corners[i][1];
        clip.path.push_back(p);
    }
    TPathPoint close;
    close.draws = 1;
    close.closes = 1;
    clip.path.push_back(close);
    TDynaArray<ttext>& list = doc_.doc->texte;
    *list.Add() = marker(true);
    *list.Add() = std::move(clip);
    *list.Add() = line(60);
    *list.Add() = marker(false);
    *list.Add() = line(40);

    TextMarkingState s = Rectangle(20, 141, 60, 169);
    s.blockmode = true;
    TextMarkingResult r;
    const QImage img = Paint(s, r);
    EXPECT_EQ(r.textmark.size(), 3u + 4);  // A, B and the half-shown C; then the whole sixth line
    for (const int x : {25, 35, 42}) EXPECT_EQ(PixelAt(img, x, 145), kBlue) << x;
    for (const int x : {47, 55}) EXPECT_EQ(PixelAt(img, x, 145), kWhite) << x;
    for (const int x : {25, 47, 55}) EXPECT_EQ(PixelAt(img, x, 165), kBlue) << x;
}

TEST_F(Marking, AClickPlacesTheCaretBeforeOrAfterTheCharacter) {
    struct Case {
        int32_t x;
        int32_t caretx, position;
    };
    for (const Case c : {Case{37, 40, 1}, Case{33, 30, 0}, Case{22, 20, -1}}) {
        TextMarkingState s = Rectangle(c.x, 75, c.x, 75);
        s.textmarking = false;
        s.texteditmarking = true;
        s.cursorpage = 1;
        TextMarkingResult r;
        const QImage img = Paint(s, r);
        ASSERT_TRUE(r.caret) << c.x;
        EXPECT_EQ(r.caret->x, c.caretx) << c.x;
        EXPECT_EQ(r.caret->position, c.position) << c.x;
        EXPECT_EQ(r.caret->object, 1);  // the second line
        EXPECT_EQ(r.caret->y, 71);
        EXPECT_EQ(r.caret->height, 12);
        EXPECT_TRUE(r.textmark.empty());
        EXPECT_EQ(PixelAt(img, c.x, 75), kWhite);  // nothing filled
    }
    // The caret of another page: nothing is placed.
    TextMarkingState s = Rectangle(37, 75, 37, 75);
    s.textmarking = false;
    s.texteditmarking = true;
    s.cursorpage = 2;
    TextMarkingResult r;
    Paint(s, r);
    EXPECT_FALSE(r.caret);
}

TEST_F(Marking, ReflowGuidesAreDoubleRedLinesWhileTheViewHasTheFocus) {
    TextMarkingState s;
    s.cursorpage = 1;
    s.maxflowx = 50;
    s.maxflowx2 = 150;
    s.maxflowy = 40;
    s.maxflowy2 = 160;
    s.viewhasfocus = true;
    TextMarkingResult r;
    QImage img = Paint(s, r);
    EXPECT_TRUE(r.lastpaintwashilight);
    for (const int x : {50, 52, 148, 150}) EXPECT_EQ(PixelAt(img, x, 10), kRed) << x;
    for (const int y : {40, 42, 160, 162}) EXPECT_EQ(PixelAt(img, 10, y), kRed) << y;
    for (const int x : {49, 51, 149}) EXPECT_EQ(PixelAt(img, x, 10), kWhite) << x;
    s.viewhasfocus = false;
    img = Paint(s, r);
    EXPECT_FALSE(r.lastpaintwashilight);
    EXPECT_EQ(PixelAt(img, 50, 10), kWhite);
}

}  // namespace
}  // namespace halvora::testing
