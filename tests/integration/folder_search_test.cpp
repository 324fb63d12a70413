// "Search in all files of a folder..." over a copy of corpus files in a tree that holds a cycle of
// folder links: the walk ends, every file with a text run holding the word is listed, and no
// listed file lacks the word in pdftotext's text (blanks removed, case ignored).
#include "corpus_files.h"
#include "subprocess.h"

#include "document/page_text_search.h"
#include "edit/text/folder_search.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>

namespace halvora::integration {
namespace folder_search_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

std::string Folded(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Files whose text pdftotext does not read, so that it cannot judge a hit there, with the reason.
// A listed file where pdftotext shows the word fails the test until its entry is removed.
const std::map<std::string, std::string> kTextPdftotextCannotRead = {
    {"ThuluthFeatures.pdf",
     "CID TrueType fonts with Identity-H and no ToUnicode: pdftotext gives the glyph numbers as characters "
     "(\"Farther Diacritics\" reads \")DUWKHU'LDFULWLFV\", every letter 29 below), mutool gives U+FFFD; the "
     "embedded fonts' own character maps spell \"Farther\", which holds the word"},
};

// Whether one text object of the file holds the word by itself.
bool RunHolds(const fs::path& file, const std::u16string& word) {
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    if (!openthePDFnow(*doc, file.string())) return false;
    for (int32_t p = 1; p <= static_cast<int32_t>(doc->pages.count); ++p) {
        if (PageContainsText(*doc, p, word)) return true;
    }
    return false;
}

TEST(FolderSearch, CorpusCopyWithALinkCycle) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext absent";
    const fs::path tree = ScratchFolder("folder-search-");
    ASSERT_FALSE(tree.empty());
    const std::vector<fs::path> sample = CorpusFiles(kCorpus, 40);
    std::set<fs::path> copies;
    for (size_t i = 0; i < sample.size(); ++i) {
        const fs::path to = tree / (i % 2 == 0 ? "a" : "b/c") / sample[i].filename();
        fs::create_directories(to.parent_path());
        fs::copy_file(sample[i], to, fs::copy_options::overwrite_existing);
        copies.insert(to);
    }
    fs::create_directory_symlink(tree, tree / "b" / "c" / "up");
    fs::create_directory_symlink(tree / "b", tree / "a" / "sideways");

    const std::u16string word = u"the";
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    std::set<fs::path> listed;
    FolderSearchCallbacks callbacks;
    callbacks.hit = [&](const FolderSearchHit& hit) {
        EXPECT_TRUE(listed.insert(hit.file).second) << "listed twice: " << hit.file;
        EXPECT_FALSE(hit.findspot.empty());
    };
    EXPECT_EQ(SearchInAllFiles(*doc, tree, word, callbacks), static_cast<int32_t>(copies.size()));
    for (const fs::path& file : listed) {
        EXPECT_TRUE(copies.count(file)) << file;
        const ProcessResult text = RunProcess({"pdftotext", file.string(), "-"}, 120s);
        const bool shown = Folded(text.out).find("the") != std::string::npos;
        const auto unread = kTextPdftotextCannotRead.find(file.filename().string());
        if (unread == kTextPdftotextCannotRead.end()) {
            EXPECT_TRUE(shown) << "pdftotext shows no \"the\" in " << file;
        } else {
            EXPECT_FALSE(shown) << file << " is listed as unreadable by pdftotext, which now shows the word: remove its entry";
            std::cout << "  not judged by pdftotext: " << unread->first << " [" << unread->second << "]\n";
        }
    }
    for (const fs::path& file : copies) {
        if (!listed.count(file)) {
            EXPECT_FALSE(RunHolds(file, word)) << "a run holds the word in " << file;
        }
    }
    std::error_code ec;
    fs::remove_all(tree, ec);
}

// A composite font whose embedded CMap declares one-byte codes (its text shown through its
// ToUnicode map): the search finds its words and the flow replace rewrites them.
TEST(FolderSearch, OneByteCodesOfACompositeFontAreSearchedAndReplaced) {
    const fs::path source = kCorpus / "pdfjs/bug1019475_1.pdf";
    if (!fs::exists(source)) GTEST_SKIP() << "no corpus file";
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext absent";
    const fs::path tree = ScratchFolder("folder-search-cid-");
    ASSERT_FALSE(tree.empty());
    const fs::path file = tree / "cid.pdf";
    fs::copy_file(source, file);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    std::u16string found;
    FolderSearchCallbacks callbacks;
    callbacks.hit = [&](const FolderSearchHit& hit) { found = hit.findspot; };
    EXPECT_EQ(SearchInAllFiles(*doc, tree, u"Ecma Standard", callbacks), 1);
    EXPECT_NE(found.find(u"This Ecma Standard defines"), std::u16string::npos);
    doc.reset();

    const ProcessResult replaced = RunProcess({"env", "TMPDIR=" + tree.string(), "XDG_DATA_HOME=" + (tree / "data").string(),
                                               ProgramPath(), file.string(), "Replace", "Ecma Standard", "With", "Ecma Norm",
                                               "INTEXTFLOW"},
                                              300s);
    ASSERT_TRUE(replaced.Exited(0)) << replaced.out;
    const ProcessResult text = RunProcess({"pdftotext", "-l", "1", file.string(), "-"}, 120s);
    EXPECT_NE(text.out.find("This Ecma Norm defines"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Ecma Standard"), std::string::npos) << text.out;
    std::error_code ec;
    fs::remove_all(tree, ec);
}

}  // namespace
}  // namespace folder_search_test
}  // namespace halvora::integration
