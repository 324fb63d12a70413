// The colour panel, the tool option panel and the text tool, used as the window shows them.
#include "editor_fixture.h"

#include "gui/imageeditor/dialogs/add_text_form.h"
#include "gui/imageeditor/dialogs/colour_panel.h"
#include "gui/imageeditor/dialogs/tool_options.h"
#include "imageeditor/hsl_colour.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

// Works the colour panel, the tool options and the text tool on their own, each on a frame that
// EditorFixture builds around a small picture of a given depth. The tests operate the controls and
// read the outcome from the frame: its two colours, its settings or the block left floating.
// Colours are compared as one number with red in the low byte, while in pictures with a palette
// the same fields hold an index. The text dialog blocks its caller, so the code that fills it in
// is queued before the tool is pressed.
uint32_t Rgb(RGBColour c) { return static_cast<uint32_t>(c.red | c.green << 8 | c.blue << 16); }

TEST(PaletteBar, SizeFollowsTheColourCount) {
    struct Row {
        int bits;
        QSize size;
    };
    // Palette cells stand in two columns, and each row adds 12 pixels to a fixed 5: 1 row gives
    // 17, 8 rows give 101 and 128 rows give 1541. A 24-bit picture has no palette and gets a
    // picker of fixed size instead.
    for (const Row& r : {Row{1, QSize(29, 17)}, Row{4, QSize(29, 101)}, Row{8, QSize(29, 1541)}, Row{24, QSize(52, 96)}}) {
        EditorFixture fx(Patterned(4, 4, r.bits));
        EditorColourPanel panel(fx.frame, fx.translation, nullptr);
        EXPECT_EQ(panel.PalPaintBox->size(), r.size) << r.bits;
    }
}

TEST(PaletteBar, ClicksSetForegroundAndBackground) {
    EditorFixture fx(Patterned(4, 4, 24));
    EditorColourPanel panel(fx.frame, fx.translation, nullptr);
    panel.show();
    QTest::mouseClick(panel.PalPaintBox, Qt::LeftButton, {}, QPoint(2, 0));
    EXPECT_EQ(fx.frame.col1, Rgb(HueSatLumToRGB(0, 255, 0)));
    // The line above uses the same conversion as the panel, so this literal is what would notice a
    // change in the conversion itself.
    EXPECT_EQ(fx.frame.col1, 0x000002u);
    QTest::mouseClick(panel.PalPaintBox, Qt::RightButton, {}, QPoint(48, 95));
    EXPECT_EQ(fx.frame.col2, Rgb(HueSatLumToRGB(255, 255, 249)));
    // A click on the widget but beside the colour field must leave the foreground as it was.
    const uint32_t before = fx.frame.col1;
    QTest::mouseClick(panel.PalPaintBox, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(fx.frame.col1, before) << "outside the picker";

    EditorFixture paletted(Patterned(4, 4, 4));
    EditorColourPanel bar(paletted.frame, paletted.translation, nullptr);
    bar.show();
    QTest::mouseClick(bar.PalPaintBox, Qt::LeftButton, {}, QPoint(17, 29));  // row 2, right column
    // Cells are counted row by row, two to a row, so row 2 and the right column give 2 * 2 + 1 =
    // 5. The result is the entry's index, not its colour.
    EXPECT_EQ(paletted.frame.col1, 5u);
    QTest::mouseClick(bar.PalPaintBox, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(paletted.frame.col2, 0u);
    EXPECT_EQ(bar.PalPaintBox->CellAt(16, 5), -1) << "between the cells";
}

TEST(ColourPanel, HoverShowsValuesUntilTheTimerAndSwapExchanges) {
    EditorFixture fx(Patterned(4, 4, 8));
    // A pure red makes the labels easy to tell apart, and the entry must be set before the pointer
    // moves over it.
    fx.frame.di.SetPaletteEntry(7, 255, 0, 0);
    EditorColourPanel panel(fx.frame, fx.translation, nullptr);
    panel.show();
    QTest::mouseMove(panel.PalPaintBox, QPoint(19, 41));  // cell 7: row 3, right column
    EXPECT_EQ(panel.RedLabel->text(), "R 255");
    EXPECT_EQ(panel.GreenLabel->text(), "G 0");
    EXPECT_EQ(panel.IndexLabel->text(), "I  7");
    EXPECT_TRUE(panel.AColShape->isVisible());
    EXPECT_TRUE(panel.AColTimer1.isActive());
    // The handler is called directly, so the test need not wait for the timer. It must also stop
    // the timer, or the labels would be cleared again and again.
    panel.AColTimer1Timer();
    EXPECT_EQ(panel.IndexLabel->text(), "I --");
    EXPECT_FALSE(panel.AColShape->isVisible());
    EXPECT_FALSE(panel.AColTimer1.isActive());

    fx.frame.setcol1(3);
    fx.frame.setcol2(200);
    panel.ColorChangeBtn->click();
    EXPECT_EQ(fx.frame.col1, 200u);
    EXPECT_EQ(fx.frame.col2, 3u);
}

TEST(ToolOptions, EachToolShowsItsControls) {
    EditorFixture fx(Patterned(4, 4, 24));
    ToolOptionPanel panel(fx.frame, fx.translation, nullptr);
    // The panel has to be shown first, since isVisible is false for each child of a hidden window.
    panel.show();
    struct Row {
        FrameTool tool;
        std::vector<const char*> shown;
        bool brush;
    };
    const Row rows[] = {
        {FrameTool::Brush, {}, true},
        {FrameTool::Replace, {}, true},
        {FrameTool::Select, {"TypBox"}, false},
        {FrameTool::Magic, {"TolEdit"}, false},
        {FrameTool::Clone, {"CloneBox"}, true},
        {FrameTool::Retouch, {"RetouchBox"}, true},
        {FrameTool::Fill, {"TolEdit", "FillStyleBox", "DirectBox", "LoadPattBtn"}, false},
        {FrameTool::Line, {"BreitEdit"}, false},
        {FrameTool::Shape, {"BreitEdit", "TypBox", "StilBox"}, false},
        {FrameTool::Zoom, {"ZoomBox"}, false},
        {FrameTool::Txt, {"ZoomBox"}, false},
    };
    // Controls that a tool does not list must be hidden. The same panel goes through all the
    // tools, so this also catches controls left over from the tool before.
    const char* optional[] = {"BreitEdit", "TypBox", "StilBox", "TolEdit", "CloneBox", "RetouchBox",
                              "ZoomBox", "FillStyleBox", "DirectBox", "LoadPattBtn"};
    for (const Row& r : rows) {
        panel.ZoomBtnClick(r.tool);
        EXPECT_EQ(fx.frame.settings.tool, r.tool);
        for (const char* name : optional) {
            const bool expected = std::find_if(r.shown.begin(), r.shown.end(),
                                               [&](const char* s) { return std::string(s) == name; }) != r.shown.end();
            // The controls are found by object name, so renaming one in the panel means changing
            // these strings as well.
            EXPECT_EQ(panel.findChild<QWidget*>(name)->isVisible(), expected) << name << " for tool " << int(r.tool);
        }
        // The casts give the list one element type, without which the loop would not compile.
        // These controls go together and are shown for the tools that paint with a brush.
        for (QWidget* w : {static_cast<QWidget*>(panel.BrushTypBox), static_cast<QWidget*>(panel.SizeEdit),
                           static_cast<QWidget*>(panel.TrackBar4), panel.findChild<QWidget*>("p6")})
            EXPECT_EQ(w->isVisible(), r.brush) << w->objectName().toStdString() << " for tool " << int(r.tool);
    }
}

TEST(ToolOptions, BrushKindsPresetAndTrackBarsFollowTheirFields) {
    EditorFixture fx(Patterned(4, 4, 24));
    ToolOptionPanel panel(fx.frame, fx.translation, nullptr);
    // Start values that differ from the preset, so that the change below can be seen in all three
    // fields.
    panel.HardEdit->setValue(33);
    panel.DensEdit->setValue(44);
    panel.OpaCityEdit->setValue(55);
    // Choosing this kind overwrites hardness, density and opacity with 100, 11 and 50, and the
    // track bars have to move along.
    panel.BrushTypBox->setCurrentIndex(5);  // "Colored pencil"
    EXPECT_EQ(fx.frame.settings.HardEdit, 100);
    EXPECT_EQ(fx.frame.settings.DensEdit, 11);
    EXPECT_EQ(fx.frame.settings.OpaCityEdit, 50);
    EXPECT_EQ(panel.TrackBar3->value(), 11);
    panel.BrushTypBox->setCurrentIndex(0);  // "Pen" keeps them
    EXPECT_EQ(fx.frame.settings.HardEdit, 100);
    // The other direction: moving the bar changes the number field, and through it the setting.
    panel.TrackBar1->setValue(120);
    EXPECT_EQ(panel.SizeEdit->value(), 120);
    EXPECT_EQ(fx.frame.settings.SizeEdit, 120);
    panel.FormBox->setCurrentIndex(4);
    EXPECT_EQ(fx.frame.settings.FormBox, 4);
    EXPECT_EQ(panel.ZoomBox->count(), 31);
    EXPECT_EQ(panel.ZoomBox->currentText(), "1:1");
}

TEST(TextTool, OkPlacesTheLettersAsAFloatingBlockInTheForegroundColour) {
    // The text is stored between uses, so what an earlier run left is removed first.
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(60, 40, 24));
    fx.frame.setcol1(0x0000FF);
    // One pixel set straight in the mask, then taken over by UpdateSelddib, gives the frame a
    // selection that the text tool has to clear.
    setpixel(fx.frame.seldib, 1, 1, 1);
    fx.frame.UpdateSelddib();
    QFont font("DejaVu Sans", 14);
    // The timer must be started before the tool is pressed. The press does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TDIBAddTextForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->TxtMemo->setPlainText("Ab\nC");
        form->font = font;
        form->Zentr->setChecked(true);
        form->accept();
    });
    TextToolPress(fx.frame, fx.translation, nullptr);
    const dib mask = TextMask({"Ab", "C"}, font, TextAlign::Centre);
    ASSERT_NE(mask.poi, nullptr);
    EXPECT_EQ(fx.frame.CanUndo, 1);
    EXPECT_FALSE(fx.frame.selaktiv);
    EXPECT_EQ(fx.frame.PaintZeug, kPaintPlacePicture);
    ASSERT_NE(fx.frame.dragdi1.poi, nullptr);
    // dragdi2 is the block's mask and must equal the one made directly from the same lines, font
    // and alignment. dragdi1 holds the colours.
    EXPECT_EQ(StateOf(fx.frame.dragdi2), StateOf(mask));
    int letters = 0;
    for (int y = 0; y < DibHeight(mask); ++y)
        for (int x = 0; x < DibWidth(mask); ++x)
            if (getpixel(mask, x, y) == 1) {
                ++letters;
                EXPECT_EQ(getpixel(fx.frame.dragdi1, x, y), 0x0000FFu);
            }
    // Without this an empty mask would pass the loop above, as no pixel would have been compared.
    EXPECT_GT(letters, 20);
    // The memo is kept for the next use.
    QString kept;
    WhenShown<TDIBAddTextForm>([&](TDIBAddTextForm& d) {
        kept = d.TxtMemo->toPlainText();
        d.reject();
    });
    TextToolPress(fx.frame, fx.translation, nullptr);
    EXPECT_EQ(kept, "Ab\nC");
    EXPECT_EQ(fx.frame.CanUndo, 1) << "Cancel changes nothing";
}

TEST(TextTool, LinesAreAlignedInTheWidestLine) {
    const QFont font("DejaVu Sans", 12);
    // Finds the first and last column with a set pixel in the rows from top up to but not
    // including bottom. If there is none, it gives the width and -1.
    auto columns = [](const dib& m, int top, int bottom) {
        int first = DibWidth(m), last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < DibWidth(m); ++x)
                if (getpixel(m, x, y) == 1) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, last);
    };
    // The wide line sets the width of the mask, and the narrow one has room to move in it, so its
    // place shows the alignment.
    const QStringList lines{"WWWWWW", "i"};
    // Measured with antialiasing turned off, like the font the mask is drawn with, so that the
    // line heights agree.
    const int line = QFontMetrics([&] {
                         QFont f = font;
                         f.setStyleStrategy(QFont::NoAntialias);
                         return f;
                     }()).height();
    const dib left = TextMask(lines, font, TextAlign::Left);
    const dib right = TextMask(lines, font, TextAlign::Right);
    const dib centre = TextMask(lines, font, TextAlign::Centre);
    ASSERT_EQ(DibHeight(left), 2 * line);
    // Looks at the second line alone, since the first spans the full width whatever the alignment.
    const auto l = columns(left, line, 2 * line);
    const auto r = columns(right, line, 2 * line);
    const auto c = columns(centre, line, 2 * line);
    EXPECT_LT(l.second, DibWidth(left) / 4);
    EXPECT_GT(r.first, DibWidth(right) * 3 / 4);
    // The centred letter must lie strictly between the other two without sharing a column with
    // either.
    EXPECT_GT(c.first, l.second);
    EXPECT_LT(c.second, r.first);
    // Only the two values of a one-bit picture, drawn without antialiasing.
    EXPECT_EQ(DibBitCount(left), 1);
}

}  // namespace
}  // namespace halvora::testing
