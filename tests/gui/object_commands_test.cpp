// The main menu's object commands in the window: objects through the clipboard into another
// document, keeping only the selection, restacking, ungrouping, opacity and print marks; judged on
// the document (content bytes, records, page count, modified state) and the clipboard's bytes.
#include "pdf/content/content_splice.h"
#include "edit/pdf_builder.h"
#include "gui/dialog_answers.h"
#include "gui/gui_test_support.h"
#include "gui/action_states.h"
#include "gui/main_form.h"
#include "gui/object_commands.h"
#include "gui/palette_panel.h"
#include "gui/small_value_dialogs.h"
#include "model/document_state.h"
#include "platform/dib/dib.h"
#include "pdf/writer/save_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

class ObjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers another test left waiting must not answer this one's dialogs.
        ClearAnswers();
        form = ShownForm(folder);
    }
    // Opens a one-page file (300 x 200 points, Helvetica as /F1) of these operators.
    void Open(const std::string& ops, const char* name = "page.pdf") {
        const fs::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << OnePagePdf(ops);
        ASSERT_TRUE(form->OpenFile(file.string()));
        QTest::qWait(20);
    }
    DocumentState& doc() { return form->doc(); }
    std::string Content() {
        const auto c = PageContent(doc().pages[0]);
        return {c.begin(), c.end()};
    }
    // As the menu runs it: it opens first, which enables the commands the selection allows.
    void Trigger(const char* name) {
        QAction* a = form->action(name);
        ASSERT_NE(a, nullptr) << name;
        RefreshActionStates(*form);
        a->trigger();
        QApplication::processEvents();
    }
    // The selectable records of page 1 by kind.
    std::vector<int> Kinds(bool selectedonly) {
        std::vector<int> kinds;
        for (const ttext& t : doc().texte) {
            if (t.page != 1 || IsStateMarker(t) || t.objtyp > kObjPath || (selectedonly && !t.selected)) continue;
            if (t.objtyp == kObjText && (!t.textobj || t.textobj->codetext.empty())) continue;
            const auto draws = [](const TPathPoint& p) { return p.draws != 0; };
            if (t.objtyp == kObjPath && std::none_of(t.path.begin(), t.path.end(), draws)) continue;
            kinds.push_back(t.objtyp);
        }
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

// Selects the drawn records of page 1 that pass (all of them without a test).
void Select(DocumentState& doc, const std::function<bool(const ttext&)>& pass = {}) {
    for (ttext& t : doc.texte) {
        t.selected = t.page == 1 && !IsStateMarker(t) && t.objtyp <= kObjPath && (!pass || pass(t));
    }
    doc.interp.globalrrepage = 1;
}

TEST_F(ObjectCommandsTest, CopyToAnotherDocumentAndPasteThere) {
    Open("BT /F1 12 Tf 30 150 Td (Moved) Tj ET 1 0 0 RG 20 40 m 80 60 l S");
    Select(doc());
    const std::string before = Content();
    Trigger("CopytoOtherFile");
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(doc().flags.modifieddocument);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(kObjectClipboardType));
    EXPECT_EQ(data->data(kObjectClipboardType), data->data(kPdfClipboardType));
    const QByteArray pdf = data->data(kObjectClipboardType);
    const fs::path clip = folder.path() / "clip.pdf";
    std::ofstream(clip, std::ios::binary).write(pdf.constData(), pdf.size());
    EXPECT_EQ(std::system(("qpdf --check '" + clip.string() + "' >/dev/null").c_str()), 0);

    // Another document: its page gets the text and the line, selected, and it is modified.
    Open("0 0 1 rg 200 20 40 40 re f", "other.pdf");
    Trigger("PasteFromOtherFile");
    EXPECT_EQ(doc().pages.count, 1u);
    EXPECT_TRUE(doc().flags.modifieddocument);
    EXPECT_EQ(Kinds(false), (std::vector<int>{kObjText, kObjPath, kObjPath}));
    EXPECT_EQ(Kinds(true), (std::vector<int>{kObjText, kObjPath}));
    EXPECT_NE(Content().find("(Moved)"), std::string::npos);

    // Data that is no PDF file pastes nothing.
    const std::string pasted = Content();
    auto* junk = new QMimeData;
    junk->setData(kObjectClipboardType, "not a pdf file");
    QApplication::clipboard()->setMimeData(junk);
    Trigger("PasteFromOtherFile");
    EXPECT_EQ(Content(), pasted);
    EXPECT_EQ(doc().pages.count, 1u);
}

TEST_F(ObjectCommandsTest, SelectionCommandsOfTheMenu) {
    Open("1 0 0 rg 20 20 40 40 re f 0 0 1 rg 30 30 40 40 re f");
    // The first square, selected, comes on top.
    Select(doc(), [](const ttext& t) { return !t.path.empty() && t.path.front().endx < 25; });
    Trigger("BringSelectedToTop");
    const std::string top = Content();
    EXPECT_LT(top.find("30 30 40 40 re"), top.rfind("20 20"));

    // Only the selection stays.
    Trigger("DeleteallexceptSelected");
    EXPECT_EQ(Kinds(false), std::vector<int>{kObjPath});
    EXPECT_EQ(Content().find("30 30 40 40 re"), std::string::npos);
}

TEST_F(ObjectCommandsTest, OpacityOnlyOnOkAndPrintMarks) {
    Open("1 0 0 rg 20 20 40 40 re f");
    Select(doc());
    const std::string before = Content();
    WhenShown<TOpaCityForm>([](TOpaCityForm& d) { d.reject(); });
    Trigger("OpaCityBtn");
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(doc().objectedit.FOpa, 100);

    WhenShown<TOpaCityForm>([](TOpaCityForm& d) {
        d.fillEdit()->setValue(40);
        d.accept();
    });
    Trigger("OpaCityBtn");
    EXPECT_EQ(doc().objectedit.FOpa, 40);
    EXPECT_NE(Content(), before);
    EXPECT_NE(Content().find(" gs"), std::string::npos);
    EXPECT_TRUE(doc().flags.modifieddocument);

    Trigger("AddPrintMarksCheck");
    // Eight marks: two at each corner of the page box.
    int lines = 0;
    const std::string c = Content();
    for (size_t at = c.find(" l"); at != std::string::npos; at = c.find(" l", at + 1)) ++lines;
    EXPECT_GE(lines, 8);
}

TEST_F(ObjectCommandsTest, ColourConversionsOfTheWholeDocument) {
    Open("1 0 0 rg 20 20 40 40 re f 0.2 0.2 0.2 rg 80 20 40 40 re f");
    Trigger("ConvertToCMYK");
    EXPECT_EQ(Content().find(" rg"), std::string::npos) << Content();
    EXPECT_NE(Content().find(" k"), std::string::npos) << Content();
    Trigger("ConvertToRGB");
    EXPECT_NE(Content().find(" rg"), std::string::npos) << Content();
}

TEST_F(ObjectCommandsTest, TheGreyConversionTakesThePicturesAlong) {
    // The editing tests' file: a 2 x 2 true-colour picture as /Im1.
    const fs::path file = folder.path() / "picture.pdf";
    std::ofstream(file, std::ios::binary) << BuildPdf({"q 20 0 0 20 50 50 cm /Im1 Do Q"});
    ASSERT_TRUE(form->OpenFile(file.string()));
    QTest::qWait(20);
    Trigger("Action2");
    int32_t grey = 0;
    for (const TBild& b : doc().pictures.bilder) {
        if (b.isform || !b.di.poi) continue;
        EXPECT_EQ(DibBitCount(b.di), 8);
        grey += b.changed;
    }
    EXPECT_EQ(grey, 1);
    EXPECT_TRUE(doc().flags.modifieddocument);
}

TEST_F(ObjectCommandsTest, PaletteColoursAndFillModesGoToTheSelection) {
    Open("1 0 0 rg 0 0 1 RG 20 20 40 40 re S 80 20 40 40 re f");
    Select(doc(), [](const ttext& t) { return !t.path.empty() && t.path.front().endx < 25; });
    const std::optional<uint32_t> picked = PaletteColourAt(5, 5);
    ASSERT_TRUE(picked);
    form->palettePanel().PalPaintBoxMouseDown(Qt::RightButton, 5, 5);
    EXPECT_EQ(doc().objectedit.Shape2, *picked);
    EXPECT_EQ(Content().find("1 0 0 rg 0 0 1 RG 20 20 40 40 re S"), std::string::npos) << Content();
    Trigger("FilledBorderCheck");
    std::string c = Content();
    std::erase(c, '\r');
    // The first square is filled in the picked colour and stroked; the second is as it was.
    EXPECT_NE(c.find("20 20 40 40 re b"), std::string::npos) << c;
    EXPECT_NE(c.find("80 20 40 40 re f"), std::string::npos) << c;
    EXPECT_TRUE(doc().flags.modifieddocument);
}

TEST_F(ObjectCommandsTest, UngroupSplitsTheSelectedPath) {
    Open("0 0 1 RG 20 20 m 60 20 l 100 100 m 140 100 l 140 140 l S");
    ASSERT_EQ(Kinds(false).size(), 1u);
    Trigger("UngroupAllAction");
    EXPECT_EQ(Kinds(false).size(), 2u);
    Select(doc());
    Trigger("SplitIntoLinesAction");
    EXPECT_EQ(Kinds(false).size(), 3u);
}

// Waits, keeping the window's events going, until one of the files exists; the one found, or
// nothing after two minutes (two sanitized windows start slowly on a loaded machine).
std::optional<fs::path> WaitForFile(const std::vector<fs::path>& files) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        for (const fs::path& f : files)
            if (fs::exists(f)) return f;
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        QTest::qWait(50);
    }
}

// Writes the file when the scope ends, however it ends (a failed assertion returns early), so
// that the other program stops waiting at once instead of at its deadline.
class WrittenOnExit {
public:
    explicit WrittenOnExit(fs::path file) : file_(std::move(file)) {}
    ~WrittenOnExit() { std::ofstream(file_) << "1"; }
    WrittenOnExit(const WrittenOnExit&) = delete;
    WrittenOnExit& operator=(const WrittenOnExit&) = delete;

private:
    fs::path file_;
};

// One side of the round trip between two running programs, started by the test below on a
// virtual X display: HALVORA_CLIP_ROLE "copy" or "paste", HALVORA_CLIP_DIR the shared folder.
// "copied" says the copying program owns the clipboard, "copy-ended" that it gave up or is done;
// "paste-ended" that the pasting program is done, whatever the outcome.
TEST(ClipboardProcess, Role) {
    const char* role = std::getenv("HALVORA_CLIP_ROLE");
    const char* dir = std::getenv("HALVORA_CLIP_DIR");
    if (!role || !dir) GTEST_SKIP() << "a side of the round trip between two programs";
    const fs::path folder(dir);
    ScratchFolder program;
    if (std::string_view(role) == "copy") {
        const WrittenOnExit ended(folder / "copy-ended");
        auto form = ShownForm(program);
        ASSERT_TRUE(form->OpenFile((folder / "a.pdf").string()));
        Select(form->doc());
        ASSERT_TRUE(CopytoOtherFileExecute(*form));
        // Setting the data makes this program the selection's owner at the display before it
        // returns (a round trip): from here the other program can ask for the data.
        ASSERT_TRUE(QApplication::clipboard()->ownsClipboard());
        std::ofstream(folder / "copied") << "1";
        // The clipboard's owner answers the other program until it is done.
        const auto done = WaitForFile({folder / "paste-ended"});
        EXPECT_TRUE(done) << "the pasting program did not end";
        return;
    }
    const WrittenOnExit ended(folder / "paste-ended");
    auto form = ShownForm(program);
    ASSERT_TRUE(form->OpenFile((folder / "b.pdf").string()));
    const auto copied = WaitForFile({folder / "copied", folder / "copy-ended"});
    ASSERT_TRUE(copied) << "the copying program did not start";
    ASSERT_EQ(copied->filename(), "copied") << "the copying program gave up";
    // A reader waits a few seconds for the owner's answer; a loaded owner may answer later, and
    // then the clipboard is asked again.
    QByteArray bytes;
    EXPECT_TRUE(QTest::qWaitFor([&bytes] { return !(bytes = ClipboardPdf()).isEmpty(); }, 60000))
        << "no PDF on the clipboard";
    const bool pasted = PasteFromOtherFileExecute(*form);
    EXPECT_TRUE(pasted) << "clipboard bytes: " << bytes.size();
    if (pasted) SaveBtnClick(form->doc(), (folder / "out.pdf").string());
}

TEST(ClipboardAcrossProcesses, CopyInOneProgramPasteInAnother) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ScratchFolder folder;
    std::ofstream(folder.path() / "a.pdf", std::ios::binary)
        << OnePagePdf("BT /F1 12 Tf 30 150 Td (Moved) Tj ET 1 0 0 RG 20 40 m 80 60 l S");
    std::ofstream(folder.path() / "b.pdf", std::ios::binary) << OnePagePdf("0 0 1 rg 200 20 40 40 re f");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The two programs run the one case their filter names, whatever part of the window tests this
    // process runs (gtest's sharding variables would hand that case to another part). A side held
    // up (a message box nobody answers) is ended after four minutes, and its status says so.
    const std::string side = "timeout -k 10 240 env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX HALVORA_TEST_PLATFORM=xcb HALVORA_CLIP_DIR='" +
                             folder.path().string() + "' '" + self + "' --gtest_filter=ClipboardProcess.Role";
    // Both programs' exit statuses count: the shell's plain wait would hide the copying one's.
    const fs::path log = folder.path() / "sides.log";
    const std::string command = "xvfb-run -a sh -c \"HALVORA_CLIP_ROLE=copy " + side + " & copy=\\$!; HALVORA_CLIP_ROLE=paste " +
                                side + "; paste=\\$?; wait \\$copy; copy=\\$?; echo copy exited \\$copy, paste exited \\$paste; "
                                "[ \\$copy = 0 ] && [ \\$paste = 0 ]\" >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << output;
    const fs::path out = folder.path() / "out.pdf";
    ASSERT_TRUE(fs::exists(out)) << output;
    EXPECT_EQ(std::system(("qpdf --check '" + out.string() + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("pdftotext '" + out.string() + "' - | grep -q Moved").c_str()), 0);
    EXPECT_EQ(std::system(("test \"$(qpdf --show-npages '" + out.string() + "')\" = 1").c_str()), 0);
}

}  // namespace
}  // namespace halvora
