// The raster image editor's window offscreen: the start picture, gestures at 1:1 and 4:1, the
// paint box's pixels, the menu enabling over depths and states, the clipboard between our copies
// and with other programs, the ways back, new pictures, and the printed page.
#include "gui/image_editor_fixture.h"
#include "gui/gui_test_support.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/imageeditor/image_view.h"
#include "gui/imageeditor/dialogs/tool_options.h"

#include "foundation/scratch_folder.h"
#include "foundation/translation.h"
#include "imageeditor/painting_tools.h"
#include "imageeditor/print_layout.h"
#include "imageeditor/selection_commands.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "render/picture_painter.h"

#include <QAction>
#include <QBuffer>
#include <QTest>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace halvora::testing {
namespace {

// Drives the editor window offscreen: the fixture's helpers send mouse events at picture
// coordinates, or a menu action is triggered, and the test then reads the result from the frame
// behind f(), from the actions' enabled state or from the clipboard. Expected values are worked
// out by hand or come from a second frame, from Qt's own scaling or from an outside program.
// Dialogs are replaced by function members such as askNewPicture and askPrint. Message boxes are
// answered through AnswerNextBox, which has to be called before the command that opens the box.
TEST_F(ImageEditor, StartsOnAWhiteUnnamedPicture) {
    EXPECT_EQ(DibWidth(f().di), 320);
    EXPECT_EQ(DibHeight(f().di), 200);
    EXPECT_EQ(DibBitCount(f().di), 24);
    const std::vector<uint8_t> bits = Bits(f().di);
    // The whole buffer can be tested because a 24-bit row takes 320 * 3 = 960 bytes, a multiple of
    // four, so no padding lies between the rows.
    EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 255; }));
    EXPECT_EQ(form.windowTitle(), "Halvora: Fennick - NONAME [1:1]");
    EXPECT_EQ(f().col1, 0u);
    EXPECT_EQ(f().col2, 0xFFFFFFu);
    // The zoom list runs over 31 steps between 16:1 and 1:16, with 15 on either side of 1:1, so
    // 1:1 has index 15 counted from zero.
    EXPECT_EQ(form.ZoomBox->currentIndex(), 15);
    EXPECT_TRUE(form.toolButton(FrameTool::Zoom)->isChecked());
    EXPECT_FALSE(form.overtake);
}

// The zoom tool: left zooms in and right out at the clicked point, nothing beyond 16:1 and 1:16.
TEST_F(ImageEditor, ZoomToolStepsAndStopsAtTheEnds) {
    form.NewWindow(Pattern(320, 200), u"NONAME");
    Tool(FrameTool::Zoom);
    // The zoom is a single ladder in which one of the two numbers is 1. Zooming in from 1:3
    // therefore lowers zoomout to 2 instead of raising zoomin, and zooming out from 3:1 lowers
    // zoomin to 2. The two middle rows stand at the ends of the ladder, where the click must leave
    // both numbers alone.
    const struct {
        int zin, zout;
        Qt::MouseButton button;
        int wantIn, wantOut;
        const char* caption;
    } cases[] = {{1, 1, Qt::LeftButton, 2, 1, "[2:1]"},   {1, 1, Qt::RightButton, 1, 2, "[1:2]"},
                 {16, 1, Qt::LeftButton, 16, 1, "[16:1]"}, {1, 16, Qt::RightButton, 1, 16, "[1:16]"},
                 {1, 3, Qt::LeftButton, 1, 2, "[1:2]"},   {3, 1, Qt::RightButton, 2, 1, "[2:1]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.zin) + ":" + std::to_string(c.zout));
        // Each row sets its own start, so a wrong step in one case does not spoil the next. The
        // click position is worked out after this, because At depends on the zoom in force.
        form.SetZoom(c.zin, c.zout);
        Click(At(5, 5), c.button);
        EXPECT_EQ(f().zoomin, c.wantIn);
        EXPECT_EQ(f().zoomout, c.wantOut);
        EXPECT_TRUE(form.windowTitle().endsWith(c.caption)) << form.windowTitle().toStdString();
        EXPECT_EQ(form.ZoomBox->currentIndex(), f().ZoomBoxIndex());
        // The "no zoom" item has something to do at every zoom but 1:1, so it is disabled there.
        EXPECT_EQ(form.action("NoZoomItem")->isEnabled(), !(c.wantIn == 1 && c.wantOut == 1));
    }
}

// The paint box shows exactly the picture at the zoom.
TEST_F(ImageEditor, PaintBoxShowsThePictureAtTheZoom) {
    form.NewWindow(Pattern(120, 80), u"NONAME");
    // Both sides of the comparison are brought to RGB32, so that a difference can come from the
    // colours and not from the storage format.
    const QImage picture = DibToImage(f().di).convertToFormat(QImage::Format_RGB32);
    for (int z : {1, 4}) {
        SCOPED_TRACE(z);
        form.SetZoom(z, 1);
        // With both scroll bars at zero the box's top left corner shows picture pixel (0, 0). At
        // another scroll position the grab would be compared with the wrong part of the picture.
        form.scrollBox().horizontalScrollBar()->setValue(0);
        form.scrollBox().verticalScrollBar()->setValue(0);
        // At 4:1 the picture measures 480 x 320 and may be larger than the box, so the comparison
        // is cut down to the part that can be seen.
        const QSize shown(std::min(120 * z, box()->width()), std::min(80 * z, box()->height()));
        const QImage grabbed = box()->grab(QRect(QPoint(0, 0), shown)).toImage().convertToFormat(QImage::Format_RGB32);
        // QImage::scaled uses the fast transformation by default, which repeats pixels without
        // blending. At 4:1 each picture pixel becomes a plain 4 x 4 block, and this is what the
        // paint box has to match exactly.
        const QImage want = picture.scaled(120 * z, 80 * z).copy(QRect(QPoint(0, 0), shown));
        EXPECT_EQ(DifferentPixels(grabbed, want), 0);
    }
}

// Rectangle selections at 1:1 and 4:1: the release point is not part of it; Shift adds, Ctrl
// removes; the status bar names the rubber band while it is drawn.
TEST_F(ImageEditor, RectangleSelectionsAtTwoZooms) {
    Tool(FrameTool::Select);
    for (int z : {1, 4}) {
        SCOPED_TRACE(z);
        form.SetZoom(z, 1);
        Send(QEvent::MouseButtonPress, At(10, 10), Qt::LeftButton);
        Send(QEvent::MouseMove, At(20, 15), Qt::LeftButton);
        // The status text counts both end points: 20 - 10 + 1 = 11 wide and 15 - 10 + 1 = 6 high,
        // at either zoom. The selection made on release leaves the end point out and is 10 x 5.
        EXPECT_EQ(form.statusText(0).toStdString(),
                  "( 10 , 10 ) - >( 20 , 15 ) = ( " + std::to_string(10 * z / z + 1) + " x 6 )");
        Send(QEvent::MouseButtonRelease, At(20, 15), Qt::LeftButton);
        EXPECT_TRUE(f().selaktiv);
        EXPECT_EQ(SelectedCount(), 10 * 5);
        EXPECT_TRUE(Selected(10, 10));
        EXPECT_TRUE(Selected(19, 14));
        EXPECT_FALSE(Selected(20, 15));
        // selrect holds the last selected column and row, not the ones after them: rows 10 to 14
        // give a Bottom of 14.
        EXPECT_EQ(f().selrect.Left, 10);
        EXPECT_EQ(f().selrect.Bottom, 14);
        // This block covers 30 to 39 both ways and does not touch the first one, so its 100 pixels
        // add up in full.
        Drag(At(30, 30), At(40, 40), Qt::ShiftModifier);
        EXPECT_EQ(SelectedCount(), 50 + 100);
        // The removed square covers 10 to 14 both ways and lies wholly inside the first rectangle,
        // so exactly 25 pixels go.
        Drag(At(10, 10), At(15, 15), Qt::ControlModifier);
        EXPECT_EQ(SelectedCount(), 150 - 25);
        EXPECT_TRUE(form.action("SelectNoneItem")->isEnabled());
        // Ends the pass with nothing selected, so that the 4:1 pass counts from zero again.
        form.action("SelectNoneItem")->trigger();
        EXPECT_FALSE(f().selaktiv);
        EXPECT_FALSE(form.action("SelectNoneItem")->isEnabled());
    }
}

// The lasso takes the polygon's inside; the magic wand a uniform area.
TEST_F(ImageEditor, LassoAndMagicWand) {
    dib d;
    newdib(d, 100, 80, 24);
    // bytew is the length of a stored row, padding included, so this fills the whole picture with
    // white in one go.
    std::memset(d.poi, 255, static_cast<size_t>(d.bytew) * 80);
    for (int y = 40; y < 60; ++y)
        for (int x = 50; x < 90; ++x) setpixel(d, x, y, 0x0000FF);
    // The picture is handed over to the window, and d must not be used after this line. The
    // rectangle drawn in it is 40 x 20 pixels of red, since red sits in the low byte of a pixel
    // value.
    form.NewWindow(std::move(d), u"NONAME");
    Tool(FrameTool::FreeSel);
    Send(QEvent::MouseButtonPress, At(10, 10), Qt::LeftButton);
    // The points span a box from (10, 10) to (40, 30). Of the points tested below, (25, 20) lies
    // inside it, (45, 20) to its right and (25, 35) underneath.
    for (QPoint p : {At(40, 10), At(40, 30), At(10, 30)}) Send(QEvent::MouseMove, p, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, At(10, 30), Qt::LeftButton);
    EXPECT_TRUE(Selected(25, 20));
    EXPECT_FALSE(Selected(45, 20));
    EXPECT_FALSE(Selected(25, 35));
    // The collected points must be gone once the selection is made, or the next lasso would start
    // with the old outline.
    EXPECT_TRUE(f().lasso.empty());

    Tool(FrameTool::Magic);
    // With a tolerance of 0 the wand stops at the first pixel of another colour, so it takes the
    // red rectangle and none of the white.
    form.toolOptions().TolEdit->setValue(0);
    Click(At(60, 45));
    // Exactly 800 pixels also shows that the click replaced the lasso's selection, which lies
    // elsewhere, instead of adding to it.
    EXPECT_EQ(SelectedCount(), 40 * 20);
    EXPECT_TRUE(Selected(50, 40));
    EXPECT_FALSE(Selected(49, 40));
}

// A selection dragged out of a 24-bit picture leaves the background colour behind.
TEST_F(ImageEditor, DraggedSelectionLeavesTheBackgroundColour) {
    form.NewWindow(Pattern(100, 80), u"NONAME");
    f().setcol2(0x00FF00);
    Tool(FrameTool::Select);
    Drag(At(10, 10), At(20, 20));
    // Read before the drag, because afterwards this place holds the background colour.
    const uint32_t moved = getpixel(f().di, 12, 12);
    // The press lands inside the selection, so the drag moves the block instead of starting a new
    // rectangle. The move is 40 pixels to the right, which takes the pixel from (12, 12) to (52,
    // 12).
    Drag(At(12, 12), At(52, 12));
    // After the release the block still floats. It can be moved on until it is put down, which is
    // why the defloat item is enabled.
    EXPECT_TRUE(f().DragingNotFinished);
    EXPECT_EQ(getpixel(f().di, 12, 12), 0x00FF00u);
    EXPECT_EQ(getpixel(f().di, 52, 12), moved);
    EXPECT_TRUE(Selected(52, 12));
    EXPECT_TRUE(form.action("DefloatItem")->isEnabled());
    form.Undo();
    EXPECT_NE(getpixel(f().di, 12, 12), 0x00FF00u);
}

// A brush stroke paints what the brush engine paints on a copy; fill and pipette.
TEST_F(ImageEditor, BrushFillAndPipette) {
    form.NewWindow(Pattern(100, 80), u"NONAME");
    SilentProgress progress;
    std::mt19937 random;
    ImageFrame engine(messages, progress, random);
    // The copy has to be taken before the stroke, so that both frames start from the same pixels.
    engine.LoadPicture(MakeDIBCopy(f().di), u"copy");
    engine.settings = f().settings;
    f().setcol1(0x3366CC);
    engine.setcol1(0x3366CC);
    Tool(FrameTool::Brush);
    // The settings were copied before the brush was chosen in the window, so the tool has to be
    // set here separately.
    engine.settings.tool = FrameTool::Brush;
    Send(QEvent::MouseButtonPress, At(20, 20), Qt::LeftButton);
    Send(QEvent::MouseMove, At(60, 50), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, At(60, 50), Qt::LeftButton);
    // One call for each mouse event: the press paints a dot, the move a line from there, and the
    // release a dot at the end. A brush that covers partly gets darker with each pass, so leaving
    // out a dot could change the result.
    BrushLine(engine, 20, 20, 20, 20, 0x3366CC);
    BrushLine(engine, 20, 20, 60, 50, 0x3366CC);
    BrushLine(engine, 60, 50, 60, 50, 0x3366CC);
    EXPECT_EQ(Bits(f().di), Bits(engine.di));
    // The whole stroke takes one undo level, not one for each event.
    EXPECT_EQ(f().CanUndo, 1);

    // The pipette puts the picked value into the foreground with the left button and into the
    // background with the right one.
    Tool(FrameTool::Drop);
    Click(At(5, 7));
    EXPECT_EQ(f().col1, getpixel(f().di, 5, 7));
    Click(At(9, 3), Qt::RightButton);
    EXPECT_EQ(f().col2, getpixel(f().di, 9, 3));

    form.NewWindow(OfDepth(8), u"NONAME");
    // In a picture with a palette, col1 holds an entry's index, so 7 is the eighth entry and not
    // an RGB value.
    f().setcol1(7);
    Tool(FrameTool::Fill);
    form.toolOptions().TolEdit->setValue(0);
    Click(At(0, 0));
    // The area of value 0 (x below 4, y below 3) takes colour 7; its neighbours keep theirs.
    EXPECT_EQ(getpixel(f().di, 0, 0), 7u);
    EXPECT_EQ(getpixel(f().di, 3, 2), 7u);
    EXPECT_EQ(getpixel(f().di, 4, 0), 1u);
    EXPECT_EQ(getpixel(f().di, 39, 29), 18u);
}

// The menu state over the depths: the depth menus, the depth-bound items, and the items that
// follow the selection, the floating selection, the undo levels and the clipboard.
TEST_F(ImageEditor, MenuEnablingTable) {
    // What the menus must show once a picture of this depth is loaded. The characters of down and
    // up stand in the order of the name arrays below, and '-' marks an item that is not checked.
    // For 4 bits, "1000" means that of the decreasing items just the one to 2 colours is on.
    struct DepthRow {
        int bits;
        bool decrease, increase;
        const char* down;  // 2 / 16 / 256 / X colours, '1' on
        const char* up;    // 16 / 256 / 16 million colours
        bool deformations, palette, adjust;
    };
    const DepthRow depths[] = {{1, false, true, "----", "111", false, false, false},
                               {4, true, true, "1000", "011", false, true, true},
                               {8, true, true, "1101", "001", false, true, true},
                               {24, true, false, "1111", "---", true, false, true}};
    const char* down[] = {"Decrease color depth/2 colors (1 bit)...", "Decrease color depth/16 colors (4 bits)...",
                          "Decrease color depth/256 colors (8 bits)...", "Decrease color depth/X colors (4 Bit/8 bits)..."};
    const char* up[] = {"Increase color depth/16 colors (4 bits)", "Increase color depth/256 colors (8 bits)",
                        "Increase color depth/16 million colors (24 bits)"};
    // A name may belong to a submenu or to a single item. Submenus are tried first, and their
    // state is that of their menuAction. An unknown name fails the test and counts as disabled, so
    // no null pointer is used.
    auto on = [this](const char* name) {
        if (QMenu* m = form.menu(name)) return m->menuAction()->isEnabled();
        QAction* a = form.action(name);
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    };
    for (const DepthRow& r : depths) {
        SCOPED_TRACE(r.bits);
        form.NewWindow(OfDepth(r.bits), u"NONAME");
        // Items a depth leaves alone keep the state the 24-bit row before gave them.
        EXPECT_EQ(on("Decrease color depth"), r.decrease);
        EXPECT_EQ(on("Increase color depth"), r.increase);
        for (int i = 0; i < 4; ++i)
            if (r.down[i] != '-') {
                EXPECT_EQ(on(down[i]), r.down[i] == '1') << down[i];
            }
        for (int i = 0; i < 3; ++i)
            if (r.up[i] != '-') {
                EXPECT_EQ(on(up[i]), r.up[i] == '1') << up[i];
            }
        for (const char* name : {"Deformations", "Edge filters", "Soften/Sharpen", "Noise", "Special filters",
                                 "Effects/Create push button...", "Image/User defined filters..."})
            EXPECT_EQ(on(name), r.deformations) << name;
        for (const char* name : {"Colors/Open palette...", "Colors/Save palette...", "Colors/Edit palette..."})
            EXPECT_EQ(on(name), r.palette) << name;
        for (const char* name : {"Adjust", "Colors/Colorize...", "Colors/Gray scale", "Colors/Posterize...",
                                 "Colors/Solarize...", "Colors/Open Palette and adapt picture..."})
            EXPECT_EQ(on(name), r.adjust) << name;
        // Gives the next row the state it relies on, where items that a depth does not touch are
        // as 24 bits left them. The first row gets the same from the start picture, and the table
        // of states below begins on a fresh, unselected picture.
        form.NewWindow(OfDepth(24), u"NONAME");
    }

    // The rows are steps of one sequence, each starting from where the one before ended, so they
    // cannot be reordered or run alone.
    struct StateRow {
        const char* state;
        bool flt, defloat, selectNone, effects, undo;
    };
    const StateRow states[] = {{"none", false, false, false, false, false},
                               {"selection", true, false, true, true, true},
                               {"floating", false, true, true, false, true},
                               {"undone", false, false, false, false, false}};
    for (const StateRow& s : states) {
        SCOPED_TRACE(s.state);
        const std::string state = s.state;
        // Selecting everything already takes an undo level, hence the enabled undo item in this
        // row.
        if (state == "selection") form.action("SelectAllItem")->trigger();
        // Floating needs the selection made in the row before. It turns the float item off and the
        // defloat item on, and the effects are disabled while the block floats.
        if (state == "floating") form.action("FloatItem")->trigger();
        // Unwinds everything the earlier rows did: first the undo levels, then whatever may still
        // float or be selected, then a level these steps may have taken themselves. At the end the
        // state must equal that of the first row.
        if (state == "undone") {
            while (f().CanUndo > 0) form.action("UndoItem")->trigger();
            form.action("DefloatItem")->trigger();
            form.action("SelectNoneItem")->trigger();
            form.action("UndoItem")->trigger();
        }
        EXPECT_EQ(on("FloatItem"), s.flt);
        EXPECT_EQ(on("DefloatItem"), s.defloat);
        EXPECT_EQ(on("SelectNoneItem"), s.selectNone);
        EXPECT_EQ(on("Effects"), s.effects);
        EXPECT_EQ(on("UndoItem"), s.undo);
        // The tool bar button is an action of its own and has to follow the menu item.
        EXPECT_EQ(on("UndoItSpeedBtn"), s.undo);
        for (const char* always : {"FileSaveItem", "FileSaveAsItem", "PrintItem", "CutItem", "CopyItem", "DeleteItem"})
            EXPECT_TRUE(on(always)) << always;
    }

    // The clipboard is shared by the whole application, so it is emptied to start from a known
    // state. The test calls nothing on the window afterwards, so the paste items have to follow
    // the clipboard by themselves.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(on("InsertMenu"));
    EXPECT_FALSE(on("PasteSpeedBtn"));
    EXPECT_FALSE(on("EmptyClipboardItem"));
    form.action("CopyItem")->trigger();
    EXPECT_TRUE(on("InsertMenu"));
    EXPECT_TRUE(on("PasteSpeedBtn"));
    EXPECT_TRUE(on("EmptyClipboardItem"));
    form.action("EmptyClipboardItem")->trigger();
    EXPECT_FALSE(on("InsertMenu"));
}

// Little-endian writers for the clipboard blocks of other programs.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file of another program: a 124-byte header, rows top-down, 32 bits with bit fields.
std::vector<uint8_t> V5TopDownBitfields(int w, int h, uint32_t (*colour)(int x, int y)) {
    // The 14 bytes of the file header and the 124 of the picture header put the first pixel at
    // offset 138, the value also stored at offset 10. The vector starts out as zeros, so header
    // fields not written below read as 0.
    const size_t off = 14 + 124;
    std::vector<uint8_t> b(off + static_cast<size_t>(w * h * 4), 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, off);
    Put32(b, 14, 124);
    Put32(b, 18, static_cast<uint32_t>(w));
    // A negative height is the BMP mark for rows stored from the top down. It is kept in two's
    // complement, so a height of 3 is written as 0xFFFFFFFD.
    Put32(b, 22, static_cast<uint32_t>(-h));
    b[26] = 1;
    b[28] = 32;
    Put32(b, 30, 3);  // bit fields
    // The red, green and blue masks match the 0xRRGGBB values that the colour function returns, so
    // these can be stored unchanged.
    Put32(b, 54, 0x00FF0000);
    Put32(b, 58, 0x0000FF00);
    Put32(b, 62, 0x000000FF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);  // 0xRRGGBB
            // With four bytes to a pixel the rows need no padding, and the offset follows directly
            // from y * w + x.
            Put32(b, off + static_cast<size_t>((y * w + x) * 4), c);
        }
    return b;
}

// Each call replaces the clipboard's whole content, so formats that belong together, such as a
// picture and its mask, must come in one call. The clipboard takes ownership of the QMimeData,
// which is why it is not deleted here.
void SetClipboard(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : formats) data->setData(type, bytes);
    QApplication::clipboard()->setMimeData(data);
}

// QByteArray copies the bytes, so a temporary vector may be passed.
QByteArray Q(const std::vector<uint8_t>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A lasso selection copied and pasted "As new selection" keeps its shape and pixels; without a
// selection the private block is the byte 7 and the paste floats the whole picture unmasked.
TEST_F(ImageEditor, ClipboardBetweenOurCopies) {
    form.NewWindow(Pattern(100, 80), u"NONAME");
    Tool(FrameTool::FreeSel);
    Send(QEvent::MouseButtonPress, At(10, 10), Qt::LeftButton);
    for (QPoint p : {At(50, 10), At(30, 40)}) Send(QEvent::MouseMove, p, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, At(30, 40), Qt::LeftButton);
    // The mask, the picture and the bounds are kept now, since the commands below clear the
    // selection and change the frame.
    const dib mask = MakeDIBCopy(f().seldib);
    const dib picture = MakeDIBCopy(f().di);
    const SelRect r = f().selrect;
    form.action("CopyItem")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(kBmpMimeType));
    // The same copy also offers an ordinary image, for programs that know nothing of the private
    // formats.
    EXPECT_FALSE(data->imageData().value<QImage>().isNull());
    EXPECT_GT(data->data(kSelectionMimeType).size(), 52);

    form.action("SelectNoneItem")->trigger();
    form.action("AsSelectionItem")->trigger();
    // Pasting does not change the picture yet. The block waits at the pointer until a click puts
    // it down.
    EXPECT_EQ(f().PaintZeug, kPaintPlacePicture);
    ASSERT_TRUE(f().dragSel);
    // Left and Right are both part of the selection, so the width is their difference plus one.
    EXPECT_EQ(DibWidth(f().dragdi1), r.Right - r.Left + 1);
    // Put down where it came from: every masked pixel is the one copied.
    Click(At(r.Left, r.Top));
    EXPECT_TRUE(f().DragingNotFinished);
    EXPECT_EQ(Bits(f().di), Bits(picture));
    EXPECT_EQ(Bits(f().seldib), Bits(mask));

    form.action("SelectNoneItem")->trigger();
    form.action("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(kSelectionMimeType), QByteArray(1, 7));
    form.action("AsSelectionItem")->trigger();
    // Without a mask the block is a plain rectangle, as wide as the whole picture.
    EXPECT_FALSE(f().dragSel);
    EXPECT_EQ(DibWidth(f().dragdi1), 100);
}

// Pictures of other programs arrive right; a true-colour picture pasted into an 8-bit one takes
// the nearest entries; damaged blocks change nothing but the undo level.
TEST_F(ImageEditor, ClipboardFromOtherProgramsAndDamagedBlocks) {
    form.NewWindow(OfDepth(24, 60, 40), u"NONAME");
    // A PNG alone.
    QImage png(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) png.setPixel(x, y, qRgb(x * 40, y * 60, 200));
    QByteArray pngBytes;
    {
        // The inner block closes the buffer before pngBytes is put on the clipboard.
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    SetClipboard({{"image/png", pngBytes}});
    // A PNG with no BMP beside it must be enough to enable pasting.
    EXPECT_TRUE(form.menu("InsertMenu")->menuAction()->isEnabled());
    form.action("AsPictureItem")->trigger();
    ASSERT_EQ(DibWidth(f().di), 6);
    // Pixel (5, 3) was set to red 5 * 40 = 200, green 3 * 60 = 180 and blue 200. getpixel returns
    // red in the low byte, the reverse of QRgb.
    EXPECT_EQ(getpixel(f().di, 5, 3), static_cast<uint32_t>(200 | 180 << 8 | 200 << 16));
    // A BMP with a 124-byte header, top-down rows and bit fields.
    SetClipboard({{kBmpMimeType, Q(V5TopDownBitfields(5, 3, [](int x, int y) {
                       return static_cast<uint32_t>(x * 50 << 16 | y * 100 << 8 | 7);
                   }))}});
    form.action("AsPictureItem")->trigger();
    ASSERT_EQ(DibWidth(f().di), 5);
    ASSERT_EQ(DibHeight(f().di), 3);
    // This pixel and the next tell the row order. The top row has green 0 and row 2 has green 200,
    // so a reader that took the rows from the bottom up would swap the two.
    EXPECT_EQ(getpixel(f().di, 4, 0), static_cast<uint32_t>(200 | 0 << 8 | 7 << 16));
    EXPECT_EQ(getpixel(f().di, 0, 2), static_cast<uint32_t>(0 | 200 << 8 | 7 << 16));

    // 24 bits into 8: the nearest entries of the grey ramp.
    form.NewWindow(OfDepth(8, 30, 20), u"NONAME");
    // 0x101010 is an entry of the ramp itself. 0xF0F2EE is not a grey: 0xF0 is off by 0, 2 and 2,
    // closer than 0xEF or 0xF1, which are off by 1, 1 and 3 in some order.
    SetClipboard({{kBmpMimeType, Q(V5TopDownBitfields(2, 1, [](int x, int) {
                       return x == 0 ? 0x101010u : 0xF0F2EEu;
                   }))}});
    form.action("AsSelectionItem")->trigger();
    ASSERT_EQ(DibBitCount(f().dragdi1), 8);
    EXPECT_EQ(getpixel(f().dragdi1, 0, 0), 0x10u);
    EXPECT_EQ(getpixel(f().dragdi1, 1, 0), 0xF0u);
    // Putting the block down and fixing it leaves nothing afloat, so the damaged cases start from
    // a settled picture.
    Click(At(0, 0));
    form.action("DefloatItem")->trigger();

    // Damaged: a short file, a height of 100000, a mask block shorter than its rows.
    std::vector<uint8_t> tall = V5TopDownBitfields(4, 4, [](int, int) { return 0u; });
    // The header now claims 100000 rows while the data still holds four.
    Put32(tall, 22, static_cast<uint32_t>(-100000));
    const std::vector<uint8_t> good = V5TopDownBitfields(4, 4, [](int, int) { return 0u; });
    // The header describes a mask of 4 x 4 pixels at one bit. Its rows are padded to four bytes,
    // so 16 bytes are needed, but two follow the first 52.
    std::vector<uint8_t> shortMask(52 + 2, 0);
    Put32(shortMask, 0, 40);
    Put32(shortMask, 4, 4);
    Put32(shortMask, 8, 4);
    shortMask[14] = 1;
    const struct {
        const char* name;
        QByteArray bmp, mask;
        // A damaged picture leaves nothing to paste. A damaged mask costs just the mask, and the
        // picture floats as a full rectangle.
        bool floats;
    } cases[] = {{"short", Q(good).left(30), {}, false},
                 {"tall", Q(tall), {}, false},
                 {"short mask", Q(good), Q(shortMask), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Bits(f().di);
        const int undo = f().CanUndo;
        // An empty mask means that the private format is left off the clipboard altogether, which
        // is not the same as offering an empty block.
        if (c.mask.isEmpty())
            SetClipboard({{kBmpMimeType, c.bmp}});
        else
            SetClipboard({{kBmpMimeType, c.bmp}, {kSelectionMimeType, c.mask}});
        form.action("AsSelectionItem")->trigger();
        EXPECT_EQ(Bits(f().di), before);
        // The level is taken even when the paste fails, and the count stops at three.
        EXPECT_EQ(f().CanUndo, std::min(undo + 1, 3));
        EXPECT_EQ(f().PaintZeug == kPaintPlacePicture, c.floats);
        EXPECT_FALSE(f().dragSel);
        if (c.floats) {
            Click(At(0, 0));
            form.action("DefloatItem")->trigger();
        }
    }
}

// The two ways back, Escape and the title bar: only "use changes" sets overtake, and each
// showing starts without it.
TEST_F(ImageEditor, WaysBack) {
    form.UseChanges();
    EXPECT_TRUE(form.overtake);
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_FALSE(form.overtake);
    // Set by hand to show that Cancel leaves both the window and the flag as they were, while Ok
    // closes the window and clears the flag.
    form.overtake = true;
    AnswerNextBox(QMessageBox::Cancel);
    form.DontUseChanges();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.overtake);
    AnswerNextBox(QMessageBox::Ok);
    form.DontUseChanges();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.overtake);
    for (bool escape : {true, false}) {
        form.show();
        QApplication::processEvents();
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.overtake);
    }
}

// "New...": Cancel at the save question keeps the changed picture; No replaces it; the depth
// item gives the bits and the standard palettes, all white.
TEST_F(ImageEditor, NewPicture) {
    // Selecting everything is a short way to mark the picture as changed, which is what brings up
    // the save question.
    form.action("SelectAllItem")->trigger();
    EXPECT_TRUE(f().changed);
    form.askNewPicture = [] { return NewPictureChoice{30, 20, 2}; };
    AnswerNextBox(QMessageBox::Cancel);
    form.NewPicture();
    EXPECT_EQ(DibWidth(f().di), 320);
    for (int item : {0, 1, 2, 3}) {
        SCOPED_TRACE(item);
        form.askNewPicture = [item] { return NewPictureChoice{30, 20, item}; };
        // The question comes up for a changed picture, so the answer is prepared on the same
        // condition.
        if (f().changed) AnswerNextBox(QMessageBox::No);
        form.NewPicture();
        EXPECT_EQ(DibWidth(f().di), 30);
        const int32_t bits[] = {1, 4, 8, 24};
        EXPECT_EQ(DibBitCount(f().di), bits[item]);
        EXPECT_EQ(form.windowTitle(), "Halvora: Fennick - NONAME [1:1]");
        int32_t r, g, b;
        // Up to 8 bits the pixel is a palette index, and GetColorRGB turns it into a colour. The
        // sum of 765 is reached when all three parts are 255.
        f().GetColorRGB(getpixel(f().di, 29, 19), r, g, b);
        EXPECT_EQ(r + g + b, 3 * 255);
        // Makes the next round go through the save question again.
        f().changed = true;
    }
}

TEST(ImageEditorPrintLayout, PlacementsOnThePage) {
    // In the first row the picture keeps its ratio: 200 x 100 on 4800 x 6600 is scaled by the
    // smaller of 24 and 66, giving 4800 x 2400 with 2100 left above and below. The second row
    // fills the page regardless of ratio. The third and fourth take 50 % of each side, centred and
    // in the corner. The last is the first turned on its side.
    const struct {
        PrintChoice choice;
        int32_t PW, PH, w, h;
        PrintRect want;
    } cases[] = {{{}, 4800, 6600, 200, 100, {0, 2100, 4800, 2400}},
                 {{true, false, true, 50, 50}, 4800, 6600, 200, 100, {0, 0, 4800, 6600}},
                 {{false, true, true, 50, 50}, 4800, 6600, 200, 100, {1200, 1650, 2400, 3300}},
                 {{false, true, false, 50, 50}, 4800, 6600, 200, 100, {0, 0, 2400, 3300}},
                 {{}, 6600, 4800, 100, 200, {2100, 0, 2400, 4800}}};
    for (const auto& c : cases) EXPECT_EQ(PrintPlacement(c.PW, c.PH, c.w, c.h, c.choice), c.want);
    // The preview: landscape pages fit the box's width, portrait ones its height.
    EXPECT_EQ(PreviewOf(200, 200, 6600, 4800, 10, 10, {}).page, (PrintRect{0, 27, 200, 145}));
    // 200 * 4800 / 6600 is 145 in whole numbers, and half of the remaining 55 gives the offset of
    // 27.
    EXPECT_EQ(PreviewOf(200, 200, 4800, 6600, 10, 10, {}).page, (PrintRect{27, 0, 145, 200}));
    // Kept proportions: 50 % of the width of a 200 x 100 picture on a portrait page.
    EXPECT_EQ(CoupledHeight(50, 4800, 6600, 200, 100), 18);
    // The way back is not exact, as both results are cut to whole percent. 50 % of the width is
    // 2400, so the height is 1200 of 6600, or 18 %. 18 % of the height is 1188, so the width is
    // 2376 of 4800, or 49 %.
    EXPECT_EQ(CoupledWidth(18, 4800, 6600, 200, 100), 49);
}

// A 200 x 100 picture printed on the full page with its ratio lies centred at 2:1.
TEST_F(ImageEditor, PrintsCentredOnThePage) {
    dib d;
    newdib(d, 200, 100, 24);  // black
    form.NewWindow(std::move(d), u"NONAME");
    const std::filesystem::path pdf = folder.path() / "printed.pdf";
    QPrinter& printer = form.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    form.askPrint = [] { return PrintChoice{}; };
    form.Print();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The tool that turns the PDF into pixels may be missing, in which case the test is skipped
    // after the file's existence has been checked.
    if (std::system("pdftoppm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    const std::string png = (folder.path() / "page").string();
    // At 36 dots per inch an A4 page is roughly 298 x 421 pixels, which is fine enough for the
    // tolerances below. With -singlefile the tool adds ".png" and no page number to the name.
    ASSERT_EQ(std::system(("pdftoppm -r 36 -png -singlefile " + pdf.string() + " " + png).c_str()), 0);
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    // The bounds start inside out, so the first dark pixel sets all four. If there is none, right
    // stays at -1 and the check after the loop fails before any sizes are computed.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    const double w = right - left + 1, h = bottom - top + 1;
    // At this resolution one row more or less shifts the ratio by about 0.02, so the tolerance
    // allows for blurred edges but not for a wrong shape.
    EXPECT_NEAR(w / h, 2.0, 0.05);
    // The printable area's margins are the page's; the picture spans its width, centred.
    EXPECT_NEAR((left + right) / 2.0, page.width() / 2.0, 2);
    EXPECT_NEAR((top + bottom) / 2.0, page.height() / 2.0, 2);
    EXPECT_GT(w, page.width() * 0.8);
}

// "Scan picture..." on SANE's test device gives what scanimage writes with the same options; the
// picture arrives through the event queue and has no name.
TEST_F(ImageEditor, ScanEqualsScanimage) {
    if (std::system("scanimage --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "scanimage is not installed";
    // A private configuration that names the test backend alone keeps the result independent of
    // scanners attached to the machine. The variable pointing to it is inherited by the scanimage
    // process and is therefore unset after that process has finished.
    const std::filesystem::path config = folder.path() / "sane";
    std::filesystem::create_directories(config);
    std::ofstream(config / "dll.conf") << "test\n";
    std::ofstream(config / "test.conf") << "number_of_devices 1\n";
    ::setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    form.scanner().Choose("test:0");
    // These have to stay equal to the command line arguments below, or the two pictures will
    // differ.
    form.scanSettings.options = {{"mode", "Color"}, {"depth", "8"}, {"test-picture", "Color pattern"}};
    form.action("ScanItem")->trigger();
    QApplication::processEvents();
    QProcess scan;
    scan.start("scanimage", {"-d", "test:0", "--format=pnm", "--mode", "Color", "--depth", "8", "--test-picture",
                             "Color pattern"});
    scan.waitForFinished(120000);
    const QImage want = QImage::fromData(scan.readAllStandardOutput(), "PPM");
    ::unsetenv("SANE_CONFIG_DIR");
    ASSERT_FALSE(want.isNull());
    ASSERT_EQ(DibWidth(f().di), want.width());
    ASSERT_EQ(DibHeight(f().di), want.height());
    // The name is empty, so two spaces stand between the dash and the zoom.
    EXPECT_EQ(form.windowTitle(), "Halvora: Fennick -  [1:1]");
    int64_t differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb c = want.pixel(x, y);
            // The differing pixels are counted and checked once, so a wrong scan gives one number
            // instead of a failure for each pixel.
            differ += getpixel(f().di, x, y) != static_cast<uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
        }
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace halvora::testing
