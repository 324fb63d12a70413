// Objects between documents through a one-page PDF file: the copy leaves its document as it was,
// the paste puts the objects at the same place in another one, and bad data changes nothing.
#include "pdf/content/content_splice.h"
#include "document/object_clipboard.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "edit/undo_states.h"
#include "pdf/content/interpreter_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

namespace halvora {
namespace {

using testing::EditFixture;
using testing::Shell;

// The selectable records of page n: kind and where each lies (first point, run start, origin).
struct Placed {
    int kind;
    float x, y;
    bool operator==(const Placed&) const = default;
};

// Collects the places in the order of texte. The result holds copies, so it can be taken before an
// edit and compared after it.
std::vector<Placed> Objects(DocumentState& doc, int32_t n, bool selectedonly) {
    std::vector<Placed> out;
    for (const ttext& t : doc.texte) {
        if (t.page != n || !IsSelectableObject(t) || (selectedonly && !t.selected)) continue;
        // A text record without characters shows nothing and would only upset the counts.
        if (t.objtyp == kObjText && (!t.textobj || t.textobj->codetext.empty())) continue;
        // Elements 4 and 5 of the matrix are its translation, which is where a picture has its
        // origin; paths and text replace it below.
        float x = t.matrix0[4], y = t.matrix0[5];
        if (t.objtyp == kObjPath) {
            if (t.path.empty()) continue;
            x = t.path.front().endx;
            y = t.path.front().endy;
        } else if (t.objtyp == kObjText) {
            x = t.xp;
            y = t.yp;
        }
        out.push_back({t.objtyp, x, y});
    }
    return out;
}

std::string Text(const std::vector<Placed>& v) {
    std::string s;
    for (const Placed& p : v) s += std::to_string(p.kind) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return s;
}

// The lists are taken by value because they are sorted here: only the places matter, not the order
// of the records. The tolerance of 0.01 allows for rounding when coordinates are written as text.
// Objects of one kind should lie clearly apart in x, or rounding could pair the wrong ones. A
// failed size check leaves this function before b is indexed, but the calling test goes on.
void ExpectSamePlaces(std::vector<Placed> a, std::vector<Placed> b) {
    ASSERT_EQ(a.size(), b.size()) << Text(a) << "| " << Text(b);
    const auto order = [](const Placed& p, const Placed& q) {
        return std::tie(p.kind, p.x, p.y) < std::tie(q.kind, q.x, q.y);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_NEAR(a[i].x, b[i].x, 0.01);
        EXPECT_NEAR(a[i].y, b[i].y, 0.01);
    }
}

// Four objects, placed so that a rectangle can pick some of them: text at 30 150, a line from 20
// 40 to 80 60, a picture covering 120 to 140 both ways, and a square from 150 20 to 180 50. The q
// and Q around the picture keep its matrix from scaling the square.
const std::string kSource =
    "BT /F1 12 Tf 30 150 Td (Copied) Tj ET 1 0 0 RG 2 w 20 40 m 80 60 l S q 20 0 0 20 120 120 cm /Im1 Do Q "
    "0 0 1 rg 150 20 30 30 re f";

TEST(ObjectClipboard, CopyWritesOnePageAndLeavesTheDocumentAsItWas) {
    EditFixture a({"0 0 m 1 1 l S", kSource, "0 0 m 2 2 l S"});
    DocumentState& doc = a.doc();
    // Deleted beforehand, so the copy has to bring back each page's own flag; clearing or setting
    // all of them would be noticed below.
    doc.pages[0].deleted = true;
    a.ShowPage(2);
    // Everything but the filled square.
    ASSERT_EQ(SelectInViewRect(doc, RenderBorders(PageViewOf(doc, 2), 10, 10, 145, 195), true), 3);
    // The rectangle ended at x = 145, left of the square at 150, so these are the text, the line
    // and the picture.
    const std::vector<Placed> selected = Objects(doc, 2, true);
    const std::string content = a.Content(2);
    const size_t undo = doc.undo.undopages.size();
    const std::string name = doc.opening.afilename;
    const bool modified = doc.flags.modifieddocument;

    const std::optional<std::string> pdf = CopySelectionAsPdf(doc);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(a.Content(2), content);
    EXPECT_EQ(doc.undo.undopages.size(), undo);
    EXPECT_TRUE(doc.pages[0].deleted);
    EXPECT_FALSE(doc.pages[1].deleted || doc.pages[2].deleted);
    EXPECT_EQ(doc.opening.afilename, name);
    EXPECT_EQ(doc.flags.modifieddocument, modified);
    EXPECT_EQ(Objects(doc, 2, true).size(), 3u);

    const auto file = a.folder() / "clip.pdf";
    std::ofstream(file, std::ios::binary) << *pdf;
    EXPECT_TRUE(Shell("qpdf --check '" + file.string() + "'"));
    auto clip = EditFixture::FromPdf(*pdf);
    ASSERT_EQ(clip->doc().pages.count, 1u);
    // All objects of the reopened file are compared, not just selected ones, so a square copied by
    // mistake would show as a fourth.
    ExpectSamePlaces(Objects(clip->doc(), 1, false), selected);
}

TEST(ObjectClipboard, PasteAddsTheObjectsAtTheSamePlaceSelectedAndKeepsThePages) {
    EditFixture a({kSource});
    ASSERT_GT(SelectInViewRect(a.doc(), RenderBorders(PageViewOf(a.doc(), 1), 0, 0, 200, 200), true), 0);
    const std::vector<Placed> selected = Objects(a.doc(), 1, true);
    const std::optional<std::string> pdf = CopySelectionAsPdf(a.doc());
    ASSERT_TRUE(pdf);

    EditFixture b({"0 1 0 rg 10 10 20 20 re f", "0 0 m 5 5 l S", "0 0 m 6 6 l S"});
    DocumentState& doc = b.doc();
    doc.pages[2].deleted = true;
    const std::vector<Placed> own = Objects(doc, 1, false);
    // The span only points into the string, so pdf has to live until the paste is done.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pdf->data()), pdf->size());
    ASSERT_TRUE(PasteFromPdf(doc, bytes));
    // The count includes the deleted page, so 3 means that the page brought in with the clip has
    // not stayed as a fourth.
    EXPECT_EQ(doc.pages.count, 3u);
    EXPECT_TRUE(doc.pages[2].deleted);
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_EQ(CurrentPageNumber(doc), 1);
    // Just the pasted objects are selected; the page's own square at 10 10 is not among them.
    ExpectSamePlaces(Objects(doc, 1, true), selected);
    std::vector<Placed> all = own;
    all.insert(all.end(), selected.begin(), selected.end());
    ExpectSamePlaces(Objects(doc, 1, false), all);

    // Saved, the file is sound and its first page draws the pasted text and picture.
    doc.pages[2].deleted = false;
    auto saved = b.SaveAndReopen("pasted.pdf");
    EXPECT_TRUE(Shell("qpdf --check '" + (b.folder() / "pasted.pdf").string() + "'"));
    ExpectSamePlaces(Objects(saved->doc(), 1, false), all);
    // Every font and picture name of the page resolves in the saved file.
    for (const ttext& t : saved->doc().texte) {
        if (t.page != 1) continue;
        if (t.objtyp == kObjText) {
            EXPECT_GE(t.fontnr, 0);
        } else if (t.objtyp == kObjPicture) {
            EXPECT_GE(t.bildnr, 0);
        }
    }
    // An independent reader has to find the word on the first page. This and the qpdf check need
    // those command line tools on the machine running the tests.
    EXPECT_TRUE(Shell("pdftotext -f 1 -l 1 '" + (b.folder() / "pasted.pdf").string() + "' - | grep -q Copied"));
}

TEST(ObjectClipboard, DataThatIsNoMergeablePdfChangesNothing) {
    EditFixture b({"0 1 0 rg 10 10 20 20 re f", "0 0 m 5 5 l S"});
    DocumentState& doc = b.doc();
    const std::string content = b.Content(1);
    const std::string second = b.Content(2);
    // Three kinds of bad data: nothing at all, text without a PDF header, and a header with no
    // objects after it.
    for (const std::string& data : {std::string(), std::string("plain text"), std::string("%PDF-1.4\ngarbage only\n")}) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        EXPECT_FALSE(PasteFromPdf(doc, bytes)) << data;
        EXPECT_EQ(doc.pages.count, 2u) << data;
        EXPECT_EQ(b.Content(1), content) << data;
        EXPECT_EQ(b.Content(2), second) << data;
    }
}

TEST(ObjectClipboard, KeepingOnlyTheSelection) {
    EditFixture f({kSource});
    DocumentState& doc = f.doc();
    // Nothing is selected here, so nothing remains and the content shrinks to a single blank.
    ASSERT_TRUE(Remainonlyselection(doc));
    EXPECT_EQ(f.Content(), " ");

    EditFixture g({kSource});
    // The rectangle from 140 10 to 190 60 encloses the square alone; the picture starts higher up,
    // at y = 120.
    ASSERT_EQ(SelectInViewRect(g.doc(), RenderBorders(PageViewOf(g.doc(), 1), 140, 10, 190, 60), true), 1);
    const std::vector<Placed> square = Objects(g.doc(), 1, true);
    ASSERT_TRUE(Remainonlyselection(g.doc()));
    ExpectSamePlaces(Objects(g.doc(), 1, false), square);
}

}  // namespace
}  // namespace halvora
