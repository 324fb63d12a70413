// The index of a growing record list answers as a scan of the list in order would: records
// appended between look-ups are found, and a list emptied, or a found record whose key changed,
// makes it index afresh.
#include "foundation/dyna_array.h"
#include "foundation/record_key_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvora {
namespace {

struct KeyedRecord {
    int32_t pos = 0;
};

std::vector<uint32_t> Scan(const TDynaArray<KeyedRecord>& list, int32_t pos) {
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list[i].pos == pos) found.push_back(i);
    }
    return found;
}

std::vector<uint32_t> Indexed(RecordKeyIndex<int32_t>& index, const TDynaArray<KeyedRecord>& list, int32_t pos) {
    const auto* found = index.Find(list, pos, [](const KeyedRecord& r) { return r.pos; });
    return found ? *found : std::vector<uint32_t>{};
}

TEST(RecordKeyIndex, AnswersAsAScanWhileTheListGrowsShrinksOrChanges) {
    TDynaArray<KeyedRecord> list;
    RecordKeyIndex<int32_t> index;
    EXPECT_EQ(Indexed(index, list, 7), std::vector<uint32_t>{});
    for (const int32_t pos : {7, 9, 7}) list.Add()->pos = pos;
    EXPECT_EQ(Indexed(index, list, 7), (std::vector<uint32_t>{0, 2}));
    // Appended after the last look-up.
    list.Add()->pos = 9;
    EXPECT_EQ(Indexed(index, list, 9), Scan(list, 9));
    // A found record that moved to another key under the index.
    list[1].pos = 5;
    EXPECT_EQ(Indexed(index, list, 9), Scan(list, 9));
    EXPECT_EQ(Indexed(index, list, 5), Scan(list, 5));
    // Emptied and filled with fewer records.
    list.Clear();
    list.Add()->pos = 9;
    EXPECT_EQ(Indexed(index, list, 9), Scan(list, 9));
    EXPECT_EQ(Indexed(index, list, 7), Scan(list, 7));
}

}  // namespace
}  // namespace halvora
