// Replacing in every PDF file of a folder and searching a folder tree: which files are visited,
// which are written, and what the search lists.
#include "edit/text/folder_search.h"
#include "edit_fixture.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf_builder.h"

#include <gtest/gtest.h>

#include <map>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::BuildPdf;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteWholeFile;

// The text goes into a PDF literal string as it is, so a parenthesis or backslash in it would have
// to be escaped by the caller.
std::string TextPdf(const std::string& text) { return BuildPdf({"BT /F1 12 Tf 20 150 Td (" + text + ") Tj ET"}); }

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    WriteWholeFile(file, bytes);
}

class FolderSearchTest : public ::testing::Test {
protected:
    fs::path root() const { return scratch.path(); }
    DocumentState& doc() { return *doc_; }

    ScratchFolder scratch;
    HeadlessServices hs;
    // The document is built from hs, so hs must be declared above it: members are initialised in
    // order and destroyed in reverse.
    std::unique_ptr<DocumentState> doc_ = std::make_unique<DocumentState>(hs.services());
};

// Each file of the folder ends up in one of three lists, written, unchanged or failed, while
// entries that are not visited appear in none. A damaged file is reported and does not stop the
// run.
TEST_F(FolderSearchTest, ReplacementWritesOnlyFilesWithMatchesOfTheFolderItself) {
    const fs::path folder = root() / "plans";
    const std::map<std::string, std::string> files = {
        {"a.pdf", TextPdf("Hello")},          {"b.pdf", TextPdf("nothing")},
        {"C.PDF", TextPdf("say hello")},      {"damaged.pdf", "%PDF-1.4\nno file\n"},
        {"notes.txt", "Hello"},               {"sub/d.pdf", TextPdf("Hello")},
    };
    for (const auto& [name, bytes] : files) Write(folder / name, bytes);
    Write(root() / "outside" / "o.pdf", TextPdf("Hello"));
    // Both links have names ending in .pdf, so a test of the extension alone would let them in.
    fs::create_symlink(root() / "outside" / "o.pdf", folder / "link.pdf");
    fs::create_directory_symlink(root() / "outside", folder / "linkdir.pdf");

    // In a.pdf, Hello becomes Howdy through the first pair and Hi through the last. The match
    // ignores case, as the pattern is written in lower case.
    const FolderReplaceResult r =
        SearchandReplaceWithinFolder(doc(), folder, {{u"hello", u"Howdy"}, {u"", u"x"}, {u"Howdy", u"Hi"}}, false);
    // C.PDF comes before a.pdf because capital letters sort ahead of small ones.
    EXPECT_EQ(r.written, (std::vector<fs::path>{folder / "C.PDF", folder / "a.pdf"}));
    EXPECT_EQ(r.unchanged, (std::vector<fs::path>{folder / "b.pdf"}));
    EXPECT_EQ(r.failed, (std::vector<fs::path>{folder / "damaged.pdf"}));
    EXPECT_TRUE(hs.messages.errorShown());
    // Untouched: no match, no PDF file, a sub-folder, links and what they lead to.
    for (const char* name : {"b.pdf", "damaged.pdf", "notes.txt", "sub/d.pdf"}) {
        EXPECT_EQ(ReadFile(folder / name), files.at(name)) << name;
    }
    EXPECT_EQ(ReadFile(root() / "outside" / "o.pdf"), TextPdf("Hello"));
    // The pairs ran in order: the second pair's replacement was found by the third.
    auto reopened = std::make_unique<DocumentState>(hs.services());
    for (const char* name : {"a.pdf", "C.PDF"}) {
        ASSERT_TRUE(openthePDFnow(*reopened, (folder / name).string()));
        ASSERT_TRUE(LoadPageContent(*reopened, reopened->pages[0]));
        const std::string content(reopened->pages[0].content.begin(), reopened->pages[0].content.end());
        // The closing parenthesis ties the match to the end of the shown string, which holds for
        // both "Hi" and "say Hi".
        EXPECT_NE(content.find("Hi)"), std::string::npos) << content;
    }
}

TEST_F(FolderSearchTest, SearchWalksTheTreeButNoLinkedFolder) {
    const fs::path tree = root() / "tree";
    Write(tree / "a.pdf", TextPdf("find me"));
    Write(tree / "b.pdf", TextPdf("nothing"));
    Write(tree / "x" / "y" / "c.Pdf", TextPdf("FIND ME too"));
    Write(tree / "x" / "damaged.pdf", "%PDF-1.4\n");
    Write(root() / "outside" / "o.pdf", TextPdf("find me"));
    // This link leads back to the top of the tree; a walk that followed it would meet the same
    // files again and again.
    fs::create_directory_symlink(tree, tree / "x" / "loop");
    fs::create_directory_symlink(root() / "outside", tree / "out");

    EXPECT_EQ(PdfFilesOfTree(tree), (std::vector<fs::path>{tree / "a.pdf", tree / "b.pdf", tree / "x" / "damaged.pdf",
                                                            tree / "x" / "y" / "c.Pdf"}));
    std::vector<FolderSearchHit> hits;
    std::vector<std::pair<int32_t, int32_t>> progress;
    FolderSearchCallbacks callbacks;
    callbacks.file = [&](int32_t k, int32_t total) { progress.emplace_back(k, total); };
    callbacks.hit = [&](const FolderSearchHit& h) { hits.push_back(h); };
    // The result counts the files visited, including the damaged one and the one without a match,
    // so it is 4 although there are only two hits.
    EXPECT_EQ(SearchInAllFiles(doc(), tree, u"find me", callbacks), 4);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].file, tree / "a.pdf");
    EXPECT_EQ(hits[0].findspot, u"find me ");
    EXPECT_EQ(hits[1].file, tree / "x" / "y" / "c.Pdf");
    // The listed text keeps the capitals of the page, although the search text is in small
    // letters.
    EXPECT_EQ(hits[1].findspot, u"FIND ME too ");
    EXPECT_EQ(progress.back(), std::make_pair(4, 4));
    // A pattern made only of asterisks is refused with an exception instead of matching
    // everything.
    EXPECT_THROW(SearchInAllFiles(doc(), tree, u"*******", {}), WildcardError);
}

// The files hold a single "x", so the walk lists them by name without reading them as PDF. With a
// limit of 3 it still enters the third nested folder but not the fourth, so level4.pdf is missing;
// the default limit reaches all four.
TEST_F(FolderSearchTest, TreeWalkStopsAtItsDepthLimit) {
    fs::path deep = root() / "deep";
    for (int32_t level = 1; level <= 4; ++level) {
        deep /= "d";
        Write(deep / ("level" + std::to_string(level) + ".pdf"), "x");
    }
    std::vector<std::string> names;
    for (const fs::path& file : PdfFilesOfTree(root() / "deep", 3)) names.push_back(file.filename().string());
    // Depth first: a folder's sub-folder "d" comes before its "level" file.
    EXPECT_EQ(names, (std::vector<std::string>{"level3.pdf", "level2.pdf", "level1.pdf"}));
    EXPECT_EQ(PdfFilesOfTree(root() / "deep").size(), 4u);
}

}  // namespace
}  // namespace halvora
