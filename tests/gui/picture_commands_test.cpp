// The picture commands of the File and Page menus as a user meets them: image-only saves (also
// PDF/A, judged by the outside check), a pasted clipboard picture, centred scans, a picture
// replaced in a folder of files, pages compared by their pixels, the copy without font programs
// and the web capture of a build without it.
#include "gui/export_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/modal_answers.h"
#include "gui/main_form.h"
#include "gui/scan_dialogs.h"
#include "model/document_state.h"
#include "pdf/file/page_content.h"
#include "platform/dib/dib_library.h"
#include "subprocess.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds small PDF files as plain text, runs the picture commands on them in a main window, and
// judges the outcome by decoded page content, bytes of written files, page counts and the texts of
// answered boxes. The builders stack up: a stream object becomes an image object, the image goes
// into a one-page file, and the file writer numbers the objects and adds the cross-reference
// table. The fixture starts each test with three drawn pages, and a test that needs its own
// content opens another file in the same window. Dialog and box answers must be queued before the
// command that uses them.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A classic file of the objects, numbered from 1, the catalog first.
std::string PdfOf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        // The header is 9 bytes long, which puts object 1 at offset 9.
        at.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count is one more than the objects because entry 0, the head of the free list, is part
    // of the table.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : at) {
        char row[32];
        // A table row must be exactly 20 bytes, since readers find rows by multiplying. Ten
        // digits, five digits, the letter, the spaces and the line end add up to that; offset 9
        // gives "0000000009 00000 n " and a newline.
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
        pdf += row;
    }
    // The root is fixed as object 1, which is why callers must pass the catalog first.
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// The length covers the data alone; the line break before "endstream" is not counted. Data may
// hold zero bytes, as the size comes from the string and not from a terminator.
std::string StreamOf(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page of 200 x 300 points showing picture object 5 at 0, 200 .. 100, 300.
std::string PicturePdf(const std::string& image) {
    // An object's number is its place in this list, so the image has to stay fifth to match the
    // reference in the page's resources.
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>",
                  StreamOf("", "q 100 0 0 100 0 200 cm /Im1 Do Q"), image});
}

// A grey picture of w x h pixels (rows top first), as an image object.
std::string GreyImage(int w, int h, const std::string& pixels) {
    // No filter is named, so the samples stand in the file as they are and the string must hold w
    // * h bytes, for example 100 for a 10 x 10 picture.
    return StreamOf("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                        " /ColorSpace /DeviceGray /BitsPerComponent 8",
                    pixels);
}

// Like the grey variant but with three bytes for a pixel in the order red, green, blue, so a 4 x 4
// picture needs 48 bytes.
std::string RgbImage(int w, int h, const std::string& pixels) {
    return StreamOf("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                    pixels);
}

// The page's decoded content.
std::string Content(DocumentState& doc, size_t page) {
    TPageRec& p = doc.pages[page];
    LoadPageContent(doc, p);
    // The valid part is given by contentlen, so the copy stops there and does not rely on the size
    // of the buffer.
    return std::string(p.content.begin(), p.content.begin() + p.contentlen);
}

class PictureCommandsTest : public ::testing::Test {
protected:
    // The answered texts outlive a single test, so they are emptied first; a text found later was
    // then shown by this test. The path of the drawn file is handed back in pdf.
    void SetUp() override {
        AnsweredTexts().clear();
        form = OpenedForm(folder, {{300, 200}, {200, 300}, {300, 200}}, &pdf);
        ASSERT_TRUE(form);
    }
    void TearDown() override {
        // The check comes before the clearing: a box that never appeared fails this test, and its
        // answer cannot slip into the next one.
        EXPECT_EQ(PendingAnswers(), 0u);
        ClearAnswers();
    }
    // Opens file in the form instead of the drawn pages.
    void Open(const fs::path& file, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the form opens it.
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_TRUE(form->OpenFile(file.string()));
    }

    ScratchFolder folder;
    fs::path pdf;
    // Declared last and therefore destroyed first, so the window is gone before the folder object
    // that holds its files.
    std::unique_ptr<TMainForm> form;
};

TEST_F(PictureCommandsTest, ImageOnlySavesPlainInvertedAndPdfa) {
    const struct {
        const char* action;
        const char* file;
    } cases[] = {{"SaveasImagePDFAction", "plain.pdf"}, {"Action17", "inverted.pdf"}, {"SaveasPDFa", "pdfa.pdf"}};
    for (const auto& c : cases) {
        const fs::path out = folder.path() / c.file;
        // The two answers are used in the order in which the command asks: the resolution and page
        // range, then the file name.
        RunWithAnswers(form->action(c.action), {Accept<TBitmapResolution>([](TBitmapResolution& d) {
                                                    d.setResolution(72);
                                                    d.setPageRange(2, 3);
                                                }),
                                                SaveAs(out)});
        // A missing file reads as an empty string, so the next check catches both a file never
        // written and one without content.
        const std::string bytes = ReadAll(out);
        ASSERT_FALSE(bytes.empty()) << c.action;
        // Pages 2 and 3 at 0.72 pixels per point.
        EXPECT_NE(bytes.find("/Width 144 /Height 216"), std::string::npos) << c.action;
        EXPECT_NE(bytes.find("/Width 216 /Height 144"), std::string::npos) << c.action;
    }
    // Image-only saves write a separate file; the open document keeps its pages and stays
    // unmodified.
    EXPECT_EQ(form->doc().pages.count, 3u);
    EXPECT_FALSE(form->doc().flags.modifieddocument);

    // The outside judge of PDF/A-1b, where its tools are present.
    const std::string check = std::string(HALVORA_TESTS_DIR) + "/integration/pdfa_check.py";
    // The tools are probed differently: qpdf has to exit with 0, while for pdffonts any exit code
    // from 0 upwards shows that it ran. The skip stands at the end so that the size checks above
    // have already been made on each machine.
    if (!fs::exists("/usr/bin/python3") || integration::RunProcess({"qpdf", "--version"}, 20s).exitcode != 0 ||
        integration::RunProcess({"pdffonts", "-v"}, 20s).exitcode < 0)
        GTEST_SKIP() << "no qpdf, pdffonts or python3 to judge the PDF/A file";
    const integration::ProcessResult judged =
        integration::RunProcess({"/usr/bin/python3", check, (folder.path() / "pdfa.pdf").string()}, 120s);
    EXPECT_TRUE(judged.Exited(0)) << judged.out;
}

TEST_F(PictureCommandsTest, PastedPictureBecomesAnObjectOfTheCurrentPage) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 30));
    QApplication::clipboard()->setImage(picture);
    // The current page counts from 1 while the page list counts from 0, so page 2 is index 1 in
    // the content checks below.
    form->doc().view.pageed = 2;
    form->action("PastePictureFromClipboard")->trigger();
    DocumentState& doc = form->doc();
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_EQ(Content(doc, 0).find(" Do"), std::string::npos);
    EXPECT_NE(Content(doc, 1).find(" Do"), std::string::npos);
    // Without this flag the loop would pass unnoticed if no picture were marked for inclusion.
    bool stored = false;
    for (const TBild& b : doc.pictures.bilder) {
        if (!b.toinclude) continue;
        stored = true;
        EXPECT_EQ(DibWidth(b.di), 40);
        EXPECT_EQ(DibBitCount(b.di), 24);  // a 32-bit clipboard picture is stored with 24 bits
    }
    EXPECT_TRUE(stored);

    // An empty clipboard adds nothing.
    QApplication::clipboard()->clear();
    const size_t before = doc.pictures.bilder.count;
    form->action("PastePictureFromClipboard")->trigger();
    EXPECT_EQ(doc.pictures.bilder.count, before);
}

TEST_F(PictureCommandsTest, CentringMovesTheScanOnlySidewaysWhenAsked) {
    std::string pixels(100, '\xFF');
    // Rows are 10 pixels long, so index 11 is column 1 of row 1. The dark square in the corner
    // gives the command an off-centre mark on white paper.
    pixels[0] = pixels[1] = pixels[10] = pixels[11] = '\0';  // dark in the top left 2 x 2
    Open(folder.path() / "scan.pdf", PicturePdf(GreyImage(10, 10, pixels)));
    const std::string before = Content(form->doc(), 0);
    RunWithAnswers(form->action("CenterScannedBtn"),
                   {Accept<TCenterScannedForm>([](TCenterScannedForm& d) { d.CheckBox2->setChecked(true); })});
    const std::string after = Content(form->doc(), 0);
    EXPECT_NE(after, before);
    EXPECT_TRUE(form->doc().flags.modifieddocument);
    // Cancelled: nothing changes.
    RunWithAnswers(form->action("CenterScannedBtn"), {[](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
    // The comparison is with the content after the first run, so a cancelled dialog must neither
    // move the scan again nor undo the first move.
    EXPECT_EQ(Content(form->doc(), 0), after);
}

// A 4 x 4 grey logo, its BMP file, and a folder of files: the logo at 8 and at 24 bits, another
// picture, and a damaged file.
TEST_F(PictureCommandsTest, FolderReplacementChangesOnlyMatchingFiles) {
    std::string grey;
    // Sixteen different levels from 0 to 240 in steps of 16, so the logo cannot be mistaken for an
    // even area.
    for (int i = 0; i < 16; ++i) grey += static_cast<char>(i * 16);
    std::string rgb;
    // Each level is repeated for red, green and blue, which gives the same picture at 24 bits.
    for (char c : grey) rgb += std::string(3, c);
    const fs::path files = folder.path() / "files";
    fs::create_directories(files);
    std::ofstream(files / "grey.pdf", std::ios::binary) << PicturePdf(GreyImage(4, 4, grey));
    std::ofstream(files / "rgb.pdf", std::ios::binary) << PicturePdf(RgbImage(4, 4, rgb));
    // It has the size and depth of the grey logo, so only the pixels tell the two apart.
    std::ofstream(files / "other.pdf", std::ios::binary) << PicturePdf(GreyImage(4, 4, std::string(16, 'x')));
    std::ofstream(files / "damaged.pdf", std::ios::binary) << "%PDF-1.4\nnothing here\n";
    const std::string otherBefore = ReadAll(files / "other.pdf"), damagedBefore = ReadAll(files / "damaged.pdf");

    // Turns a picture into BMP bytes in memory and writes them to a file. The assertion inside
    // needs a lambda that returns nothing, and its failure ends the lambda, not the test.
    const auto bmp = [&](const dib& d, const fs::path& to) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(DibFileType::Bmp), bytes));
        std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    dib logo, replacement;
    newdib(logo, 4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t v = static_cast<uint8_t>(grey[static_cast<size_t>(y * 4 + x)]);
            // The level goes into the three colour bytes, for example 16 becomes 0x101010, so the
            // 24-bit logo matches the grey samples.
            setpixel(logo, x, y, v | v << 8 | v << 16);
        }
    // The replacement is 2 x 2 on purpose: a width of 2 in a file then shows that the picture was
    // exchanged, as the originals are 4 wide.
    newdib(replacement, 2, 2, 24);
    bmp(logo, folder.path() / "logo.bmp");
    bmp(replacement, folder.path() / "new.bmp");

    AnswerNextBox(QMessageBox::Ok);  // the damaged file is named
    RunWithAnswers(form->action("SearchRepPictureBtn"), {Accept<TBatchReplacePicturesForm>([&](TBatchReplacePicturesForm& d) {
                       d.DirectoryEdit1->setText(QString::fromStdString(files.string()));
                       d.FilenameEdit1->setText(QString::fromStdString((folder.path() / "logo.bmp").string()));
                       d.FilenameEdit2->setText(QString::fromStdString((folder.path() / "new.bmp").string()));
                       // With tolerance 0 the pixels have to agree exactly. Both the 8-bit and the
                       // 24-bit file must still match the 24-bit logo, so the search cannot depend
                       // on the stored depth.
                       d.TolEd->setValue(0);
                   })});
    for (const char* changed : {"grey.pdf", "rgb.pdf"}) {
        const std::string bytes = ReadAll(files / changed);
        EXPECT_NE(bytes.find("/Width 2"), std::string::npos) << changed;
    }
    // Comparing whole files shows more than an unchanged picture: a file without a match must not
    // be rewritten at all.
    EXPECT_EQ(ReadAll(files / "other.pdf"), otherBefore);
    EXPECT_EQ(ReadAll(files / "damaged.pdf"), damagedBefore);
    ASSERT_FALSE(AnsweredTexts().empty());
    EXPECT_TRUE(AnsweredTexts().back().contains("damaged.pdf"));
}

TEST_F(PictureCommandsTest, PixelDuplicatesAndTheCopyWithoutFonts) {
    // Pages 1, 2 and 4 draw the same; page 3 differs; the copies follow each other only at 2.
    const std::string same = StreamOf("", "1 0 0 rg 10 10 50 50 re f");
    const std::string other = StreamOf("", "0 0 1 rg 10 10 80 80 re f");
    // Makes a page object that draws the content object of the given number.
    const auto page = [](int content) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " + std::to_string(content) + " 0 R >>";
    };
    // Objects 3 to 6 are the pages, 7 the red square and 8 the blue one. The pages draw 7, 7, 8,
    // 7, so page 2 repeats its neighbour and goes, while page 4 stays because page 3 stands
    // between it and its equals. Four pages become three.
    Open(folder.path() / "dups.pdf", PdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>", page(7),
                                            page(7), page(8), page(7), same, other}));
    form->action("RemoveDoublicatePagesComparePixelsAction")->trigger();
    EXPECT_EQ(form->doc().pages.count, 3u);

    const fs::path out = folder.path() / "nofonts.pdf";
    AnswerNextBox(QMessageBox::Ok);  // the number of objects removed
    RunWithAnswers(form->action("RemoveAllEmbeddedFontsBtn"), {SaveAs(out)});
    EXPECT_TRUE(fs::exists(out));
    // The command writes its result to the chosen file; the page count of the open document must
    // not change.
    EXPECT_EQ(form->doc().pages.count, 3u);
    ASSERT_FALSE(AnsweredTexts().empty());
    EXPECT_TRUE(AnsweredTexts().back().startsWith("Number of removed objects:"));
}

TEST_F(PictureCommandsTest, WebCaptureSaysWhenItIsNotBuiltIn) {
    AnswerNextBox(QMessageBox::Ok);
    form->action("InsertWebsite")->trigger();
    ASSERT_FALSE(AnsweredTexts().empty());
    // The message has to name the build option, so that the user learns what to switch on. The
    // document must stay unmodified.
    EXPECT_TRUE(AnsweredTexts().back().contains("HALVORA_WEB_CAPTURE"));
    EXPECT_FALSE(form->doc().flags.modifieddocument);
}

}  // namespace
}  // namespace halvora::testing
