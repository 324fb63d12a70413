// The built program run as a process: the command-line forms, the switches read at start-up, the
// exit status, and no temporary file left behind by any run.
#include "app_test_support.h"
#include "pdf/file/classic_pdf_builder.h"
#include "run_program.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;
using Args = std::vector<std::string>;

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(ProgramPath())) FAIL() << "the program is not built: " << ProgramPath();
        fs::create_directories(prog());
        fs::create_directories(tmp());
    }

    fs::path home() const { return scratch.path() / "home"; }
    fs::path userFolder() const { return scratch.path() / "data" / "Vorlund" / "Halvora 3"; }
    fs::path prog() const { return scratch.path() / "prog"; }
    fs::path tmp() const { return scratch.path() / "tmp"; }

    std::map<std::string, std::string> Environment() const {
        return {{"HOME", home().string()},
                {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                {"TMPDIR", tmp().string()},
                {"HALVORA_DATA_DIR", prog().string()}};
    }

    ProgramRun Run(const Args& args) {
        ProgramRun run = RunProgram(args, Environment());
        EXPECT_TRUE(run.started);
        EXPECT_FALSE(run.timedout);
        EXPECT_FALSE(run.signaled);
        ExpectNoTemporaryFiles();
        return run;
    }

    // The private temporary folder of this user under TMPDIR holds nothing after a run.
    void ExpectNoTemporaryFiles() const {
        const fs::path folder = tmp() / ("halvora-" + std::to_string(geteuid()));
        if (!fs::exists(folder)) return;
        EXPECT_TRUE(fs::is_empty(folder)) << "temporary files left in " << folder;
    }

    void StoreUserFile(const std::string& name, const std::string& bytes) const {
        fs::create_directories(userFolder());
        WriteWholeFile(userFolder() / name, bytes);
    }

    ScratchFolder scratch;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One page of many short stroked lines: reading it takes long enough to interrupt an export
// while its new file stands beside the target.
std::string ManyLinesPdf(int lines) {
    std::string content;
    for (int i = 0; i < lines; ++i) {
        const std::string x = std::to_string(i % 600), y = std::to_string(i % 780);
        content += x + " " + y + " m " + y + " " + x + " l S\n";
    }
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 4 0 R >>");
    pdf.Obj(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    pdf.StartXRef(pdf.XRef(AllRows(4), "<< /Size 5 /Root 1 0 R >>"));
    return pdf.text;
}

std::string Listing(const fs::path& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + " ";
    return names;
}

// One page drawing a 2 x 2 RGB picture.
std::string PicturePdf() {
    const std::string pixels("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, "<< /Length 30 >>\nstream\nq 100 0 0 100 0 0 cm /Im1 Do Q\nendstream");
    pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 12 >>\nstream\n" +
                   pixels + "\nendstream");
    pdf.StartXRef(pdf.XRef(AllRows(5), "<< /Size 6 /Root 1 0 R >>"));
    return pdf.text;
}

// WRITEALLPICS makes its folder and writes the pictures; READALLPICS saves only when every
// present file could be read, and a failing run leaves the input as it was.
TEST_F(ProgramRunTest, PictureFolderForms) {
    const fs::path pdf = prog() / "pic.pdf";
    WriteWholeFile(pdf, PicturePdf());
    const std::string original = ReadWholeFile(pdf);
    const fs::path folder = scratch.path() / "out" / "pics";
    const ProgramRun written = Run({"WRITEALLPICS", pdf.string(), folder.string()});
    EXPECT_EQ(written.exitcode, 0) << written.err;
    ASSERT_TRUE(fs::exists(folder / "out0001.bmp"));
    EXPECT_EQ(ReadWholeFile(pdf), original);

    const fs::path bmp = folder / "out0001.bmp";
    const std::string good = ReadWholeFile(bmp);
    WriteWholeFile(bmp, "BM damaged");
    const ProgramRun damaged = Run({"READALLPICS", pdf.string(), folder.string()});
    EXPECT_EQ(damaged.exitcode, 1);
    EXPECT_TRUE(Contains(damaged.err, "out0001.bmp")) << damaged.err;
    EXPECT_EQ(ReadWholeFile(pdf), original);

    // A file stands where the folder would be made.
    WriteWholeFile(scratch.path() / "blocked", "x");
    const ProgramRun blocked = Run({"WRITEALLPICS", pdf.string(), (scratch.path() / "blocked" / "pics").string()});
    EXPECT_EQ(blocked.exitcode, 1);

    WriteWholeFile(bmp, good);
    const ProgramRun read = Run({"READALLPICS", pdf.string(), folder.string()});
    EXPECT_EQ(read.exitcode, 0) << read.err;
    const std::string saved = ReadWholeFile(pdf);
    EXPECT_NE(saved, original);
    EXPECT_EQ(saved.rfind("%PDF-", 0), 0u);
}

TEST_F(ProgramRunTest, ConversionFormsOfFilesThatDoNotOpenFail) {
    WriteWholeFile(prog() / "inprog.pdf", "%PDF-1.4\n");
    const std::string p = (prog() / "inprog.pdf").string();
    // The picture and PDF/A forms are carried out: a file that does not open fails them.
    for (const auto& [args, line] : std::vector<std::pair<Args, std::string>>{
             {{"Pdfa1", "dir/a.pdf", "out.pdf"}, "PDFA1: \"dir/a.pdf\" could not be opened"},
             {{"writeallpics", "dir/a.pdf", "pics"}, "WRITEALLPICS: \"dir/a.pdf\" could not be opened"}}) {
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.exitcode, 1);
        EXPECT_TRUE(Contains(run.err, line)) << run.err;
    }
    const ProgramRun readall = Run({"READALLPICS", "a.pdf", "pics"});
    EXPECT_EQ(readall.exitcode, 1);
    EXPECT_TRUE(Contains(readall.err, "READALLPICS: the folder \"pics\" does not exist")) << readall.err;
    // The form forms are carried out: a file that does not open fails them and stays as it was.
    const ProgramRun csv = Run({"inprog.pdf", "fill.CSV"});
    EXPECT_NE(csv.exitcode, 0);
    EXPECT_TRUE(Contains(csv.err, "CSV form filling: \"" + p + "\" could not be opened")) << csv.err;
    const ProgramRun replace = Run({"inprog.pdf", "Replace", "a", "with", "b", "inFormFields"});
    EXPECT_NE(replace.exitcode, 0);
    EXPECT_TRUE(Contains(replace.err, "Replace in form fields: \"" + p + "\" could not be opened")) << replace.err;
    // So are PRINT and PRINTTO.
    for (const Args& args : {Args{"print", "a.pdf"}, Args{"PRINTTO", "a.pdf", "printer"}}) {
        const ProgramRun print = Run(args);
        EXPECT_EQ(print.exitcode, 1);
        EXPECT_TRUE(Contains(print.err, ": \"" + (prog() / "a.pdf").string() + "\" could not be opened") ||
                    Contains(print.err, ": \"a.pdf\" could not be opened")) << print.err;
    }
    // So is ROTATE: the file that does not open is left as it was.
    const ProgramRun rotate = Run({"rotate", "inprog.pdf"});
    EXPECT_EQ(rotate.exitcode, 1);
    EXPECT_TRUE(Contains(rotate.err, "ROTATE: \"" + p + "\" could not be opened")) << rotate.err;
    EXPECT_EQ(ReadWholeFile(prog() / "inprog.pdf"), "%PDF-1.4\n");
    // SHRINK is carried out: a file that does not open fails it, and no output appears.
    const ProgramRun shrink = Run({"SHRINK", "a.pdf", "o.pdf", "x", "50"});
    EXPECT_NE(shrink.exitcode, 0);
    EXPECT_TRUE(Contains(shrink.err, "SHRINK: \"a.pdf\" could not be opened")) << shrink.err;
    EXPECT_FALSE(fs::exists(prog() / "o.pdf"));
    // So is JAVASCRIPT: a file that does not open fails it.
    const ProgramRun script = Run({"JAVASCRIPT", "a.pdf", "s.js"});
    EXPECT_EQ(script.exitcode, 1);
    EXPECT_TRUE(Contains(script.err, "JAVASCRIPT: \"a.pdf\" could not be opened")) << script.err;
    // Such a run ends without the close handler: no options file appears.
    EXPECT_FALSE(fs::exists(userFolder() / "zoroptions.dat"));
}

TEST_F(ProgramRunTest, DxfConversionWritesTheDrawingOrFails) {
    const fs::path sample = fs::path(HALVORA_FIXTURES_DIR).parent_path().parent_path() / "samples" / "drawing.pdf";
    ASSERT_TRUE(fs::exists(sample));
    const fs::path out = scratch.path() / "drawing.dxf";
    ProgramRun run = Run({sample.string(), out.string()});
    EXPECT_EQ(run.exitcode, 0) << run.err;
    const std::string dxf = ReadWholeFile(out);
    EXPECT_EQ(dxf.rfind(" 0\r\nSECTION\r\n  2\r\nTABLES\r\n", 0), 0u);
    EXPECT_TRUE(Contains(dxf, "POLYLINE"));
    EXPECT_TRUE(Contains(dxf, "\r\n  0\r\nEOF\r\n"));

    // An input that does not open, and a target that cannot be written: failure, nothing written.
    run = Run({(scratch.path() / "missing.pdf").string(), (scratch.path() / "missing.dxf").string()});
    EXPECT_NE(run.exitcode, 0);
    EXPECT_FALSE(fs::exists(scratch.path() / "missing.dxf"));
    run = Run({sample.string(), (scratch.path() / "no" / "folder.dxf").string()});
    EXPECT_NE(run.exitcode, 0);
    EXPECT_TRUE(Contains(run.err, "can not create the following file")) << run.err;
}

// Without a display the forms that show the main window say so and fail; the start-up and the
// first showing still run (the favourites and options files are read as in any run).
TEST_F(ProgramRunTest, FormsThatNeedTheMainWindowSaySoAndFail) {
    struct Case {
        Args args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{}, "the main window is not available"},
        {{"notes.txt"}, "the main window is not available"},
        {{"a.pdf"}, "opening \"a.pdf\" needs the main window"},
        {{"a.pdf", "Replace", "x", "With"}, "opening \"a.pdf\" needs the main window"},
        {{"viewer", "a.pdf", "nofilemenu"}, "VIEWER form for \"a.pdf\" needs the main window"},
        // "language", a number and a PDF file: the first parameter is no PDF file, nothing opens.
        {{"language", "2", "a.pdf"}, "the main window is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitcode, 1);
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_TRUE(Contains(run.err, "no display")) << run.err;
    }
}

TEST_F(ProgramRunTest, NoConfigSwitchIsCaseSensitiveAndSkipsTheUserFiles) {
    // A damaged options file and favourites whose top folder is gone: a normal start reports the
    // one and rewrites the other; "-noconfig" touches neither.
    const std::string favourites = "/nonexistent/gone/\r\n" + prog().string() + "/\r\n";
    StoreUserFile("zoroptions.dat", std::string("\0\0\0\0\1\0", 6));
    StoreUserFile("zorfolders.dat", favourites);

    const ProgramRun skipped = Run({"-noconfig"});
    EXPECT_FALSE(Contains(skipped.err, "Couldn't open the file: ")) << skipped.err;
    EXPECT_EQ(skipped.exitcode, 0) << skipped.err;
    EXPECT_EQ(ReadWholeFile(userFolder() / "zorfolders.dat"), favourites);

    const ProgramRun upper = Run({"-NOCONFIG"});
    EXPECT_TRUE(Contains(upper.err, "Couldn't open the file: " + (userFolder() / "zoroptions.dat").string())) << upper.err;
    EXPECT_EQ(ReadWholeFile(userFolder() / "zorfolders.dat"), prog().string() + "/\r\n");
}

// "-noconfig" alone runs the start-up and ends, also where a display is at hand: scripts run it.
TEST_F(ProgramRunTest, NoConfigAloneOpensNoWindowWhereADisplayIsAtHand) {
    std::map<std::string, std::string> env = Environment();
    env["QT_QPA_PLATFORM"] = "offscreen";
    const ProgramRun run = RunProgram({"-noconfig"}, env, std::chrono::seconds(60));
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedout) << "a window opened";
    EXPECT_EQ(run.exitcode, 0) << run.err;
}

// The program blocks reading a favourites file that is a pipe; a signal then ends it through the
// handlers, which leave no temporary file and exit with 128 + the signal number.
TEST_F(ProgramRunTest, InterruptAndTerminationEndTheRunWithTheirStatus) {
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo);
        fs::create_directories(userFolder());
        const fs::path fifo = userFolder() / "zorfolders.dat";
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int writer = -1;
        const ProgramRun run = RunProgram({}, Environment(), std::chrono::seconds(30), [&](int pid) {
            // Opening the writing end succeeds once the program has the pipe open for reading.
            for (int i = 0; i < 3000 && writer < 0; ++i) {
                writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            kill(pid, signo);
        });
        if (writer >= 0) close(writer);
        EXPECT_GE(writer, 0);
        EXPECT_FALSE(run.timedout);
        EXPECT_FALSE(run.signaled);
        EXPECT_EQ(run.exitcode, 128 + signo);
        ExpectNoTemporaryFiles();
        fs::remove(fifo);
    }
}

// Every failing run ends with a non-zero status and says why on standard error, each line with
// one prefix ("halvora: error: ..."), never "error: Error: ...".
TEST_F(ProgramRunTest, EveryFailingRunSaysWhy) {
    const fs::path sample = fs::path(HALVORA_FIXTURES_DIR).parent_path().parent_path() / "samples" / "drawing.pdf";
    const fs::path s = scratch.path();
    WriteWholeFile(s / "garbage.pdf", "this is no PDF file\n");
    WriteWholeFile(s / "empty.pdf", "");
    ClassicPdf nopages;
    nopages.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    nopages.Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>");
    nopages.StartXRef(nopages.XRef(AllRows(2), "<< /Size 3 /Root 1 0 R >>"));
    WriteWholeFile(s / "nopages.pdf", nopages.text);
    fs::create_directories(s / "folder.dxf");
    const std::string missing = (s / "missing.pdf").string();

    struct Case {
        Args args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{missing, (s / "out.dxf").string()}, "DXF export: \"" + missing + "\" could not be opened"},
        {{(s / "garbage.pdf").string(), (s / "out.dxf").string()}, "could not be opened"},
        {{(s / "empty.pdf").string(), (s / "out.dxf").string()}, "could not be opened"},
        {{(s / "nopages.pdf").string(), (s / "out.dxf").string()}, "has no pages"},
        {{sample.string(), (s / "no" / "folder" / "out.dxf").string()}, "error: can not create the following file"},
        {{sample.string(), (s / "folder.dxf").string()}, "error: can not create the following file"},
        {{"DECRYPT", missing}, "DECRYPT: \"" + missing + "\" could not be opened"},
        {{"decrypt", (s / "nopages.pdf").string()}, "has no pages"},
        {{"SHRINK", "a.pdf"}, "the main window is not available"},
        {{"--help"}, "the main window is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProgramRun run = Run(c.args);
        EXPECT_NE(run.exitcode, 0);
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_FALSE(Contains(run.err, "rror: Error")) << run.err;
        size_t start = 0;
        while (start < run.err.size()) {
            const size_t end = run.err.find('\n', start);
            EXPECT_EQ(run.err.compare(start, 9, "halvora: "), 0) << run.err.substr(start, end - start);
            start = end == std::string::npos ? run.err.size() : end + 1;
        }
    }
    EXPECT_FALSE(fs::exists(s / "out.dxf"));
    EXPECT_TRUE(fs::is_directory(s / "folder.dxf"));
}

// An export interrupted while it writes leaves no file at all in the target folder: its new file
// is erased with the other temporary files, and the target never appears.
TEST_F(ProgramRunTest, InterruptedExportLeavesNothingInTheTargetFolder) {
    const fs::path input = scratch.path() / "lines.pdf";
    WriteWholeFile(input, ManyLinesPdf(400'000));
    for (const int signo : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signo);
        const fs::path folder = scratch.path() / ("target" + std::to_string(signo));
        fs::create_directories(folder);
        bool started = false;
        const ProgramRun run =
            RunProgram({input.string(), (folder / "lines.dxf").string()}, Environment(), std::chrono::seconds(120),
                       [&](int pid) {
                           // The signal goes once the export's new file is there.
                           for (int i = 0; i < 6000 && !started; ++i) {
                               started = !fs::is_empty(folder);
                               if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                           }
                           kill(pid, signo);
                       });
        ASSERT_TRUE(started) << "the export never began";
        EXPECT_FALSE(run.timedout);
        EXPECT_EQ(run.exitcode, 128 + signo) << "the export ended before the signal; make the input larger";
        EXPECT_TRUE(fs::is_empty(folder)) << Listing(folder);
        ExpectNoTemporaryFiles();
    }
}

}  // namespace
}  // namespace halvora
