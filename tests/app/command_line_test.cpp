#include "app/command_line.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;
using Args = std::vector<std::string>;

struct Expected {
    Expected(CommandForm f = CommandForm::None, std::string in = "", std::string t = "", bool nf = false)
        : form(f), input(std::move(in)), target(std::move(t)), nofilemenu(nf) {}
    CommandForm form;
    std::string input;
    std::string target;
    bool nofilemenu;
};

TEST(CommandLineForms, EachParameterListSelectsItsForm) {
    ScratchFolder scratch;
    const fs::path prog = scratch.path() / "prog" / "";
    fs::create_directories(prog);
    for (const char* name : {"inprog.pdf", "fill.csv", "out.pdf", "lists.CSV"}) WriteWholeFile(prog / name, "x");
    const std::string p = prog.string();

    struct Case {
        Args args;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {{"a.pdf", "b.dxf"}, {CommandForm::ExportDXF, "a.pdf", "b.dxf"}},
        {{"A.PDF", "d/B.DxF"}, {CommandForm::ExportDXF, "A.PDF", "d/B.DxF"}},
        {{"a.pdf", "b.csv"}, {CommandForm::ImportCSV, "a.pdf", "b.csv"}},
        {{"inprog.pdf", "fill.csv"}, {CommandForm::ImportCSV, p + "inprog.pdf", p + "fill.csv"}},
        {{"a.Pdf", "lists.CSV", "extra"}, {CommandForm::ImportCSV, "a.Pdf", p + "lists.CSV"}},
        {{"a.pdf"}, {CommandForm::Open, "a.pdf"}},
        {{"inprog.pdf"}, {CommandForm::Open, p + "inprog.pdf"}},
        {{"./inprog.pdf"}, {CommandForm::Open, "./inprog.pdf"}},
        {{"/abs/x.pdf", "notes.txt"}, {CommandForm::Open, "/abs/x.pdf"}},
        {{"viewer", "a.pdf", "nofilemenu"}, {CommandForm::Viewer, "a.pdf", "", true}},
        {{"VIEWER", "inprog.pdf"}, {CommandForm::Viewer, p + "inprog.pdf"}},
        {{"Viewer", "a.pdf", "FILEMENU"}, {CommandForm::Viewer, "a.pdf"}},
        {{"VIEWER", "a.txt"}, {}},
        {{"rotate", "x/a.pdf"}, {CommandForm::Rotate, "x/a.pdf"}},
        {{"PDFA1", "a.pdf"}, {}},
        {{"pdfa1", "a.pdf", "out.pdf"}, {CommandForm::PDFA1, "a.pdf", "out.pdf"}},
        {{"JavaScript", "inprog.pdf", "s.js"}, {CommandForm::JavaScript, p + "inprog.pdf", "s.js"}},
        {{"WRITEALLPICS", "a.pdf", "pics"}, {CommandForm::WriteAllPics, "a.pdf", "pics"}},
        {{"readallpics", "a.pdf", "pics"}, {CommandForm::ReadAllPics, "a.pdf", "pics"}},
        {{"SHRINK", "a.pdf", "out.pdf"}, {CommandForm::Shrink, "a.pdf", "out.pdf"}},
        {{"print", "a.pdf"}, {CommandForm::Print, "a.pdf"}},
        {{"PRINTTO", "a.pdf"}, {CommandForm::PrintTo, "a.pdf"}},
        {{"DECRYPT", "a.PDF"}, {CommandForm::Decrypt, "a.PDF"}},
        {{"DECRYPT", "a.pdf.bak"}, {}},
        {{"ROTATE", "dir.pdf/file"}, {}},
        {{"UNKNOWN", "a.pdf"}, {}},
        {{"language", "2", "a.pdf"}, {}},
        {{"-noconfig", "a.pdf"}, {}},
        {{"notes.txt"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        const CommandLine cmd = ParseCommandLine(c.args, prog);
        EXPECT_EQ(cmd.form, c.expected.form);
        EXPECT_EQ(cmd.input, c.expected.input);
        EXPECT_EQ(cmd.target, c.expected.target);
        EXPECT_EQ(cmd.nofilemenu, c.expected.nofilemenu);
        EXPECT_FALSE(cmd.replace.has_value());
    }
}

TEST(CommandLineForms, FormsThatEndTheProgram) {
    const fs::path prog = "/nonexistent/prog/";
    EXPECT_FALSE(ParseCommandLine({}, prog).EndsProgram());
    EXPECT_FALSE(ParseCommandLine({"a.pdf"}, prog).EndsProgram());
    EXPECT_FALSE(ParseCommandLine({"VIEWER", "a.pdf"}, prog).EndsProgram());
    EXPECT_TRUE(ParseCommandLine({"a.pdf", "b.dxf"}, prog).EndsProgram());
    EXPECT_TRUE(ParseCommandLine({"DECRYPT", "a.pdf"}, prog).EndsProgram());
    EXPECT_TRUE(ParseCommandLine({"a.pdf", "Replace", "x", "With", "y"}, prog).EndsProgram());
}

TEST(CommandLineForms, ShrinkNumbersAndPrinterParameters) {
    const fs::path prog = "/nonexistent/prog/";
    const CommandLine both = ParseCommandLine({"SHRINK", "a.pdf", "o.pdf", "500", "-20"}, prog);
    EXPECT_EQ(both.Jpeg2000ED, 500);
    EXPECT_EQ(both.ReduceResEd, -20);
    const CommandLine neither = ParseCommandLine({"SHRINK", "a.pdf", "o.pdf", "5.5", "x50"}, prog);
    EXPECT_EQ(neither.form, CommandForm::Shrink);
    EXPECT_FALSE(neither.Jpeg2000ED.has_value());
    EXPECT_FALSE(neither.ReduceResEd.has_value());

    const std::vector<std::pair<Args, Args>> printers = {
        {{"PRINTTO", "a.pdf"}, {}},
        {{"PRINTTO", "a.pdf", "dev"}, {"dev"}},
        {{"PRINTTO", "a.pdf", "dev", "drv"}, {"dev", "drv"}},
        {{"printto", "a.pdf", "dev", "drv", "port", "extra"}, {"dev", "drv", "port"}},
    };
    for (const auto& [args, printer] : printers) {
        const CommandLine cmd = ParseCommandLine(args, prog);
        EXPECT_EQ(cmd.form, CommandForm::PrintTo);
        EXPECT_EQ(cmd.printer, printer);
    }
}

TEST(CommandLineForms, ReplaceFollowsAnOpenedPdfOnly) {
    const fs::path prog = "/nonexistent/prog/";
    struct Case {
        Args args;
        bool replaces;
        ReplaceWhere where;
    };
    const std::vector<Case> cases = {
        {{"a.pdf", "Replace", "old", "With", "new"}, true, ReplaceWhere::SourceCode},
        {{"a.pdf", "REPLACE", "old", "with", "new", "inText"}, true, ReplaceWhere::Text},
        {{"a.pdf", "replace", "old", "With", "new", "INTEXTFLOW"}, true, ReplaceWhere::TextFlow},
        {{"a.pdf", "Replace", "old", "With", "new", "informfields"}, true, ReplaceWhere::FormFields},
        {{"a.pdf", "Replace", "old", "With", "new", "elsewhere"}, true, ReplaceWhere::SourceCode},
        {{"a.pdf", "Replace", "old", "With"}, false, ReplaceWhere::SourceCode},
        {{"a.pdf", "Replace", "old", "Instead", "new"}, false, ReplaceWhere::SourceCode},
        {{"a.txt", "Replace", "old", "With", "new"}, false, ReplaceWhere::SourceCode},
        {{"ROTATE", "a.pdf", "old", "With", "new"}, false, ReplaceWhere::SourceCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ... " + c.args.back());
        const CommandLine cmd = ParseCommandLine(c.args, prog);
        ASSERT_EQ(cmd.replace.has_value(), c.replaces);
        if (!c.replaces) continue;
        EXPECT_EQ(cmd.form, CommandForm::Open);
        EXPECT_EQ(cmd.replace->search, "old");
        EXPECT_EQ(cmd.replace->replacement, "new");
        EXPECT_EQ(cmd.replace->where, c.where);
    }
}

TEST(CommandLineForms, IntegerParametersAcceptOnlyWholeNumbersThatFit) {
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
        {"2", 2},           {"-3", -3},         {"+4", 4},         {"0", 0},
        {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},           {"2.5", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
        {"0x10", std::nullopt}, {"+-1", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(ParseIntegerParameter(text), value);
    }
}

}  // namespace
}  // namespace halvora
