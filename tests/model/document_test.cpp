// The document state's own services: emptying it, clearing selections, progress, record copies and
// stepping back through the undo ring.
#include "model/clear_all.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/progress_status.h"
#include "model/record_copy.h"
#include "model/undo_ring.h"
#include "edit/undo_states.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <memory>

namespace halvora {
namespace {

using Bytes = std::vector<uint8_t>;

// Lets a test write content as a string literal where the document holds it as raw bytes.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Every test gets a fresh document running on headless services, so nothing carries over between
// tests. The helpers fill pages and objects directly, without opening a file, and the tests then
// call the document functions on that state.
class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() : doc_(std::make_unique<DocumentState>(hs.services())), doc(*doc_) {}

    // Content and contentlen are set together because the document stores the length apart from
    // the bytes. The page is marked loaded since the undo command refuses a page whose loaded flag
    // is off.
    TPageRec& AddPage(std::string_view content = "") {
        TPageRec& page = *doc.pages.Add();
        page.content = B(content);
        page.contentlen = static_cast<int32_t>(content.size());
        page.loaded = true;
        return page;
    }
    // The page number is 1-based and stored unchecked, so a test can also place an object on a
    // page that does not exist.
    ttext& AddObject(int32_t page, bool selected, bool highlighted) {
        ttext& t = *doc.texte.Add();
        t.page = page;
        t.selected = selected;
        t.highlighted = highlighted;
        return t;
    }
    // Sets page p's (1-based) content and records the state.
    void Change(int32_t p, std::string_view content) {
        TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        page.content = B(content);
        page.contentlen = static_cast<int32_t>(content.size());
        // Recording comes last: the state saved is the page as it stands after the change, and the
        // state to go back to is the one an earlier save recorded.
        SaveForUndo(doc, p);
    }
    // Reading the content also checks the stored length, so an undo that brought back the bytes
    // but not contentlen would fail in any test that reads the page through here.
    std::string Content(int32_t p) {
        const TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        EXPECT_EQ(page.contentlen, static_cast<int32_t>(page.content.size()));
        return std::string(page.content.begin(), page.content.end());
    }

    // The order of these members matters. The document is built from the services of hs, and the
    // reference binds to what doc_ owns, so each must exist before the next; on destruction the
    // document goes before its services.
    HeadlessServices hs;
    std::unique_ptr<DocumentState> doc_;
    DocumentState& doc;
};

TEST_F(DocumentTest, ClearAllEmptiesTheDocumentButNotTheProgramData) {
    AddPage("q Q").comments.Add()->text = u"note";
    AddPage();
    doc.fontrecords.fonts.Add();
    AddObject(1, true, false);
    doc.Ltexte.Add();
    doc.copytexte.Add();
    doc.flags.EditPaste1 = doc.flags.PasteinBackBtn = doc.flags.PasteInPlaceBtn = true;
    doc.undo.undopages = {0, 1};
    doc.undo.EditUndogobacktothesavedstate1 = true;
    doc.interp.needloading = true;
    doc.ocprops.ocgs.Add();
    doc.ocprops.ocddir.listmode = 1;
    doc.catalog.pagessetted = true;
    doc.nametrees.DestNames.Add();
    // The list of last opened files belongs to the program, not to the document, so it must still
    // have its one entry after both rounds below.
    doc.program.lastopen = {"/d/a.pdf"};

    for (int round = 0; round < 2; ++round) {  // a second run on the empty document is harmless
        ClearAll(doc);
        EXPECT_EQ(doc.pages.count, 0u);
        EXPECT_EQ(doc.apage, nullptr);
        EXPECT_EQ(doc.fontrecords.fonts.count, 0u);
        EXPECT_EQ(doc.texte.count, 0u);
        EXPECT_EQ(doc.Ltexte.count, 0u);
        EXPECT_EQ(doc.copytexte.count, 0u);
        EXPECT_FALSE(doc.flags.EditPaste1 || doc.flags.PasteinBackBtn || doc.flags.PasteInPlaceBtn);
        EXPECT_TRUE(doc.undo.undopages.empty());
        EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
        EXPECT_FALSE(doc.interp.needloading);
        EXPECT_EQ(doc.ocprops.ocgs.count, 0u);
        EXPECT_EQ(doc.ocprops.ocddir.listmode, 0);
        EXPECT_FALSE(doc.catalog.pagessetted);
        // This list ends with one entry, not none, and the second round must not add another.
        EXPECT_EQ(doc.nametrees.DestNames.count, 1u);
        EXPECT_EQ(doc.program.lastopen.size(), 1u);
    }
}

// The result tells whether anything was selected: a selected object or a page with a nonzero
// acomment counts, a highlighted object does not. Both object flags are cleared in either case.
TEST_F(DocumentTest, DeHighlightAllClearsSelectionsAndMarksOtherPages) {
    EXPECT_FALSE(DeHighlightAll(doc));  // nothing open

    for (int i = 0; i < 3; ++i) AddPage();
    // The current page is 1-based too, so this is pages[0] in the checks below.
    doc.view.pageed = 1;
    AddObject(1, true, true);
    AddObject(2, false, true);
    AddObject(3, true, false);
    // With three pages, 7 must not be used as an index when pages are marked for repainting, yet
    // the object still has to lose its selection.
    AddObject(7, true, false);  // a page number the document does not have
    EXPECT_TRUE(DeHighlightAll(doc));
    for (const ttext& t : doc.texte) {
        EXPECT_FALSE(t.selected);
        EXPECT_FALSE(t.highlighted);
    }
    EXPECT_FALSE(doc.pages[0].needsrepaint);  // the current page: the caller repaints it
    EXPECT_FALSE(doc.pages[1].needsrepaint);  // only highlighted
    EXPECT_TRUE(doc.pages[2].needsrepaint);

    AddObject(2, false, true);
    EXPECT_FALSE(DeHighlightAll(doc));  // highlighting alone is no selection

    // A selected comment differs from a selected object: its page is marked for repainting even
    // though it is the current one.
    doc.pages[0].acomment = 2;
    EXPECT_TRUE(DeHighlightAll(doc));
    EXPECT_EQ(doc.pages[0].acomment, 0);
    EXPECT_TRUE(doc.pages[0].needsrepaint);
}

TEST_F(DocumentTest, CommentsOfOtherPagesLoseTheirSelection) {
    for (int i = 0; i < 3; ++i) AddPage().acomment = 1;
    // The page to spare is given 1-based, so pages[1] keeps its selection and needs no repaint.
    DeHighlightCommentsOtherThanThisPage(doc, 2);
    EXPECT_EQ(doc.pages[0].acomment, 0);
    EXPECT_EQ(doc.pages[1].acomment, 1);
    EXPECT_EQ(doc.pages[2].acomment, 0);
    EXPECT_TRUE(doc.pages[0].needsrepaint);
    EXPECT_FALSE(doc.pages[1].needsrepaint);
}

TEST_F(DocumentTest, ModifiedState) {
    SetStateToModified(doc);
    EXPECT_TRUE(doc.flags.modifieddocument);
    SetStateToNotModified(doc);
    EXPECT_FALSE(doc.flags.modifieddocument);
}

TEST_F(DocumentTest, ProgressIsIgnoredWhileAPageRenders) {
    SetProStatus(doc, 40);
    EXPECT_EQ(hs.progress.lastStep(), 40);
    EXPECT_EQ(doc.view.StatusPosition, 40);
    // During a paint the call must leave both the visible bar and the stored position at 40.
    doc.flags.inpaint = true;
    SetProStatus(doc, 90);
    EXPECT_EQ(hs.progress.lastStep(), 40);
    EXPECT_EQ(doc.view.StatusPosition, 40);
    doc.flags.inpaint = false;
    SetProStatus(doc, 0);  // a new operation starts the bar again
    EXPECT_EQ(hs.progress.lastStep(), 0);
}

TEST_F(DocumentTest, CommentCopyIsIndependentOfItsSource) {
    TComment source;
    source.text = u"value";
    source.texts.Edit().dastring = u"/DA (/Helv 0 Tf 0 g)";
    source.comobj = 12;
    source.calcorder = 3;
    source.ischecked = true;
    source.quads.Add()->x1 = 1;
    EditLists(source).opts.Add()->text = u"choice";
    source.apps.Add()->statename = u"/On";
    EditLists(source).ink.Add()->x = 2;
    EditLists(source).ckids.Add()->obj = 5;

    TComment copy;
    // The copy is then changed in its own text, in the texts reached through Edit, in the lists
    // reached through EditLists and in its quads. Should any of these be shared after copying, the
    // write has to separate them first, or the source would change too.
    CopyComment(source, copy, false);
    copy.text = u"changed";
    copy.texts.Edit().dastring = u"/DA (/Helv 12 Tf 0 g)";
    EditLists(copy).opts[0].text = u"other";
    copy.quads.Clear();
    EXPECT_EQ(source.text, u"value");
    EXPECT_EQ(source.texts->dastring, u"/DA (/Helv 0 Tf 0 g)");
    EXPECT_EQ(ListsOf(source).opts[0].text, u"choice");
    EXPECT_EQ(source.quads.count, 1u);

    // Taken after the first copy was altered, with the last argument true, this copy must carry
    // the source's original values, down to its nested lists.
    TComment again;
    CopyComment(source, again, true);
    EXPECT_EQ(again.comobj, 12);
    EXPECT_EQ(again.calcorder, 3);
    EXPECT_EQ(again.texts->dastring, u"/DA (/Helv 0 Tf 0 g)");
    EXPECT_TRUE(again.ischecked);
    EXPECT_EQ(again.apps[0].statename, u"/On");
    EXPECT_EQ(ListsOf(again).ink[0].x, 2);
    EXPECT_EQ(ListsOf(again).ckids[0].obj, 5);
}

TEST_F(DocumentTest, UndoStepsBackThroughPagesNewestFirst) {
    for (int i = 0; i < 3; ++i) AddPage("base" + std::to_string(i + 1));
    for (int p = 1; p <= 3; ++p) SaveForUndo(doc, p);  // the base states are no changes
    EXPECT_TRUE(doc.undo.undopages.empty());
    EXPECT_FALSE(UndoPossible(doc));

    // Page 3 changes before page 1, so the undo order below can only come from the order of the
    // changes, not from the page numbers.
    Change(3, "three");
    Change(1, "one");
    EXPECT_TRUE(doc.undo.EditUndogobacktothesavedstate1);
    ReStoreFromUndo(doc);
    EXPECT_EQ(Content(1), "base1");
    EXPECT_EQ(Content(3), "three");
    // The entry for page 3 is still waiting, so the command stays enabled until the second undo.
    EXPECT_TRUE(doc.undo.EditUndogobacktothesavedstate1);
    ReStoreFromUndo(doc);
    EXPECT_EQ(Content(3), "base3");
    EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
    ReStoreFromUndo(doc);  // nothing recorded: nothing happens
    EXPECT_EQ(Content(3), "base3");
}

// No base state is saved here, so v0 becomes the base and 25 saves give 24 entries. The ring holds
// 20 states, v5 to v24; stepping from v24 back to v5 takes 19 undos and leaves 24 - 19 = 5
// entries.
TEST_F(DocumentTest, FullRingKeepsNineteenUndoableChanges) {
    AddPage();
    for (int i = 0; i < 25; ++i) Change(1, "v" + std::to_string(i));
    EXPECT_EQ(doc.pages[0].undocount, 20);
    EXPECT_EQ(doc.undo.undopages.size(), 24u);
    int undone = 0;
    // The loop has to ask UndoPossible rather than test undopages for emptiness, because entries
    // remain when the page has no older state left.
    while (UndoPossible(doc)) {
        ReStoreFromUndo(doc);
        ++undone;
    }
    EXPECT_EQ(undone, 19);
    EXPECT_EQ(Content(1), "v5");
    EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
    EXPECT_EQ(doc.undo.undopages.size(), 5u);  // entries outlive the states they named
}

TEST_F(DocumentTest, UndoRestoresAnnotationsSelectionAndBoxes) {
    TPageRec& page = AddPage("c");
    page.comments.Add()->text = u"first";
    page.acomment = 1;
    page.mediabox = {0, 0, 100, 200};
    SaveForUndo(doc, 1);

    page.comments[0].text = u"edited";
    page.comments.Add()->text = u"second";
    page.acomment = 2;
    page.mediabox = {0, 0, 300, 400};
    page.cropbox = {10, 10, 20, 20};
    page.croppresent = true;
    // The page now has two states: slot 0 with one comment and the small box, slot 1 with the
    // edits. Undo must bring back slot 0 whole, including the absent crop box.
    SaveForUndo(doc, 1);

    ReStoreFromUndo(doc);
    ASSERT_EQ(page.comments.count, 1u);
    EXPECT_EQ(page.comments[0].text, u"first");
    EXPECT_EQ(page.acomment, 1);
    EXPECT_EQ(page.mediabox.x2, 100);
    EXPECT_EQ(page.mediabox.y2, 200);
    EXPECT_FALSE(page.croppresent);
    // The undone state is released: the count falls to 1 and slot 1 keeps neither comments nor
    // content.
    EXPECT_EQ(page.undocount, 1);
    EXPECT_EQ(page.undo().undocoms[1], nullptr);
    EXPECT_TRUE(page.undo().undobuf[1].empty());
}

// Comparing the slots' pointers shows the sharing: equal means one set of annotations serves both
// states. Slots 0 to 3 hold the contents a, b, c and d.
TEST_F(DocumentTest, UndoStatesShareUnchangedAnnotationsAndCopyChangedOnes) {
    TPageRec& page = AddPage("a");
    TComment& note = *page.comments.Add();
    note.quads.Add()->x1 = 1;
    note.apps.Add()->statename = u"/On";
    note.apps[0].objects.Add();  // interpreted objects are rebuilt after an undo, not kept
    SaveForUndo(doc, 1);

    Change(1, "b");  // the content changes, the annotations do not
    EXPECT_EQ(page.undo().undocoms[1], page.undo().undocoms[0]);

    // The change lies inside a nested list, so finding it takes a comparison that goes deeper than
    // the comment's own fields. The appearance name below tests the same for apps.
    page.comments[0].quads[0].x1 = 2;
    Change(1, "c");
    EXPECT_NE(page.undo().undocoms[2], page.undo().undocoms[1]);

    page.comments[0].apps[0].statename = u"/Off";
    Change(1, "d");
    EXPECT_NE(page.undo().undocoms[3], page.undo().undocoms[2]);

    ReStoreFromUndo(doc);
    EXPECT_EQ(Content(1), "c");
    EXPECT_EQ(page.comments[0].apps[0].statename, u"/On");
    EXPECT_EQ(page.comments[0].quads[0].x1, 2);
    // These two undos pass through b to a. Slots 0 and 1 share their annotations, so freeing slot
    // 1 must leave those of slot 0 usable.
    ReStoreFromUndo(doc);
    ReStoreFromUndo(doc);
    EXPECT_EQ(Content(1), "a");
    EXPECT_EQ(page.comments[0].quads[0].x1, 1);
    EXPECT_EQ(page.undo().undocoms[1], nullptr);
}

TEST_F(DocumentTest, UndoOfAPageThatIsGoneOnlyDropsTheEntry) {
    AddPage("a");
    SaveForUndo(doc, 1);
    Change(1, "b");
    // The entry for page 1 outlives the page, so undo has to check the page number before it
    // touches the page.
    doc.pages.Clear();
    ReStoreFromUndo(doc);
    EXPECT_TRUE(doc.undo.undopages.empty());
    EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
}

TEST_F(DocumentTest, UndoCommandInterpretsTheRestoredPageWithoutRecordingIt) {
    AddPage("0 0 m 10 10 l S");
    SaveForUndo(doc, 1);
    Change(1, "0 0 m 10 10 l S 5 5 m 20 20 l S 1 1 m 2 2 l S");
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");
    // One state is left, so interpreting the restored page did not save it as a new change.
    EXPECT_EQ(doc.pages[0].undocount, 1);
    EXPECT_TRUE(doc.undo.undopages.empty());
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_TRUE(doc.pages[0].needsrepaint);
    EXPECT_FALSE(doc.undo.nosaveundo);
    // No object existed before the command, so the paths counted come from its own interpretation.
    // The restored content strokes one line; the undone content would have given three.
    int paths = 0;
    for (const ttext& t : doc.texte) paths += t.page == 1 && t.objtyp == kObjPath && !IsStateMarker(t);
    EXPECT_EQ(paths, 1);
}

TEST_F(DocumentTest, UndoCommandRefusesAPageWithoutDecodedContent) {
    AddPage("a");
    SaveForUndo(doc, 1);
    Change(1, "b");
    // Cleared only after the change was recorded, so an undo is available and the flag alone
    // causes the refusal.
    doc.pages[0].loaded = false;
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0], u"The content of the page could not be decoded!");
    EXPECT_EQ(Content(1), "b");
    // The entry is kept, so the refused step is not lost, and the document does not count as
    // modified.
    EXPECT_EQ(doc.undo.undopages.size(), 1u);
    EXPECT_FALSE(doc.flags.modifieddocument);
}

}  // namespace
}  // namespace halvora
