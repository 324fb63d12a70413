#include "foundation/dyna_array.h"
#include "platform/allocation_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvora {
namespace {

struct Rec8 {
    int32_t a;
    int32_t b;
};
static_assert(sizeof(Rec8) == 8);

bool IsZero(const Rec8& r) { return r.a == 0 && r.b == 0; }

template <class Array>
void AddValues(Array& array, std::initializer_list<int32_t> values) {
    for (int32_t v : values) *array.Add() = Rec8{v, -v};
}

template <class Array>
std::vector<int32_t> Values(const Array& array) {
    std::vector<int32_t> out;
    for (const Rec8& r : array) out.push_back(r.a);
    return out;
}

// ---- Step rule: the block holds whole steps of records ----

struct StepCase {
    uint32_t step;        // 0: the kind's default
    uint32_t grownTo;     // records added
    uint32_t shrunkTo;    // records left after deleting from the front
    uint32_t grownBlock;  // records the block holds after growing
    uint32_t shrunkBlock; // ... and after shrinking
};

template <class Array>
void CheckSteps(const StepCase& c) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " grown to " << c.grownTo << " shrunk to " << c.shrunkTo);
    Array array;
    if (c.step != 0) array.buffersize = c.step;
    for (uint32_t i = 0; i < c.grownTo; ++i) array.Add();
    EXPECT_EQ(array.count, c.grownTo);
    EXPECT_EQ(array.amemsize, c.grownBlock * 8u);
    while (array.count > c.shrunkTo) array.Delete(0);
    EXPECT_EQ(array.amemsize, c.shrunkBlock * 8u);
}

TEST(DynaArrayStep, GlobalArraysGrowAndShrinkInStepsOf100ByDefault) {
    const StepCase cases[] = {
        {0, 1, 1, 100, 100},     {0, 100, 100, 100, 100}, {0, 101, 100, 200, 100}, {0, 200, 101, 200, 200},
        {0, 201, 200, 300, 200}, {0, 250, 0, 300, 0},     {1000, 1, 1, 1000, 1000}, {1000, 1001, 1000, 2000, 1000},
        {3, 7, 4, 9, 6},         {1, 5, 2, 5, 2},
    };
    for (const StepCase& c : cases) CheckSteps<TDynaArray<Rec8>>(c);
}

TEST(DynaArrayStep, QuickArraysGrowInStepsOf6ByDefault) {
    const StepCase cases[] = {
        {0, 1, 1, 6, 6}, {0, 6, 6, 6, 6}, {0, 7, 6, 12, 6}, {0, 13, 7, 18, 12}, {0, 7, 0, 12, 0}, {100, 101, 5, 200, 100},
    };
    for (const StepCase& c : cases) CheckSteps<TDynaArrayQuick<Rec8>>(c);
}

TEST(DynaArrayStep, GrowingPastAStepKeepsTheRecordsAndAddsAZeroOne) {
    TDynaArray<Rec8> array;
    for (int32_t i = 0; i < 100; ++i) *array.Add() = Rec8{i + 1, 1000 + i};
    EXPECT_EQ(array.amemsize, 800u);
    const Rec8* added = array.Add();
    EXPECT_EQ(array.amemsize, 1600u);
    EXPECT_TRUE(IsZero(*added));
    for (int32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(array[static_cast<size_t>(i)].a, i + 1);
        EXPECT_EQ(array[static_cast<size_t>(i)].b, 1000 + i);
    }
}

// A list reserved for the records it will get (a page's objects, counted ahead) holds room for those
// only, however large its step: the step rule is the block size, not memory taken.
TEST(DynaArrayStep, AReservedListTakesTheRoomItIsFilledWithNotAWholeStep) {
    TDynaArray<Rec8> array;
    array.buffersize = 5000;
    array.Reserve(30);
    EXPECT_EQ(array.capacity(), 30u);
    for (int32_t i = 0; i < 30; ++i) *array.Add() = Rec8{i + 1, 0};
    const Rec8* first = &array[0];
    EXPECT_EQ(array.capacity(), 30u);
    EXPECT_EQ(array.amemsize, 5000u * 8);
    // Past the reservation the list grows as before and keeps its records.
    EXPECT_TRUE(IsZero(*array.Add()));
    EXPECT_GE(array.capacity(), 31u);
    EXPECT_NE(&array[0], first);
    EXPECT_EQ(array.amemsize, 5000u * 8);
    EXPECT_EQ(array[29].a, 30);
    // A reservation below what the list holds changes nothing.
    const size_t room = array.capacity();
    array.Reserve(3);
    EXPECT_EQ(array.capacity(), room);
}

// ---- Cursor rules, the same for both kinds ----

template <class Array>
class DynaArrayCursor : public testing::Test {
protected:
    Rec8* cursor = reinterpret_cast<Rec8*>(this);  // anything but null, to see it being written
    Array array{&cursor};

    void ExpectCurrent(int32_t index) {
        EXPECT_EQ(array.aobjnr, index);
        if (index < 0) {
            EXPECT_EQ(array.aobj, nullptr);
            EXPECT_EQ(cursor, nullptr);
        } else {
            EXPECT_EQ(array.aobj, &array[static_cast<size_t>(index)]);
            EXPECT_EQ(cursor, &array[static_cast<size_t>(index)]);
        }
    }
};

using ArrayKinds = testing::Types<TDynaArray<Rec8>, TDynaArrayQuick<Rec8>>;
TYPED_TEST_SUITE(DynaArrayCursor, ArrayKinds);

TYPED_TEST(DynaArrayCursor, AddAppendsAZeroRecordAndMakesItCurrent) {
    for (int32_t i = 0; i < 10; ++i) {
        Rec8* r = this->array.Add();
        EXPECT_TRUE(IsZero(*r));
        this->ExpectCurrent(i);
        EXPECT_EQ(r, this->cursor);
        *r = Rec8{i + 1, 7};
    }
}

TYPED_TEST(DynaArrayCursor, InsertPlacesAZeroRecordOrRefusesOutsideZeroToCount) {
    struct Case {
        int32_t nr;
        bool inserted;
        std::vector<int32_t> values;
        int32_t current;
    };
    const Case cases[] = {
        {0, true, {0, 1, 2, 3}, 0},  {1, true, {1, 0, 2, 3}, 1},  {3, true, {1, 2, 3, 0}, 3},
        {4, false, {1, 2, 3}, 1},    {-1, false, {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        this->array.Clear();
        AddValues(this->array, {1, 2, 3});
        this->array.GetObject(1);
        Rec8* r = this->array.Insert(c.nr);
        EXPECT_EQ(r != nullptr, c.inserted);
        if (r) {
            EXPECT_TRUE(IsZero(*r));
        }
        EXPECT_EQ(Values(this->array), c.values);
        this->ExpectCurrent(c.current);
    }
}

TYPED_TEST(DynaArrayCursor, DeleteRemovesOneRecordAndDropsTheCursor) {
    struct Case {
        int32_t nr;
        std::vector<int32_t> values;
        int32_t current;
    };
    const Case cases[] = {
        {0, {2, 3}, -1}, {1, {1, 3}, -1}, {2, {1, 2}, -1}, {3, {1, 2, 3}, 1}, {-1, {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        this->array.Clear();
        AddValues(this->array, {1, 2, 3});
        this->array.GetObject(1);
        this->array.Delete(c.nr);
        EXPECT_EQ(Values(this->array), c.values);
        this->ExpectCurrent(c.current);
    }
}

TYPED_TEST(DynaArrayCursor, ChangeExchangesTwoRecordsAndLeavesTheSecondCurrent) {
    struct Case {
        int32_t nr1, nr2;
        std::vector<int32_t> values;
        int32_t current;
    };
    const Case cases[] = {
        {2, 5, {10, 11, 15, 13, 14, 12, 16}, 5},
        {5, 2, {10, 11, 15, 13, 14, 12, 16}, 2},
        {4, 4, {10, 11, 12, 13, 14, 15, 16}, 4},
        {-1, 2, {10, 11, 12, 13, 14, 15, 16}, 1},
        {2, 7, {10, 11, 12, 13, 14, 15, 16}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nr1 << "," << c.nr2);
        this->array.Clear();
        AddValues(this->array, {10, 11, 12, 13, 14, 15, 16});
        this->array.GetObject(1);
        this->array.Change(c.nr1, c.nr2);
        EXPECT_EQ(Values(this->array), c.values);
        this->ExpectCurrent(c.current);
        EXPECT_EQ(this->array[2].b, -this->array[2].a) << "whole records move";
    }
}

TYPED_TEST(DynaArrayCursor, OperationsOnAnEmptyArrayDoNothing) {
    this->array.Delete(0);
    this->array.Change(0, 0);
    this->array.First();
    EXPECT_FALSE(this->array.WhileNext());
    EXPECT_FALSE(this->array.Next());
    EXPECT_EQ(this->array.count, 0u);
    EXPECT_EQ(this->array.aobjnr, -1);
    EXPECT_EQ(this->array.amemsize, 0u);
    EXPECT_NE(this->cursor, nullptr) << "the owner's variable is left alone";
}

TYPED_TEST(DynaArrayCursor, NewRecordsAreZeroAlsoWhereDeletedRecordsWere) {
    const std::vector<std::function<Rec8*(TypeParam&)>> reuse = {
        [](TypeParam& a) { a.Delete(2); return a.Add(); },
        [](TypeParam& a) { a.Delete(0); return a.Insert(1); },
        [](TypeParam& a) { a.Delete(2); return a.Insert(2); },
        [](TypeParam& a) { while (a.count) a.Delete(0); return a.Add(); },
        [](TypeParam& a) { a.Clear(); return a.Insert(0); },
    };
    for (size_t i = 0; i < reuse.size(); ++i) {
        SCOPED_TRACE(i);
        this->array.Clear();
        AddValues(this->array, {5, 6, 7});
        Rec8* r = reuse[i](this->array);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(IsZero(*r));
    }
}

TYPED_TEST(DynaArrayCursor, DeletingTheLastRecordReleasesTheBlockAndAddStartsAfresh) {
    AddValues(this->array, {1});
    this->array.Delete(0);
    EXPECT_EQ(this->array.count, 0u);
    EXPECT_EQ(this->array.amemsize, 0u);
    this->ExpectCurrent(-1);
    Rec8* r = this->array.Add();
    EXPECT_TRUE(IsZero(*r));
    EXPECT_EQ(this->array.amemsize, this->array.buffersize * 8u);
    this->ExpectCurrent(0);
}

TYPED_TEST(DynaArrayCursor, ClearEmptiesTheArrayAndTheOwnersVariable) {
    AddValues(this->array, {1, 2, 3});
    this->array.Clear();
    EXPECT_EQ(this->array.count, 0u);
    EXPECT_EQ(this->array.amemsize, 0u);
    this->ExpectCurrent(-1);
    EXPECT_TRUE(IsZero(*this->array.Add()));
}

TYPED_TEST(DynaArrayCursor, WhileNextVisitsEveryRecordWithAobjnrOneAhead) {
    AddValues(this->array, {1, 2, 3});
    std::vector<int32_t> seen;
    this->array.First();
    while (this->array.WhileNext()) {
        const int32_t k = static_cast<int32_t>(seen.size());
        EXPECT_EQ(this->array.aobjnr, k + 1);
        EXPECT_EQ(this->cursor, &this->array[static_cast<size_t>(k)]);
        seen.push_back(this->cursor->a);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(this->array.aobjnr, 3);
    EXPECT_EQ(this->cursor, &this->array[2]);
}

TYPED_TEST(DynaArrayCursor, NextVisitsEveryRecordWithAobjnrAsTheIndex) {
    AddValues(this->array, {1, 2, 3});
    // Straight after creation aobjnr is -1, so Next starts at record 0.
    TypeParam fresh{&this->cursor};
    AddValues(fresh, {4});
    fresh.GetObject(0);
    fresh.aobjnr = -1;
    EXPECT_TRUE(fresh.Next());
    EXPECT_EQ(fresh.aobjnr, 0);
    EXPECT_FALSE(fresh.Next());

    std::vector<int32_t> seen;
    this->array.First();
    do {
        EXPECT_EQ(this->cursor, &this->array[static_cast<size_t>(this->array.aobjnr)]);
        seen.push_back(this->cursor->a);
    } while (this->array.Next());
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(this->array.aobjnr, 2);
}

// What the body of a running First/WhileNext loop does to the array steers the loop.
TYPED_TEST(DynaArrayCursor, ChangesInTheLoopBodySteerTheIteration) {
    struct Case {
        const char* what;
        int32_t at;  // index of the record in hand when the action runs (once)
        std::function<void(TypeParam&)> action;
        std::vector<int32_t> visited;  // indexes, as aobjnr - 1 in the body
    };
    const Case cases[] = {
        {"GetObject(1) continues with record 1", 3, [](TypeParam& a) { a.GetObject(1); }, {0, 1, 2, 3, 1, 2, 3, 4}},
        {"Delete ends the loop", 2, [](TypeParam& a) { a.Delete(0); }, {0, 1, 2}},
        {"Add visits the new record next", 1, [](TypeParam& a) { a.Add(); }, {0, 1, 5}},
        {"Change(0, 3) continues at record 3", 1, [](TypeParam& a) { a.Change(0, 3); }, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->array.Clear();
        AddValues(this->array, {0, 1, 2, 3, 4});
        std::vector<int32_t> visited;
        bool done = false;
        this->array.First();
        while (this->array.WhileNext() && visited.size() < 20) {
            visited.push_back(this->array.aobjnr - 1);
            if (!done && visited.back() == c.at) {
                done = true;
                c.action(this->array);
            }
        }
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(DynaArray, WithoutAnOwnerVariableTheArrayStillKeepsItsCursor) {
    TDynaArray<Rec8> array;
    AddValues(array, {1, 2, 3});
    array.Change(0, 2);
    EXPECT_EQ(array.aobj, &array[2]);
    array.Delete(1);
    EXPECT_EQ(array.aobj, nullptr);
    array.First();
    EXPECT_EQ(array.aobj, &array[0]);
}

// Records own strings and nested arrays; they must survive every move of the block.
TEST(DynaArray, RecordsThatOwnMemorySurviveGrowthShrinkAndExchange) {
    struct Owner {
        std::u16string text;
        TDynaArrayQuick<int32_t> points;
    };
    TDynaArray<Owner> array;
    for (int32_t i = 0; i < 250; ++i) {
        Owner* o = array.Add();
        o->text = u"record " + std::u16string(static_cast<size_t>(i % 7 + 20), u'x');
        for (int32_t p = 0; p < i % 9; ++p) *o->points.Add() = i * 100 + p;
    }
    array.Change(0, 249);
    for (int k = 0; k < 200; ++k) array.Delete(1);  // gives back two steps
    EXPECT_EQ(array.amemsize, 100u * sizeof(Owner));
    ASSERT_EQ(array.count, 50u);
    std::vector<int32_t> original{249};
    for (int32_t i = 201; i <= 248; ++i) original.push_back(i);
    original.push_back(0);
    for (uint32_t r = 0; r < array.count; ++r) {
        const int32_t i = original[r];
        const Owner& o = array[r];
        EXPECT_EQ(o.text.size(), 7u + static_cast<size_t>(i % 7 + 20));
        ASSERT_EQ(o.points.count, static_cast<uint32_t>(i % 9));
        for (uint32_t p = 0; p < o.points.count; ++p) EXPECT_EQ(o.points[p], i * 100 + static_cast<int32_t>(p));
    }
}

// ---- A block the system refuses ----

class CapturingSink final : public MessageSink {
public:
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        kinds.push_back(kind);
        texts.emplace_back(text.begin(), text.end());
        captions.emplace_back(caption);
    }
    std::vector<MessageKind> kinds;
    std::vector<std::string> texts;
    std::vector<std::u16string> captions;
};

TEST(DynaArrayFailure, RefusedBlocksAreReportedAndTheArrayIsKept) {
    // A step this large asks for more than a 32-bit block size can hold.
    constexpr uint32_t kHugeStep = 0x7FFFFFFF;
    const std::string kHugeBytes = "17179869176";
    struct Case {
        const char* what;
        std::function<void(CapturingSink&)> run;
        std::string expected;  // message start; empty: no message
        bool exact;
    };
    const Case cases[] = {
        {"first block", [&](CapturingSink&) {
             TDynaArray<Rec8> a;
             a.buffersize = kHugeStep;
             EXPECT_THROW(a.Add(), std::bad_alloc);
             EXPECT_EQ(a.count, 0u);
             EXPECT_EQ(a.amemsize, 0u);
         }, "Error 1 while trying to allocate " + kHugeBytes + " bytes of RAM. Not enough memory.", true},
        {"growth", [&](CapturingSink&) {
             TDynaArray<Rec8> a;
             AddValues(a, {42});
             a.buffersize = kHugeStep;
             EXPECT_THROW(a.Insert(0), std::bad_alloc);
             EXPECT_EQ(Values(a), std::vector<int32_t>{42});
             EXPECT_EQ(a.amemsize, 800u);
         }, "Error 2 while trying to allocate " + kHugeBytes + " bytes of RAM. Not enough memory.", false},
        {"quick first block", [&](CapturingSink&) {
             TDynaArrayQuick<Rec8> a;
             a.buffersize = kHugeStep;
             EXPECT_THROW(a.Add(), std::bad_alloc);
         }, "Error 8 while trying to allocate " + kHugeBytes + " bytes of RAM. Not enough memory.", true},
        {"quick growth", [&](CapturingSink&) {
             TDynaArrayQuick<Rec8> a;
             AddValues(a, {1});
             a.buffersize = kHugeStep;
             EXPECT_THROW(a.Add(), std::bad_alloc);
             EXPECT_EQ(Values(a), std::vector<int32_t>{1});
         }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturingSink sink;
        SetAllocationFailureSink(&sink);
        c.run(sink);
        SetAllocationFailureSink(nullptr);
        if (c.expected.empty()) {
            EXPECT_TRUE(sink.texts.empty());
            continue;
        }
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.kinds[0], MessageKind::Error);
        EXPECT_TRUE(sink.captions[0].empty());
        if (c.exact) {
            EXPECT_EQ(sink.texts[0], c.expected);
        } else {
            ASSERT_EQ(sink.texts[0].compare(0, c.expected.size(), c.expected), 0) << sink.texts[0];
            const std::string code = sink.texts[0].substr(c.expected.size());
            EXPECT_FALSE(code.empty());
            EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << code;
        }
    }
}

}  // namespace
}  // namespace halvora
