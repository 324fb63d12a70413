// The pre-pass and the plain rewriter on files written by qpdf: object streams with a
// cross-reference stream, incremental updates and encrypted files come out as classic files that
// an independent reader accepts and whose pages say the same.
#include "pdf/file/stream_length_check.h"
#include "prepass_test_support.h"

#include <gtest/gtest.h>
#include <cctype>
#include <sstream>

namespace halvora {
namespace {

using namespace prepass_test;

struct FixtureCase {
    const char* file;
    const char* password;  // for the pre-pass dialog and for the oracle
    const char* title;     // the document title the output must keep
};

class PlainRewriteOfFixture : public ::testing::TestWithParam<FixtureCase> {};

std::string PdfText(const std::filesystem::path& file, const std::string& password) {
    std::string text;
    std::vector<std::string> argv = {"pdftotext"};
    if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
    argv.insert(argv.end(), {file.string(), "-"});
    EXPECT_EQ(RunTool(argv, &text), 0) << text;
    return text;
}

// One field of pdfinfo's report; a value may run over several lines up to the next field.
std::string PdfInfoField(const std::filesystem::path& file, const std::string& password, const std::string& field) {
    std::string info;
    std::vector<std::string> argv = {"pdfinfo"};
    if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
    argv.push_back(file.string());
    RunTool(argv, &info);
    auto isFieldLine = [](const std::string& line) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        for (size_t i = 0; i < colon; ++i) {
            if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != ' ') return false;
        }
        return colon + 1 < line.size() && line[colon + 1] == ' ';
    };
    std::istringstream lines(info);
    std::string line, value;
    bool inField = false;
    while (std::getline(lines, line)) {
        if (inField && isFieldLine(line)) break;
        if (inField) {
            value += "\n" + line;
        } else if (line.rfind(field + ":", 0) == 0) {
            inField = true;
            value = line.substr(line.find_first_not_of(' ', field.size() + 1));
        }
    }
    return value;
}

TEST_P(PlainRewriteOfFixture, GivesAClassicFileWithTheSamePages) {
    if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
    const FixtureCase c = GetParam();
    const std::string source = FixturePath(c.file);
    std::deque<std::string> passwords;
    if (*c.password) passwords.push_back(c.password);
    PassRun run(passwords);
    ASSERT_EQ(run.LoadFile(source), 1);
    const std::vector<uint8_t> out = run.Plain();
    ASSERT_FALSE(out.empty());
    // Decrypted AES data is shorter than its IV and padding: /Length and the bytes agree.
    EXPECT_EQ(testing::StreamLengthFaults(Text(out)), std::vector<std::string>{});
    ScratchDir dir;
    WriteBytes(dir / "out.pdf", out);

    std::string check;
    EXPECT_EQ(RunTool({"qpdf", "--check", (dir / "out.pdf").string()}, &check), 0) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    std::string xref;
    RunTool({"qpdf", "--show-xref", (dir / "out.pdf").string()}, &xref);
    EXPECT_EQ(xref.find(": compressed"), std::string::npos) << "object streams must be gone";

    // Every content stream holds the data the source's holds once decrypted: no AES IV or
    // padding left as blanks inside its length.
    std::string pages;
    RunTool({"qpdf", "--show-pages", (dir / "out.pdf").string()}, &pages);
    int streams = 0;
    for (size_t at = pages.find("    "); at != std::string::npos; at = pages.find("\n    ", at + 1)) {
        const size_t start = pages.find_first_not_of(" \n", at);
        const std::string number = pages.substr(start, pages.find(' ', start) - start);
        std::string in, copy;
        RunTool({"qpdf", "--show-object=" + number, "--raw-stream-data", (dir / "out.pdf").string()}, &copy);
        RunTool({"qpdf", "--password=" + std::string(c.password), "--show-object=" + number, "--raw-stream-data", source},
                &in);
        EXPECT_EQ(copy, in) << "object " << number;
        ++streams;
    }
    EXPECT_GT(streams, 0);

    std::string pagesIn, pagesOut;
    RunTool({"qpdf", "--password=" + std::string(c.password), "--show-npages", source}, &pagesIn);
    RunTool({"qpdf", "--show-npages", (dir / "out.pdf").string()}, &pagesOut);
    EXPECT_EQ(pagesOut, pagesIn);
    EXPECT_EQ(PdfText(dir / "out.pdf", ""), PdfText(source, c.password));
    EXPECT_EQ(PdfInfoField(dir / "out.pdf", "", "Title"), c.title);
    // UTF-16 text keeps its characters above 255 (the euro sign) and its Latin ones.
    EXPECT_EQ(PdfInfoField(dir / "out.pdf", "", "Subject"), PdfInfoField(source, c.password, "Subject"));
    EXPECT_EQ(PdfInfoField(dir / "out.pdf", "", "Author"), PdfInfoField(source, c.password, "Author"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlainRewriteOfFixture,
    ::testing::Values(FixtureCase{"base.pdf", "", "Line one\nLine (two)"},
                      FixtureCase{"objstm.pdf", "", "Line one\nLine (two)"},
                      FixtureCase{"incr-classic.pdf", "", "Updated title"},
                      FixtureCase{"incr-xrefstream.pdf", "", "Updated title"},
                      FixtureCase{"enc-r2-empty.pdf", "", "Line one\nLine (two)"},
                      FixtureCase{"enc-r2.pdf", "user", "Line one\nLine (two)"},
                      FixtureCase{"enc-r3.pdf", "user", "Line one\nLine (two)"},
                      FixtureCase{"enc-r4-aes.pdf", "user", "Line one\nLine (two)"},
                      FixtureCase{"enc-r6-aes.pdf", "user", "Line one\nLine (two)"}),
    [](const auto& param) {
        std::string name = param.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace halvora
