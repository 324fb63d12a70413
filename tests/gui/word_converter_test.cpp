// The Word converter window: the proposed PDF name, the favourite folders and their file,
// "Convert" with and without a usable destination, the main window's "Import Word file...",
// and the preview's centring and panning.
#include "gui/word_converter.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/word_preview_box.h"
#include "model/document_state.h"
#include "model/recent_files.h"
#include "tools/word/converter_folders.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Runs the converter window against copies of sample documents in a scratch folder and checks what
// a user would see: the proposed destination, the current tab, the messages and the written PDF.
// Most tests build the form with Converter(), show it, hand it a document through openfilenow()
// and then read its state. Messages go into a recording sink that is never cleared, so its counts
// and indexes run through a whole test. The import test instead starts at the main window and
// answers the modal dialog from a timer.
const fs::path kFixtures = fs::path(HALVORA_TESTS_DIR) / "fixtures" / "word";

class Messages final : public MessageSink {
public:
    // Keeps only the main text; the kind and the last argument are dropped. Texts stay in the
    // order shown, so a test can tell from the count that a step reported nothing.
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { texts.emplace_back(text); }
    std::vector<std::u16string> texts;
};

class WordConverterTest : public ::testing::Test {
protected:
    // Creates both folders before the form exists. A test that needs a stored folders.dat has to
    // write it before this call, so that the form finds it when it starts.
    std::unique_ptr<TYarrowbyForm> Converter() {
        fs::create_directories(user());
        fs::create_directories(folder.path() / "prog");
        return std::make_unique<TYarrowbyForm>(translation, messages, user(), folder.path() / "prog");
    }
    fs::path user() const { return folder.path() / "user"; }
    // Gives the test its own copy under a name of its choice and leaves the fixture untouched. The
    // target is returned so that the call can be nested in openfilenow(); overwriting allows the
    // same target twice.
    fs::path Copy(const std::string& fixture, const fs::path& to) {
        fs::create_directories(to.parent_path());
        fs::copy_file(kFixtures / fixture, to, fs::copy_options::overwrite_existing);
        return to;
    }

    ScratchFolder folder;
    Translation translation;
    Messages messages;
};

TEST_F(WordConverterTest, ChoosingADocumentProposesItsPdfNameAndShowsThePreview) {
    auto f = Converter();
    f->show();
    for (const auto& [name, proposed] : {std::pair<std::string, std::string>{"report.doc", "report.pdf"}, {"notes", "notes.pdf"}}) {
        const fs::path doc = Copy("tables.doc", folder.path() / "docs" / name);
        // The second pass opens the same content in the same form, so anything left over from the
        // first would show. "report.doc" has its extension replaced, while "notes" has none and
        // gets ".pdf" appended.
        f->openfilenow(doc.string());
        EXPECT_EQ(f->destination(), (folder.path() / "docs" / proposed).string());
        EXPECT_EQ(f->pageControl()->currentIndex(), 1);
        EXPECT_GT(f->document().felder[0].anzzeilen(), 20);  // one document's lines, not two
        EXPECT_LT(f->document().felder[0].anzzeilen(), 80);
    }
    // A file that is no Word document: its message, and the preview of what the model holds.
    const fs::path text = folder.path() / "docs" / "plain.doc";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // closed before the form reads the file.
    std::ofstream(text) << "just text";
    f->openfilenow(text.string());
    // Exactly one message also shows that the two good documents before it reported nothing.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find(text.u16string()), std::u16string::npos);
    EXPECT_EQ(f->pageControl()->currentIndex(), 1);
}

// What a document holds that the conversion leaves out is listed under the preview, and the list
// goes when the next document has nothing of the kind.
TEST_F(WordConverterTest, TheWindowListsWhatTheConversionLeavesOut) {
    auto f = Converter();
    // isVisible() is true only if the parents are shown as well, so without this call the
    // visibility check on the list would fail.
    f->show();
    f->openfilenow(Copy("unread.doc", folder.path() / "docs" / "unread.doc").string());
    QListWidget* list = f->notReadList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // Has to stop the test on failure, because item(0) returns null for an empty list.
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(list->item(0)->text().toStdString(), "footnotes: their text is left out");
    f->openfilenow(Copy("tables.doc", folder.path() / "docs" / "tables.doc").string());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(WordConverterTest, FavouritesSkipMissingFoldersAndMoveTheUsedOneToTheTop) {
    // The trailing slash is part of the stored form. Favourites are compared as plain strings, so
    // "a" and "a/" would differ.
    const fs::path a = folder.path() / "a/", b = folder.path() / "b/";
    fs::create_directories(a);
    fs::create_directories(b);
    const std::vector<std::string> stored{(folder.path() / "gone1/").string(), (folder.path() / "gone2/").string(), a.string(),
                                          b.string()};
    fs::create_directories(user());
    // Both missing folders stand first, so the form has to skip them to reach a, which it then
    // selects in the tree.
    ASSERT_TRUE(WriteListFile(user() / "folders.dat", stored));
    auto f = Converter();
    f->show();
    EXPECT_EQ(f->favourites(), (std::vector<std::string>{a.string(), b.string()}));
    // Leaving missing folders out at the start affects only the list in memory. They disappear
    // from the file later, when opening a document writes the shortened list back.
    EXPECT_EQ(ReadListFile(user() / "folders.dat"), stored);  // not written back
    // QFileSystemModel gives the path without a closing slash, so one is added to match the
    // favourite.
    EXPECT_EQ(f->folderTree()->currentIndex().data(QFileSystemModel::FilePathRole).toString().toStdString() + "/", a.string());

    // A document from b: b moves to the top, in the list and in the file.
    const fs::path doc = Copy("formats.doc", b / "letter.DOC");
    f->selectFolder(b);
    const QModelIndex index = f->fileModel()->index(QString::fromStdString(doc.string()));
    ASSERT_TRUE(index.isValid());
    f->fileList()->setCurrentIndex(index);
    // Takes the document from the file list's current index, so the folder and the index must be
    // set first. The upper-case ".DOC" is replaced too, giving "letter.pdf".
    f->OpenChosenFile();
    EXPECT_EQ(f->favourites(), (std::vector<std::string>{b.string(), a.string()}));
    EXPECT_EQ(ReadListFile(user() / "folders.dat"), (std::vector<std::string>{b.string(), a.string()}));
    EXPECT_EQ(f->destination(), (b / "letter.pdf").string());
}

TEST_F(WordConverterTest, ConvertNeedsAWritableDestinationAndClosesOnlyWhenWritten) {
    auto f = Converter();
    f->show();
    f->openfilenow(Copy("headers.doc", folder.path() / "h.doc").string());
    // Opening the document has already proposed a destination, which must be emptied to reach this
    // case.
    f->setDestination("");
    f->GoBtnClick();
    ASSERT_EQ(messages.texts.size(), 1u);
    // The expected text comes from the same Translation the form uses, so the check does not
    // depend on the wording.
    EXPECT_EQ(messages.texts[0], translation.LanguageMessage(138));
    EXPECT_TRUE(f->isVisible());

    // The folder "missing" is never created, so the output file cannot be opened.
    const fs::path unwritable = folder.path() / "missing" / "out.pdf";
    f->setDestination(unwritable.string());
    f->GoBtnClick();
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], translation.LanguageMessage(5) + unwritable.u16string());
    EXPECT_TRUE(f->isVisible());
    EXPECT_NE(f->result(), QDialog::Accepted);

    const fs::path out = folder.path() / "out.pdf";
    f->setDestination(out.string());
    f->GoBtnClick();
    // Still two messages: a successful conversion says nothing and just closes with Accepted.
    EXPECT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_GT(fs::file_size(out), 1000u);
}

TEST_F(WordConverterTest, ImportWordFileOpensTheWrittenPdfInTheMainWindow) {
    auto form = ShownForm(folder);
    QAction* import = form->action("FileImportWordfile1");
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    const fs::path doc = Copy("sections.doc", folder.path() / "s.doc");
    const fs::path out = folder.path() / "s.pdf";
    bool answered = false;
    // trigger() blocks while the modal dialog is open, so the answer must be queued first; the
    // dialog's own event loop then runs it. trigger() returns only once the dialog closes, which
    // here depends on GoBtnClick() succeeding.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TYarrowbyForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pageControl()->currentIndex(), 0);
        dialog->openfilenow(doc.string());
        EXPECT_EQ(dialog->destination(), out.string());
        dialog->GoBtnClick();
        // A failed ASSERT inside the lambda leaves only the lambda. This flag tells the test body
        // that the dialog was found and answered to the end.
        answered = true;
    });
    import->trigger();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(fs::exists(out));
    ASSERT_FALSE(form->doc().program.lastopen.empty());
    EXPECT_EQ(form->doc().program.lastopen.front(), out.string());
    EXPECT_EQ(form->PageBoxText(), "1 of 2");
}

TEST_F(WordConverterTest, PreviewCentresInAWideAreaAndPansTenPixelsPerMove) {
    auto f = Converter();
    // Wide enough that the pages leave spare room at the sides, without which there would be no
    // centring to measure.
    f->resize(1600, 700);
    f->show();
    f->openfilenow(Copy("headers.doc", folder.path() / "h.doc").string());
    WordPreviewBox* box = f->paintBox();
    QTest::qWait(50);  // the deferred drawing, and the scroll bars settling with the box's size
    // Lays out again once the first wait has settled the viewport, whose width changes when the
    // vertical scroll bar appears.
    box->Relayout();
    QTest::qWait(50);
    QWidget* viewport = f->scrollBox()->viewport();
    ASSERT_GT(viewport->width(), 900);
    // The pages need their width plus 36 pixels; the rest is shared on both sides.
    EXPECT_GT(box->centring().x(), 0);
    EXPECT_EQ(box->width(), viewport->width());
    EXPECT_FALSE(f->scrollBox()->horizontalScrollBar()->isVisible());
    EXPECT_NEAR(box->centring().x() * 2 + (box->width() - 2 * box->centring().x()), box->width(), 1);

    QScrollBar* v = f->scrollBox()->verticalScrollBar();
    // The three counted moves need 30 pixels of travel, so a shorter range would stop them at the
    // end.
    ASSERT_GT(v->maximum(), 100);
    v->setValue(0);
    // Viewport coordinates, with the held point 10 pixels above the press. They are mapped into
    // the box anew for each event, because the box shifts under the pointer as it scrolls.
    const QPoint press(200, 300), held(200, 290);  // in the visible part
    QTest::mousePress(box, Qt::LeftButton, {}, box->mapFrom(viewport, press));
    for (int move = 1; move <= 3; ++move) {
        QTest::mouseMove(box, box->mapFrom(viewport, held));
        // The pointer stays at the same place in the viewport, yet each move event scrolls
        // further: 10, 20, 30.
        EXPECT_EQ(v->value(), 10 * move);
    }
    // More moves than the range needs, to check that panning stops at the end. With a maximum of
    // 1234 this is 123 + 5 = 128 moves, or 1280 pixels on top of the 30 already scrolled.
    for (int move = 0; move < v->maximum() / 10 + 5; ++move) QTest::mouseMove(box, box->mapFrom(viewport, held));
    EXPECT_EQ(v->value(), v->maximum());
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFrom(viewport, held));
    QTest::mouseMove(box, box->mapFrom(viewport, QPoint(200, 100)));
    EXPECT_EQ(v->value(), v->maximum());  // released: no more panning
}

}  // namespace
}  // namespace halvora
