/*
 * Drives the two remembered lists, opened files and favourite folders, through their add functions
 * and compares the list in memory with the bytes stored in the user folder. An add first changes
 * the vector in the program state, then brings the list file in line with it, so the tests look at
 * both sides. The reader of such files is tested on its own with hand-written bytes. GoogleTest
 * builds a new fixture for each test, so no list carries over from one test to the next.
 */
#include "model/recent_files.h"
#include "app/app_test_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;
using Lines = std::vector<std::string>;

struct RecentFilesTest : ::testing::Test {
    // Appending an empty path leaves a trailing separator on the folder.
    RecentFilesTest() { program.progpath = home.progpath() / ""; }
    std::string Stored(const char* name) const { return ReadWholeFile(home.userFolder() / name); }

    UserHome home;
    ProgramState program;
};

TEST_F(RecentFilesTest, NewestFirstWithoutDuplicatesAndAtMost25) {
    AddToLastOpenedFiles(program, "/d/a.pdf");
    AddToLastOpenedFiles(program, "/d/b.pdf");
    AddToLastOpenedFiles(program, "/d/a.pdf");
    AddToLastOpenedFiles(program, "/d/A.pdf");  // another name: letter case counts
    EXPECT_EQ(program.lastopen, (Lines{"/d/A.pdf", "/d/a.pdf", "/d/b.pdf"}));
    EXPECT_EQ(Stored("zorfiles.dat"), "/d/A.pdf\r\n/d/a.pdf\r\n/d/b.pdf\r\n");

    // The 30 names push out the three from above and then the oldest of their own: 29 down to 5
    // makes 25.
    for (int i = 0; i < 30; ++i) AddToLastOpenedFiles(program, "/d/" + std::to_string(i) + ".pdf");
    ASSERT_EQ(program.lastopen.size(), 25u);
    EXPECT_EQ(program.lastopen.front(), "/d/29.pdf");
    EXPECT_EQ(program.lastopen.back(), "/d/5.pdf");
    EXPECT_EQ(ReadListFile(home.userFolder() / "zorfiles.dat"), program.lastopen);
}

TEST_F(RecentFilesTest, OnlyTheLastEqualEntryMakesWayForTheNewOne) {
    program.lastopen = {"x", "y", "x"};
    // The x at index 2 is dropped, leaving x, y, and the new x goes in front; the older duplicate
    // at index 0 survives.
    AddToLastOpenedFiles(program, "x");
    EXPECT_EQ(program.lastopen, (Lines{"x", "x", "y"}));

    program.PrefListBox = {"/f/", "/g/", "/f/"};
    AddToPrefFolders(program, "/f/");
    EXPECT_EQ(program.PrefListBox, (Lines{"/f/", "/f/", "/g/"}));
    EXPECT_EQ(Stored("zorfolders.dat"), "/f/\r\n/f/\r\n/g/\r\n");
}

TEST_F(RecentFilesTest, FavouritesHaveNoLimit) {
    for (int i = 0; i < 40; ++i) AddToPrefFolders(program, "/f" + std::to_string(i) + "/");
    EXPECT_EQ(program.PrefListBox.size(), 40u);
    EXPECT_EQ(program.PrefListBox.front(), "/f39/");
}

TEST_F(RecentFilesTest, ListFilesSplitAtEveryKindOfLineEnd) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // CR LF counts as one break, a blank line in the middle is kept as an empty entry, and a break
    // at the very end adds none.
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"", {}},
        {"\xe4\xf6.pdf\r\n", {"\xe4\xf6.pdf"}},  // names stay the bytes they were
    };
    for (const Case& c : cases) {
        WriteWholeFile(home.scratch.path() / "list", c.bytes);
        EXPECT_EQ(ReadListFile(home.scratch.path() / "list"), c.lines);
    }
    // A missing file gives no value, unlike the empty file above, which gives an empty list.
    EXPECT_FALSE(ReadListFile(home.scratch.path() / "missing").has_value());
}

TEST_F(RecentFilesTest, NamesWithLineBreaksStayOutOfTheFile) {
    AddToLastOpenedFiles(program, "/d/plain.pdf");
    // Written out, this name would read back as two entries, so it lives in memory only.
    AddToLastOpenedFiles(program, "/d/two\nlines.pdf");
    EXPECT_EQ(program.lastopen.size(), 2u);
    EXPECT_EQ(Stored("zorfiles.dat"), "/d/plain.pdf\r\n");
}

// A run that changes nothing in the list (the same file opened again) leaves the stored file as it
// is; a change still replaces it.
TEST_F(RecentFilesTest, AnUnchangedListIsNotWrittenAgain) {
    const fs::path file = home.userFolder() / "zorfiles.dat";
    AddToLastOpenedFiles(program, "/d/a.pdf");
    AddToLastOpenedFiles(program, "/d/b.pdf");
    // An old time on the stored file shows whether it was written again.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    AddToLastOpenedFiles(program, "/d/b.pdf");
    EXPECT_EQ(fs::last_write_time(file), old);
    EXPECT_EQ(Stored("zorfiles.dat"), "/d/b.pdf\r\n/d/a.pdf\r\n");

    // The stored list differs from ours (another program wrote it): ours is written.
    WriteWholeFile(file, "/d/c.pdf\r\n");
    // The list in memory does not change here, so the write must come from comparing with the
    // stored bytes.
    AddToLastOpenedFiles(program, "/d/b.pdf");
    EXPECT_EQ(Stored("zorfiles.dat"), "/d/b.pdf\r\n/d/a.pdf\r\n");
    // The write just above renewed the time, so it is set back before the next check.
    fs::last_write_time(file, old);
    AddToLastOpenedFiles(program, "/d/a.pdf");
    EXPECT_NE(fs::last_write_time(file), old);
    EXPECT_EQ(Stored("zorfiles.dat"), "/d/a.pdf\r\n/d/b.pdf\r\n");
}

TEST_F(RecentFilesTest, UnwritableFileIsLeftAsItWas) {
    // The write cannot succeed on a folder, yet the list in memory must still take the name.
    fs::create_directories(home.userFolder() / "zorfiles.dat");  // a folder in the file's place
    AddToLastOpenedFiles(program, "/d/a.pdf");
    EXPECT_EQ(program.lastopen, (Lines{"/d/a.pdf"}));
    EXPECT_TRUE(fs::is_directory(home.userFolder() / "zorfiles.dat"));
}

}  // namespace
}  // namespace halvora
