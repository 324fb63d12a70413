// The record count estimated ahead of a run: never below what the content gives, so the list is
// reserved once; and the paths handed to records keep exactly their points.
#include "interpreter_fixture.h"
#include "pdf/content/interpreter_record_estimate.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

class RecordEstimateTest : public testing::InterpreterTest {};

uint32_t Estimate(std::string_view content) {
    return EstimatedRecords(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size()));
}

TEST_F(RecordEstimateTest, CoversEveryRecordOfTheContent) {
    const std::string_view contents[] = {
        "q 1 0 0 1 5 5 cm 0 0 m 10 10 l S Q",
        "0 0 10 10 re f* 0 0 m 5 5 l b* q 0 0 5 5 re W n Q",
        "BT /F1 12 Tf 10 10 Td (a q S) Tj [(b) 5 (c)] TJ (d) ' ET",
        "q\n0 0 m\n1 1 l\nS\nQ\nq\r0 0 m 2 2 l s Q",
        "0 0 m 1 1 l[1 2]0 d S",
    };
    for (const std::string_view c : contents) {
        Run(c);
        EXPECT_GE(Estimate(c), doc.texte.count) << c;
    }
    EXPECT_EQ(Estimate("q 0 0 m 1 1 l S Q"), 3u);
    // "qq" and "Sf" are no operators and names are none; a string's words are counted.
    EXPECT_EQ(Estimate("qq Sf /q /S/f (q)q<71>Q"), 3u);
    // Each record-making operator once, then operators and words that look like them.
    EXPECT_EQ(Estimate("q Q S s f F f* B B* b b* n BT ET Tj TJ ' \" Do BI sh"), 21u);
    EXPECT_EQ(Estimate("Bq BX bT Ts Tf TD EI EX DP Dq sc SH n* q* F* s* c m re W W* cm gs ID d0"), 0u);
    EXPECT_EQ(Estimate("q\fQ\tS{f}F[n]BT%c\nET"), 8u);
    EXPECT_EQ(Estimate(""), 0u);
    EXPECT_EQ(EstimatedRecords(nullptr, 10), 0u);
}

TEST_F(RecordEstimateTest, PathsKeepTheirPointsAcrossSavedStates) {
    // The path under construction is shared with the state saved by q; painting inside the
    // saved state must not disturb the path that Q brings back.
    Run("0 0 m 10 0 l q 10 10 l 0 10 l S Q 20 20 l S 5 5 m 6 6 l S");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(paths[0]->path.size(), 4u);
    EXPECT_EQ(paths[0]->path.capacity(), 4u);
    ASSERT_EQ(paths[1]->path.size(), 3u);
    EXPECT_EQ(paths[1]->path[1].endx, 10);
    EXPECT_EQ(paths[1]->path[2].endx, 20);
    ASSERT_EQ(paths[2]->path.size(), 2u);
    EXPECT_EQ(paths[2]->path[0].endx, 5);
    EXPECT_EQ(paths[2]->path[1].endx, 6);
}

}  // namespace
}  // namespace halvora
