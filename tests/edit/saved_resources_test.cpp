// A saved page names only resources it has: pictures and fonts pasted from another page, graphics
// states made for a new opacity, and the resources of a page marked changed but never read.
// qpdf, pdftotext and pdftoppm check the files from outside where they are installed.
#include "pdf/content/colour_command.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "pdf/file/page_content.h"
#include "pdf/content/resource_marking.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;
using testing::ReadFile;
using testing::Shell;
namespace fs = std::filesystem;

bool Installed(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }


// Whether the reopened document defines name for page index (fonts, pictures, graphics states).
bool PageDefines(const DocumentState& doc, int32_t index, const std::string& name) {
    const std::u16string wide(name.begin(), name.end());
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        for (uint32_t i = 0; i < f.resnames.count && i < f.respages.count; ++i) {
            if (f.resnames[i] == wide && f.respages[i] == index) return true;
        }
    }
    for (const TBild& b : doc.pictures.bilder) {
        for (const TPicPage& p : b.picpages) {
            if (p.name == wide && p.page == index) return true;
        }
    }
    for (const TGStateRec& s : doc.GStates) {
        for (const TPicPage& p : s.pages) {
            if (p.name == wide && (p.page == index || s.allpages)) return true;
        }
    }
    return false;
}

// Every resource name the content of page n uses, after interpreting it in the reopened file.
std::vector<std::string> UndefinedNames(EditFixture& f, int32_t n) {
    f.ShowPage(n);
    const std::string content = f.Content(n);
    std::vector<std::string> missing;
    for (const std::string& name :
         ResourceNamesUsed(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size()))) {
        if (!PageDefines(f.doc(), n - 1, name)) missing.push_back(name);
    }
    return missing;
}

// Mean grey of a crop of page n rendered at 72 pixels per inch (255 is white); -1 on failure.
double MeanGrey(const fs::path& pdf, int n, int x, int y, int w, int h) {
    const fs::path prefix = pdf.parent_path() / "grey";
    const std::string p = std::to_string(n);
    if (!Shell("pdftoppm -r 72 -gray -f " + p + " -l " + p + " -singlefile '" + pdf.string() + "' '" + prefix.string() + "'"))
        return -1;
    std::istringstream in(ReadFile(prefix.string() + ".pgm"));
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    if (magic != "P5" || x + w > width || y + h > height) return -1;
    const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double sum = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) sum += static_cast<uint8_t>(pixels.at(static_cast<size_t>(j * width + i)));
    }
    return sum / (w * h);
}

TEST(SavedResources, PasteFromAnotherPageAndNewOpacityState) {
    // Page 2 has no resources of its own: everything pasted onto it needs a new name.
    EditFixture f({"BT /F1 24 Tf 20 150 Td (Hi) Tj ET q 40 0 0 40 100 100 cm /Im1 Do Q", "0 0 m 1 1 l S"}, false, true);
    DocumentState& doc = f.doc();
    doc.objectedit.filter = SelectFilter::All;
    EditSelectall1Click(doc);
    CopyObjectClick(doc);
    f.ShowPage(2);
    ASSERT_TRUE(PasteObjects(doc, false));
    const std::string pasted = f.Content(2);
    EXPECT_NE(pasted.find("/Pic"), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("/Font"), std::string::npos) << pasted;
    // A picture at half opacity on page 1 makes a new graphics state.
    f.ShowPage(1);
    doc.objectedit.FOpa = 50;
    NewPicture pic;
    pic.picleft = 20, pic.picright = 60, pic.picbottom = 20, pic.pictop = 60, pic.name = "/Im1";
    ASSERT_TRUE(AddNewPic(doc, pic));
    EXPECT_NE(f.Content(1).find("/ExtG0 gs"), std::string::npos);

    auto reopened = f.SaveAndReopen("out.pdf", 2);
    EXPECT_TRUE(UndefinedNames(*reopened, 1).empty());
    EXPECT_TRUE(UndefinedNames(*reopened, 2).empty());
    // The pasted run and picture are there, the state carries the opacity.
    int32_t runs = 0, pictures = 0;
    for (const ttext* t : reopened->Drawables(2)) {
        runs += t->objtyp == kObjText;
        pictures += t->objtyp == kObjPicture;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pictures, 1);
    const std::string saved = ReadFile(f.folder() / "out.pdf");
    EXPECT_NE(saved.find("<</ca 0.5 /CA 1>>"), std::string::npos);

    const fs::path out = f.folder() / "out.pdf";
    if (!Installed("qpdf") || !Installed("pdftotext") || !Installed("pdftoppm")) GTEST_SKIP() << "qpdf or poppler missing";
    EXPECT_TRUE(Shell("qpdf --check '" + out.string() + "'"));
    const fs::path text = f.folder() / "page2.txt";
    ASSERT_TRUE(Shell("pdftotext -f 2 -l 2 '" + out.string() + "' '" + text.string() + "'"));
    EXPECT_NE(ReadFile(text).find("Hi"), std::string::npos);
    // The pasted picture (x 100..140, y 100..140 points) is drawn on page 2, not left white.
    const double grey = MeanGrey(out, 2, 102, 62, 36, 36);
    EXPECT_GE(grey, 0);
    EXPECT_LT(grey, 200);
}

TEST(SavedResources, InlineFontPastedOntoAnotherPage) {
    // /F1 is a dictionary inside page 1's resources, with no object of its own.
    EditFixture f({"BT /F1 24 Tf 20 150 Td (Inline) Tj ET", "0 0 m 1 1 l S"}, false, true, {}, true);
    DocumentState& doc = f.doc();
    doc.objectedit.filter = SelectFilter::Text;
    EditSelectall1Click(doc);
    CopyObjectClick(doc);
    f.ShowPage(2);
    ASSERT_TRUE(PasteObjects(doc, false));
    ASSERT_NE(f.Content(2).find("(Inline)"), std::string::npos);

    auto reopened = f.SaveAndReopen("out.pdf", 2);
    EXPECT_TRUE(UndefinedNames(*reopened, 1).empty());
    EXPECT_TRUE(UndefinedNames(*reopened, 2).empty());
    const fs::path out = f.folder() / "out.pdf";
    if (!Installed("qpdf") || !Installed("pdftotext")) GTEST_SKIP() << "qpdf or poppler missing";
    EXPECT_TRUE(Shell("qpdf --check '" + out.string() + "'"));
    const fs::path text = f.folder() / "page2.txt";
    ASSERT_TRUE(Shell("pdftotext -f 2 -l 2 '" + out.string() + "' '" + text.string() + "'"));
    EXPECT_NE(ReadFile(text).find("Inline"), std::string::npos);
}

TEST(SavedResources, PageMarkedChangedButNeverReadKeepsItsResources) {
    const std::string page2 = "BT /F1 12 Tf 20 150 Td (Two) Tj ET /GS1 gs q 40 0 0 40 100 100 cm /Im1 Do Q";
    EditFixture f({"0 0 m 1 1 l S", page2});
    TPageRec& page = f.doc().pages[1];
    ASSERT_TRUE(page.contentpending);
    page.contentchanged = true;
    auto reopened = f.SaveAndReopen("out.pdf", 2);
    EXPECT_NE(reopened->Content(2).find("(Two) Tj"), std::string::npos);
    EXPECT_TRUE(UndefinedNames(*reopened, 2).empty());
    if (!Installed("qpdf")) GTEST_SKIP() << "qpdf missing";
    EXPECT_TRUE(Shell("qpdf --check '" + (f.folder() / "out.pdf").string() + "'"));
}

}  // namespace
}  // namespace halvora
