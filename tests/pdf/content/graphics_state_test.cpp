// The q/Q stack with its markers, the matrix operator and the line style operators.
#include "interpreter_fixture.h"

#include <string>

namespace halvora {
namespace {

using testing::InterpreterTest;
using testing::StateRun;

TEST_F(InterpreterTest, QAndQLeaveMarkersThatAreNoSelectableObjects) {
    Run("q Q");
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (const ttext* t : records) {
        EXPECT_EQ(t->objtyp, kObjPath);
        EXPECT_TRUE(t->path.empty());
        EXPECT_TRUE(IsStateMarker(*t));
        EXPECT_EQ(t->streampos, 0);
        EXPECT_EQ(t->streamend, 0);
        EXPECT_EQ(t->matrix0, (TMatrixx{}));
        EXPECT_FALSE(t->candeleteasvector);
    }
    EXPECT_TRUE(records[0]->saveclippath);
    EXPECT_FALSE(records[0]->restoreclippath);
    EXPECT_TRUE(records[1]->restoreclippath);
    EXPECT_FALSE(records[1]->saveclippath);
    EXPECT_TRUE(Log().empty());
}

TEST_F(InterpreterTest, AnUnexpectedQListsTheTokenWindow) {
    Run("q Q Q");
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[2]->restoreclippath);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Unexpected Q operator (;;;;q;Q;Q)"}));

    // Without the error window nothing is written, and the markers are the same.
    doc.interp.ShowErrorMessagesCheck = false;
    Run("1 0 0 1 5 5 cm Q 0 0 m 1 1 l S");
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(Paths()[0]->matrix0, (TMatrixx{1, 0, 0, 1, 5, 5}));
}

TEST_F(InterpreterTest, CmPremultipliesTheCtm) {
    Run("2 0 0 2 0 0 cm 1 0 0 1 10 20 cm 0 0 m S");
    EXPECT_EQ(OnlyPath().matrix0, (TMatrixx{2, 0, 0, 2, 20, 40}));
    Run("0 1 -1 0 0 0 cm 1 0 0 1 10 0 cm 0 0 m S");
    EXPECT_EQ(OnlyPath().matrix0, (TMatrixx{0, 1, -1, 0, 0, 10}));
}

TEST_F(InterpreterTest, CmRepairsOperandsByCuttingTheirEnd) {
    struct Case {
        const char* operand;
        float value;
        size_t lines;
    };
    for (const Case c : {Case{"5x", 5, 0}, {"1.5e", 1.5f, 0}, {"7xyz", 7, 2}, {"abc", 0, 2}, {"0x", 0, 0}}) {
        SCOPED_TRACE(c.operand);
        const size_t before = Log().size();
        Run(std::string("1 0 0 1 0 ") + c.operand + " cm 0 0 m S");
        EXPECT_FLOAT_EQ(OnlyPath().matrix0[5], c.value);
        EXPECT_EQ(Log().size() - before, c.lines);
    }
    // Each failed repair lists the six operands; the first failure writes nothing.
    EXPECT_EQ(Log()[0], "Exception StrToFloat error Str to Convert: 7xy;41 0 1 0 0 1 0 7xyz");
    EXPECT_EQ(Log()[1], "Exception StrToFloat error Str to Convert: 7x;41 0 1 0 0 1 0 7xyz");
}

TEST_F(InterpreterTest, CtmAngleFollowsTheMatrixAndQ) {
    struct Case {
        const char* matrix;
        float angle;
    };
    for (const Case c : {Case{"1 0 0 1 0 0", 0}, {"0 1 -1 0 0 0", 90}, {"0 -1 1 0 0 0", -90}, {"-1 0 0 -1 0 0", 180},
                         {"0 0 0 0 0 0", 0}, {"2 2 -2 2 0 0", 45}}) {
        SCOPED_TRACE(c.matrix);
        StateRun run(doc, std::string(c.matrix) + " cm");
        EXPECT_NEAR(run.state().ctmangle, c.angle, 1e-4);
    }
    StateRun run(doc, "q 0 1 -1 0 0 0 cm Q");
    EXPECT_FLOAT_EQ(run.state().ctmangle, 0);
}

TEST_F(InterpreterTest, QRestoresTheGraphicsStateButNotTheCurrentPoint) {
    StateRun run(doc,
                 "0.5 g q 2 w 1 J 1 j [3] 2 d 1 0 0 RG 3 0 0 3 0 0 cm 4 Tc 5 Tw 50 Tz 1 Tr 2 Ts 3 TL "
                 "/F2 9 Tf 7 7 m Q");
    const TInterpState& st = run.state();
    EXPECT_EQ(st.ctm, kIdentityMatrix);
    EXPECT_FLOAT_EQ(st.linewidth, 1);
    EXPECT_EQ(st.linecap, 0);
    EXPECT_EQ(st.linejoin, 0);
    EXPECT_EQ(st.dashphase, 0);
    EXPECT_FALSE(st.dasharray);
    EXPECT_EQ(st.strokecolor, 0u);
    EXPECT_EQ(st.fillcolor, 0x808080u);
    EXPECT_TRUE(st.curpath.empty());
    EXPECT_FLOAT_EQ(st.curx, 7);
    EXPECT_TRUE(st.statestack.empty());
    EXPECT_TRUE(st.pathstack.empty());
}

TEST_F(InterpreterTest, LineStyleOperatorsKeepTheirValueOnBadOperands) {
    struct Case {
        const char* content;
        float width;
        int cap, join, phase;
        std::vector<float> dash;
        size_t lines;
    };
    const Case cases[] = {
        {"2.5 w 1 J 2 j [3 2] 5 d", 2.5f, 1, 2, 5, {3, 2}, 0},
        {"2 w x w 1 J 1.5 J 2 j z j", 2, 1, 2, 0, {}, 3},
        {"[.5] 0 d", 1, 0, 0, 0, {0.5f}, 0},
        {"[1 2] 3 d [] 0 d", 1, 0, 0, 0, {}, 0},
        {"[4] 7 d [1 2] 1.5 d", 1, 0, 0, 7, {1, 2}, 1},
        {"[-3 2.25 1e2] 0 d", 1, 0, 0, 0, {3, 2.25f, 1, 2}, 0},
        {"258 J 257 j", 1, 2, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const size_t before = Log().size();
        StateRun run(doc, c.content);
        const TInterpState& st = run.state();
        EXPECT_FLOAT_EQ(st.linewidth, c.width);
        EXPECT_EQ(st.linecap, c.cap);
        EXPECT_EQ(st.linejoin, c.join);
        EXPECT_EQ(st.dashphase, c.phase);
        EXPECT_EQ(st.dasharray ? *st.dasharray : std::vector<float>{}, c.dash);
        EXPECT_EQ(Log().size() - before, c.lines);
    }
    EXPECT_EQ(Log().back(), "Exception '1.5' is not a valid integer value 0 1.5");
}

TEST_F(InterpreterTest, WrongCaseOperatorsDoNothing) {
    StateRun run(doc, "2 0 0 2 0 0 CM 1 2 3 4 5 6 C 0 0 M 1 1 1 1 Re BT 0 0 m bt 0 0 m S");
    EXPECT_EQ(run.state().ctm, kIdentityMatrix);
    Run("1 2 3 4 5 6 C 0 0 m 1 1 1 1 Re 1 1 L S");
    ASSERT_EQ(OnlyPath().path.size(), 1u);
}

TEST_F(InterpreterTest, DeepNestingAndLongPathsStayCheap) {
    // Each q saves the open path; the saved paths share their points instead of copying them.
    std::string content = "0 0 m";
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) content += " 1 1 l q";
    for (int i = 0; i < depth; ++i) content += " Q";
    content += " S";
    Run(content);
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    // The outermost Q puts back the path as it was at the first q.
    EXPECT_EQ(paths[0]->path.size(), 2u);
    EXPECT_EQ(Records().size(), 2u * depth + 1);
}

}  // namespace
}  // namespace halvora
