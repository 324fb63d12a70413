// "a.pdf Replace old With new [inText|inTextFlow]" run as a process on small files: what qpdf and
// pdftotext find afterwards, exit 3 with the file untouched when nothing matched, and exit 1 with
// the input as it was and no temporary file for files that cannot be opened, decoded or written.
#include "app_test_support.h"
#include "edit/pdf_builder.h"
#include "pdf/content/fonts/tiny_truetype.h"
#include "test_paths.h"
#include "integration/subprocess.h"
#include "run_program.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;
using namespace std::chrono_literals;
using integration::RunProcess;

bool ToolMissing(const char* tool) { return !RunProcess({tool, "--version"}, 30s).started; }

std::string Run1(int x, int y, const std::string& operand) {
    return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + operand + " ET\n";
}

// The text pdftotext finds, blanks and line ends removed.
std::string TextOf(const fs::path& pdf) {
    std::string text = RunProcess({"pdftotext", pdf.string(), "-"}, 60s).out;
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

// The content stream of page 1 as qpdf writes it uncompressed.
std::string QdfContent(const fs::path& pdf, const fs::path& qdf) {
    RunProcess({"qpdf", "--qdf", "--normalize-content=n", "--object-streams=disable", pdf.string(), qdf.string()}, 60s);
    return ReadWholeFile(qdf);
}

class ReplaceCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(ProgramPath())) FAIL() << "the program is not built: " << ProgramPath();
        if (ToolMissing("qpdf") || ToolMissing("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext absent";
        fs::create_directories(tmp());
        fs::create_directories(work());
    }

    fs::path tmp() const { return scratch.path() / "tmp"; }
    fs::path work() const { return scratch.path() / "work"; }

    ProgramRun Replace(const fs::path& pdf, std::vector<std::string> tail) {
        std::vector<std::string> args{pdf.string(), "Replace"};
        args.insert(args.end(), tail.begin(), tail.end());
        ProgramRun run = RunProgram(args, {{"HOME", scratch.path().string()},
                                           {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                                           {"TMPDIR", tmp().string()},
                                           {"HALVORA_DATA_DIR", (scratch.path() / "prog").string()}});
        EXPECT_TRUE(run.started);
        EXPECT_FALSE(run.timedout);
        EXPECT_FALSE(run.signaled);
        // Nothing is left beside the file or in the private temporary folder.
        for (const auto& e : fs::directory_iterator(pdf.parent_path())) {
            EXPECT_EQ(e.path().extension(), ".pdf") << "left behind: " << e.path();
        }
        const fs::path priv = tmp() / ("halvora-" + std::to_string(geteuid()));
        if (fs::exists(priv)) {
            EXPECT_TRUE(fs::is_empty(priv));
        }
        return run;
    }

    ScratchFolder scratch;
};

TEST_F(ReplaceCommandTest, WordsInRunsStringsAndSplitRuns) {
    const std::map<std::string, std::string> fixtures = {
        {"run", Run1(20, 150, "(Hello world) Tj")},
        {"strings", Run1(20, 150, "[(Hel) -20 (lo world)] TJ")},
        // "Hel" is 18 points wide in Helvetica 12: "lo" follows at once.
        {"runs", Run1(20, 150, "(Hel) Tj") + Run1(38, 150, "(lo world) Tj")},
    };
    struct Case {
        std::string fixture;
        std::vector<std::string> where;  // after "With Howdy"
        int exitcode;
    };
    const std::vector<Case> cases = {
        {"run", {}, 0},           {"run", {"inText"}, 0},        {"run", {"INTEXTFLOW"}, 0},
        {"strings", {}, 3},       {"strings", {"intext"}, 0},    {"strings", {"inTextFlow"}, 0},
        {"runs", {"other"}, 3},   {"runs", {"inText"}, 3},       {"runs", {"inTextFlow"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + " " + (c.where.empty() ? "" : c.where[0]));
        const fs::path pdf = work() / (c.fixture + ".pdf");
        WriteWholeFile(pdf, BuildPdf({fixtures.at(c.fixture)}));
        const std::string before = ReadWholeFile(pdf);
        std::vector<std::string> tail{"Hello", "With", "Howdy"};
        tail.insert(tail.end(), c.where.begin(), c.where.end());
        const ProgramRun run = Replace(pdf, tail);
        EXPECT_EQ(run.exitcode, c.exitcode) << run.err;
        if (c.exitcode == 3) {
            EXPECT_EQ(ReadWholeFile(pdf), before);
            continue;
        }
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
        const std::string text = TextOf(pdf);
        EXPECT_NE(text.find("Howdyworld"), std::string::npos) << text;
        EXPECT_EQ(text.find("Hello"), std::string::npos) << text;
        fs::remove(pdf);
    }
}

// The word `word` as drawn on page 1: its box from pdftotext -bbox, rendered by pdftoppm at 300
// dpi and read by tesseract; "" when pdftotext has no such word.
std::string DrawnWord(const fs::path& pdf, const fs::path& folder, const std::string& word) {
    const std::string xml = RunProcess({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}, 60s).out;
    std::smatch m;
    const std::regex box(R"re(xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">)re" + word + "<");
    if (!std::regex_search(xml, m, box)) return {};
    // A margin beside the word, none above and below: lines may touch.
    const double s = 300.0 / 72, pad = 6;
    const auto px = [&](double v) { return std::to_string(static_cast<long>(v * s)); };
    const double x = std::stod(m[1]) - pad, y = std::stod(m[2]);
    const double w = std::stod(m[3]) - std::stod(m[1]) + 2 * pad, h = std::stod(m[4]) - std::stod(m[2]);
    const fs::path png = folder / "word";
    RunProcess({"pdftoppm", "-f", "1", "-l", "1", "-r", "300", "-gray", "-png", "-singlefile", "-x", px(x), "-y", px(y),
                "-W", px(w), "-H", px(h), pdf.string(), png.string()},
               60s);
    std::string read = RunProcess({"env", "OMP_THREAD_LIMIT=1", "tesseract", png.string() + ".png", "-", "--psm", "8"}, 120s).out;
    std::erase_if(read, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return read;
}

// A TrueType subset of a font that is not installed, with a glyph for A only (an empty one); B
// has a width and a Unicode text.
std::string SubsetOfAnAbsentFont(const std::string& content) {
    const std::string program = TinyTrueType::Build({{1, 0, 65}});
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def 1 begincodespacerange <00> <FF> "
        "endcodespacerange 2 beginbfchar <41> <0041> <42> <0042> endbfchar endcmap end end";
    return BuildPdf({content}, false, false,
                    "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+NoSuchInstalledFace /FirstChar 65 /LastChar 66 "
                    "/Widths [600 600] /FontDescriptor 8 0 R /ToUnicode 10 0 R >>",
                    false,
                    {"<< /Type /FontDescriptor /FontName /ABCDEF+NoSuchInstalledFace /Flags 4 /FontBBox [0 -200 1000 800] "
                     "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 9 0 R >>",
                     "<< /Length " + std::to_string(program.size()) + " /Length1 " + std::to_string(program.size()) +
                         " >>\nstream\n" + program + "\nendstream",
                     "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"});
}

// Replacement letters the run's embedded subset lacks are drawn, not only extracted: a subset of
// an installed font gets their glyphs (no other font enters the file), one of a font that is not
// installed goes on in the complete installed font, with one notice. Judged by pdffonts,
// pdftotext and OCR of the drawn word.
TEST_F(ReplaceCommandTest, ReplacementLettersTheSubsetLacksAreDrawn) {
    for (const char* tool : {"pdffonts", "pdftoppm", "tesseract"}) {
        if (ToolMissing(tool)) {
            if (std::getenv("CI")) FAIL() << tool << " is installed by the set-up";
            GTEST_SKIP() << tool << " absent";
        }
    }
    struct Case {
        std::string name, search, replacement, drawn;  // drawn: a word of the replacement to read back
        std::string where;
        bool fallback;
    };
    const fs::path corpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "issue18645.pdf";
    const std::vector<Case> cases = {
        {"corpus", "GHIJKLMNOPQRSTUV", "form more", "more", "inText", false},
        {"absent", "AAAA", "Halvora", "Halvora", "inText", true},
        {"absent", "AAAA", "Halvora", "Halvora", "inTextFlow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.where);
        const fs::path pdf = work() / (c.name + ".pdf");
        if (c.name == "corpus") {
            if (!fs::exists(corpus)) continue;
            fs::copy_file(corpus, pdf);
        } else {
            WriteWholeFile(pdf, SubsetOfAnAbsentFont("BT /F1 24 Tf 20 100 Td (AAAA) Tj ET"));
        }
        const std::string fontsbefore = RunProcess({"pdffonts", pdf.string()}, 60s).out;
        const ProgramRun run = Replace(pdf, {c.search, "With", c.replacement, c.where});
        EXPECT_EQ(run.exitcode, 0) << run.err;
        EXPECT_EQ(run.err.find("continues in the installed font") != std::string::npos, c.fallback) << run.err;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
        std::string text = RunProcess({"pdftotext", pdf.string(), "-"}, 60s).out;
        EXPECT_NE(text.find(c.replacement), std::string::npos) << text;
        const std::string fonts = RunProcess({"pdffonts", pdf.string()}, 60s).out;
        if (!c.fallback) {
            EXPECT_EQ(fonts, fontsbefore) << "the subset itself holds the new glyphs";
        }
        EXPECT_EQ(DrawnWord(pdf, scratch.path(), c.drawn), c.drawn);
        fs::remove(pdf);
    }
}

// When the replacement goes on in the installed font, only the matched letters move to it: the
// letters of the run around them keep the run's own font and follow the replacement. Judged by
// mupdf's reading of each character's font and position.
TEST_F(ReplaceCommandTest, UnchangedLettersOfARunKeepTheirFontWhenTheReplacementFallsBack) {
    if (ToolMissing("mutool")) {
        if (std::getenv("CI")) FAIL() << "mutool is installed by the set-up";
        GTEST_SKIP() << "mutool absent";
    }
    for (const char* where : {"inText", "inTextFlow"}) {
        SCOPED_TRACE(where);
        const fs::path pdf = work() / "run.pdf";
        WriteWholeFile(pdf, SubsetOfAnAbsentFont("BT /F1 24 Tf 20 100 Td (BBAAAAB) Tj ET"));
        const ProgramRun run = Replace(pdf, {"AAAA", "With", "Halvora", where});
        EXPECT_EQ(run.exitcode, 0) << run.err;
        EXPECT_NE(run.err.find("continues in the installed font"), std::string::npos) << run.err;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
        // Each character with its font and left edge, in reading order.
        const std::string xml = RunProcess({"mutool", "draw", "-F", "stext", "-o", "-", pdf.string(), "1"}, 60s).out;
        struct Glyph {
            char c;
            std::string font;
            double x;
        };
        std::vector<Glyph> glyphs;
        std::string font;
        const std::regex item(R"re(<font name="([^"]*)"|<char quad="([-0-9.]+) [^"]*"[^>]* c="(.)")re");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
            if ((*it)[1].matched) {
                font = (*it)[1];
            } else {
                glyphs.push_back({std::string((*it)[3])[0], font, std::stod((*it)[2])});
            }
        }
        std::string text;
        for (const Glyph& g : glyphs) text += g.c;
        ASSERT_EQ(text, "BBHalvoraB") << xml;
        for (const size_t i : {0, 1, 9}) EXPECT_NE(glyphs[i].font.find("NoSuchInstalledFace"), std::string::npos) << i;
        for (size_t i = 2; i < 9; ++i) EXPECT_EQ(glyphs[i].font.find("NoSuchInstalledFace"), std::string::npos) << glyphs[i].font;
        // The last B stands behind the replacement, not under it.
        EXPECT_GE(glyphs[9].x, glyphs[8].x + 5) << xml;
        fs::remove(pdf);
    }
}

// The left edge of the first word that starts with `word` on page `page`, as pdftotext -bbox reads it.
std::optional<double> WordLeft(const fs::path& pdf, int page, const std::string& word) {
    const std::string p = std::to_string(page);
    const std::string xml = RunProcess({"pdftotext", "-bbox", "-f", p, "-l", p, pdf.string(), "-"}, 60s).out;
    const size_t at = xml.find(">" + word);
    if (at == std::string::npos) return std::nullopt;
    const size_t x = xml.rfind("xMin=\"", at);
    if (x == std::string::npos) return std::nullopt;
    return std::stod(xml.substr(x + 6));
}

// Page 1 places a form, with a matrix of its own, that draws "Hello world"; page 2 places another
// form without the word.
std::string PagesOfForms() {
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 9 0 R >> >>";
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Fm1 6 0 R >> "
                         ">> /Contents 5 0 R >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Fm2 8 0 R >> "
                         ">> /Contents 7 0 R >>",
                         stream("", "q 1 0 0 1 10 10 cm /Fm1 Do Q"),
                         stream(form + " /Matrix [1 0 0 1 30 20]", Run1(20, 100, "(Hello world) Tj")),
                         stream("", "/Fm2 Do"), stream(form, Run1(20, 100, "(Goodbye) Tj")), kHelvetica});
}

TEST_F(ReplaceCommandTest, TextInAFormIsReplacedWhereItIsDrawn) {
    for (const char* where : {"inText", "inTextFlow"}) {
        SCOPED_TRACE(where);
        const fs::path pdf = work() / "forms.pdf";
        WriteWholeFile(pdf, PagesOfForms());
        const std::optional<double> left = WordLeft(pdf, 1, "Hello");
        ASSERT_TRUE(left.has_value());
        const ProgramRun run = Replace(pdf, {"Hello", "With", "Howdy", where});
        EXPECT_EQ(run.exitcode, 0) << run.err;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
        const std::string text = TextOf(pdf);
        EXPECT_NE(text.find("Howdyworld"), std::string::npos) << text;
        EXPECT_EQ(text.find("Hello"), std::string::npos) << text;
        EXPECT_NE(text.find("Goodbye"), std::string::npos) << text;
        // The form's matrix and its placement still put the text where it was.
        const std::optional<double> now = WordLeft(pdf, 1, "Howdy");
        ASSERT_TRUE(now.has_value());
        EXPECT_NEAR(*now, *left, 0.5);
        // The page whose form does not hold the word keeps placing it.
        EXPECT_NE(QdfContent(pdf, scratch.path() / "qdf.pdf").find("/Fm2 Do"), std::string::npos);
        fs::remove(pdf);
    }
}

// A CID TrueType font under Identity-H without a ToUnicode map whose descendant names
// Adobe-Japan1 (an Arial subset from an office suite): the word is found and written through the
// font program's own cmap, as pdftotext reads it.
TEST_F(ReplaceCommandTest, ACidFontWithoutAToUnicodeMapIsReadThroughItsProgram) {
    const fs::path corpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "arial_unicode_en_cidfont.pdf";
    if (!fs::exists(corpus)) {
        if (std::getenv("CI")) FAIL() << "corpus file missing: " << corpus;
        GTEST_SKIP() << "corpus file missing";
    }
    for (const char* where : {"inText", "inTextFlow"}) {
        SCOPED_TRACE(where);
        const fs::path pdf = work() / "cid.pdf";
        WriteWholeFile(pdf, ReadWholeFile(corpus));
        // The replacement's letters are all in the subset: "Unicode" backwards.
        const ProgramRun run = Replace(pdf, {"Unicode", "With", "edocinU", where});
        EXPECT_EQ(run.exitcode, 0) << run.err;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", pdf.string()}, 60s).Exited(0));
        const std::string text = TextOf(pdf);
        EXPECT_NE(text.find("ArialedocinUPDF"), std::string::npos) << text;
        EXPECT_EQ(text.find("Unicode"), std::string::npos) << text;
        fs::remove(pdf);
    }
}

TEST_F(ReplaceCommandTest, SourceCodeHoldsExactlyTheReplacedBytes) {
    const fs::path pdf = work() / "source.pdf";
    WriteWholeFile(pdf, BuildPdf({"0 0 1 rg\n" + Run1(20, 150, "(a\\(b) Tj") + "0 0 1 rg 10 10 50 50 re f\n"}));
    // The texts take PDF string escapes: "\(" is "(", "\n" a line end.
    const ProgramRun run = Replace(pdf, {"0 0 1 rg\\n", "With", "1 0 0 rg\\n"});
    EXPECT_EQ(run.exitcode, 0) << run.err;
    const ProgramRun escaped = Replace(pdf, {"a\\\\\\(", "With", "x\\\\)"});
    EXPECT_EQ(escaped.exitcode, 0) << escaped.err;
    const std::string qdf = QdfContent(pdf, scratch.path() / "qdf.pdf");
    EXPECT_NE(qdf.find("stream\n1 0 0 rg\nBT /F1 12 Tf 20 150 Td (x\\)b) Tj ET\n0 0 1 rg 10 10 50 50 re f\n"), std::string::npos)
        << qdf;
}

TEST_F(ReplaceCommandTest, FailuresLeaveTheInputAsItWas) {
    const std::string good = BuildPdf({Run1(20, 150, "(Hello) Tj")});
    // A file that is not there, and one that is no PDF file.
    const ProgramRun missing = Replace(work() / "missing.pdf", {"Hello", "With", "Howdy"});
    EXPECT_EQ(missing.exitcode, 1);
    EXPECT_NE(missing.err.find("missing.pdf"), std::string::npos) << missing.err;
    const fs::path damaged = work() / "damaged.pdf";
    WriteWholeFile(damaged, "%PDF-1.4\nnothing of a PDF file\n");
    const ProgramRun broken = Replace(damaged, {"Hello", "With", "Howdy", "inText"});
    EXPECT_EQ(broken.exitcode, 1);
    EXPECT_EQ(ReadWholeFile(damaged), "%PDF-1.4\nnothing of a PDF file\n");
    // A content stream in a filter page content cannot have: the page is not decoded.
    const fs::path undecodable = work() / "undecodable.pdf";
    WriteWholeFile(undecodable, PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                              "<< /Length 10 /Filter /DCTDecode >>\nstream\nnot a JPEG\nendstream"}));
    const std::string undecodablebytes = ReadWholeFile(undecodable);
    const ProgramRun notdecoded = Replace(undecodable, {"JPEG", "With", "x"});
    EXPECT_EQ(notdecoded.exitcode, 1) << notdecoded.err;
    EXPECT_EQ(ReadWholeFile(undecodable), undecodablebytes);

    // A folder the new file cannot be written into (immutable for root, read-only otherwise).
    const fs::path locked = scratch.path() / "locked";
    fs::create_directories(locked);
    const fs::path pdf = locked / "a.pdf";
    WriteWholeFile(pdf, good);
    const bool root = geteuid() == 0;
    const bool made = root ? std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) == 0
                           : (fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec), true);
    if (!made) GTEST_SKIP() << "the folder cannot be made unwritable here";
    const ProgramRun unwritable = Replace(pdf, {"Hello", "With", "Howdy", "inText"});
    if (root) std::system(("chattr -i '" + locked.string() + "'").c_str());
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(unwritable.exitcode, 1);
    EXPECT_EQ(ReadWholeFile(pdf), good);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace halvora
