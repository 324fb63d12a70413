// The scanned-page editor's window offscreen: clicks, bands, drags, keys and typed text on the edit
// view; the caption and the close query; and the round trip of a page picture from the document
// through "Return to Halvora", judged by qpdf, pdfimages and pdftotext on the saved file.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/tools/scanned_edit_picture.h"
#include "gui/tools/scanned_window.h"

#include "edit/objects/picture_commands.h"
#include "foundation/scratch_folder.h"
#include "foundation/translation.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/writer/document_save.h"
#include "platform/scanner.h"
#include "platform/services.h"
#include "subprocess.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QFontComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;
using integration::RunProcess;

class RecordedMessages : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { texts.emplace_back(text); }
    std::vector<std::u16string> texts;
};

// Answers without showing anything: no password, the offered default for a yes-or-no question, and
// a preset value for the three-way one. The tests use -1 for Cancel and 0 for No.
class FixedAnswer : public Prompter {
public:
    std::optional<std::string> askPassword(std::u16string_view) override { return std::nullopt; }
    bool askYesNo(std::u16string_view, bool d) override { return d; }
    int askYesNoCancel(std::u16string_view, std::u16string_view) override {
        ++asked;
        return answer;
    }
    int answer = -1;
    // Counts only the three-way questions, which shows whether the user was asked at all and not
    // twice.
    int asked = 0;
};

// Paper with square blobs of ink: (x, y, size) each.
dib Blobs(int w, int h, std::vector<std::array<int, 3>> squares) {
    dib d;
    d.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // TopRow counts rows from the top whatever the storage order, and a pixel takes three
            // bytes. Paper is between 215 and 235 and ink is 20 in each channel, so a threshold in
            // the middle separates them.
            uint8_t* p = d.TopRow(y) + 3 * x;
            p[0] = 215, p[1] = 230, p[2] = 235;
        }
    // The squares are written without a bounds check, so callers must place them wholly inside the
    // picture. One at 70, 50 with size 8 reaches column 77 and row 57.
    for (auto [x0, y0, s] : squares)
        for (int y = y0; y < y0 + s; ++y)
            for (int x = x0; x < x0 + s; ++x) std::memset(d.TopRow(y) + 3 * x, 20, 3);
    return d;
}

// Holds an open editor on a 120 x 80 picture with three separate blobs. The order of the members
// matters: the form comes last, so the translation, the message sink and the prompter it was given
// still exist while it is destroyed.
class ScannedWindow : public ::testing::Test {
protected:
    ScannedWindow() : form(translation, folder.path(), folder.path(), nullptr) {
        form.setMessageSink(&messages);
        form.setPrompter(&answers);
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(form.OpenFromdib(Blobs(120, 80, {{10, 10, 6}, {40, 10, 6}, {70, 50, 8}})));
        form.show();
        // Lets the window handle its show and layout events before a test sends clicks to it.
        QApplication::processEvents();
    }
    // Most tests leave modified work behind; marking it unchanged lets the window go without the
    // question about saving.
    ~ScannedWindow() override { form.page().SetUnChanged(); }
    // Finds an object by its exact top left corner, so the tests need not know the order in which
    // the blobs were cut. 99 means that none is there; it lies beyond the few objects used here,
    // and the drag test compares against it.
    size_t IndexAt(int x, int y) {
        for (size_t i = 0; i < form.page().charobjs.size(); ++i)
            if (form.page().charobjs[i].x == x && form.page().charobjs[i].y == y) return i;
        return 99;
    }
    ScratchFolder folder;
    Translation translation;
    RecordedMessages messages;
    FixedAnswer answers;
    TScannedForm form;
};

TEST_F(ScannedWindow, ClickSelectsAndDeleteKeyDeletesWithOneUndoLevel) {
    ASSERT_EQ(form.page().charobjs.size(), 3u);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.windowTitle(), "Vorlund Bransel 1.0 - [unbenannt.sca]");
    // The blob covers pixels 10 to 15 in both directions, so this click lands inside it.
    QTest::mouseClick(form.PaintBox3, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_TRUE(form.page().charobjs[IndexAt(10, 10)].selected);
    EXPECT_FALSE(form.page().charobjs[IndexAt(40, 10)].selected);
    QTest::keyClick(form.PaintBox3, Qt::Key_Delete);
    // A deleted object stays in the list with a flag, which is why it can still be found by its
    // corner and why undo can bring it back.
    EXPECT_TRUE(form.page().charobjs[IndexAt(10, 10)].deleted);
    EXPECT_EQ(form.page().anzundos(), 1);
    EXPECT_EQ(form.windowTitle(), "Vorlund Bransel 1.0 - [unbenannt.sca*]");
    const dib result = form.GetResultAsDIB();
    // Where the blob was deleted the result shows the background picture; where the other blob
    // remains it shows the original colours.
    EXPECT_EQ(getpixel(result, 12, 12), getpixel(form.page().dibk, 12, 12));
    EXPECT_EQ(getpixel(result, 42, 12), getpixel(form.page().dicol, 42, 12));
    form.action("EditUndo1")->trigger();
    EXPECT_FALSE(form.page().charobjs[IndexAt(10, 10)].deleted);
}

TEST_F(ScannedWindow, BandSelectsAndDragMovesAtTheZoom) {
    // At 200 % the blobs at 10, 10 and 40, 10 cover view columns 20 to 31 and 80 to 91, and the
    // third starts at 140, 100.
    form.SetZoom(200);
    QApplication::processEvents();
    // The press falls on bare paper, so it opens a band. From 2, 2 to 100, 40 in the view it spans
    // 1, 1 to 50, 20 of the picture, which encloses the upper two blobs and misses the third.
    QTest::mousePress(form.PaintBox3, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(form.PaintBox3, QPoint(100, 40));
    QTest::mouseRelease(form.PaintBox3, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_TRUE(form.page().charobjs[IndexAt(10, 10)].selected);
    EXPECT_TRUE(form.page().charobjs[IndexAt(40, 10)].selected);
    EXPECT_FALSE(form.page().charobjs[IndexAt(70, 50)].selected);
    // A press on the selection drags it: 21 x 9 view pixels at 200 % are 10 x 4 picture pixels.
    QTest::mousePress(form.PaintBox3, Qt::LeftButton, {}, QPoint(84, 24));
    QTest::mouseMove(form.PaintBox3, QPoint(105, 33));
    QTest::mouseRelease(form.PaintBox3, Qt::LeftButton, {}, QPoint(105, 33));
    // Both selected blobs move together: 10, 10 becomes 20, 14 and 40, 10 becomes 50, 14.
    EXPECT_NE(IndexAt(20, 14), 99u);
    EXPECT_NE(IndexAt(50, 14), 99u);
    // The drag as a whole is one undo level, even though it moved two objects.
    EXPECT_EQ(form.page().anzundos(), 1);
    // Ctrl+Left moves 10 picture pixels at any zoom.
    QTest::keyClick(form.PaintBox3, Qt::Key_Left, Qt::ControlModifier);
    // The blob goes from column 20 back to column 10, a step counted in picture pixels even though
    // the view is at 200 %.
    EXPECT_NE(IndexAt(10, 14), 99u);
}

TEST_F(ScannedWindow, TypedTextBecomesObjectsOnReturn) {
    form.action("TextEinfgen1")->trigger();
    form.FontComboBox1->setCurrentFont(QFont("Liberation Sans"));
    form.FontSizeEd->setValue(30);
    // The clicked height is the line the letters stand on; the last check of this test relies on
    // it.
    QTest::mouseClick(form.PaintBox3, Qt::LeftButton, {}, QPoint(20, 70));
    EXPECT_TRUE(form.textinsertmode);
    QTest::keyClicks(form.PaintBox3, "Hi");
    EXPECT_EQ(form.thetext, u"Hi");
    // Takes back the "i", so the text goes from "Hi" through "H" to "HI" before Return turns it
    // into objects.
    QTest::keyClick(form.PaintBox3, Qt::Key_Backspace);
    QTest::keyClicks(form.PaintBox3, "I");
    QTest::keyClick(form.PaintBox3, Qt::Key_Return);
    EXPECT_FALSE(form.textinsertmode);
    EXPECT_TRUE(form.thetext.empty());
    // "H" and "I": two more objects in front, one undo level.
    ASSERT_EQ(form.page().charobjs.size(), 5u);
    EXPECT_EQ(form.page().anzundos(), 1);
    // The new objects follow the three blobs, so "H" is index 3 and "I" index 4, in reading order.
    EXPECT_LT(form.page().charobjs[3].x, form.page().charobjs[4].x);
    // The lower edge of "H" may touch the clicked row 70 but not pass it.
    EXPECT_LE(form.page().charobjs[3].y + form.page().charobjs[3].height(), 70);
}

TEST_F(ScannedWindow, CloseQueryAsksForModifiedWork) {
    form.page().SelectAll();
    // The deletion makes the page modified; that is what lets the close query appear.
    form.DeleteSelection();
    answers.answer = -1;  // Cancel keeps the window open
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(answers.asked, 1);
    answers.answer = 0;  // No closes without saving
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(fs::is_empty(folder.path()) || !fs::exists(folder.path() / "unbenannt.sca"));
}

TEST_F(ScannedWindow, ProjectSavedAndOpenedThroughTheMenu) {
    form.page().charobjs[0].selected = true;
    form.DeleteSelection();
    // The name has no extension here, and the save has to add ".sca" itself.
    const QString file = QString::fromStdString((folder.path() / "work").string());
    // Takes the place of the file dialog and ignores what it is told, so the menu commands run
    // without a modal window.
    form.askProjectFile = [file](bool, const QString&) { return std::optional<QString>(file); };
    form.action("DateiSave1")->trigger();
    EXPECT_TRUE(fs::exists(folder.path() / "work.sca"));
    EXPECT_EQ(form.windowTitle(), "Vorlund Bransel 1.0 - [" + file + ".sca]");
    // A zoom other than 100 is set so that the return to 100 on opening can be seen.
    form.SetZoom(150);
    form.askProjectFile = [file](bool, const QString&) { return std::optional<QString>(file + ".sca"); };
    form.action("DateiOpen1")->trigger();
    EXPECT_EQ(form.ZoomEd->value(), 100);
    // The deleted flag comes back with the project, so the file keeps the state of the objects and
    // not just the picture.
    EXPECT_TRUE(form.page().charobjs[0].deleted);
    // Rotating splits anew: the project becomes untitled again.
    form.action("RotateRight")->trigger();
    EXPECT_EQ(form.page().rotation, 1);
    EXPECT_EQ(form.windowTitle(), "Vorlund Bransel 1.0 - [unbenannt.sca]");
    // A quarter turn swaps the sides of the 120 x 80 page, so its width is now the former height.
    EXPECT_EQ(form.page().width(), 80);
}

// "Scan..." on SANE's test device: the question first, then the scanned picture replaces the page
// and is cut anew, untitled and unmodified.
TEST_F(ScannedWindow, ScanReplacesThePageAfterTheQuestion) {
    if (std::system("scanimage --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "scanimage is not installed";
    // A private configuration that lists the test backend alone and gives it one device, so the
    // scan does not depend on hardware attached to the machine.
    const fs::path config = folder.path() / "sane";
    fs::create_directories(config);
    std::ofstream(config / "dll.conf") << "test\n";
    std::ofstream(config / "test.conf") << "number_of_devices 1\n";
    ::setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    // Created after the environment variable is set, so the library can find the private
    // configuration.
    form.setScanner(MakeScanner());
    form.scanner().Choose("test:0");
    // Modified work is needed, as otherwise there would be nothing to ask about before the scan
    // replaces the page.
    form.page().SelectAll();
    form.DeleteSelection();
    // No: go on without saving.
    answers.answer = 0;
    form.ScanNowBtn->click();
    QApplication::processEvents();
    // The reference is scanned by the command-line tool from the same device. The variable has to
    // stay set until this is done, because the child process inherits it.
    QProcess scan;
    scan.start("scanimage", {"-d", "test:0", "--format=pnm"});
    scan.waitForFinished(120000);
    const QImage want = QImage::fromData(scan.readAllStandardOutput(), "PPM");
    ::unsetenv("SANE_CONFIG_DIR");
    EXPECT_EQ(answers.asked, 1);
    ASSERT_FALSE(want.isNull());
    ASSERT_EQ(form.page().width(), want.width());
    ASSERT_EQ(form.page().height(), want.height());
    EXPECT_FALSE(form.page().changed);
    EXPECT_EQ(form.page().anzundos(), 0);
    int64_t differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb c = want.pixel(x, y);
            // getpixel holds red in the lowest byte, so the colour is put together in that order:
            // red 1, green 2, blue 3 gives 0x030201.
            differ += getpixel(form.page().dicol, x, y) != static_cast<uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
        }
    EXPECT_EQ(differ, 0);
}

// A page with text before and after a picture of three blobs: as a picture resource, inline, or a
// 1-bit image mask.
std::string ScanPdf(const std::string& kind) {
    std::string rgb, bits;
    const dib scan = Blobs(40, 16, {{4, 4, 5}, {20, 6, 6}});
    for (int y = 0; y < 16; ++y) {
        // Forty pixels at one bit each are five bytes, so a row needs no padding.
        uint8_t row[5] = {};
        for (int x = 0; x < 40; ++x) {
            const uint32_t c = getpixel(scan, x, y);
            // The lowest byte is red, so this order gives the red, green, blue sequence DeviceRGB
            // expects.
            rgb += static_cast<char>(c & 0xFF);
            rgb += static_cast<char>((c >> 8) & 0xFF);
            rgb += static_cast<char>((c >> 16) & 0xFF);
            // Dark pixels set their bit, the leftmost pixel in the highest bit. In row 4 the blob
            // covers columns 4 to 8, which gives 0x0F in the first byte and 0x80 in the second.
            if ((c & 0xFF) < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        bits.append(reinterpret_cast<const char*>(row), 5);
    }
    std::string picture;
    std::string resources = "/Font << /F1 6 0 R >>";
    if (kind == "inline") {
        // The samples stand unfiltered between ID and EI. They only take the values 20, 215, 230
        // and 235, so the letters of the end marker cannot turn up among them.
        picture = "q 200 0 0 80 50 60 cm\nBI /W 40 /H 16 /CS /RGB /BPC 8 ID " + rgb + "\nEI Q\n";
    } else {
        // The black fill colour matters for the mask, which is painted in the current colour; a
        // colour image ignores it. The 40 x 16 pixels are drawn at 200 x 80 points, 5 points for a
        // pixel.
        picture = "q 0 0 0 rg 200 0 0 80 50 60 cm /Im1 Do Q\n";
        resources += " /XObject << /Im1 5 0 R >>";
    }
    const std::string ops = "BT /F1 12 Tf 20 170 Td (Before the scan) Tj ET\n" + picture +
                            "BT /F1 12 Tf 20 30 Td (After the scan) Tj ET\n";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << " + resources +
                   " >> >>");
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream");
    // Object 5 is written for the inline kind too, although nothing refers to it there, so that
    // the object numbers and the table stay the same for the three kinds.
    if (kind == "mask") {
        pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 40 /Height 16 /ImageMask true /BitsPerComponent 1 /Length " +
                       std::to_string(bits.size()) + " >>\nstream\n" + bits + "\nendstream");
    } else {
        pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 40 /Height 16 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Length " + std::to_string(rgb.size()) + " >>\nstream\n" + rgb + "\nendstream");
    }
    pdf.Obj(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}, {6}}, "<< /Size 7 /Root 1 0 R >>"));
    return pdf.text;
}

// The dash sends the extracted text to standard output, where it can be compared without another
// file.
std::string Text(const fs::path& pdf) {
    return RunProcess({"pdftotext", pdf.string(), "-"}, std::chrono::seconds(60)).out;
}

// The parameter names how the picture is stored in the page; the same round trip has to work for
// each kind.
class ScannedRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ScannedRoundTrip, BothCommandsPutTheEditedPageBack) {
    const std::string kind = GetParam();
    ScratchFolder folder;
    auto form = ShownForm(folder);
    const fs::path in = folder.path() / "scan.pdf";
    std::ofstream(in, std::ios::binary) << ScanPdf(kind);
    ASSERT_TRUE(form->OpenFile(in.string()));
    QApplication::processEvents();
    DocumentState& doc = form->doc();
    int32_t index = -1;
    for (size_t i = 0; i < doc.texte.count; ++i)
        if (doc.texte[i].objtyp == kObjPicture) index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(EditablePicture(doc, index)) << "bildnr " << doc.texte[static_cast<size_t>(index)].bildnr;
    ASSERT_NE(EditablePixels(doc, index), nullptr);
    // Taken from the input file before any edit, as the measure for the text around the picture
    // after the save.
    const std::string textBefore = Text(in);
    TScannedForm& editor = ScannedEditor(*form);

    // "Exit" and the close box write nothing back.
    for (const char* way : {"DateiExit1", "close"}) {
        // The call below does not return until the editor is closed, so the steps are queued first
        // and run inside its event loop.
        QTimer::singleShot(0, [&editor, way] {
            editor.page().SelectAll();
            editor.DeleteSelection();
            // Without this the deletion would bring up the question about saving, and the way out
            // would no longer be plain.
            editor.page().SetUnChanged();
            if (std::string(way) == "close") editor.close();
            else editor.action(way)->trigger();
        });
        EXPECT_TRUE(EditScannedPictureText(*form, index)) << way;
        // The editor ran, hence the true result above, but leaving it in these ways must not touch
        // the document, even after a deletion.
        EXPECT_FALSE(doc.flags.modifieddocument) << way;
    }

    // "Edit text on scanned picture...": one blob deleted, then "Return to Halvora".
    dib expected;
    QTimer::singleShot(0, [&editor, &expected] {
        ASSERT_EQ(editor.PageControl1->currentIndex(), 1);
        ASSERT_GE(editor.page().charobjs.size(), 2u);
        editor.page().charobjs[0].selected = true;
        editor.DeleteSelection();
        // The expected picture is taken before the return command, while the editor still holds
        // the edited page.
        expected = editor.page().GetResultAsDIB();
        editor.action("ReturntoHalvora1")->trigger();
    });
    EXPECT_TRUE(EditScannedPictureText(*form, index));
    EXPECT_TRUE(doc.flags.modifieddocument);
    // Also proves that the queued steps got this far: a failed assertion inside the lambda would
    // only leave the lambda, and expected would stay empty.
    ASSERT_NE(expected.poi, nullptr);
    EXPECT_FALSE(editor.isVisible());
    // For the picture list the picture object keeps its index; an inline picture is found again.
    for (size_t i = 0; i < doc.texte.count; ++i)
        if (doc.texte[i].objtyp == kObjPicture) index = static_cast<int32_t>(i);

    const fs::path out = folder.path() / "out.pdf";
    ASSERT_EQ(SavePDFNEW(doc, out.string()), 1);
    const auto check = RunProcess({"qpdf", "--check", out.string()}, std::chrono::seconds(60));
    if (!check.started) GTEST_SKIP() << "qpdf is missing";
    EXPECT_TRUE(check.Exited(0)) << check.out;
    // The same text before and after shows that the operators on both sides of the picture
    // survived its replacement.
    EXPECT_EQ(Text(out), textBefore);
    const auto images = RunProcess({"pdfimages", "-png", out.string(), (folder.path() / "img").string()},
                                   std::chrono::seconds(60));
    ASSERT_TRUE(images.Exited(0));
    // pdfimages numbers its output from 000, so the first picture of the file is img-000.png.
    QImage png(QString::fromStdString((folder.path() / "img-000.png").string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_FALSE(png.hasAlphaChannel());
    ASSERT_EQ(png.width(), DibWidth(expected));
    ASSERT_EQ(png.height(), DibHeight(expected));
    // The writer may store a changed true-colour picture as JPEG: then within a mean of 3 levels.
    const auto list = RunProcess({"pdfimages", "-list", out.string()}, std::chrono::seconds(60));
    const bool jpeg = list.out.find("jpeg") != std::string::npos;
    // The one picture is a colour image now, also where it was an image mask.
    EXPECT_EQ(list.out.find("stencil"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" image "), std::string::npos) << list.out;
    // differ counts pixels that are off at all, levels adds up the distances over the three
    // channels. The first serves for exact storage, the second for JPEG.
    int64_t differ = 0, levels = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const uint32_t c = getpixel(expected, x, y);
            const QRgb p = png.pixel(x, y);
            const int d = std::abs(qRed(p) - static_cast<int>(c & 0xFF)) +
                          std::abs(qGreen(p) - static_cast<int>((c >> 8) & 0xFF)) +
                          std::abs(qBlue(p) - static_cast<int>((c >> 16) & 0xFF));
            differ += d != 0;
            levels += d;
        }
    // Three levels for each of three channels and each pixel; for the 40 x 16 picture the sum may
    // reach 5760.
    if (jpeg) EXPECT_LE(levels, 3 * 3 * png.width() * png.height());
    else EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScannedRoundTrip, ::testing::Values("resource", "inline", "mask"));

}  // namespace
}  // namespace halvora::testing
