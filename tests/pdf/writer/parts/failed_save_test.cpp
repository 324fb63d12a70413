// Saves that cannot complete — a folder that refuses new files, a write that fails half-way (the
// disk full, simulated by a file-size limit), a rename that is refused — leave the document's file
// byte for byte as it was, leave no temporary file, report the failure and keep the document
// modified under its name; plain and encrypted saves alike. Each save runs in a child process so
// that the limits and the changed user stay there.
#include "parts_fixture.h"

#include "model/modified_state.h"
#include "pdf/writer/save_commands.h"

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

enum class Failure { ReadOnlyFolder, WriteFails, RenameRefused };

// What the child saw after its save, as bits of its exit status.
enum Seen : int { kSaved = 1, kReported = 2, kStillModified = 4, kKeptName = 8, kChildBroken = 64 };

class FailedSave : public SaveFixture {
protected:
    // The document's own file in a folder of its own.
    void OpenInFolder(const std::string& sub) {
        fs::create_directories(folder / sub);
        Open(doc, OnePageFile(), sub + "/doc.pdf");
        original = ReadFile(Path(sub + "/doc.pdf"));
        SetStateToModified(doc);
    }

    // Runs Save in a child: as the user "nobody" when asUser (and the test runs as root), under a
    // file-size limit when limit > 0. Returns the child's Seen bits.
    int SaveInChild(bool asUser, rlim_t limit) {
        const size_t messagesBefore = hs.messages.shown().size();
        const pid_t pid = fork();
        if (pid < 0) return kChildBroken;
        if (pid == 0) {
            if (asUser && geteuid() == 0) {
                const passwd* nobody = getpwnam("nobody");
                if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(kChildBroken);
            }
            if (limit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG, as on a full disk
                const rlimit r{limit, limit};
                if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(kChildBroken);
            }
            const std::string name = doc.opening.afilename;
            SaveActionExecute(doc);
            int seen = 0;
            if (doc.flags.SaveWasSuccessful) seen |= kSaved;
            if (hs.messages.shown().size() > messagesBefore) seen |= kReported;
            if (doc.flags.modifieddocument) seen |= kStillModified;
            if (doc.opening.afilename == name) seen |= kKeptName;
            _exit(seen);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kChildBroken;
        return WEXITSTATUS(status);
    }

    // Only the document's file is in the folder.
    void ExpectOnlyTheDocumentIn(const std::string& sub) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder / sub)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"doc.pdf"});
    }

    std::string original;
};

TEST_F(FailedSave, LeavesTheFileAsItWasAndReportsIt) {
    struct Case {
        Failure failure;
        bool encrypted;
    };
    for (const Case c : {Case{Failure::ReadOnlyFolder, false}, Case{Failure::ReadOnlyFolder, true},
                         Case{Failure::WriteFails, false}, Case{Failure::WriteFails, true},
                         Case{Failure::RenameRefused, false}, Case{Failure::RenameRefused, true}}) {
        const std::string sub = "case" + std::to_string(static_cast<int>(c.failure)) + (c.encrypted ? "e" : "p");
        SCOPED_TRACE(sub);
        OpenInFolder(sub);
        doc.saveoptions.EncryptCheck = c.encrypted;
        doc.saveoptions.NoEncryptCheck = !c.encrypted;
        doc.saveoptions.UPassEd = "pw";
        int seen = 0;
        switch (c.failure) {
            case Failure::ReadOnlyFolder:
                // A child that is not root must be the one to meet the folder's permissions.
                chmod(folder.c_str(), 0755);
                chmod((folder / sub).c_str(), 0555);
                seen = SaveInChild(true, 0);
                chmod((folder / sub).c_str(), 0700);
                break;
            case Failure::WriteFails:
                seen = SaveInChild(false, 200);
                break;
            case Failure::RenameRefused:
                if (geteuid() != 0) {
                    // Without root no other user's file can be put in the way; a folder in the file's
                    // place refuses the rename just as well (checked below on the folder's content).
                    fs::remove(folder / sub / "doc.pdf");
                    fs::create_directory(folder / sub / "doc.pdf");
                    WriteFile(Path(sub + "/doc.pdf/inside"), "kept");
                    seen = SaveInChild(false, 0);
                    EXPECT_EQ(ReadFile(Path(sub + "/doc.pdf/inside")), "kept");
                    EXPECT_TRUE(fs::is_directory(folder / sub / "doc.pdf"));
                    fs::remove_all(folder / sub / "doc.pdf");
                    WriteFile(Path(sub + "/doc.pdf"), original);
                } else {
                    // A folder anyone may write to, with the sticky bit: another user may create
                    // the temporary file there but may not replace root's file by renaming.
                    chmod(folder.c_str(), 0755);
                    chmod((folder / sub).c_str(), 01777);
                    seen = SaveInChild(true, 0);
                    chmod((folder / sub).c_str(), 0700);
                }
                break;
        }
        ASSERT_EQ(seen & kChildBroken, 0);
        EXPECT_EQ(seen & kSaved, 0);
        EXPECT_NE(seen & kReported, 0);
        EXPECT_NE(seen & kStillModified, 0);
        EXPECT_NE(seen & kKeptName, 0);
        EXPECT_EQ(ReadFile(Path(sub + "/doc.pdf")), original);
        ExpectOnlyTheDocumentIn(sub);
    }
}

// The same three conditions do not stop a save once they are gone: the folder and the document
// were fine, only the condition failed the save.
TEST_F(FailedSave, TheSameSaveSucceedsWithoutTheCondition) {
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const std::string sub = encrypted ? "e" : "p";
        OpenInFolder(sub);
        doc.saveoptions.EncryptCheck = encrypted;
        doc.saveoptions.NoEncryptCheck = !encrypted;
        doc.saveoptions.UPassEd = "pw";
        const int seen = SaveInChild(false, 0);
        ASSERT_EQ(seen & kChildBroken, 0);
        EXPECT_NE(seen & kSaved, 0);
        EXPECT_EQ(seen & kReported, 0);
        EXPECT_EQ(seen & kStillModified, 0);
        EXPECT_NE(ReadFile(Path(sub + "/doc.pdf")), original);
        ExpectOnlyTheDocumentIn(sub);
    }
}

}  // namespace
}  // namespace halvora::testing
