// Handles that share a block of values: a change through one handle never shows through another,
// and handles compare by the values they read, whether a block holds them or not.
#include "foundation/copy_on_write.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace halvora {
namespace {

struct Values {
    std::string name;
    int number = 0;
    bool operator==(const Values&) const = default;
};

TEST(CopyOnWrite, AChangeThroughOneCopyLeavesTheOthersAsTheyWere) {
    CopyOnWrite<Values> a;
    EXPECT_EQ(a->name, "");
    a.Edit().name = "first";
    CopyOnWrite<Values> b = a;
    CopyOnWrite<Values> c;
    c = b;
    EXPECT_TRUE(b.SharesWith(a));
    b.Edit().name = "second";
    c.Edit().number = 3;
    EXPECT_EQ(a->name, "first");
    EXPECT_EQ(a->number, 0);
    EXPECT_EQ(b->name, "second");
    EXPECT_EQ(c->name, "first");
    EXPECT_EQ(c->number, 3);
    // A handle no other shares is changed in place.
    const Values* before = &*b;
    b.Edit().number = 4;
    EXPECT_EQ(&*b, before);
}

TEST(CopyOnWrite, HandlesCompareByTheValuesTheyRead) {
    CopyOnWrite<Values> none;
    CopyOnWrite<Values> defaults;
    defaults.Edit() = Values{};
    EXPECT_TRUE(defaults.HasBlock());
    EXPECT_EQ(none, defaults);
    CopyOnWrite<Values> named;
    named.Edit().name = "x";
    EXPECT_NE(none, named);
    CopyOnWrite<Values> same;
    same.Edit().name = "x";
    EXPECT_EQ(named, same);
}

// A handle made from values holds them in a block of its own, which its copies share until one
// of them changes.
TEST(CopyOnWrite, AHandleMadeFromValuesSharesThemUntilAChange) {
    const CopyOnWrite<Values> made(Values{"made", 7});
    EXPECT_TRUE(made.HasBlock());
    EXPECT_EQ(made->name, "made");
    EXPECT_EQ(made->number, 7);
    CopyOnWrite<Values> copy = made;
    EXPECT_TRUE(copy.SharesWith(made));
    copy.Edit().number = 8;
    EXPECT_FALSE(copy.SharesWith(made));
    EXPECT_EQ(made->number, 7);
    EXPECT_EQ(copy->name, "made");
    EXPECT_EQ(copy->number, 8);
}

// Records copied on one thread are released or changed on others (the sanitized build checks
// the count).
TEST(CopyOnWrite, CopiesReleasedOnSeveralThreadsFreeTheBlockOnce) {
    CopyOnWrite<Values> source;
    source.Edit().name = std::string(100, 'v');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([copy = source, t]() mutable {
            for (int i = 0; i < 1000; ++i) {
                CopyOnWrite<Values> again = copy;
                if (i % 3 == 0) again.Edit().number = t;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(source->name, std::string(100, 'v'));
    EXPECT_EQ(source->number, 0);
}

}  // namespace
}  // namespace halvora
