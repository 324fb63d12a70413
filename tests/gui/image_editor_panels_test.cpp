// The editor window with its commands and panels in place: menu items run the command table, the
// adjustment dialogs preview and cancel through the menu, the text tool places its text, the
// pipette reads colours into the colour panel, the tool buttons show their options and names,
// the controls' hints show in the status bar, and Escape cancels a running scan.
#include "gui/image_editor_fixture.h"

#include "gui/dialog_answers.h"
#include "gui/imageeditor/commands/editor_commands.h"
#include "gui/imageeditor/dialogs/add_text_form.h"
#include "gui/imageeditor/dialogs/colour_panel.h"
#include "gui/imageeditor/dialogs/tool_options.h"
#include "platform/dib/dib_depth.h"
#include "platform/headless_services.h"
#include "platform/scanner.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <random>

namespace halvora::testing {
namespace {

QString Caption(const char* menu, const char* caption) { return QString(menu) + "/" + caption; }

// The commands without a dialog, run from the window's menu, change the picture exactly as the
// command table does on a copy, with one undo level; "Negative image" gives 255 minus each byte.
TEST_F(ImageEditor, MenuItemsRunTheCommandTable) {
    const struct {
        const char* menu;
        const char* caption;
        int bits;
    } cases[] = {{"Image", "Mirror", 24},
                 {"Image", "Flip", 8},
                 {"Edge filters", "Find all", 24},
                 {"Special filters", "Enhance", 24},
                 {"Colors", "Gray scale", 24},
                 {"Colors", "Negative image", 24},
                 {"Colors", "Negative image", 8},
                 {"Increase color depth", "256 colors (8 bits)", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + "/" + c.caption + " at " + std::to_string(c.bits));
        form.NewWindow(OfDepth(c.bits), u"NONAME");
        const dib before = MakeDIBCopy(f().di);
        SilentProgress progress;
        std::mt19937 random;
        ImageFrame engine(messages, progress, random);
        engine.LoadPicture(MakeDIBCopy(f().di), u"copy");
        EditorCommandContext context{engine, translation, nullptr, folder.path(), {}};
        ASSERT_TRUE(RunEditorCommand(context, QString(c.caption).toStdU16String(), QString(c.menu).toStdU16String()));

        QAction* item = form.action(Caption(c.menu, c.caption).toStdString());
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(DibBitCount(f().di), DibBitCount(engine.di));
        EXPECT_EQ(Bits(f().di), Bits(engine.di));
        EXPECT_EQ(f().CanUndo, 1);
        EXPECT_TRUE(form.action("UndoItem")->isEnabled());
        EXPECT_TRUE(form.windowTitle().contains("NONAME*")) << form.windowTitle().toStdString();
        if (std::string(c.caption) == "Negative image" && c.bits == 24) {
            const std::vector<uint8_t> was = Bits(before), now = Bits(f().di);
            size_t wrong = 0;
            for (int32_t y = 0; y < DibHeight(before); ++y)
                for (int32_t x = 0; x < 3 * DibWidth(before); ++x) {
                    const size_t at = static_cast<size_t>(y) * before.bytew + x;
                    wrong += now[at] != 255 - was[at];
                }
            EXPECT_EQ(wrong, 0u);
        }
        form.Undo();
        EXPECT_EQ(Bits(f().di), Bits(before));
    }
}

// An adjustment dialog through the menu: two previews and Cancel leave bytes and undo levels as
// they were; OK after changing the values without a new preview applies those values, and one
// Undo returns the picture.
TEST_F(ImageEditor, AdjustmentDialogPreviewsCancelAndOk) {
    form.NewWindow(Pattern(30, 20), u"NONAME");
    const dib before = MakeDIBCopy(f().di);
    QAction* item = form.action("Adjust/Brightness, contrast and saturation...");
    ASSERT_NE(item, nullptr);
    auto set = [](QDialog& d, int brightness) { d.findChild<QSlider*>("TrackBar1")->setValue(brightness); };
    auto click = [](QDialog& d, const char* name) { d.findChild<QPushButton*>(name)->click(); };

    bool previewed = false;
    WhenShown<QDialog>([&](QDialog& d) {
        set(d, -40);
        click(d, "VschauBitBtn4");
        set(d, 30);
        click(d, "VschauBitBtn4");
        previewed = Bits(f().di) != Bits(before);
        click(d, "CancelBitBtn2");
    });
    item->trigger();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(Bits(f().di), Bits(before));
    EXPECT_EQ(f().CanUndo, 0);
    EXPECT_FALSE(form.action("UndoItem")->isEnabled());

    // What OK must give: the brightness of 50 alone on a copy.
    SilentProgress progress;
    std::mt19937 random;
    ImageFrame engine(messages, progress, random);
    engine.LoadPicture(MakeDIBCopy(before), u"copy");
    WhenShown<QDialog>([&](QDialog& d) {
        set(d, 50);
        click(d, "OkBitBtn1");
    });
    EditorCommandContext context{engine, translation, nullptr, folder.path(), {}};
    RunEditorCommand(context, u"Brightness, contrast and saturation...", u"Adjust");
    WhenShown<QDialog>([&](QDialog& d) {
        set(d, -20);
        click(d, "VschauBitBtn4");
        set(d, 50);
        click(d, "OkBitBtn1");
    });
    item->trigger();
    EXPECT_NE(Bits(engine.di), Bits(before));
    EXPECT_EQ(Bits(f().di), Bits(engine.di));
    EXPECT_EQ(f().CanUndo, 1);
    form.action("UndoItem")->trigger();
    EXPECT_EQ(Bits(f().di), Bits(before));
}

// The text tool: a press opens "Add text" (closed here from a single-shot timer); OK leaves the
// text following the mouse, and the next press puts it down there in the foreground colour, as
// a selection. Cancel changes nothing.
TEST_F(ImageEditor, TextToolPlacesTheTextWhereTheNextPressIs) {
    form.NewWindow(Pattern(120, 80), u"NONAME");
    const dib before = MakeDIBCopy(f().di);
    f().setcol1(0x0000FF);
    Tool(FrameTool::Txt);
    EXPECT_FALSE(form.toolOptions().ZoomBox->isHidden());
    QFont font("DejaVu Sans");
    font.setPixelSize(18);
    auto answer = [&](bool ok) {
        QTimer::singleShot(0, [&, ok] {
            auto* dialog = qobject_cast<TDIBAddTextForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->TxtMemo->setPlainText("Hi\nthere");
            dialog->font = font;
            dialog->Rightb->setChecked(true);
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    answer(false);
    Click(At(5, 5));
    EXPECT_EQ(Bits(f().di), Bits(before));
    EXPECT_EQ(f().CanUndo, 0);
    EXPECT_FALSE(f().inPaint);

    answer(true);
    Click(At(5, 5));
    EXPECT_EQ(f().PaintZeug, kPaintPlacePicture);
    EXPECT_TRUE(f().inPaint);
    EXPECT_EQ(f().CanUndo, 1);
    Send(QEvent::MouseMove, At(30, 20), Qt::NoButton);
    Click(At(30, 20));
    EXPECT_FALSE(f().inPaint);
    EXPECT_TRUE(f().DragingNotFinished);

    const dib mask = TextMask({"Hi", "there"}, font, TextAlign::Right);
    ASSERT_NE(mask.poi, nullptr);
    int64_t wrongPixel = 0, wrongMask = 0, letters = 0;
    for (int32_t y = 0; y < DibHeight(f().di); ++y)
        for (int32_t x = 0; x < DibWidth(f().di); ++x) {
            const int32_t i = x - 30, j = y - 20;
            const bool letter = i >= 0 && j >= 0 && i < DibWidth(mask) && j < DibHeight(mask) && getpixel(mask, i, j) == 1;
            letters += letter;
            wrongPixel += getpixel(f().di, x, y) != (letter ? 0x0000FFu : getpixel(before, x, y));
            wrongMask += Selected(x, y) != letter;
        }
    EXPECT_GT(letters, 50);
    EXPECT_EQ(wrongPixel, 0);
    EXPECT_EQ(wrongMask, 0);
}

// The pipette's reading while the mouse moves: the colour of a true-colour picture with "I --",
// the palette entry and its index for a paletted one; the timer's tick clears it. Other tools
// read nothing.
TEST_F(ImageEditor, PipetteReadsTheColourUnderTheMouse) {
    EditorColourPanel& panel = form.colourPanel();
    auto texts = [&] {
        return (panel.RedLabel->text() + "|" + panel.GreenLabel->text() + "|" + panel.BlueLabel->text() + "|" +
                panel.IndexLabel->text())
            .toStdString();
    };
    form.NewWindow(Pattern(40, 30), u"NONAME");
    Tool(FrameTool::Brush);
    Send(QEvent::MouseMove, At(7, 9), Qt::NoButton);
    EXPECT_EQ(texts(), "R --|G --|B --|I --");

    Tool(FrameTool::Drop);
    form.SetZoom(4, 1);
    Send(QEvent::MouseMove, At(7, 9), Qt::NoButton);
    EXPECT_EQ(texts(), "R 7|G 9|B 14|I --");
    EXPECT_TRUE(panel.AColShape->isVisibleTo(&form));
    EXPECT_TRUE(panel.AColTimer1.isActive());
    panel.AColTimer1Timer();
    EXPECT_EQ(texts(), "R --|G --|B --|I --");

    dib paletted = OfDepth(4);
    paletted.SetPaletteEntry(5, 10, 20, 30);
    const uint32_t index = getpixel(paletted, 20, 0);
    ASSERT_EQ(index, 5u);
    form.NewWindow(std::move(paletted), u"NONAME");
    Send(QEvent::MouseMove, At(20, 0), Qt::NoButton);
    EXPECT_EQ(texts(), "R 10|G 20|B 30|I  5");
}

// Each tool button shows its options below the picture and hands them to the frame; the zoom box
// there sets the zoom; the brush family's names stand in full beside their shared picture, and
// both ways back fit on the tool bar.
TEST_F(ImageEditor, ToolButtonsShowTheirOptionsAndNames) {
    ToolOptionPanel& options = form.toolOptions();
    Tool(FrameTool::Shape);
    EXPECT_FALSE(options.BreitEdit->isHidden());
    EXPECT_FALSE(options.StilBox->isHidden());
    EXPECT_TRUE(options.ZoomBox->isHidden());
    EXPECT_TRUE(options.SizeEdit->isHidden());
    options.BreitEdit->setValue(9);
    EXPECT_EQ(f().settings.BreitEdit, 9);
    EXPECT_EQ(f().settings.tool, FrameTool::Shape);
    Tool(FrameTool::Brush);
    EXPECT_FALSE(options.SizeEdit->isHidden());
    EXPECT_TRUE(options.BreitEdit->isHidden());
    options.BrushTypBox->setCurrentIndex(3);  // "Pencil"
    EXPECT_EQ(f().settings.HardEdit, 90);
    EXPECT_EQ(f().settings.DensEdit, 50);

    Tool(FrameTool::Hand);
    ASSERT_EQ(form.ZoomBox, options.ZoomBox);
    options.ZoomBox->setCurrentIndex(12);
    emit options.ZoomBox->activated(12);
    EXPECT_EQ(f().zoomin, 4);
    EXPECT_TRUE(form.windowTitle().endsWith("[4:1]"));

    const struct {
        FrameTool tool;
        const char* name;
    } brushes[] = {{FrameTool::Brush, "Brush"}, {FrameTool::Clone, "Clone"}, {FrameTool::Replace, "Replace"},
                   {FrameTool::Retouch, "Retouch"}};
    // Both ways back stay on the tool bar at the window's size.
    auto* speed = form.findChild<QToolBar*>("SpeedPanel");
    for (const char* name : {"ToolButton8", "FileExitdontbtn"}) {
        QWidget* button = speed->widgetForAction(form.action(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_LE(button->geometry().right(), speed->width()) << name;
    }

    const int column = form.toolButton(FrameTool::Zoom)->width();
    for (const auto& b : brushes) {
        SCOPED_TRACE(b.name);
        QToolButton* button = form.toolButton(b.tool);
        EXPECT_EQ(button->text(), b.name);
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_EQ(button->width(), column);
    }
}

// Status panel 0 shows the hint of the tool button or tool bar button the mouse enters, and
// nothing once it leaves.
TEST_F(ImageEditor, HintsOfTheControlsShowInTheStatusBar) {
    auto* speed = form.findChild<QToolBar*>("SpeedPanel");
    ASSERT_NE(speed, nullptr);
    const struct {
        QWidget* control;
        const char* hint;
    } cases[] = {{form.toolButton(FrameTool::Clone), "Clone brush: Dublicate parts of the picture"},
                 {speed->widgetForAction(form.action("ToolButton8")), "Back to Halvora; use changes in pdf file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        ASSERT_NE(c.control, nullptr);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), c.control->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(form.statusText(0), c.hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.control, &leave);
        EXPECT_EQ(form.statusText(0), "");
    }
}

// A scanner that reads until it is cancelled (at most two seconds), with progress.
class EndlessScanner final : public Scanner {
public:
    bool available() const override { return true; }
    std::vector<ScannerDevice> Devices() override { return {{"endless", "endless"}}; }
    bool Scan(dib&, std::string& error, const std::function<bool()>&) override {
        error = "unused";
        return false;
    }
    bool ScanPictures(const ScanSettings&, const std::function<void(dib)>& onPicture,
                      const std::function<void(int)>& onProgress, std::string& error,
                      const std::function<bool()>& cancelled) override {
        QElapsedTimer running;
        running.start();
        for (int step = 0; running.elapsed() < 2000; ++step) {
            onProgress(step % 100);
            if (cancelled()) {
                wasCancelled = true;
                error.clear();
                return false;
            }
            QTest::qSleep(2);
        }
        dib picture;
        newdib(picture, 8, 8, 24);
        onPicture(std::move(picture));
        return true;
    }
    bool wasCancelled = false;
};

// Escape during "Scan picture..." cancels the scan: the picture stays, no message, the editor
// stays open; the other input waits meanwhile.
TEST_F(ImageEditor, EscapeCancelsARunningScan) {
    auto owned = std::make_unique<EndlessScanner>();
    EndlessScanner& scanner = *owned;
    form.setScanner(std::move(owned));
    form.NewWindow(Pattern(40, 30), u"NONAME");
    const dib before = MakeDIBCopy(f().di);
    bool sawScanning = false;
    QTimer::singleShot(50, [&] {
        sawScanning = form.scanning();
        QTest::mouseClick(form.toolButton(FrameTool::Brush), Qt::LeftButton);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    form.action("ScanItem")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(sawScanning);
    EXPECT_TRUE(scanner.wasCancelled);
    EXPECT_FALSE(form.scanning());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(Bits(f().di), Bits(before));
    EXPECT_EQ(form.ShowProzent->value(), 0);
    EXPECT_FALSE(form.toolButton(FrameTool::Brush)->isChecked());
    // Without a scan, Escape leaves the editor as before.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace halvora::testing
