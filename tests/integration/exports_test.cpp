// The text, CSV and RTF exports of the corpus against independent readers. Each file runs through
// the exports program in its own process:
// - text (with invisible text, as pdftotext prints it): its characters without blanks agree with `pdftotext -layout`'s (of a copy without the
//   annotations) as multisets by 98% per file, except where our decoding differs on purpose
//   (text_compare.h); its lines without blanks keep pdftotext's order (difflib's ratio 0.95) on
//   90% of the files, leaving out the files listed where the readers group lines otherwise;
// - CSV: the text table reads in Python's csv module with the text export's characters; the
//   form-field row equals the values `qpdf --json` gives, widget by widget;
// - RTF: unrtf (its HTML output, whose entities keep the characters beyond ASCII) gives the text
//   export's characters (98%), and every metafile picture is sound;
//   LibreOffice reads a tiny sample (all of it with HALVORA_FULL_CORPUS): its text has the
//   export's characters and its PDF the exported page count on 90% of the files.
#include "corpus_files.h"
#include "png_image.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "text_compare.h"

#include "edit/pdf_builder.h"
#include "foundation/utf.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace exports_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const std::string kCheck = (fs::path(HALVORA_TESTS_DIR) / "integration" / "exports_check.py").string();
const std::string kPython = "/usr/bin/python3";
constexpr double kCharacters = 0.98;
constexpr double kOrder = 0.95;
constexpr double kShareOfFiles = 0.90;
constexpr size_t kSampleEvery = 16;
// LibreOffice takes seconds a file: only these many files run through it unless the whole
// corpus is asked for.
constexpr size_t kOfficeSample = 2;
// An RTF file larger than this goes to LibreOffice without its shape groups (drawings, which hold
// no text): LibreOffice's reading time grows faster than the number of shapes, and a map page of
// 38,000 paths (17 MB of RTF) did not convert in 15 minutes.
constexpr uintmax_t kOfficeShapesUpTo = 4 * 1024 * 1024;

// Files whose RTF LibreOffice lays out on more pages than the source has, for a reason that lies in
// what RTF can say. A listed file that comes out right fails the test until its entry goes.
const std::map<std::string, const char*> kOfficePagesDiffer = {
    {"pdfjs/issue12810.pdf",
     "its title runs diagonally across the page at 360 pt; RTF holds it as one horizontal line, which is "
     "wider than the page, so LibreOffice wraps it and the second line falls on a second page"},
};

// Files whose text pdftotext's layout mode reads otherwise than its raw mode and we do.
const std::map<std::string, const char*> kLayoutDiffers = {
    {"pdfjs/issue11740_reduced.pdf",
     "pdftotext -layout drops two glyphs of the word that pdftotext -raw, mutool draw -F txt and we read"},
};

constexpr const char* kOffsetColumns =
    "two columns whose lines stand a fraction of a line apart: we join each line to the line of the other "
    "column that its height meets, pdftotext -layout pairs them otherwise";

constexpr const char* kRotatedPage =
    "the page's /Rotate turns its upright text sideways or upside down: pdftotext reads the lines in the "
    "text's own direction, we read the page as it is shown, from its top";

constexpr const char* kTurnedLabels =
    "labels turned by 90 degrees or at angles (a drawing frame's stamp, map figures, an axis title): "
    "pdftotext reads each along its own direction, we place turned runs by their height, as level text";

constexpr const char* kOverlaidPages =
    "pages laid over each other, turned and scaled: their labels share heights, which we read as one line "
    "and pdftotext as lines of their own";

constexpr const char* kOverprintedSizes =
    "\"small\" (48 pt) and \"big\" (24 pt) printed over each other from the same x: pdftotext gives two "
    "lines, mutool and we one";

constexpr const char* kOffsetRows =
    "a form, table or chart whose labels and values stand a fraction of a line off each other's rows: we join "
    "each to the row its height meets, pdftotext -layout gives it a line of its own or pairs it otherwise";

// Files whose lines pdftotext's layout mode orders otherwise than we do, for a reason in how the
// readers group a page's text, not in what the text is. Their characters are still compared; a
// listed file whose lines come out in pdftotext's order fails the test until its entry goes.
const std::map<std::string, const char*> kLineOrderDiffers = {
    {"pdfjs/complex_ttf_font.pdf",
     "no usable ToUnicode: every reader gives the same unreadable characters, partly of right-to-left "
     "scripts, which each reader sets in its own order"},
    {"pdfjs/issue17069.pdf",
     "a diagonal watermark: pdftotext -layout breaks it into a line per pair of glyphs, mutool and we keep "
     "\"test pdf watermark\" as one line"},
    {"pdfjs/bug946506.pdf",
     "every line runs at 27 degrees: pdftotext -layout breaks each into a line per one to three glyphs, "
     "mutool and we keep each line whole"},
    {"pdfjs/issue1905.pdf",
     "chart labels turned by 60 degrees beside level text: pdftotext -layout gives each glyph pair a line, "
     "mutool each label; we place the runs by their height, as level text"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-66.pdf", kOverprintedSizes},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-67.pdf", kOverprintedSizes},
    {"qpdf/qpdf_qtest_qpdf_uo-1.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_uo-2.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_uo-3.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_uo-4.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_uo-7.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_uo-8.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-57.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-58.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-59.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-65.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_overlay-copy-annotations-p5.pdf", kOverlaidPages},
    {"qpdf/qpdf_qtest_qpdf_boxes.pdf", kRotatedPage},
    {"qpdf/qpdf_qtest_qpdf_boxes-flattened.pdf", kRotatedPage},
    {"qpdf/qpdf_qtest_qpdf_appearances-1-rotated.pdf", kRotatedPage},
    {"pdfjs/pr20043.pdf", kRotatedPage},
    {"pdfjs/issue20232.pdf", kTurnedLabels},
    {"pdfjs/issue2948.pdf", kTurnedLabels},
    {"pdfjs/issue14497.pdf", kTurnedLabels},
    {"pdfjs/issue12295.pdf", kTurnedLabels},
    {"pdfjs/issue3205r.pdf",
     "a formula set as two runs whose glyphs interleave (\"log log ;\" and \"D c p n\"): we place each run "
     "whole at its start, pdftotext sorts their words by place"},
    {"pdfjs/issue7074_reduced.pdf",
     "pdftotext -layout breaks the one heading into three lines (\"Our2015Gr\", \"aduat\", \"es\"); mutool "
     "and we read \"Our 2015 Graduates\""},
    {"pdfjs/Type3WordSpacing.pdf",
     "Type 3 glyphs with word spacing: pdftotext mixes the words of neighbouring lines (\"ab baba\", "
     "\"abab abbaabbaabba\"); we read each line as drawn, \"ab ba abba\""},
    {"pdfjs/bug1529502.pdf",
     "subscripts drawn apart from their letters, after the rest of the line: we give them a line of their own "
     "below it, pdftotext joins them to it"},
    {"pdfjs/160F-2019.pdf", kOffsetRows},
    {"pdfjs/issue7454.pdf", kOffsetRows},
    {"pdfjs/issue840.pdf", kOffsetRows},
    {"pdfjs/issue6127.pdf", kOffsetRows},
    {"pdfjs/issue6231_1.pdf", kOffsetRows},
    {"pdfjs/prefilled_f1040.pdf", kOffsetRows},
    {"qpdf/qpdf_qtest_qpdf_minimal-signed-restrictions-removed.pdf", kOffsetRows},
    {"pdfjs/bug2009627.pdf",
     "a matrix in brackets two rows high: we join the brackets to the row their height meets, pdftotext gives "
     "them a line of their own"},
    {"pdfjs/bigboundingbox.pdf",
     "a 20 pt title beside two lines of 9 pt fields: we join it to the first of them, pdftotext to the "
     "second"},
    {"pdfjs/ZapfDingbats.pdf",
     "a paragraph beside a table whose rows stand half a line off its lines: we join each line of it to "
     "the row its height meets, pdftotext -layout gives it lines of its own"},
    // One two-column paper in six files: its columns' lines stand a fraction of a line apart, and
    // pdftotext -layout pairs the lines of the two columns otherwise than the height rule does.
    {"pdfjs/tracemonkey.pdf", kOffsetColumns},
    {"pdfjs/tracemonkey_annotation_on_page_8.pdf", kOffsetColumns},
    {"pdfjs/tracemonkey_with_editable_annotations.pdf", kOffsetColumns},
    {"pdfjs/issue12337.pdf", kOffsetColumns},
    {"pdfjs/issue18911.pdf", kOffsetColumns},
    {"pdfjs/issue19239.pdf", kOffsetColumns},
    {"pdfjs/bug1885505.pdf", kOffsetColumns},
    {"pdfjs/bug1771477.pdf",
     "an 18 pt icon centred on a row of 10.5 pt words: we read the row as one line, pdftotext and mutool "
     "give the icon a line of its own"},
};

bool FullCorpus() {
    const char* full = std::getenv("HALVORA_FULL_CORPUS");
    return full != nullptr && std::string(full) == "1";
}

std::string Read(const fs::path& file) { return ReadBytes(file); }

// Runs the exports program; nullopt when the file did not open (checked against the known list).
std::optional<ProcessResult> Export(const fs::path& file, const std::string& kind, const fs::path& target,
                                    std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {HALVORA_EXPORTS_PATH, file.string(), kind, target.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = RunTool(WithPassword(args, CorpusPassword(CorpusName(file)), "--password"), 300s);
    if (r.Exited(2)) return std::nullopt;
    return r;
}

struct FileFigures {
    std::string name;
    bool opened = true;
    std::string problem;
    bool hastext = false;
    std::optional<Overlap> text, csv, rtf;
    std::optional<double> order;
    int metafiles = 0;
};

void CheckFile(const fs::path& file, const fs::path& scratch, FileFigures& f) {
    f.name = CorpusName(file);
    fs::create_directories(scratch);
    // pdftotext prints invisible text too: it reads against the export with invisible text; the
    // table and the RTF file leave invisible text out like the plain export.
    const auto ours = Export(file, "text", scratch / "t.txt");
    const auto withinvisible = Export(file, "text", scratch / "i.txt", {"--invisible"});
    if (!ours || !withinvisible) {
        f.opened = false;
        return;
    }
    if (!ours->Exited(0) || !withinvisible->Exited(0)) {
        f.problem = "text export failed";
        return;
    }
    const Counts ourchars = NonBlankCharacters(FromUtf8(Read(scratch / "t.txt")));

    const std::optional<std::string> password = CorpusPassword(f.name);
    const std::string* pw = password && !password->empty() ? &*password : nullptr;
    std::vector<std::string> oracle = {"pdftotext", "-q", "-layout"};
    if (pw) oracle.insert(oracle.end(), {"-upw", *pw});
    oracle.insert(oracle.end(), {WithoutAnnotations(file, pw, scratch / "plain.pdf").string(), (scratch / "p.txt").string()});
    if (RunProcess(oracle, 120s).Exited(0)) {
        const Counts theirs = NonBlankCharacters(FromUtf8(Read(scratch / "p.txt")));
        if (!theirs.empty()) {
            f.hastext = true;
            f.text = Jaccard(NonBlankCharacters(FromUtf8(Read(scratch / "i.txt"))), theirs);
            const ProcessResult order =
                RunProcess({kPython, kCheck, "order", (scratch / "i.txt").string(), (scratch / "p.txt").string()}, 300s);
            if (order.Exited(0)) f.order = std::stod(order.out);
        }
    }

    const auto table = Export(file, "csvtable", scratch / "t.csv");
    if (!table || !table->Exited(0)) {
        f.problem = "table export failed";
        return;
    }
    const ProcessResult cells = RunProcess({kPython, kCheck, "csvcells", (scratch / "t.csv").string()}, 120s);
    if (!cells.Exited(0)) {
        f.problem = "csv module could not read the table";
        return;
    }
    f.csv = Jaccard(NonBlankCharacters(FromUtf8(cells.out)), ourchars);

    const auto rtf = Export(file, "rtf", scratch / "t.rtf");
    if (!rtf || !rtf->Exited(0)) {
        f.problem = "RTF export failed";
        return;
    }
    const ProcessResult metafiles = RunProcess({kPython, kCheck, "wmf", (scratch / "t.rtf").string()}, 120s);
    if (!metafiles.Exited(0)) {
        f.problem = "metafile: " + metafiles.out;
        return;
    }
    f.metafiles = std::stoi(metafiles.out);
    const ProcessResult unrtf = RunProcess({kPython, kCheck, "unrtf", (scratch / "t.rtf").string()}, 300s);
    if (unrtf.Exited(0)) {
        f.rtf = Jaccard(NonBlankCharacters(FromUtf8(unrtf.out)), ourchars);
    } else {
        f.problem = "unrtf could not read the RTF file";
    }
}

TEST(ExportsCorpus, TextCsvAndRtfAgreeWithIndependentReaders) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    for (const char* tool : {"pdftotext", "mutool", "unrtf"}) {
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path scratch = ScratchFolder("halvora-exports");
    ASSERT_FALSE(scratch.empty());
    const std::vector<fs::path> files = CorpusFiles(kCorpus, kSampleEvery);
    std::vector<FileFigures> figures(files.size());
    ForEachFile(files, [&](size_t i) {
        CheckFile(files[i], scratch / std::to_string(i), figures[i]);
        std::error_code ec;
        fs::remove_all(scratch / std::to_string(i), ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);

    int withtext = 0, inorder = 0, ordered = 0, metafiles = 0;
    for (const FileFigures& f : figures) {
        if (!f.opened) {
            NotOpeningIsKnown(f.name, "the text export");
            continue;
        }
        EXPECT_TRUE(f.problem.empty()) << f.name << ": " << f.problem;
        metafiles += f.metafiles;
        if (f.csv) {
            EXPECT_GE(f.csv->Ratio(), kCharacters) << f.name << ": CSV cells against the text export";
        }
        if (!f.hastext) continue;
        ++withtext;
        const bool excused = TextDecodingDiffers().contains(f.name) || kLayoutDiffers.contains(f.name);
        if (!excused) {
            EXPECT_GE(f.text->Ratio(), kCharacters) << f.name << ": text against pdftotext";
        }
        if (f.rtf) {
            EXPECT_GE(f.rtf->Ratio(), kCharacters) << f.name << ": unrtf against the text export";
        }
        const auto orderlisted = kLineOrderDiffers.find(f.name);
        if (f.order && !excused && orderlisted != kLineOrderDiffers.end()) {
            EXPECT_LT(*f.order, kOrder) << f.name << " now keeps pdftotext's line order: remove its entry ("
                                        << orderlisted->second << ")";
        } else if (f.order && !excused) {
            ++ordered;
            if (*f.order >= kOrder) ++inorder;
        }
        std::cout << "  " << f.name << (excused ? " (excused)" : "")
                  << (orderlisted != kLineOrderDiffers.end() ? " (line order not judged)" : "") << ": text " << f.text->Ratio() * 100
                  << "%, order " << f.order.value_or(-1) << ", csv " << (f.csv ? f.csv->Ratio() * 100 : -1)
                  << "%, unrtf " << (f.rtf ? f.rtf->Ratio() * 100 : -1) << "%, metafiles " << f.metafiles << "\n";
    }
    std::cout << "files " << files.size() << ", with text " << withtext << ", lines in pdftotext's order " << inorder
              << " of " << ordered << ", metafiles checked " << metafiles << "\n";
    // About half the corpus has text pdftotext reads: a sample with less compared nothing much.
    EXPECT_GE(withtext, static_cast<int>(files.size() / 3)) << "files whose text was compared";
    EXPECT_GE(inorder, kShareOfFiles * ordered);
}

// A one-page file of `content` with Helvetica (its widths written out) as /F1.
std::string HelveticaContentPage(const std::string& content) {
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += (c == 'l' ? "222 " : "556 ");
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" + widths + "] >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    return halvora::testing::PdfOfObjects(objects);
}

// A one-page file showing `tj` (a TJ array) in Helvetica.
std::string HelveticaPage(const std::string& tj) { return HelveticaContentPage("BT /F1 20 Tf 72 700 Td " + tj + " TJ ET"); }

// A one-page file of `content` with Helvetica as /F1, whose text the ToUnicode map `cmap` gives.
std::string HelveticaToUnicodePage(const std::string& content, const std::string& cmap) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
    };
    return halvora::testing::PdfOfObjects(objects);
}

// Bold printed without a bold font: each glyph, a move back by its width, the glyph again. The
// text export gives each letter once, as pdftotext's layout mode and MuPDF do; a repeat after a
// shorter move back, or side by side, is a letter of its own.
TEST(ExportsText, GlyphsPrintedTwiceOnOneSpotAreWrittenOnce) {
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path scratch = ScratchFolder("halvora-overprint");
    ASSERT_FALSE(scratch.empty());
    struct Case {
        const char* tj;
        const char* expected;
    };
    const Case cases[] = {
        {"[(b)556(b)(o)556(o)(l)222(l)(d)556(d)]", "bold"},
        {"[(b)556(b)(o)300(o)]", "boo"},
        {"[(b)(o)(o)(k)]", "book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tj);
        const fs::path pdf = scratch / "page.pdf";
        {
            std::ofstream out(pdf, std::ios::binary);
            out << HelveticaPage(c.tj);
        }
        const auto ours = Export(pdf, "text", scratch / "page.txt");
        ASSERT_TRUE(ours && ours->Exited(0));
        std::string text = ReadBytes(scratch / "page.txt");
        std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r'; });
        EXPECT_EQ(text, c.expected);
        const ProcessResult theirs = RunProcess({"pdftotext", "-layout", pdf.string(), "-"}, 60s);
        std::string oracle = theirs.out;
        std::erase_if(oracle, [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\f'; });
        EXPECT_EQ(oracle, c.expected) << "pdftotext -layout reads the page otherwise";
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// Glyphs that stand for several letters by their names (f_t, T_h, uni0041_uni0042), shown in one
// run with a word's gap after the second: the text export and the SVG give every letter, and the
// blank falls after the whole glyph, as pdftotext reads it.
TEST(ExportsText, GlyphsOfSeveralLettersGiveThemAll) {
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path scratch = ScratchFolder("halvora-letters");
    ASSERT_FALSE(scratch.empty());
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += "556 ";
    const std::string content = "BT /F1 20 Tf 72 700 Td [(AB) -900 (CD)] TJ ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] /Encoding << /Differences [65 /f_t /T_h /uni0041_uni0042 /f_f_i] >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    const fs::path pdf = scratch / "page.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        out << halvora::testing::PdfOfObjects(objects);
    }
    const auto words = [](std::string text) {
        std::istringstream in(text);
        std::string all;
        for (std::string w; in >> w;) all += (all.empty() ? "" : " ") + w;
        return all;
    };
    const std::string expected = "ftTh ABffi";
    EXPECT_EQ(words(RunProcess({"pdftotext", "-layout", pdf.string(), "-"}, 60s).out), expected)
        << "pdftotext -layout reads the page otherwise";
    const auto text = Export(pdf, "text", scratch / "page.txt");
    ASSERT_TRUE(text && text->Exited(0));
    EXPECT_EQ(words(ReadBytes(scratch / "page.txt")), expected);
    fs::create_directories(scratch / "svg");
    const auto svg = Export(pdf, "svg", scratch / "svg" / "p.svg");
    ASSERT_TRUE(svg && svg->Exited(0));
    const std::string page = ReadBytes(scratch / "svg" / "p0001.svg");
    // The last glyph is the ligature character itself there, which the SVG keeps.
    EXPECT_NE(page.find(">ftTh AB&#xFB03;</text>"), std::string::npos) << page;
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// A glyph that stands for two letters (f_t) shares its advance between them in the RTF: LibreOffice
// sets each at about half the glyph's width, as MuPDF reads the characters of its PDF. (The whole
// width went with the first letter, and the second was squeezed to a hundredth of its width.)
TEST(ExportsText, LettersOfOneGlyphShareItsWidthInTheRtf) {
    if (!ToolPresent("soffice") || !ToolPresent("mutool")) GTEST_SKIP() << "LibreOffice or mutool is not installed";
    const fs::path scratch = ScratchFolder("halvora-ligature-rtf");
    ASSERT_FALSE(scratch.empty());
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += "556 ";
    const std::string content = "BT /F1 20 Tf 72 700 Td (xAx) Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] /Encoding << /Differences [65 /f_t] >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    const fs::path pdf = scratch / "page.pdf";
    std::ofstream(pdf, std::ios::binary) << halvora::testing::PdfOfObjects(objects);
    const auto rtf = Export(pdf, "rtf", scratch / "page.rtf");
    ASSERT_TRUE(rtf && rtf->Exited(0));
    ASSERT_TRUE(RunProcess({"soffice", "-env:UserInstallation=file://" + (scratch / "profile").string(), "--headless",
                            "--convert-to", "pdf", "--outdir", (scratch / "office").string(),
                            (scratch / "page.rtf").string()},
                           240s)
                    .Exited(0));
    const ProcessResult chars =
        RunProcess({"mutool", "draw", "-q", "-F", "stext", "-o", "-", (scratch / "office" / "page.pdf").string()}, 60s);
    ASSERT_TRUE(chars.Exited(0));
    // The width of each character of the line: its quad's first two x values.
    std::vector<std::pair<char, double>> line;
    for (size_t at = 0; (at = chars.out.find("<char quad=\"", at)) != std::string::npos; ++at) {
        std::istringstream quad(chars.out.substr(at + 12, 80));
        double x0 = 0, y0 = 0, x1 = 0;
        quad >> x0 >> y0 >> x1;
        const size_t c = chars.out.find(" c=\"", at);
        if (c != std::string::npos && c + 4 < chars.out.size()) line.emplace_back(chars.out[c + 4], x1 - x0);
    }
    ASSERT_EQ(line.size(), 4u) << chars.out;
    EXPECT_EQ(line[1].first, 'f');
    EXPECT_EQ(line[2].first, 't');
    const double glyph = 556 * 20 / 1000.0;
    EXPECT_NEAR(line[1].second, glyph / 2, glyph / 6);
    EXPECT_NEAR(line[2].second, glyph / 2, glyph / 6);
    EXPECT_NEAR(line[0].second, glyph, glyph / 6);
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// The words of a text, one blank between them.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string all;
    for (std::string w; in >> w;) all += (all.empty() ? "" : " ") + w;
    return all;
}

// What a page's text is, beyond its glyphs: a marked-content span's /ActualText stands for the
// span's shows (a blank drawn where a word may break is a soft hyphen; two shows read as one
// text), and text printed again over itself (a second layer, bold by a second print a hair to the
// side) is read once, while the same words elsewhere on the page stay. The text, CSV and RTF
// exports give what pdftotext gives.
TEST(ExportsText, SpanTextAndTextPrintedTwiceReadAsReadersReadThem) {
    if (!ToolPresent("pdftotext") || !ToolPresent("unrtf")) GTEST_SKIP() << "pdftotext or unrtf is not installed";
    const fs::path scratch = ScratchFolder("halvora-spans");
    ASSERT_FALSE(scratch.empty());
    struct Case {
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"BT /F1 20 Tf 72 700 Td (Mit) Tj /Span <</ActualText <FEFF00AD>>> BDC ( ) Tj EMC (arbeiter) Tj ET",
         "Mit\xC2\xAD" "arbeiter"},  // U+00AD, soft hyphen
        {"BT /F1 20 Tf 72 700 Td /Span <</ActualText (Hello World)>> BDC (Hallo) Tj ( Welt) Tj EMC ET",
         "Hello World"},
        {"BT /F1 20 Tf 72 700 Td (A and B) Tj ET BT /F1 20 Tf 72.6 700.4 Td (A and B) Tj ET "
         "BT /F1 20 Tf 72 660 Td (not B) Tj 200 0 Td (not B) Tj ET",
         "A and B not B not B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string expected = c.expected;
        const fs::path pdf = scratch / "page.pdf";
        std::ofstream(pdf, std::ios::binary) << HelveticaContentPage(c.content);
        EXPECT_EQ(Words(RunProcess({"pdftotext", "-layout", pdf.string(), "-"}, 60s).out), expected)
            << "pdftotext -layout reads the page otherwise";
        const auto text = Export(pdf, "text", scratch / "page.txt");
        ASSERT_TRUE(text && text->Exited(0));
        EXPECT_EQ(Words(Read(scratch / "page.txt")), expected);
        const auto table = Export(pdf, "csvtable", scratch / "page.csv");
        ASSERT_TRUE(table && table->Exited(0));
        const ProcessResult cells = RunProcess({kPython, kCheck, "csvcells", (scratch / "page.csv").string()}, 60s);
        ASSERT_TRUE(cells.Exited(0));
        EXPECT_EQ(Words(cells.out), expected) << "CSV cells";
        const auto rtf = Export(pdf, "rtf", scratch / "page.rtf");
        ASSERT_TRUE(rtf && rtf->Exited(0));
        const ProcessResult unrtf = RunProcess({kPython, kCheck, "unrtf", (scratch / "page.rtf").string()}, 60s);
        ASSERT_TRUE(unrtf.Exited(0));
        // unrtf writes a tab as no-break spaces.
        std::string unrtftext = unrtf.out;
        for (size_t at = 0; (at = unrtftext.find("\xC2\xA0", at)) != std::string::npos;) unrtftext.replace(at, 2, " ");
        EXPECT_EQ(Words(unrtftext), expected) << "unrtf of the RTF";
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// A Hebrew line drawn from the left, as a page draws it: a word, a year and a word in one show.
// The text export and the CSV table read it from the right, the year from the left, as pdftotext
// does.
TEST(ExportsText, RightToLeftTextReadsFromTheRight) {
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path scratch = ScratchFolder("halvora-rtl");
    ASSERT_FALSE(scratch.empty());
    // a..e stand for the Hebrew letters of "shalom" and "shnat".
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 "
        "begincodespacerange <00> <FF> endcodespacerange 6 beginbfchar <61> <05E9> <62> <05DC> <63> <05D5> "
        "<64> <05DD> <65> <05E0> <66> <05EA> endbfchar 3 beginbfrange <20> <20> <0020> <30> <39> <0030> "
        "<2E> <2E> <002E> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string content = "BT /F1 20 Tf 72 700 Td (2024 fea dcba) Tj ET";
    const fs::path pdf = scratch / "rtl.pdf";
    std::ofstream(pdf, std::ios::binary) << HelveticaToUnicodePage(content, cmap);
    // Without the embedding marks pdftotext sets around right-to-left text.
    const auto words = [](const std::string& utf8) {
        std::u16string text = FromUtf8(utf8);
        std::erase_if(text, [](char16_t c) { return c >= 0x202A && c <= 0x202E; });
        return Words(ToUtf8(text));
    };
    const std::string expected = ToUtf8(u"\u05E9\u05DC\u05D5\u05DD \u05E9\u05E0\u05EA 2024");
    EXPECT_EQ(words(RunProcess({"pdftotext", "-layout", pdf.string(), "-"}, 60s).out), expected)
        << "pdftotext -layout reads the page otherwise";
    const auto text = Export(pdf, "text", scratch / "rtl.txt");
    ASSERT_TRUE(text && text->Exited(0));
    EXPECT_EQ(words(Read(scratch / "rtl.txt")), expected);
    const auto table = Export(pdf, "csvtable", scratch / "rtl.csv");
    ASSERT_TRUE(table && table->Exited(0));
    const ProcessResult cells = RunProcess({kPython, kCheck, "csvcells", (scratch / "rtl.csv").string()}, 60s);
    ASSERT_TRUE(cells.Exited(0));
    EXPECT_EQ(words(cells.out), expected) << "CSV cells";
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// A code whose text is a character beyond U+FFFF, followed by a move wide enough to part words:
// the text export keeps the character whole (its two UTF-16 halves were parted by the blanks of
// the move), and the RTF export writes it so that the file reads back with it and every brace.
TEST(ExportsText, CharactersBeyondTheFirstPlaneStayWhole) {
    if (!ToolPresent("pdftotext") || !ToolPresent("unrtf")) GTEST_SKIP() << "pdftotext or unrtf is not installed";
    const fs::path scratch = ScratchFolder("halvora-plane");
    ASSERT_FALSE(scratch.empty());
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 "
        "begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <61> <D83DDE03> <62> <D840DC54> "
        "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string content = "BT /F1 20 Tf 72 700 Td [(a) -2000 (ab) -300 (b)] TJ ET";
    const fs::path pdf = scratch / "plane.pdf";
    std::ofstream(pdf, std::ios::binary) << HelveticaToUnicodePage(content, cmap);
    const std::u16string expected = u"\U0001F603\U0001F603\U00020054\U00020054";
    const auto squeezed = [](const std::u16string& text) {
        std::u16string out;
        for (const char16_t c : text) {
            if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\f') out += c;
        }
        return out;
    };
    const ProcessResult theirs = RunProcess({"pdftotext", "-layout", pdf.string(), "-"}, 60s);
    EXPECT_EQ(squeezed(FromUtf8(theirs.out)), expected) << "pdftotext reads the page otherwise";

    const auto text = Export(pdf, "text", scratch / "plane.txt");
    ASSERT_TRUE(text && text->Exited(0));
    EXPECT_EQ(squeezed(FromUtf8(Read(scratch / "plane.txt"))), expected);

    const auto rtf = Export(pdf, "rtf", scratch / "plane.rtf");
    ASSERT_TRUE(rtf && rtf->Exited(0));
    const std::string bytes = Read(scratch / "plane.rtf");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '{'), std::count(bytes.begin(), bytes.end(), '}'));
    const ProcessResult unrtf = RunProcess({kPython, kCheck, "unrtf", (scratch / "plane.rtf").string()}, 120s);
    ASSERT_TRUE(unrtf.Exited(0));
    EXPECT_EQ(squeezed(FromUtf8(unrtf.out)), expected);
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

TEST(ExportsFormFields, RowsEqualQpdfValues) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolPresent("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    const fs::path scratch = ScratchFolder("halvora-fields");
    ASSERT_FALSE(scratch.empty());
    std::vector<fs::path> files;
    for (const fs::path& file : CorpusFiles(kCorpus, FullCorpus() ? 1 : 2)) {
        if (Read(file).find("/AcroForm") != std::string::npos) files.push_back(file);
    }
    // status: -1 qpdf gave nothing (not compared), 0 equal, 1 different, 2 our export failed,
    // 3 the file did not open.
    std::vector<std::string> results(files.size());
    std::vector<int> status(files.size(), -1);
    ForEachFile(files, [&](size_t i) {
        const fs::path csv = scratch / (std::to_string(i) + ".csv"), json = scratch / (std::to_string(i) + ".json");
        const auto ours = Export(files[i], "csvfields", csv);
        if (!ours || !ours->Exited(0)) {
            status[i] = ours ? 2 : 3;
            return;
        }
        const std::optional<std::string> password = CorpusPassword(CorpusName(files[i]));
        const ProcessResult qpdf = RunProcess(
            WithPassword({"qpdf", "--json", "--json-key=acroform", files[i].string()}, password, "--password"), 120s);
        if (!qpdf.started || qpdf.out.empty()) return;
        std::ofstream(json, std::ios::binary) << qpdf.out;
        const ProcessResult check = RunProcess({kPython, kCheck, "fields", json.string(), csv.string()}, 120s);
        results[i] = check.out;
        status[i] = check.Exited(0) ? 0 : 1;
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);
    int compared = 0, equal = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = CorpusName(files[i]);
        if (status[i] == 3) {
            NotOpeningIsKnown(name, "the form-field export");
            continue;
        }
        if (status[i] == 2) ADD_FAILURE() << name << ": the form-field export failed";
        if (status[i] < 0) continue;
        ++compared;
        if (status[i] == 0) ++equal;
        std::cout << "  " << name << ": " << results[i];
    }
    std::cout << "form files " << files.size() << ", compared " << compared << ", rows equal " << equal << "\n";
    // Half the corpus in the sample holds some 15 form files; most of them must be compared.
    EXPECT_GE(compared, FullCorpus() ? 20 : 8) << "form files compared";
    EXPECT_GE(equal, kShareOfFiles * compared);
}

TEST(ExportsOffice, LibreOfficeReadsTheRtfFiles) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolPresent("soffice") || !ToolPresent("pdfinfo")) GTEST_SKIP() << "LibreOffice is not installed";
    const fs::path scratch = ScratchFolder("halvora-office");
    ASSERT_FALSE(scratch.empty());
    // Our text and RTF of each sampled file first; then one LibreOffice start converts every RTF to
    // text and one to PDF (each start costs seconds of processor time, a document far less).
    struct Sampled {
        fs::path file, rtf;
        Counts ours;
    };
    std::vector<Sampled> sampled;
    const fs::path rtfs = scratch / "rtf";
    fs::create_directories(rtfs);
    for (const fs::path& file : CorpusFiles(kCorpus, kSampleEvery * 4)) {
        if (!FullCorpus() && sampled.size() >= kOfficeSample) break;
        const std::string stem = std::to_string(sampled.size());
        const auto text = Export(file, "text", scratch / (stem + ".txt"));
        const auto rtf = Export(file, "rtf", rtfs / (stem + ".rtf"));
        if (!text || !rtf) {
            NotOpeningIsKnown(CorpusName(file), "the text and RTF exports");
            continue;
        }
        if (!text->Exited(0) || !rtf->Exited(0)) {
            ADD_FAILURE() << CorpusName(file) << ": the text or RTF export failed";
            continue;
        }
        Counts ours = NonBlankCharacters(FromUtf8(Read(scratch / (stem + ".txt"))));
        if (ours.empty()) continue;
        const fs::path whole = rtfs / (stem + ".rtf");
        if (fs::file_size(whole) > kOfficeShapesUpTo) {
            const fs::path full = scratch / (stem + ".shapes.rtf");
            fs::rename(whole, full);
            const ProcessResult cut = RunProcess({kPython, kCheck, "noshapes", full.string(), whole.string()}, 300s);
            if (!cut.Exited(0)) {
                ADD_FAILURE() << CorpusName(file) << ": the RTF without shapes was not written";
                continue;
            }
            std::cout << "  " << CorpusName(file) << ": RTF of " << fs::file_size(full) << " bytes read without its shapes ("
                      << fs::file_size(whole) << " bytes)\n";
        }
        sampled.push_back({file, whole, std::move(ours)});
    }
    const int tried = static_cast<int>(sampled.size());
    int samepages = 0, characters = 0, pagesjudged = 0;
    if (!sampled.empty()) {
        // The profile is the run's own, so that runs never meet in a shared one.
        const std::string profile = "-env:UserInstallation=file://" + (scratch / "profile").string();
        const std::pair<const char*, const char*> conversions[] = {{"txt:Text (encoded):UTF8", "txt"}, {"pdf", "pdf"}};
        for (const auto& [format, outdir] : conversions) {
            std::vector<std::string> argv = {"soffice", profile, "--headless", "--convert-to", format, "--outdir",
                                             (scratch / outdir).string()};
            for (const Sampled& s : sampled) argv.push_back(s.rtf.string());
            RunProcess(argv, 300s * static_cast<int>(sampled.size()));
        }
    }
    for (const Sampled& s : sampled) {
        const std::string stem = s.rtf.stem().string();
        const Overlap o = Jaccard(NonBlankCharacters(FromUtf8(Read(scratch / "txt" / (stem + ".txt")))), s.ours);
        if (o.Ratio() >= kCharacters) ++characters;
        const ProcessResult ourinfo = RunProcess(WithPassword({"pdfinfo", s.file.string()}, CorpusPassword(CorpusName(s.file)), "-upw"), 60s);
        const ProcessResult theirinfo = RunProcess({"pdfinfo", (scratch / "pdf" / (stem + ".pdf")).string()}, 60s);
        const auto pages = [](const std::string& info) {
            const size_t at = info.find("Pages:");
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
        };
        const bool same = pages(ourinfo.out) > 0 && pages(ourinfo.out) == pages(theirinfo.out);
        const auto listed = kOfficePagesDiffer.find(CorpusName(s.file));
        if (listed != kOfficePagesDiffer.end()) {
            EXPECT_FALSE(same) << CorpusName(s.file) << " now has LibreOffice's page count: remove its entry ("
                               << listed->second << ")";
            std::cout << "  " << CorpusName(s.file) << ": page count not judged: " << listed->second << "\n";
        } else {
            ++pagesjudged;
            if (same) ++samepages;
        }
        std::cout << "  " << CorpusName(s.file) << ": characters " << o.Ratio() * 100 << "%, pages "
                  << pages(ourinfo.out) << " / " << pages(theirinfo.out) << "\n";
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    std::cout << "files " << tried << ", characters agree " << characters << ", same page count " << samepages << " of "
              << pagesjudged << " judged\n";
    EXPECT_GE(tried, static_cast<int>(kOfficeSample)) << "files LibreOffice read";
    EXPECT_GE(characters, kShareOfFiles * tried);
    EXPECT_GE(pagesjudged, 1) << "files whose page count was judged";
    EXPECT_GE(samepages, kShareOfFiles * pagesjudged);
}

// The libraries a command-line run loads: the colour-management, crypto, picture-codec and Word
// libraries come in only when the run needs them (a colour converted through a profile,
// an encrypted file, a picture's pixels), so a plain export starts and runs without them.
// LoaderReport gives what the dynamic loader reports loading while the exports program writes
// the kind of export of file.
std::string LoaderReport(const std::string& file, const std::string& kind, std::vector<std::string> extra = {}) {
    const std::string out = (fs::path(::testing::TempDir()) / ("library_loading." + kind)).string();
    std::vector<std::string> argv = {"env", "LD_DEBUG=files", HALVORA_EXPORTS_PATH, file};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {kind, out});
    const ProcessResult r = RunProcess(argv, std::chrono::seconds(120));
    ReportIfFailed(argv, r);
    EXPECT_TRUE(r.Exited(0)) << file << " " << kind;
    return r.err;
}

// The libraries opened when first needed (expat by fontconfig).
const std::vector<std::string> kOpenedWhenNeeded = {"liblcms2", "libnettle", "libjpeg", "libopenjp2",
                                                    "libgif", "libjbig2dec", "libwmf", "libgsf", "libtiff",
                                                    "libfontconfig", "libexpat"};

TEST(LibraryLoading, ExportsLoadOnlyTheLibrariesTheirWorkNeeds) {
    const std::string fixtures = HALVORA_FIXTURES_DIR;
    struct Case {
        std::string file, kind;
        std::vector<std::string> extra;
        std::vector<std::string> loaded;  // of the optional ones; every other stays out
    };
    const Case cases[] = {
        {fixtures + "/exports/paths.pdf", "text", {}, {}},
        {fixtures + "/exports/paths.pdf", "dxf", {}, {}},
        // The picture's pixels are not needed for its page's text or drawing (the text is measured
        // in the installed font that stands for its font)...
        {fixtures + "/exports/picture_page.pdf", "text", {}, {"libfontconfig", "libexpat"}},
        {fixtures + "/exports/picture_page.pdf", "dxf", {}, {}},
        // ...but they are for the RTF file, which holds the picture.
        {fixtures + "/exports/picture_page.pdf", "rtf", {}, {"libjpeg", "libfontconfig", "libexpat"}},
        {fixtures + "/security/r4-aes-user-pw.pdf", "text", {"--password", "pw"},
         {"libnettle", "libfontconfig", "libexpat"}},
    };
    for (const Case& c : cases) {
        const std::string report = LoaderReport(c.file, c.kind, c.extra);
        ASSERT_NE(report.find("file=libc.so.6"), std::string::npos) << "the loader reported nothing:\n" << report;
        for (const std::string& library : kOpenedWhenNeeded) {
            const bool wanted = std::find(c.loaded.begin(), c.loaded.end(), library) != c.loaded.end();
            EXPECT_EQ(report.find("file=" + library) != std::string::npos, wanted)
                << fs::path(c.file).filename() << " " << c.kind << ": " << library;
        }
    }
}

// The program's own start and end, as a command-line run that fails at once shows them.
TEST(LibraryLoading, ACommandLineRunThatFailsAtOnceLoadsNoneOfThem) {
    const fs::path missing = fs::path(::testing::TempDir()) / "no_such_drawing.pdf";
    const std::vector<std::string> argv = {"env", "LD_DEBUG=files", ProgramPath(), missing.string(),
                                           (fs::path(::testing::TempDir()) / "no_such_drawing.dxf").string()};
    const ProcessResult r = RunProcess(argv, std::chrono::seconds(120));
    EXPECT_TRUE(r.started && !r.signaled && !r.timedout && !r.Exited(0)) << r.err;
    ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "the loader reported nothing:\n" << r.err;
    for (const std::string& library : kOpenedWhenNeeded)
        EXPECT_EQ(r.err.find("file=" + library), std::string::npos) << library;
}

// Painting a page needs the window system (its platform plugin and font database) only for text
// drawn in the window system's fonts: a page of lines paints without it, and a text whose font
// the page does not have still gets its letters.
TEST(LibraryLoading, PaintingStartsTheWindowSystemOnlyForTextInItsFonts) {
    const fs::path scratch = fs::path(::testing::TempDir()) / "painting_libraries";
    fs::create_directories(scratch);
    const auto page = [](const std::string& content) {
        return halvora::testing::PdfOfObjects(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << >> >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
    };
    const struct {
        const char* name;
        std::string pdf;
        bool platform;
    } cases[] = {
        {"lines", page("0 0 1 RG 4 w 10 10 m 190 90 l S"), false},
        {"text without its font", page("BT /F9 40 Tf 10 30 Td (Hello) Tj ET"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = scratch / "page.pdf", png = scratch / "page.png";
        std::ofstream(pdf, std::ios::binary) << c.pdf;
        const std::vector<std::string> argv = {"env", "LD_DEBUG=files", HALVORA_RENDER_PATH, pdf.string(), "--page", "1",
                                               "--dpi", "72", "--out", png.string()};
        const ProcessResult r = RunProcess(argv, std::chrono::seconds(120));
        ASSERT_TRUE(r.Exited(0)) << r.err;
        ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "the loader reported nothing:\n" << r.err;
        EXPECT_EQ(r.err.find("/platforms/") != std::string::npos, c.platform);
        const auto picture = ReadPngRgb(png);
        ASSERT_TRUE(picture);
        EXPECT_NE(std::count_if(picture->rgb.begin(), picture->rgb.end(), [](uint8_t v) { return v < 128; }), 0)
            << "nothing was painted";
    }
}

// Runs the exports program with the libraries of stand_in_libraries/ found first: each has the
// run-time name of a library the program opens when needed, and none of its functions.
ProcessResult RunWithoutLibraries(std::vector<std::string> args) {
    const fs::path standins = fs::path(HALVORA_EXPORTS_PATH).parent_path() / "stand_in_libraries";
    std::vector<std::string> argv = {"env", "LD_LIBRARY_PATH=" + standins.string(), HALVORA_EXPORTS_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, std::chrono::seconds(120));
}

TEST(LibraryLoading, AMissingLibraryIsReportedOrTreatedAsAnUndecodablePicture) {
    const fs::path scratch = fs::path(::testing::TempDir()) / "missing_libraries";
    fs::create_directories(scratch);
    const std::string fixtures = HALVORA_FIXTURES_DIR;

    // An encrypted file does not open, and says which library it needs instead of asking for a
    // password that could not help.
    const ProcessResult encrypted = RunWithoutLibraries(
        {fixtures + "/security/r4-aes-user-pw.pdf", "--password", "pw", "text", (scratch / "enc.txt").string()});
    EXPECT_TRUE(encrypted.Exited(2)) << encrypted.err;
    EXPECT_NE(encrypted.err.find("libnettle.so.8, which cannot be loaded"), std::string::npos) << encrypted.err;

    // Without libjpeg the RTF file is the one written when the picture's bytes are damaged.
    const fs::path damaged = scratch / "damaged_picture.pdf";
    std::string bytes = Read(fs::path(fixtures) / "exports" / "picture_page.pdf");
    const size_t start = bytes.find("\xFF\xD8\xFF");
    const size_t end = bytes.find("\xFF\xD9", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end) + 2, '\0');
    std::ofstream(damaged, std::ios::binary) << bytes;
    const ProcessResult missing = RunWithoutLibraries(
        {fixtures + "/exports/picture_page.pdf", "rtf", (scratch / "missing.rtf").string()});
    ASSERT_TRUE(missing.Exited(0)) << missing.err;
    const ProcessResult undecodable = RunProcess(
        {HALVORA_EXPORTS_PATH, damaged.string(), "rtf", (scratch / "damaged.rtf").string()}, std::chrono::seconds(120));
    ASSERT_TRUE(undecodable.Exited(0)) << undecodable.err;
    EXPECT_EQ(Read(scratch / "missing.rtf"), Read(scratch / "damaged.rtf"));
    const ProcessResult decoded = RunProcess(
        {HALVORA_EXPORTS_PATH, fixtures + "/exports/picture_page.pdf", "rtf", (scratch / "decoded.rtf").string()},
        std::chrono::seconds(120));
    ASSERT_TRUE(decoded.Exited(0)) << decoded.err;
    EXPECT_NE(Read(scratch / "decoded.rtf"), Read(scratch / "damaged.rtf")) << "the picture was never decoded";
}

}  // namespace
}  // namespace exports_test
}  // namespace halvora::integration
