// Every operation of the engine at every depth on tiny and small pictures, with no, a one-pixel,
// a full and a floating selection: nothing may crash or trip the sanitizers, and the mask always
// has the picture's size.
#include "frame_fixture.h"
#include "imageeditor/colour_filters.h"
#include "imageeditor/convolution.h"
#include "imageeditor/depth_palettes.h"
#include "imageeditor/effects.h"
#include "imageeditor/filter_kernels.h"
#include "imageeditor/geometry.h"
#include "imageeditor/painting_tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {
namespace {

using test::FrameFixture;

// Draws one value per pixel from the caller's generator, so successive calls give different
// pictures. The full 32-bit value goes to setpixel at every depth; nothing here cuts it down to
// the range of 1, 4 or 8 bits.
dib Noise(int32_t w, int32_t h, int32_t bits, std::mt19937& random) {
    dib d;
    newdib(d, w, h, bits);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setpixel(d, x, y, static_cast<uint32_t>(random()));
    return d;
}

using Op = std::pair<std::string, std::function<void(ImageFrame&)>>;

// Plays one press, two moves and a release with the same keys throughout. The first move already
// has the final y, so the path bends: from (0, 0) to (40, 3) it passes (20, 3). The chosen tool
// stays set in the frame afterwards.
void Gesture(ImageFrame& f, FrameTool tool, KeyState keys, MouseButton b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    f.settings.tool = tool;
    f.MouseDown(b, keys, x1, y1);
    f.MouseMove(keys, (x1 + x2) / 2, y2);
    f.MouseMove(keys, x2, y2);
    f.MouseUp(b, keys, x2, y2);
}

std::vector<Op> Operations() {
    std::vector<Op> ops;
    auto add = [&](std::string name, std::function<void(ImageFrame&)> fn) { ops.emplace_back(std::move(name), std::move(fn)); };
    // The lambda copies only the view, so the characters behind each caption must outlive the
    // returned list.
    for (std::u16string_view caption : BuiltInFilterCaptions())
        add("filter", [caption](ImageFrame& f) { ApplyBuiltInFilter(f, caption); });
    add("DibInvert", DibInvert);
    add("Saettigung", [](ImageFrame& f) { Saettigung(f, 60); });
    add("HighMidShadow", [](ImageFrame& f) { HighMidShadow(f, 200, 100, 50); });
    add("RedGreenBlue", [](ImageFrame& f) { RedGreenBlue(f, 50, -50, 0); });
    add("Colorize", [](ImageFrame& f) { Colorize(f, 100, 200); });
    add("Gamma", [](ImageFrame& f) { Gamma(f, 0.5); });
    add("DibGrayscale", DibGrayscale);
    add("StretchHistogramm", StretchHistogramm);
    add("DibPoster", [](ImageFrame& f) { DibPoster(f, 3); });
    add("DibSolar", [](ImageFrame& f) { DibSolar(f, 100); });
    add("Helligkeit", [](ImageFrame& f) { Helligkeit(f, -40); });
    add("Kontrast", [](ImageFrame& f) { Kontrast(f, 160); });
    add("FlipH", FlipH);
    add("FlipV", FlipV);
    add("RotLeft", [](ImageFrame& f) { TakeNewPicture(f, RotLeft(f.di)); });
    add("RotRight", [](ImageFrame& f) { TakeNewPicture(f, RotRight(f.di)); });
    add("Rot180", [](ImageFrame& f) { TakeNewPicture(f, Rot180(f.di)); });
    add("DibRotxxx", [](ImageFrame& f) { TakeNewPicture(f, DibRotxxx(f.di, 30, 0, f.col2, false)); });
    // A 1x1 picture is asked to become 3x4, and 64x48 becomes 129x51.
    add("Resize up", [](ImageFrame& f) { TakeNewPicture(f, Resize(f, DibWidth(f.di) * 2 + 1, DibHeight(f.di) + 3, true)); });
    // Integer division takes the tiny sizes to zero: 1x1 asks for 0x0 and 7x1 for 3x0, while 64x48
    // gives 32x16. The frame must still hold a picture afterwards.
    add("Resize down", [](ImageFrame& f) { TakeNewPicture(f, Resize(f, DibWidth(f.di) / 2, DibHeight(f.di) / 3, true)); });
    add("Resize 0", [](ImageFrame& f) { TakeNewPicture(f, Resize(f, 0, 0, false)); });
    add("AddBorders", [](ImageFrame& f) { TakeNewPicture(f, AddBorders(f, 1, 2, 3, 0)); });
    add("NewCanvas", [](ImageFrame& f) { TakeNewPicture(f, NewCanvas(f.di, 3, 2, -1, 1, f.col2)); });
    add("Perspektive", [](ImageFrame& f) {
        // Taken before the first call, so that all 12 calls (two directions, two perspective
        // settings, three strengths) are handed the same source while the frame changes.
        const dib from = f.di;
        for (bool horz : {false, true})
            for (bool persp : {false, true})
                for (int32_t stark : {-100, 37, 100}) Perspektive(f, from, stark, horz, persp);
    });
    add("Woelben", [](ImageFrame& f) {
        const dib from = f.di;
        Woelben(f, from, 0.3, true, true);
        Woelben(f, from, 4.0, false, true);
    });
    // Runs at every source depth too, so it includes targets equal to or below the picture's own,
    // such as 24 bits asked to go up to 1.
    for (int32_t bits : {1, 4, 8, 24}) add("DepthUpTo", [bits](ImageFrame& f) { FrameDepthUpTo(f, bits); });
    // Gives 24 entries: four depths, three methods, optimised or not. The fifth argument is false
    // only for a target of 1 bit.
    for (int32_t bits : {0, 1, 4, 8})
        for (int32_t method : {0, 1, 2})
            for (bool optimised : {false, true})
                add("DepthDownTo", [=](ImageFrame& f) { DepthDownTo(f, bits, method, optimised, bits != 1, 20); });
    add("DibDepthDownTo", [](ImageFrame& f) {
        // DibDepthDownTo works on a bare dib and knows no frame, so a copy is converted and then
        // handed back through ReplacePicture.
        dib d = f.di;
        DibDepthDownTo(d, 4);
        f.ReplacePicture(std::move(d));
    });
    add("CountColors", [](ImageFrame& f) { CountColors(f); });
    add("Split and combine", [](ImageFrame& f) {
        dib r, g, b, c;
        // The planes are combined only if the split succeeded. When either step returns false the
        // picture stays as it was, and the checks of the test still apply.
        if (SplittTORGB(f, r, g, b) && CombineFromRGB(f, r, g, b, c)) f.ReplacePicture(std::move(c));
    });
    add("DrawShadow", [](ImageFrame& f) { DrawShadow(f, 2, -1, 30, 60, f.col1); });
    add("Buttonize", [](ImageFrame& f) { Buttonize(f, 2, 20, false, f.col1); });
    add("MosaikEffekt", [](ImageFrame& f) { MosaikEffekt(f, 3, 2); });
    add("DibErodeFilter", DibErodeFilter);
    add("DibDilateFilter", DibDilateFilter);
    add("AddNoise", [](ImageFrame& f) { AddNoise(f, 40, 50); });
    add("DelNoise", [](ImageFrame& f) { DelNoise(f, 5); });
    // All these gestures run on one frame, so each starts from the selection the previous one
    // left; their order is part of the case.
    add("selections", [](ImageFrame& f) {
        for (int32_t typ : {0, 2}) {
            f.settings.TypBox = typ;
            Gesture(f, FrameTool::Select, {}, MouseButton::Left, -3, 0, 5, 9);
            // Press and release at one point. (1, 1) lies inside only the 64x48 picture and
            // outside the three tiny ones.
            Gesture(f, FrameTool::Select, {.shift = true}, MouseButton::Left, 1, 1, 1, 1);
        }
        Gesture(f, FrameTool::FreeSel, {}, MouseButton::Left, 0, 0, 40, 3);
        // Ends left of and below every picture, as y = 70 is past even the 48 rows of the largest.
        Gesture(f, FrameTool::FreeSel, {.ctrl = true}, MouseButton::Left, 2, 5, -4, 70);
        Gesture(f, FrameTool::Magic, {.shift = true}, MouseButton::Left, 0, 0, 0, 0);
        Gesture(f, FrameTool::Select, {}, MouseButton::Left, 0, 0, 3, 3);  // drags what is selected
        Gesture(f, FrameTool::Select, {}, MouseButton::Right, 0, 0, 0, 0);
    });
    add("painting", [](ImageFrame& f) {
        f.settings.SizeEdit = 5;
        f.settings.OpaCityEdit = 30;
        for (int32_t form = 0; form < 6; ++form) {
            f.settings.FormBox = form;
            // Starts left of the picture and ends at y = 50, below the largest one, so each brush
            // form is clipped at two edges.
            Gesture(f, FrameTool::Brush, {}, MouseButton::Left, -2, 0, 9, 50);
        }
        Gesture(f, FrameTool::Replace, {}, MouseButton::Right, 0, 0, 6, 6);
        for (int32_t mode = 0; mode < 4; ++mode) {
            f.settings.RetouchBox = mode;
            Gesture(f, FrameTool::Retouch, {}, MouseButton::Left, 0, 0, 6, 2);
        }
        Gesture(f, FrameTool::Clone, {.shift = true}, MouseButton::Left, 0, 0, 0, 0);
        Gesture(f, FrameTool::Clone, {}, MouseButton::Left, 3, 3, 60, 40);
        Gesture(f, FrameTool::Drop, {}, MouseButton::Right, 0, 0, 0, 0);
        f.settings.BreitEdit = 4;
        Gesture(f, FrameTool::Line, {}, MouseButton::Left, 0, 0, 70, 3);
        for (int32_t style : {0, 1}) {
            f.settings.StilBox = style;
            Gesture(f, FrameTool::Shape, {}, MouseButton::Left, -1, -1, 9, 5);
        }
        dib sample;
        newdib(sample, 3, 2, 24);
        // Stored before the loop, so that a fill style that reads the pattern finds one. It is 24
        // bits deep whatever the depth of the frame.
        f.settings.pattern = std::move(sample);
        for (int32_t style = 0; style < 6; ++style) {
            f.settings.FillStyleBox = style;
            f.settings.DirectBox = style + 2;
            Gesture(f, FrameTool::Fill, {}, MouseButton::Left, 0, 0, 0, 0);
        }
        dib letters;
        // At 3x2 the text mask is larger than the 1x1 picture it is inserted into.
        newdib(letters, 3, 2, 1);
        setpixel(letters, 1, 1, 1);
        InsertTextAsSelection(f, std::move(letters));
        // Moves with no button down and then presses without a release, so the checks see the
        // frame as the press leaves it.
        f.MouseMove({}, 2, 1);
        f.MouseDown(MouseButton::Left, {}, 2, 1);
    });
    add("zoom and undo", [](ImageFrame& f) {
        Gesture(f, FrameTool::Zoom, {}, MouseButton::Left, 0, 0, 0, 0);
        Gesture(f, FrameTool::Hand, {}, MouseButton::Left, 0, 0, 5, 5);
        Gesture(f, FrameTool::Zoom, {}, MouseButton::Right, 0, 0, 0, 0);
        // One call more than the three steps the test allows in CanUndo, so undo is also asked for
        // when the stock may be used up.
        for (int i = 0; i < 4; ++i) f.LoadFromUndo();
    });
    return ops;
}

TEST(EngineSweep, EveryOperationDepthSizeAndSelection) {
    const std::vector<Op> ops = Operations();
    // The fixed seed makes a run repeatable. The generator is shared by the whole sweep, so adding
    // or moving an operation changes the pictures of all later cases.
    std::mt19937 pictures(7);
    for (int32_t bits : {1, 4, 8, 24}) {
        for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 7}, {7, 1}, {64, 48}}) {
            // 0 is no selection, 1 a single pixel, 2 the full picture and 3 the full picture made
            // floating.
            for (int selection = 0; selection < 4; ++selection) {
                for (const auto& [name, op] : ops) {
                    // A new frame for each operation keeps settings, selection and undo steps from
                    // leaking into the next.
                    FrameFixture fx;
                    ImageFrame& f = fx.frame;
                    ASSERT_TRUE(f.LoadPicture(Noise(w, h, bits, pictures), u"sweep"));
                    f.setcol1(1);
                    // The middle pixel by integer division: (0, 0) in 1x1, (0, 3) in 1x7 and (32,
                    // 24) in 64x48.
                    if (selection == 1) setpixel(f.seldib, w / 2, h / 2, 1);
                    if (selection >= 2) recht_filled(f.seldib, 0, 0, w - 1, h - 1, 1);
                    // The mask was written directly, so the frame must be brought up to date
                    // before the selection is made floating or an operation uses it.
                    f.UpdateSelddib();
                    if (selection == 3) f.MakeSelectionDragable();
                    f.SaveForUndo();
                    op(f);
                    const std::string where = name + " at " + std::to_string(bits) + " bits, " + std::to_string(w) + "x" +
                                              std::to_string(h) + ", selection " + std::to_string(selection);
                    ASSERT_NE(f.di.poi, nullptr) << where;
                    // Compared with the current picture and not with w and h, since rotating,
                    // resizing and adding borders change the size.
                    ASSERT_EQ(DibWidth(f.seldib), DibWidth(f.di)) << where;
                    ASSERT_EQ(DibHeight(f.seldib), DibHeight(f.di)) << where;
                    // Holds in both directions: an active flag without points fails, and so do
                    // points left behind without the flag.
                    ASSERT_EQ(f.selaktiv, !f.selpunkte.empty()) << where;
                    ASSERT_LE(f.CanUndo, 3) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace halvora
