#include "foundation/atomic_file.h"
#include "foundation/temp_files.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Points the system temporary folder at a scratch folder for the test.
class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        if (old) oldTmpdir_ = old;
        hadTmpdir_ = old != nullptr;
        setenv("TMPDIR", scratch_.path().c_str(), 1);
    }
    void TearDown() override {
        EraseLeftoverTempFiles();
        if (hadTmpdir_) setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    fs::path Private() const { return scratch_.path() / ("halvora-" + std::to_string(geteuid())); }

    halvora::testing::ScratchFolder scratch_;

private:
    std::string oldTmpdir_;
    bool hadTmpdir_ = false;
};

TEST_F(TempFiles, TakesTheFirstFreeNumberAndCreatesThePrivateFile) {
    fs::create_directory(Private());
    halvora::testing::WriteWholeFile(Private() / "decrpt0.pdf", "a");
    halvora::testing::WriteWholeFile(Private() / "decrpt1.pdf", "b");
    const std::string name = MakeTempFileName("decrpt", ".pdf");
    EXPECT_EQ(name, (Private() / "decrpt2.pdf").string());
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(fs::file_size(name), 0u);
    EXPECT_EQ(ModeOf(name), 0600u);
    EXPECT_EQ(ModeOf(Private()), 0700u);
    EXPECT_EQ(MakeTempFileName("decrpt", ".pdf"), (Private() / "decrpt3.pdf").string());
    EXPECT_EQ(MakeTempFileName("delpagetemp", ".pdf"), (Private() / "delpagetemp0.pdf").string());
}

TEST_F(TempFiles, APlantedLinkIsNeverFollowed) {
    fs::create_directory(Private());
    const fs::path victim = scratch_.path() / "victim";
    halvora::testing::WriteWholeFile(victim, "keep");
    fs::create_symlink(victim, Private() / "x0.tmp");
    EXPECT_EQ(MakeTempFileName("x", ".tmp"), (Private() / "x1.tmp").string());
    EXPECT_EQ(halvora::testing::ReadWholeFile(victim), "keep");
}

TEST_F(TempFiles, RefusesAFolderThatIsNotPrivate) {
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& scratch, const fs::path& folder);
    };
    const Case cases[] = {
        {"a link to a folder", [](const fs::path& scratch, const fs::path& folder) {
             fs::create_directory(scratch / "elsewhere");
             fs::create_directory_symlink(scratch / "elsewhere", folder);
         }},
        {"a file", [](const fs::path&, const fs::path& folder) { halvora::testing::WriteWholeFile(folder, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Private());
        c.prepare(scratch_.path(), Private());
        EXPECT_THROW(MakeTempFileName("decrpt", ".pdf"), IoError);
    }
}

TEST_F(TempFiles, RefusesAFolderOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    fs::create_directory(Private());
    ASSERT_EQ(chown(Private().c_str(), 4242, 4242), 0);
    EXPECT_THROW(MakeTempFileName("decrpt", ".pdf"), IoError);
}

TEST_F(TempFiles, AnOpenFolderOfOursIsClosedAgain) {
    fs::create_directory(Private());
    fs::permissions(Private(), fs::perms::all, fs::perm_options::replace);
    MakeTempFileName("t", ".dat");
    EXPECT_EQ(ModeOf(Private()), 0700u);
}

TEST_F(TempFiles, NamesStayInsideThePrivateFolder) {
    EXPECT_THROW(MakeTempFileName("../escape", ".pdf"), IoError);
    EXPECT_THROW(MakeTempFileName("x", "/.pdf"), IoError);
}

TEST_F(TempFiles, OwnedFilesAreErasedOnEveryPath) {
    std::string kept;
    {
        TempFile first("tempbmp", ".bmp");
        kept = first.name();
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_EQ(ModeOf(Private()), 0700u) << "a missing private folder is made private";
        TempFile moved(std::move(first));
        EXPECT_TRUE(first.name().empty());
        EXPECT_EQ(moved.name(), kept);
        try {
            TempFile during("jbig", ".tmp");
            throw IoError("a command fails half-way");
        } catch (const IoError&) {
        }
        EXPECT_FALSE(fs::exists(Private() / "jbig0.tmp"));
        EXPECT_TRUE(fs::exists(kept));
    }
    EXPECT_FALSE(fs::exists(kept));

    const std::string left1 = MakeTempFileName("decrpt", ".pdf");
    const std::string left2 = MakeTempFileName("decrpt", ".pdf");
    EraseTempFile(left1);
    EXPECT_FALSE(fs::exists(left1));
    EXPECT_TRUE(fs::exists(left2));
    EraseLeftoverTempFiles();
    EXPECT_FALSE(fs::exists(left2));
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll) {
    halvora::testing::ScratchFolder scratch;
    const fs::path target = scratch.path() / "translate.dat";
    ASSERT_TRUE(WriteFileAtomically(target, std::string("one\0two", 7)));
    EXPECT_EQ(halvora::testing::ReadWholeFile(target), std::string("one\0two", 7));
    EXPECT_EQ(ModeOf(target), 0644u);

    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    EXPECT_EQ(halvora::testing::ReadWholeFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0600u) << "an existing file keeps its mode";

    EXPECT_FALSE(WriteFileAtomically(scratch.path() / "missing" / "translate.dat", "x"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// The new file of a replacing write is on the record from its creation until its rename: the
// shut-down (or an interruption) erases it while it is unfinished, never after it took the
// target's place.
TEST(AtomicFile, NewFileIsOnTheRecordUntilItIsInPlace) {
    halvora::testing::ScratchFolder scratch;
    const fs::path target = scratch.path() / "drawing.dxf";
    std::string unfinished = (scratch.path() / ".drawing.dxf.XXXXXX").string();
    const int fd = CreateRecordedFile(unfinished);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string finished = (scratch.path() / ".drawing.dxf.XXXXXX").string();
    const int fd2 = CreateRecordedFile(finished);
    ASSERT_GE(fd2, 0);
    close(fd2);
    ASSERT_TRUE(RenameRecordedFile(finished, target));

    EraseLeftoverTempFiles();
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace halvora
