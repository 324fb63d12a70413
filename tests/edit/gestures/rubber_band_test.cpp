// The rubber band on a small page: what a band meets or surrounds by kind, filled areas, the
// selection filter, adding with Shift or Ctrl, and records that carry absurd values.
#include "edit/gestures/rubber_band.h"

#include "edit/edit_fixture.h"
#include "edit/objects/selection.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvora {
namespace {

using testing::EditFixture;

// A 200 x 200 point page at 96 dpi: 267 pixels high, a point is 4/3 pixel.
//   text "Hello" at (20, 150): pixels from x 27, baseline y 67
//   a line (20, 20)-(60, 20): pixels x 27 .. 80 at y 240
//   a filled square (100, 20)-(150, 70): pixels x 133 .. 200, y 173 .. 240
//   the picture at (120, 120)-(150, 150): pixels x 160 .. 200, y 67 .. 107
const std::string kPage =
    "BT /F1 12 Tf 20 150 Td (Hello) Tj ET\n20 20 m 60 20 l S\n100 20 50 50 re f\nq 30 0 0 30 120 120 cm /Im1 Do Q";

struct Kinds {
    int text = 0, picture = 0, path = 0;
    friend bool operator==(const Kinds&, const Kinds&) = default;
};

Kinds Selected(DocumentState& doc) {
    Kinds k;
    for (const ttext& t : doc.texte) {
        if (t.page != 1 || !t.selected || IsStateMarker(t)) continue;
        if (t.objtyp == kObjText) ++k.text;
        if (t.objtyp == kObjPicture) ++k.picture;
        if (t.objtyp == kObjPath) ++k.path;
    }
    return k;
}

ttext* Find(EditFixture& f, uint8_t objtyp, bool filled = false) {
    for (ttext& t : f.doc().texte) {
        if (t.objtyp == objtyp && !IsStateMarker(t) && (objtyp != kObjPath || (t.fill != 0) == filled)) return &t;
    }
    return nullptr;
}

TEST(RubberBand, SmallBandsDoNothing) {
    EditFixture f({kPage});
    Find(f, kObjText)->selected = true;
    EXPECT_FALSE(BandSelects({10, 10}, {14, 6}));
    EXPECT_TRUE(BandSelects({10, 10}, {15, 10}));
    EXPECT_EQ(RubberBandSelect(f.doc(), 1, {10, 10}, {14, 14}, false), -1);
    EXPECT_EQ(Selected(f.doc()), (Kinds{1, 0, 0}));
}

TEST(RubberBand, MeetsOrSurroundsByKind) {
    EditFixture f({kPage});
    DocumentState& doc = f.doc();
    struct Case {
        PixelPoint a, b;
        bool surround, borderlines;
        Kinds kinds;
    };
    for (const Case& c : {
             Case{{0, 0}, {266, 266}, false, false, {1, 1, 2}},
             Case{{266, 266}, {0, 0}, true, false, {1, 1, 2}},
             // Across the middle of the line only.
             Case{{40, 230}, {50, 250}, false, false, {0, 0, 1}},
             Case{{40, 230}, {50, 250}, true, false, {0, 0, 0}},
             // Inside the filled square, touching none of its edges; not on border lines only.
             Case{{150, 190}, {180, 220}, false, false, {0, 0, 1}},
             Case{{150, 190}, {180, 220}, false, true, {0, 0, 0}},
             // A corner of the picture and the end of the text.
             Case{{190, 60}, {230, 80}, false, false, {0, 1, 0}},
             Case{{150, 50}, {230, 120}, true, false, {0, 1, 0}},
         }) {
        doc.objectedit.surround = c.surround;
        doc.objectedit.borderlines = c.borderlines;
        const int32_t n = RubberBandSelect(doc, 1, c.a, c.b, false);
        const Kinds k = Selected(doc);
        EXPECT_EQ(k, c.kinds) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " surround " << c.surround
                              << ": " << k.text << " " << k.picture << " " << k.path;
        EXPECT_EQ(n, k.text + k.picture + k.path);
        if (n > 0) {
            EXPECT_EQ(doc.interp.globalrrepage, 1);
        }
        EXPECT_EQ(doc.objectedit.actions.objects, n > 0);
    }
}

TEST(RubberBand, FilterAndAdding) {
    EditFixture f({kPage});
    DocumentState& doc = f.doc();
    doc.objectedit.filter = SelectFilter::Text;
    EXPECT_EQ(RubberBandSelect(doc, 1, {0, 0}, {266, 266}, false), 1);
    EXPECT_EQ(Selected(doc), (Kinds{1, 0, 0}));
    doc.objectedit.filter = SelectFilter::GraphicsAndPictures;
    // Shift or Ctrl adds to the selection; without them it starts anew.
    RubberBandSelect(doc, 1, {190, 60}, {230, 80}, true);
    EXPECT_EQ(Selected(doc), (Kinds{1, 1, 0}));
    RubberBandSelect(doc, 1, {40, 230}, {50, 250}, false);
    EXPECT_EQ(Selected(doc), (Kinds{0, 0, 1}));
    doc.objectedit.filter = SelectFilter::Annotations;
    EXPECT_EQ(RubberBandSelect(doc, 1, {0, 0}, {266, 266}, false), 0);
    // No such page.
    EXPECT_EQ(RubberBandSelect(doc, 2, {0, 0}, {266, 266}, false), 0);
}

TEST(RubberBand, AbsurdRecordsAreNeverTaken) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e30f}) {
        EditFixture f({kPage});
        ttext* line = Find(f, kObjPath);
        ttext* square = Find(f, kObjPath, true);
        ttext* picture = Find(f, kObjPicture);
        ttext* text = Find(f, kObjText);
        ASSERT_TRUE(line && square && picture && text);
        line->path.back().endx = bad;
        square->path.front().endy = bad;
        picture->matrix0[4] = bad;
        text->textobj->matrix2[5] = bad;
        for (const bool surround : {false, true}) {
            f.doc().objectedit.surround = surround;
            EXPECT_EQ(RubberBandSelect(f.doc(), 1, {0, 0}, {266, 266}, false), 0) << bad;
            EXPECT_EQ(RubberBandSelect(f.doc(), 1, {-100000, -100000}, {100000, 100000}, false), 0) << bad;
        }
    }
}

}  // namespace
}  // namespace halvora
