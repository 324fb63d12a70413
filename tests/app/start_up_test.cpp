// Start-up, first showing and shut-down of the document state, as the window will drive them.
#include "model/document_state.h"
#include "app/first_show.h"
#include "app/headless_run.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "app/termination_signals.h"
#include "app/word_lists.h"
#include "app_test_support.h"
#include "foundation/temp_files.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;
using Args = std::vector<std::string>;

class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() { fs::create_directories(home.progpath()); }

    DocumentState& NewDocument() {
        doc = std::make_unique<DocumentState>(hs.services());
        return *doc;
    }
    DocumentState& Create(const Args& params, StartFor start = StartFor::Window) {
        DocumentState& d = NewDocument();
        FormCreate(d, params, home.progpath(), start);
        return d;
    }
    void StoreUserFile(const std::string& name, const std::string& bytes) const {
        fs::create_directories(home.userFolder());
        WriteWholeFile(home.userFolder() / name, bytes);
    }
    // An options file that ends after the language (groups 0 and 1).
    static std::string OptionsWithLanguage(int32_t language) { return Int32(0) + Int32(0) + Int32(language); }

    UserHome home;
    HeadlessServices hs;
    std::unique_ptr<DocumentState> doc;
};

TEST_F(StartUpTest, FavouritesLoseMissingFoldersAtTheTopOnly) {
    const fs::path a = home.scratch.path() / "a" / "";
    fs::create_directories(a);
    const std::string favourites = "/gone/one/\r\n/gone/two/\r\n" + a.string() + "\r\n/gone/three/\r\n";
    StoreUserFile("zorfolders.dat", favourites);

    DocumentState& d = Create({});
    EXPECT_EQ(d.program.PrefListBox, (std::vector<std::string>{a.string(), "/gone/three/"}));
    EXPECT_EQ(d.program.foldertoselect, a);
    EXPECT_EQ(ReadWholeFile(home.userFolder() / "zorfolders.dat"), a.string() + "\r\n/gone/three/\r\n");

    StoreUserFile("zorfolders.dat", "/gone/one/\r\n");
    DocumentState& none = Create({"x.pdf"});
    EXPECT_TRUE(none.program.PrefListBox.empty());
    EXPECT_EQ(none.program.foldertoselect, home.progpath() / "");
    EXPECT_EQ(ReadWholeFile(home.userFolder() / "zorfolders.dat"), "");
}

TEST_F(StartUpTest, NoConfigReadsNeitherFavouritesNorRecentFiles) {
    StoreUserFile("zorfolders.dat", "/gone/one/\r\n");
    StoreUserFile("zorfiles.dat", "/x/recent.pdf\r\n");
    for (const Args& params : {Args{"-noconfig"}, Args{"-noconfig", "a.pdf"}}) {
        DocumentState& d = Create(params);
        EXPECT_TRUE(d.program.PrefListBox.empty());
        EXPECT_TRUE(d.program.lastopen.empty());
        EXPECT_EQ(d.program.foldertoselect, home.progpath() / "");
        EXPECT_EQ(ReadWholeFile(home.userFolder() / "zorfolders.dat"), "/gone/one/\r\n");
    }
    // Only the exact first parameter counts.
    for (const Args& params : {Args{"-NOCONFIG"}, Args{"a.pdf", "-noconfig"}}) {
        DocumentState& d = Create(params);
        EXPECT_EQ(d.program.lastopen, (std::vector<std::string>{"/x/recent.pdf"}));
    }
}

TEST_F(StartUpTest, WordListsComeFromTheProgramAndTheUserFolder) {
    DocumentState& without = Create({});
    EXPECT_FALSE(without.program.spellcheckactionsvisible);
    EXPECT_TRUE(without.program.wortliste.empty());

    WriteWholeFile(home.progpath() / "words.dat", "Haus\r\nBaum\r\n");
    StoreUserFile("wordlist.txt", "Eigenwort\n");
    DocumentState& with = Create({});
    EXPECT_TRUE(with.program.spellcheckactionsvisible);
    EXPECT_EQ(with.program.wortliste, (std::vector<std::string>{"Haus", "Baum", "Eigenwort"}));

    // A command-line run has no spell check: it reads neither list.
    DocumentState& commandline = Create({}, StartFor::CommandLine);
    EXPECT_FALSE(commandline.program.spellcheckactionsvisible);
    EXPECT_TRUE(commandline.program.wortliste.empty());
}

TEST_F(StartUpTest, SavedWordListGoesToTheUserFolderAndTheNextStartReadsIt) {
    WriteWholeFile(home.progpath() / "words.dat", "Haus\r\n");
    DocumentState& first = Create({});
    first.program.falscheworter = {"Kran"};
    ASSERT_TRUE(SaveUserWordList(first.program, {"Eigenwort", "Kran"}));
    EXPECT_EQ(ReadWholeFile(home.userFolder() / "wordlist.txt"), "Eigenwort\r\nKran\r\n");
    EXPECT_FALSE(fs::exists(home.progpath() / "wordlist.txt"));
    // Loaded again at once: the new words count, nothing is misspelled any more.
    EXPECT_EQ(first.program.wortliste, (std::vector<std::string>{"Haus", "Eigenwort", "Kran"}));
    EXPECT_TRUE(first.program.falscheworter.empty());

    DocumentState& next = Create({});
    EXPECT_EQ(ReadUserWordList(next.program), (std::vector<std::string>{"Eigenwort", "Kran"}));
    EXPECT_EQ(next.program.wortliste, (std::vector<std::string>{"Haus", "Eigenwort", "Kran"}));

    // A user folder that cannot be written keeps the old list.
    fs::permissions(home.userFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    if (access(home.userFolder().c_str(), W_OK) != 0) {
        EXPECT_FALSE(SaveUserWordList(next.program, {"Neu"}));
        EXPECT_EQ(ReadUserWordList(next.program), (std::vector<std::string>{"Eigenwort", "Kran"}));
    }
    fs::permissions(home.userFolder(), fs::perms::owner_all);
}

TEST_F(StartUpTest, FirstShowingAppliesTheStoredAndTheCommandLineLanguage) {
    StoreUserFile("zoroptions.dat", OptionsWithLanguage(3));
    struct Case {
        Args params;
        int32_t language;
        CommandForm form;
    };
    const std::vector<Case> cases = {
        {{}, 3, CommandForm::None},
        {{"a.pdf"}, 3, CommandForm::Open},
        {{"language", "2", "a.pdf"}, 2, CommandForm::None},
        {{"language", "0"}, 0, CommandForm::None},
        {{"language", "two"}, 3, CommandForm::None},
        {{"language", "2.5"}, 3, CommandForm::None},
        {{"LANGUAGE", "2"}, 3, CommandForm::None},
        {{"language"}, 3, CommandForm::None},
        {{"-noconfig"}, 1, CommandForm::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.empty() ? std::string("no parameters") : c.params[0] + " ...");
        DocumentState& d = Create(c.params);
        d.flags.modifieddocument = true;
        const std::optional<CommandLine> cmd = FormShow(d);
        ASSERT_TRUE(cmd.has_value());
        EXPECT_EQ(cmd->form, c.form);
        EXPECT_EQ(d.program.options.languagesetto, c.language);
        EXPECT_EQ(d.translation.TranslationLanguage, c.language);
        EXPECT_FALSE(d.flags.modifieddocument);
        EXPECT_FALSE(FormShow(d).has_value());  // later showings do nothing
    }
}

TEST_F(StartUpTest, NoConfigRunStillWritesTheOptionsOnClose) {
    StoreUserFile("zoroptions.dat", OptionsWithLanguage(3));
    DocumentState& d = Create({"-noconfig"});
    FormShow(d);
    d.interp.DivideFormsCheck = true;  // a setting changed during the run
    FormClose(d);
    EXPECT_TRUE(d.flags.isinclosemode);
    EXPECT_TRUE(d.flags.breaknow);

    const std::string written = ReadWholeFile(home.userFolder() / "zoroptions.dat");
    ASSERT_GT(written.size(), 83u);
    EXPECT_EQ(Int32At(written, 8), 1);  // German, the default: nothing was read
    EXPECT_EQ(written[82], 1);          // "Split form XObjects"

    DocumentState& next = Create({});
    FormShow(next);
    EXPECT_TRUE(next.interp.DivideFormsCheck);
    EXPECT_EQ(next.translation.TranslationLanguage, 1);
}

TEST_F(StartUpTest, StoredDefaultZoomBecomesTheViewZoom) {
    TOptions o;
    o.DefZoomEd = 250.9;
    ASSERT_TRUE(SaveOptions(o, 1, home.progpath()));
    DocumentState& d = Create({});
    FormShow(d);
    EXPECT_EQ(d.program.options.DefZoomEd, 250);
    EXPECT_EQ(d.view.zoomed, 250);

    o.DefZoomEd = 300000;
    ASSERT_TRUE(SaveOptions(o, 1, home.progpath()));
    DocumentState& large = Create({});
    FormShow(large);
    EXPECT_EQ(large.view.zoomed, kMaxZoom);
}

TEST_F(StartUpTest, DestructionErasesTemporaryFilesFirst) {
    EnvOverride tmpdir("TMPDIR", (home.scratch.path() / "tmp").string());
    fs::create_directories(home.scratch.path() / "tmp");
    DocumentState& d = Create({});
    const std::string listed = MakeTempFileName("decrpt", ".pdf");
    const std::string recorded = MakeTempFileName("tempbmp", ".bmp");
    d.program.tempfiles = {listed, (home.scratch.path() / "tmp" / "already-gone.pdf").string()};
    ASSERT_TRUE(fs::exists(listed));
    ASSERT_TRUE(fs::exists(recorded));

    FormDestroy(d);
    EXPECT_FALSE(fs::exists(listed));
    EXPECT_FALSE(fs::exists(recorded));
    EXPECT_TRUE(d.program.tempfiles.empty());
    EXPECT_TRUE(fs::is_empty(PrivateTempFolder()));
}

TEST_F(StartUpTest, CommandLineRunWritesNoOptions) {
    EXPECT_NE(RunWithoutWindow({"ROTATE", "a.pdf"}, home.progpath()), 0);
    EXPECT_NE(RunWithoutWindow({}, home.progpath()), 0);
    EXPECT_FALSE(fs::exists(home.userFolder() / "zoroptions.dat"));
}

// A child process installs the handlers, makes a temporary file and is terminated: the file is
// gone and the child ended with 128 + SIGTERM.
TEST_F(StartUpTest, TerminationErasesTheTemporaryFilesOfTheProcess) {
    EnvOverride tmpdir("TMPDIR", (home.scratch.path() / "tmp").string());
    fs::create_directories(home.scratch.path() / "tmp");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(20);  // never outlive a broken handler
        if (!InstallTerminationHandlers()) _exit(3);
        try {
            MakeTempFileName("decrpt", ".pdf");
        } catch (...) {
            _exit(4);
        }
        kill(getpid(), SIGTERM);
        for (;;) pause();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_TRUE(fs::is_empty(PrivateTempFolder()));
}

}  // namespace
}  // namespace halvora
