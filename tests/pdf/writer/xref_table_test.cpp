// The cross-reference table of the save: exact bytes of the entries and subsections, unique
// numbers, gaps and the free chain, and the numbering contract of the save's object counter.
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/xref_table_writer.h"

#include <gtest/gtest.h>

#include <set>

namespace halvora {
namespace {

std::string Table(const std::vector<TNewXRefEntry>& list) {
    int32_t conflicts = 0;
    std::string text;
    EXPECT_TRUE(FormatXRefTable(CompleteXRefEntries(list, conflicts), text));
    EXPECT_EQ(conflicts, 0);
    return text;
}

TEST(XRefTable, OneSubsectionWithTwentyByteEntries) {
    const std::string text = Table({{1, 15, 0, true}, {0, 0, 65535, false}, {2, 123, 0, true}, {3, 9999999999, 7, true}});
    EXPECT_EQ(text,
              "xref\r0 4\r"
              "0000000000 65535 f\r\n"
              "0000000015 00000 n\r\n"
              "0000000123 00000 n\r\n"
              "9999999999 00007 n\r\n");
}

TEST(XRefTable, DroppedObjectsSplitTheTableAndChainFromEntryZero) {
    // 2 and 4 are freed (listed free), 6 is never mentioned: a gap filled as free.
    const std::string text = Table({{0, 0, 65535, false},
                                    {1, 10, 0, true},
                                    {2, 0, 65535, false},
                                    {3, 30, 0, true},
                                    {4, 0, 65535, false},
                                    {5, 50, 2, true},
                                    {7, 70, 0, true}});
    EXPECT_EQ(text,
              "xref\r0 2\r"
              "0000000002 65535 f\r\n"
              "0000000010 00000 n\r\n"
              "3 1\r"
              "0000000030 00000 n\r\n"
              "5 1\r"
              "0000000050 00002 n\r\n"
              "7 1\r"
              "0000000070 00000 n\r\n");
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) {
        const size_t start = text.find_last_of("\r\n", p - 1) + 1;
        EXPECT_EQ(p + 2 - start, 20u) << text.substr(start, p + 2 - start);
    }
}

TEST(XRefTable, EntryInUseWinsOverAFreeOneWithTheSameNumber) {
    int32_t conflicts = 0;
    // A deleted page's content stream freed while a changed page keeps it in use, in both orders.
    const auto table = CompleteXRefEntries({{0, 0, 65535, false}, {4, 9, 65535, false}, {4, 400, 0, true},
                                            {5, 500, 0, true}, {5, 0, 65535, false}, {1, 100, 0, true},
                                            {2, 200, 0, true}, {3, 300, 0, true}},
                                           conflicts);
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(conflicts, 0);
    EXPECT_TRUE(table[4].inuse);
    EXPECT_EQ(table[4].offset, 400);
    EXPECT_TRUE(table[5].inuse);
    EXPECT_EQ(table[0].offset, 0);  // nothing free
}

TEST(XRefTable, TwoObjectsInUseUnderOneNumberAreReported) {
    int32_t conflicts = 0;
    CompleteXRefEntries({{0, 0, 65535, false}, {1, 10, 0, true}, {1, 20, 0, true}}, conflicts);
    EXPECT_EQ(conflicts, 1);
}

TEST(XRefTable, OffsetsBeyondTenDigitsAreRefused) {
    std::string text;
    EXPECT_FALSE(FormatXRefTable({{0, 0, 65535, false}, {1, 10000000000, 0, true}}, text));
}

TEST(XRefTable, PadLeftZeros) {
    EXPECT_EQ(PadLeftZeros("123", 10), "0000000123");
    EXPECT_EQ(PadLeftZeros("123456", 5), "123456");
    EXPECT_EQ(PadLeftZeros("", 2), "00");
}

TEST(SaveNumbering, UnreservedObjectsNeverMeetReservedOnes) {
    // Loaded file with 10 entries: reserved 10..14; then the writing pass takes them in order while
    // unreserved objects (annotation arrays, outline items) interleave with it.
    SaveInProgress save(10);
    for (int i = 0; i < 5; ++i) save.Reserve();
    save.EndNumbering();
    std::set<int32_t> used;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(used.insert(save.OpenObject()).second);
        EXPECT_TRUE(used.insert(save.NextUnreserved()).second);
    }
    EXPECT_TRUE(save.NumberingKept());
    EXPECT_EQ(*used.begin(), 10);
    EXPECT_EQ(*used.rbegin(), 19);
    EXPECT_EQ(save.HighestNumber(), 19);
    for (const int32_t n : used) EXPECT_GE(n, 10);
}

TEST(SaveNumbering, AWriterThatTakesMoreThanItReservedIsDetected) {
    SaveInProgress save(3);
    save.Reserve();
    save.EndNumbering();
    save.OpenObject();
    EXPECT_TRUE(save.NumberingKept());
    save.OpenObject();
    EXPECT_FALSE(save.NumberingKept());
}

}  // namespace
}  // namespace halvora
