// A run as a whole: records replacing the page's old ones, the selection kept over a new run, the
// caller's lexer position, undo states, q/Q balancing, and content that is hostile or huge.
#include "interpreter_fixture.h"
#include "pdf/content/form_split_question.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

using testing::InterpreterTest;

std::string Inflated(const std::vector<uint8_t>& data, size_t size) {
    std::string out(size, '\0');
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, data.data(), data.size()), Z_OK);
    out.resize(length);
    return out;
}

TEST_F(InterpreterTest, ANewRunReplacesOnlyThePagesRecords) {
    Run("0 0 m S", 1);
    Run("1 1 m S 2 2 m S", 2);
    Run("3 3 m S", 3);
    Run("4 4 m S 5 5 m S 6 6 m S", 1);
    ASSERT_EQ(doc.texte.count, 6u);
    // The other pages keep their order; the page's new records come last.
    std::vector<int32_t> pages;
    for (const ttext& t : doc.texte) pages.push_back(t.page);
    EXPECT_EQ(pages, (std::vector<int32_t>{2, 2, 3, 1, 1, 1}));
    EXPECT_FLOAT_EQ(doc.texte[3].path[0].endx, 4);
    EXPECT_EQ(doc.Ltexte.count, 0u);
    EXPECT_EQ(doc.atext, &doc.texte[5]);

    // An empty content removes the page's records and adds none.
    Run("", 2);
    EXPECT_TRUE(Records(2).empty());
    EXPECT_EQ(doc.texte.count, 4u);
}

TEST_F(InterpreterTest, TheSelectionSurvivesByPositionFromTheEnd) {
    Run("q 0 0 m S Q 1 1 m S 2 2 m S");
    auto paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    const_cast<ttext*>(paths[2])->selected = true;  // the last path
    const_cast<ttext*>(paths[0])->selected = true;  // the first path

    // A path inserted at the start: the same objects, counted from the end, are selected again.
    doc.interp.maintainselection = true;
    int rerenders = 0;
    doc.interp.ReRenderSelectionHrect = [&] { ++rerenders; };
    Run("9 9 m S q 0 0 m S Q 1 1 m S 2 2 m S");
    paths = Paths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_FALSE(paths[0]->selected);
    EXPECT_TRUE(paths[1]->selected);
    EXPECT_FALSE(paths[2]->selected);
    EXPECT_TRUE(paths[3]->selected);
    EXPECT_EQ(doc.interp.wasselected, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(doc.interp.globalrrepage, 1);
    EXPECT_FALSE(doc.interp.maintainselection);
    EXPECT_EQ(rerenders, 2);

    // Without maintainselection nothing is selected after a run.
    Run("9 9 m S q 0 0 m S Q 1 1 m S 2 2 m S");
    for (const ttext* t : Paths()) EXPECT_FALSE(t->selected);
}

TEST_F(InterpreterTest, TheSelectionSurvivesWhetherOrNotOtherPagesHaveRecords) {
    // A list of the page alone is emptied before the run; one that holds other pages is rebuilt
    // after it. Both keep the selection and leave the other pages' records as they were.
    for (const bool otherpage : {false, true}) {
        SCOPED_TRACE(otherpage);
        deinterpretall(doc);
        if (otherpage) Run("7 7 m S 8 8 m S", 2);
        Run("0 0 m S 1 1 m S 2 2 m S", 1);
        const_cast<ttext*>(Paths(1)[1])->selected = true;
        if (otherpage) const_cast<ttext*>(Paths(2)[0])->selected = true;

        doc.interp.maintainselection = true;
        Run("0 0 m S 1 1 m S 2 2 m S 3 3 m S", 1);
        const auto paths = Paths(1);
        ASSERT_EQ(paths.size(), 4u);
        for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i]->selected, i == 2) << i;
        const auto others = Paths(2);
        ASSERT_EQ(others.size(), otherpage ? 2u : 0u);
        if (otherpage) {
            EXPECT_TRUE(others[0]->selected);
            EXPECT_FLOAT_EQ(others[1]->path[0].endx, 8);
            EXPECT_EQ(doc.texte[0].page, 2);
        }
        EXPECT_EQ(doc.atext, &doc.texte[doc.texte.count - 1]);
    }
}

TEST_F(InterpreterTest, TheCallersLexerPositionIsKept) {
    const std::vector<uint8_t> file{'1', ' ', '0', ' ', 'o', 'b', 'j'};
    doc.fb.Point(file.data(), static_cast<int32_t>(file.size()), 2);
    Run("0 0 m 1 1 l S");
    EXPECT_EQ(doc.fb.fi, file.data());
    EXPECT_EQ(doc.fb.flen, 7);
    EXPECT_EQ(doc.fb.fpos, 2);
}

TEST_F(InterpreterTest, EveryRunRecordsAnUndoStateUnlessSuppressed) {
    Run("0 0 m S");
    const TPageRec& page = doc.pages[0];
    EXPECT_EQ(page.undocount, 1);
    EXPECT_TRUE(doc.undo.undopages.empty());
    EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
    EXPECT_EQ(Inflated(page.undo().undobuf[0], 100), "0 0 m S");
    EXPECT_EQ(page.undo().undolen[0], static_cast<int32_t>(page.undo().undobuf[0].size()));

    Run("1 1 m S", 3);
    Run("2 2 m S", 3);
    EXPECT_EQ(doc.undo.undopages, (std::vector<int32_t>{2}));
    EXPECT_TRUE(doc.undo.EditUndogobacktothesavedstate1);

    for (int i = 0; i < 24; ++i) Run("0 0 m " + std::to_string(i) + " 0 l S");
    EXPECT_EQ(page.undocount, 20);
    EXPECT_EQ(Inflated(page.undo().undobuf[19], 100), "0 0 m 23 0 l S");
    EXPECT_EQ(Inflated(page.undo().undobuf[0], 100), "0 0 m 4 0 l S");
    EXPECT_EQ(doc.undo.undopages.size(), 25u);

    doc.interp.donotsaveundointerpret = true;
    Run("5 5 m S", 2);
    EXPECT_EQ(doc.pages[1].undocount, 0);
    doc.interp.donotsaveundointerpret = false;
    doc.undo.nosaveundo = true;
    Run("5 5 m S", 2);
    EXPECT_EQ(doc.pages[1].undocount, 0);

    // Streams of no page (Type3 glyph procedures) record nothing.
    doc.undo.nosaveundo = false;
    std::vector<uint8_t> glyph{'n'};
    int32_t glyphlen = 1;
    TDynaArray<ttext> objects;
    InterPretPage(doc, glyph, glyphlen, 0, false, false, nullptr, objects, doc.Ltexte, false, false, 0, 0);
    EXPECT_EQ(objects.count, 1u);
    EXPECT_EQ(objects[0].page, 0);
}

TEST_F(InterpreterTest, HoldingOnePageDropsTheOthersFirst) {
    Run("0 0 m S", 1);
    Run("0 0 m S", 2);
    doc.pages[1].interpreted = true;
    doc.interp.OnlyHoldOneCopyCheck = true;
    Run("0 0 m S", 3);
    EXPECT_EQ(doc.texte.count, 1u);
    EXPECT_FALSE(doc.pages[1].interpreted);
    doc.interp.donotfreeobjects = true;
    Run("0 0 m S", 1);
    EXPECT_EQ(doc.texte.count, 2u);
}

TEST_F(InterpreterTest, BalancingAppendsTheMissingQs) {
    struct Case {
        const char* content;
        const char* balanced;
    };
    const Case cases[] = {
        {"q q q Q", "q q q Q\r\nQ\r\n\r\nQ\r\n"},
        {"q Q Q Q", "q Q Q Q"},
        {"(q) [q] /q qq", "(q) [q] /q qq"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::string content = c.content;
        std::vector<uint8_t> buffer(content.begin(), content.end());
        int32_t length = static_cast<int32_t>(buffer.size());
        GleicheSaveundRestoreAus(doc, buffer, length);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), c.balanced);
        EXPECT_EQ(static_cast<size_t>(length), buffer.size());
    }
}

TEST_F(InterpreterTest, InlineImageDataIsNotReadAsOperators) {
    std::string content = "BI /W 8 /H 1 /BPC 8 /CS /G ID ";
    content += std::string("m S Q q\0W", 9);
    content += "\nEI\n0 0 m 1 1 l S";
    Run(content);
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->path.size(), 2u);
    for (const ttext* t : Records()) EXPECT_FALSE(IsStateMarker(*t));

    // An image that never ends leaves nothing to interpret behind it.
    Run("BI /W 1 /H 1 ID m S 0 0 m S");
    EXPECT_TRUE(Paths().empty());
}

// The operators read their operands from a window of the last seven tokens. Whatever number of
// tokens came before (so wherever the window's storage stands), Q lists exactly the last seven,
// the slots not yet reached as empty, and the operators after an inline image read theirs.
TEST_F(InterpreterTest, TheTokenWindowHoldsTheLastSevenTokensAfterAnyNumberOfTokens) {
    for (int n = 0; n <= 19; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> tokens;
        std::string content;
        for (int i = 0; i < n; ++i) {
            // Some tokens longer than a short string keeps in place.
            tokens.push_back(i % 4 == 3 ? std::string(20, static_cast<char>('1' + i % 9)) : std::to_string(i * 7));
            content += tokens.back() + ' ';
        }
        tokens.emplace_back("Q");
        content += "Q BI /W 1 /H 1 /BPC 8 /CS /G ID x EI 2 3 m 5 7 l S";
        const size_t before = Log().size();
        Run(content);

        std::string window;
        for (int slot = 0; slot < 7; ++slot) {
            const int index = n + 1 - 7 + slot;
            if (slot > 0) window += ';';
            if (index >= 0) window += tokens[static_cast<size_t>(index)];
        }
        ASSERT_EQ(Log().size(), before + 1);
        EXPECT_EQ(Log().back(), "Unexpected Q operator (" + window + ")");

        const ttext& path = OnlyPath();
        ASSERT_EQ(path.path.size(), 2u);
        EXPECT_FLOAT_EQ(path.path[0].endx, 2);
        EXPECT_FLOAT_EQ(path.path[0].endy, 3);
        EXPECT_FLOAT_EQ(path.path[1].endx, 5);
        EXPECT_FLOAT_EQ(path.path[1].endy, 7);
        EXPECT_EQ(path.streampos, static_cast<int32_t>(content.size() - 1));
        EXPECT_EQ(path.streamend, static_cast<int32_t>(content.size()));
    }
}

// An operator met before it has all its operands reads the missing ones as empty: a path operator
// is dropped with an error line, as for any operand that is no number; cm repairs them to zero, as
// it does a bad number, without a line. The run goes on either way.
TEST_F(InterpreterTest, AnOperatorMetBeforeItsOperandsReadsThemAsEmpty) {
    struct Case {
        const char* content;
        size_t points;
        size_t lines;
    };
    const Case cases[] = {
        {"1 l 0 0 m 4 4 l S", 2, 1},
        {"3 m 1 2 l S", 2, 1},  // the line begins with the move to the current point it implies
        {"1 2 re 0 0 m 4 4 l S", 2, 1},
        {"1 2 3 c 0 0 m S", 1, 1},
        {"2 0 0 2 cm 0 0 m 4 4 l S", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const size_t before = Log().size();
        Run(c.content);
        EXPECT_EQ(OnlyPath().path.size(), c.points);
        const auto log = Log();
        ASSERT_EQ(log.size(), before + c.lines);
        // The line names the empty operand.
        if (c.lines > 0) {
            EXPECT_TRUE(log.back().starts_with("Exception StrToFloat error Str to Convert: ;")) << log.back();
        }
    }
}

TEST_F(InterpreterTest, HugeOperandCountsAndJunkRunThrough) {
    std::string content;
    for (int i = 0; i < 100000; ++i) content += std::to_string(i) + ' ';
    content += "0 0 m ";
    for (int i = 0; i < 5000; ++i) content += "1 2 3 4 5 6 7 8 9 c ";
    content += std::string(200000, 'x') + " 1 0 0 1 0 0 cm ";
    content += "1 0 0 1 0 " + std::string(100000, '5') + "x cm ";
    content += "(unterminated string S";
    Run(content);
    const auto paths = Paths();
    EXPECT_TRUE(paths.empty());
    // The long junk operand of cm is read as 0 with one line, not cut character by character.
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(doc.texte.count, 0u);

    std::string paints;
    for (int i = 0; i < 100000; ++i) paints += "n ";
    Run(paints);
    EXPECT_EQ(doc.texte.count, 100000u);
}

TEST_F(InterpreterTest, ACancelStopsTheRun) {
    doc.BreakingNow = true;
    Run("0 0 m S");
    EXPECT_TRUE(Paths().empty());
    doc.BreakingNow = false;
    Run("0 0 m S");
    EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(InterpreterTest, ALengthBeyondTheBufferIsClamped) {
    TPageRec& p = doc.pages[0];
    const std::string content = "0 0 m 5 5 l S";
    p.content.assign(content.begin(), content.end());
    p.contentlen = 1000;
    RunPage();
    EXPECT_EQ(p.contentlen, static_cast<int32_t>(content.size()));
    EXPECT_EQ(OnlyPath().path.size(), 2u);
    p.contentlen = -5;
    RunPage();
    EXPECT_TRUE(Paths().empty());
}

class AnsweringPrompter final : public Prompter {
public:
    explicit AnsweringPrompter(bool answer) : answer_(answer) {}
    std::optional<std::string> askPassword(std::u16string_view) override { return std::nullopt; }
    bool askYesNo(std::u16string_view question, bool) override {
        questions.emplace_back(question);
        return answer_;
    }
    std::vector<std::u16string> questions;

private:
    bool answer_;
};

TEST(FormSplitQuestion, IsAskedOncePerDocumentUnlessTheOptionDecides) {
    struct Case {
        bool option, hint, answer;
        size_t questions;
        bool split;
    };
    for (const Case c : {Case{false, true, true, 1, true}, {false, true, false, 1, false}, {false, false, true, 0, false},
                         {true, true, false, 0, true}}) {
        HeadlessServices hs;
        AnsweringPrompter prompter(c.answer);
        DocumentState doc{Services{hs.messages, hs.progress, prompter, hs.log}};
        doc.interp.DivideFormsCheck = c.option;
        doc.interp.HintToDivideFormXobjects = c.hint;
        doc.interp.firsthint = true;
        AskForFormSplitting(doc);
        AskForFormSplitting(doc);
        EXPECT_EQ(prompter.questions.size(), c.questions);
        EXPECT_FALSE(doc.interp.firsthint);
        EXPECT_EQ(SplitFormsNow(doc), c.split);
    }
    // Without a screen the question takes its default: the option, which is off when it is asked.
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.interp.firsthint = true;
    AskForFormSplitting(doc);
    EXPECT_FALSE(SplitFormsNow(doc));
}

}  // namespace
}  // namespace halvora
