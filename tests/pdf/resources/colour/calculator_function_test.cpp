// The calculator language: operators, procedures, stack limits and the judged faults (division by
// zero, atan's angle), and programs that try to run forever.
#include "pdf/resources/calculator_function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

// What a program leaves on an empty stack, bottom first, each entry as its number.
std::vector<float> Numbers(const CalculatorStack& s) {
    std::vector<float> out;
    for (int32_t i = 0; i < s.depth; ++i) out.push_back(EntryNumber(s.slots[static_cast<size_t>(i)]));
    return out;
}

CalculatorStack RunProgram(const std::string& program) {
    CalculatorStack s;
    RunCalculatorFunction(s, program);
    return s;
}

TEST(CalculatorFunction, OperatorsLeaveTheirResults) {
    struct Case {
        const char* program;
        std::vector<float> stack;
    };
    const Case cases[] = {
        {"{ 2 3 exp }", {8}},
        {"{ 7 2 idiv }", {3}},
        {"{ -7 2 idiv }", {-3}},
        {"{ -7 2 mod }", {-1}},
        {"{ 1 4 bitshift }", {16}},
        {"{ 16 -2 bitshift }", {4}},
        {"{ 1 68 bitshift }", {16}},  // the count is taken modulo 64
        {"{ 2.5 round }", {2}},
        {"{ 3.5 round }", {4}},
        {"{ -2.5 floor 2.7 truncate }", {-3, 2}},
        {"{ 1 2 3 3 1 roll }", {3, 1, 2}},
        {"{ 1 2 3 3 -1 roll }", {2, 3, 1}},
        {"{ 1 2 3 3 4 roll }", {3, 1, 2}},
        {"{ 1 2 3 0 1 roll }", {1, 2, 3}},
        {"{ 3.7 cvi }", {3}},
        {"{ 1 2 exch }", {2, 1}},
        {"{ 1 2 3 2 copy }", {1, 2, 3, 2, 3}},
        {"{ 1 2 3 2 index }", {1, 2, 3, 1}},
        {"{ 1 2 3 5 index }", {1, 2, 3}},
        {"{ 4 sqrt 90 sin 180 cos }", {2, 1, -1}},
        {"{ 100 log 1 ln }", {2, 0}},
        {"{ -3 abs neg 1.5 cvr }", {-3, 1.5f}},
        {"{ 12 10 and 12 10 or 12 10 xor }", {8, 14, 6}},
        {"{ 0 not }", {-1}},
        {"{ 1 2 add 7 sub 3 mul 2 div }", {-6}},
        {"{ pop pop }", {}},
        {"{ add }", {2}},  // an empty stack gives 1.0 for each number
        {"{ 0 1 atan 1 0 atan 0 -1 atan }", {0, 90, 180}},
        {"{ -1 -1 atan }", {225}},
        {"{ 1 0 div 7 0 idiv 7 0 mod }", {0, 0, 0}},
        {"{ 0 0 atan }", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::vector<float> got = Numbers(RunProgram(c.program));
        ASSERT_EQ(got.size(), c.stack.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.stack[i], 1e-5);
    }
}

TEST(CalculatorFunction, BooleansAndComparisons) {
    struct Case {
        const char* program;
        const char* top;
    };
    const Case cases[] = {
        {"{ false not }", "true"},
        {"{ 5 6 eq }", "false"},
        {"{ 5 5.0 eq }", "true"},
        {"{ true true eq }", "true"},
        {"{ true false ne }", "true"},
        {"{ 2 1 gt }", "true"},
        {"{ 2 2 ge 1 2 le and }", "true"},
        {"{ 3 2 lt false or }", "false"},
        {"{ true false xor }", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const CalculatorStack s = RunProgram(c.program);
        ASSERT_EQ(s.depth, 1);
        EXPECT_FALSE(s.slots[0].isnumber);
        EXPECT_EQ(s.slots[0].text, c.top);
    }
}

TEST(CalculatorFunction, ProceduresRunOnTheSameStack) {
    struct Case {
        const char* program;
        std::vector<float> stack;
    };
    const Case cases[] = {
        {"{ 0.6 dup 0.5 gt { pop 1 } { pop 0 } ifelse }", {1}},
        {"{ 0.4 dup 0.5 gt { pop 1 } { pop 0 } ifelse }", {0}},
        {"{ 0.6 0.5 gt{1}{0}ifelse }", {1}},
        {"{ 1 true { 2 { 3 } pop } if }", {1, 2}},
        {"{ 1 false { 2 } if }", {1}},
        {"\n{ 2 { 3 add } true if }\n", {2}},  // the procedure must be on top
        {"{ 2 true { 3 add } if }", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::vector<float> got = Numbers(RunProgram(c.program));
        ASSERT_EQ(got.size(), c.stack.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.stack[i], 1e-6);
    }
}

TEST(CalculatorFunction, LongProceduresAreKeptWhole) {
    std::string body;
    for (int i = 0; i < 200; ++i) body += "1 pop ";
    const CalculatorStack s = RunProgram("{ true { " + body + "5 } if }");
    EXPECT_EQ(Numbers(s), (std::vector<float>{5}));
}

TEST(CalculatorFunction, StackLimits) {
    std::string fill;
    for (int i = 0; i < 99; ++i) fill += "1 ";
    // A dup on a full stack ends the procedure, so the pop after it never runs.
    EXPECT_EQ(RunProgram("{ " + fill + "dup dup pop }").depth, 100);
    // Further pushes are ignored.
    CalculatorStack s = RunProgram("{ " + fill + "2 3 4 }");
    EXPECT_EQ(s.depth, 100);
    EXPECT_EQ(EntryNumber(s.slots[99]), 2);
    // Popping keeps the slot's value: outputs are read from the slots by position.
    s = RunProgram("{ 42 pop }");
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(EntryNumber(s.slots[0]), 42);
}

TEST(CalculatorFunction, SelfRunningProceduresEnd) {
    // Each procedure runs a copy of itself through "if"; the second doubles at every level.
    for (const char* program : {"{ { dup true exch if } dup true exch if }",
                                "{ { dup dup true exch if true exch if } dup true exch if }"}) {
        SCOPED_TRACE(program);
        const CalculatorStack s = RunProgram(program);
        EXPECT_LE(s.depth, CalculatorStack::kMaxDepth);
    }
}

TEST(CalculatorFunction, WordsThatAreNoNumbersReadAsZero) {
    const CalculatorStack s = RunProgram("{ foo 1 add }");
    EXPECT_EQ(Numbers(s), (std::vector<float>{1}));
}

}  // namespace
}  // namespace halvora
