// The text and picture layer comparison: the three combination modes and the view options kept.
#include "document/layer_comparison.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

// A grey picture of w x h pixels with single pixels set (x, y from the bottom-left).
dib Grey(int32_t w, int32_t h, uint8_t value) {
    dib d;
    EXPECT_TRUE(d.Allocate(w, h, 24));
    for (int32_t y = 0; y < h; ++y) std::fill_n(d.poi + static_cast<size_t>(y) * d.bytew, 3 * w, value);
    return d;
}
void Set(dib& d, int32_t x, int32_t y, uint8_t v) { std::fill_n(d.poi + static_cast<size_t>(y) * d.bytew + 3 * x, 3, v); }
uint8_t At(const dib& d, int32_t x, int32_t y) { return d.poi[static_cast<size_t>(y) * d.bytew + 3 * x]; }

TEST(CombineLayers, ModesOnSinglePixels) {
    // Mode 0, displacement 5 and 5: white stays white, a black scan pixel under white text is
    // mid grey, a black text pixel is black where it lands (5 rows down, 5 columns left).
    dib t = Grey(20, 20, 255), g = Grey(20, 20, 255);
    Set(g, 2, 2, 0);
    Set(t, 15, 16, 0);
    CombineLayers(t, g, {0, 5, 5});
    EXPECT_EQ(At(t, 0, 0), 255);
    EXPECT_EQ(At(t, 2, 2), 128);
    EXPECT_EQ(At(t, 15 - 5, 16 - 5), 0);
    EXPECT_EQ(At(t, 15, 16), 255);  // its old place reads white from beyond the edge
    // Pixels whose displaced source lies beyond the last row or column count as white.
    dib edge = Grey(10, 10, 0), white = Grey(10, 10, 255);
    CombineLayers(edge, white, {0, 5, 5});
    EXPECT_EQ(At(edge, 0, 0), 0);
    EXPECT_EQ(At(edge, 4, 4), 0);
    EXPECT_EQ(At(edge, 5, 0), 255);
    EXPECT_EQ(At(edge, 0, 9), 255);

    // Mode 1: the difference, without displacement.
    dib t1 = Grey(4, 4, 200), g1 = Grey(4, 4, 50);
    CombineLayers(t1, g1, {1, 5, 5});
    EXPECT_EQ(At(t1, 3, 3), 255 - 150);

    // Mode 2: the difference plus the displaced text layer.
    dib t2 = Grey(4, 4, 255), g2 = Grey(4, 4, 255);
    Set(t2, 1, 1, 100);
    Set(g2, 1, 1, 40);
    CombineLayers(t2, g2, {2, 1, 1});
    EXPECT_EQ(At(t2, 1, 1), 255 - 60);  // its own difference, the displaced source is white
    EXPECT_EQ(At(t2, 0, 0), 100);       // white layers, the text pixel displaced onto it

    EXPECT_EQ(ClampTo255(300), 255);
    EXPECT_EQ(ClampTo255(-4), -4);
}

TEST(CombineLayers, APictureLayerOfAnotherDepthLeavesTheTextLayer) {
    dib t = Grey(4, 4, 9), g;
    ASSERT_TRUE(g.Allocate(4, 4, 8));
    CombineLayers(t, g, {1, 0, 0});
    EXPECT_EQ(At(t, 1, 1), 9);
}

TEST(CompareLayers, SwitchesTheViewOptionsAndRestoresThemOnEveryPath) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.viewoptions.ViewShowpictures1 = true;
    doc.viewoptions.showinvisibletext = false;
    std::vector<std::pair<bool, bool>> seen;
    const LayerRenderer render = [&](DocumentState& d, dib& out) {
        seen.emplace_back(d.viewoptions.ViewShowpictures1, d.viewoptions.showinvisibletext);
        out = Grey(3, 3, d.viewoptions.ViewShowpictures1 ? 0 : 255);
        return true;
    };
    const std::optional<dib> r = CompareLayers(doc, {1, 0, 0}, render);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(At(*r, 1, 1), 0);  // white text layer against a black picture layer
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
    EXPECT_TRUE(doc.viewoptions.ViewShowpictures1);
    EXPECT_FALSE(doc.viewoptions.showinvisibletext);

    // A page that renders nothing, and a renderer that throws: the options come back all the same.
    doc.viewoptions.ViewShowpictures1 = false;
    doc.viewoptions.showinvisibletext = true;
    EXPECT_FALSE(CompareLayers(doc, {}, [](DocumentState&, dib&) { return false; }).has_value());
    EXPECT_FALSE(doc.viewoptions.ViewShowpictures1);
    EXPECT_TRUE(doc.viewoptions.showinvisibletext);
    EXPECT_THROW(CompareLayers(doc, {}, [](DocumentState& d, dib&) -> bool {
                     d.viewoptions.showinvisibletext = false;
                     throw std::bad_alloc();
                 }),
                 std::bad_alloc);
    EXPECT_TRUE(doc.viewoptions.showinvisibletext);
}

}  // namespace
}  // namespace halvora
