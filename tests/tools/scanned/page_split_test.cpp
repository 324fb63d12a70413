// The split of a page into background, text picture and objects, on small drawn pages.
#include "platform/headless_services.h"
#include "tools/scanned/page_blits.h"
#include "tools/scanned/page_split.h"
#include "tools/scanned/scanned_page.h"
#include "scanned_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace halvora {
namespace {

using scanned_test::Page;
using scanned_test::Pixel;
using scanned_test::SamePixels;

TEST(ScannedThresholds, HistogramCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> counts;  // grey, count
        int bg, d, t1, t2;
    };
    const Case cases[] = {
        {"one grey", {{200, 50}}, 200, 255, 26, 128},  // 25.5 -> 26, 127.5 -> 128 (halves to even)
        {"equal largest counts: the darker", {{40, 10}, {220, 10}}, 40, 180, 18, 90},
        {"a smaller grey near a peak is no peak", {{230, 100}, {200, 30}, {20, 40}}, 230, 210, 21, 105},
        {"the nearest other peak", {{230, 100}, {100, 5}, {20, 40}}, 230, 130, 13, 65},
        {"equal counts within reach both stay peaks", {{200, 50}, {180, 50}}, 180, 20, 2, 10},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 256> h{};
        for (auto [g, n] : c.counts) h[static_cast<size_t>(g)] = n;
        const GreyThresholds t = ThresholdsOfHistogram(h, 10, 50);
        EXPECT_EQ(t.background_grey, c.bg) << c.name;
        EXPECT_EQ(t.peak_distance, c.d) << c.name;
        EXPECT_EQ(t.t1, c.t1) << c.name;
        EXPECT_EQ(t.t2, c.t2) << c.name;
    }
}

TEST(ScannedSplit, OneColourPageHasNoObjectsAndResultIsTheSource) {
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(Page(40, 30, {180, 200, 210}, {})));
    EXPECT_TRUE(page.charobjs.empty());
    EXPECT_EQ(page.thresholds.peak_distance, 255);
    const dib result = page.GetResultAsDIB();
    EXPECT_TRUE(SamePixels(result, page.dicol));
}

TEST(ScannedSplit, BlobsAreFourConnected) {
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    // Two squares touching only at a corner, and an "o": a ring with a hole.
    std::vector<std::pair<int, int>> ink;
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 5; ++x) ink.push_back({x, y});
    for (int y = 5; y < 8; ++y)
        for (int x = 5; x < 8; ++x) ink.push_back({x, y});
    for (int y = 10; y < 15; ++y)
        for (int x = 20; x < 25; ++x)
            if (!(x > 20 && x < 24 && y > 10 && y < 14)) ink.push_back({x, y});
    ASSERT_TRUE(page.OpenFromdib(Page(40, 20, {240, 240, 240}, ink)));
    ASSERT_EQ(page.charobjs.size(), 3u);
    // Found bottom row first: the ring (rows 10..14) before the lower square, then the upper one.
    const TCharObj& ring = page.charobjs[0];
    EXPECT_EQ(ring.x, 20);
    EXPECT_EQ(ring.y, 10);
    EXPECT_EQ(ring.width(), 5);
    EXPECT_EQ(ring.height(), 5);
    EXPECT_EQ(page.charobjs[1].x, 5);
    EXPECT_EQ(page.charobjs[1].y, 5);
    EXPECT_EQ(page.charobjs[2].x, 2);
    EXPECT_EQ(page.charobjs[2].y, 2);
    // The hole is white in the ring's mask, the ring black.
    EXPECT_EQ(Pixel(*ring.dicharmask, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(Pixel(*ring.dicharmask, 0, 2), 0u);
    EXPECT_EQ(Pixel(*ring.dichar, 0, 2), 0x101010u);
    EXPECT_EQ(Pixel(*ring.dichar, 2, 2), 0u);
}

TEST(ScannedSplit, BackgroundHasNoTextAndResultKeepsEveryPixel) {
    StderrMessageSink messages;
    ScannedPage page(messages, 7);
    std::vector<std::pair<int, int>> ink;
    for (int x = 3; x < 30; ++x) ink.push_back({x, 6});
    for (int y = 2; y < 12; ++y) ink.push_back({10, y});
    ASSERT_TRUE(page.OpenFromdib(Page(40, 16, {230, 220, 200}, ink)));
    // Every pixel of dibk is a background-mask pixel of the source.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(Pixel(page.dibk, x, y), Pixel(page.dicol, 0, 0)) << x << "," << y;
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), page.dicol));
}

TEST(ScannedSplit, PageSizedBlobSplitsWithoutDeepRecursion) {
    // An A4 page at 300 dpi whose ink is one comb-shaped blob: every third column, joined by the
    // two top rows. A recursive fill would go thousands of calls deep.
    dib picture;
    ASSERT_TRUE(picture.Allocate(2480, 3508, 24));
    std::vector<uint8_t> comb(2480 * 3, 250);
    for (size_t x = 0; x < 2480; x += 3) std::memset(&comb[3 * x], 10, 3);
    for (int y = 0; y < 3508; ++y) {
        if (y < 2) std::memset(picture.TopRow(y), 10, comb.size());
        else std::memcpy(picture.TopRow(y), comb.data(), comb.size());
    }
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(std::move(picture)));
    ASSERT_EQ(page.charobjs.size(), 1u);
    EXPECT_EQ(page.charobjs[0].width(), 2480);
    EXPECT_EQ(page.charobjs[0].height(), 3508);
}

}  // namespace
}  // namespace halvora
