// Typed text becomes one object per 4-connected part of its unsmoothed drawing.
#include "gui/tools/scanned_typed_text.h"
#include "platform/headless_services.h"
#include "tools/scanned/scanned_page.h"
#include "scanned_fixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace halvora {
namespace {

using Box = std::tuple<int, int, int, int>;  // x, y, w, h

// Fonts and font metrics need a QGuiApplication, and a process may have just one, so each test
// calls this first and shares the static object. argc and argv are static because Qt refers to
// them as long as the application lives. The last argument 0 of setenv keeps a platform chosen by
// the caller.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// The boxes of the 4-connected components of the black pixels, by a plain flood fill.
std::vector<Box> Components(const QImage& image) {
    const int w = image.width(), h = image.height();
    std::vector<int> seen(static_cast<size_t>(w * h), 0);
    std::vector<Box> boxes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[static_cast<size_t>(y * w + x)] || qRed(image.pixel(x, y)) != 0) continue;
            int x0 = x, x1 = x, y0 = y, y1 = y;
            std::vector<std::pair<int, int>> todo{{x, y}};
            // Marked when queued, not when taken out, so no pixel enters the list twice.
            seen[static_cast<size_t>(y * w + x)] = 1;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
                const int nx[] = {cx - 1, cx + 1, cx, cx}, ny[] = {cy, cy, cy - 1, cy + 1};
                for (int k = 0; k < 4; ++k) {
                    // The bounds come before the index: with w = 200 the neighbour (-1, 1) would
                    // give 199, which is the pixel (199, 0) at the other edge.
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                    const auto at = static_cast<size_t>(ny[k] * w + nx[k]);
                    if (seen[at] || qRed(image.pixel(nx[k], ny[k])) != 0) continue;
                    seen[at] = 1;
                    todo.push_back({nx[k], ny[k]});
                }
            }
            boxes.emplace_back(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    // Sorted because the editor may find the parts in another order; equal boxes stay, so the
    // number of parts is compared too.
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

TEST(ScannedTypedText, HelloGivesTheComponentsOfItsUnsmoothedDrawing) {
    App();
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(scanned_test::Page(200, 60, {255, 255, 255}, {})));
    TypedTextStyle style;
    style.family = u"Liberation Sans";
    style.cellHeight = 40;
    style.colour = 0x0000FF;  // red
    dib mask, colours;
    ASSERT_TRUE(DrawTypedText(u"Hello", style, 10, 50, 200, 60, mask, colours));
    ASSERT_TRUE(page.AddTextObjects(mask, colours));
    // The whole text is one undo level, however many objects it makes.
    EXPECT_EQ(page.anzundos(), 1);
    std::vector<Box> objects;
    for (const TCharObj& o : page.charobjs) objects.emplace_back(o.x, o.y, o.width(), o.height());
    std::sort(objects.begin(), objects.end());

    // The same text drawn here without smoothing.
    QFont font("Liberation Sans");
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(40);
    // The cell height covers the whole line, not the font's pixel size, so the height measured at
    // 40 scales the size down: a measured 46 would give 1600 / 46 = 34.
    font.setPixelSize(40 * 40 / QFontMetrics(font).height());
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        // drawText wants the baseline. y = 50 is the bottom of the cell, 50 - 40 its top, and the
        // ascent leads from there to the baseline.
        p.drawText(QPoint(10, 50 - 40 + QFontMetrics(font).ascent()), "Hello");
    }
    const std::vector<Box> expected = Components(image);
    // At least five, as strokes that touch just at a corner count as separate parts when nothing
    // is smoothed.
    EXPECT_GE(expected.size(), 5u);  // H, e, two l, o
    EXPECT_EQ(objects, expected);
    // The objects carry the text colour.
    const TCharObj& first = page.charobjs.front();
    bool red = false;
    for (int y = 0; y < first.height() && !red; ++y)
        for (int x = 0; x < first.width(); ++x)
            if (scanned_test::Pixel(*first.dicharmask, x, y) == 0) {
                // Pixel gives 0xRRGGBB, while the style's 0x0000FF has red in the low byte. Mask
                // value 0 marks the object's own pixels; the first one found is checked, and red
                // proves that there was one.
                EXPECT_EQ(scanned_test::Pixel(*first.dichar, x, y), 0xFF0000u);
                red = true;
                break;
            }
    EXPECT_TRUE(red);
}

TEST(ScannedTypedText, ReturnWithoutTextRecordsALevelAndAddsNothing) {
    App();
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(scanned_test::Page(50, 20, {255, 255, 255}, {})));
    dib mask, colours;
    // Empty text is no failure: the drawing succeeds and an undo level is recorded although no
    // object is made.
    ASSERT_TRUE(DrawTypedText(u"", TypedTextStyle{}, 5, 15, 50, 20, mask, colours));
    ASSERT_TRUE(page.AddTextObjects(mask, colours));
    EXPECT_TRUE(page.charobjs.empty());
    EXPECT_EQ(page.anzundos(), 1);
}

}  // namespace
}  // namespace halvora
