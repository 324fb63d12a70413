// The pre-pass dictionary parser: entries, nested values, positions and refusals.
#include "pdf/file/prepass/prepass_dict.h"
#include "pdf/file/prepass/prepass_state.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using Tokens = std::vector<std::string>;

std::vector<Tokens> Parse(std::string_view text, bool* ok = nullptr) {
    std::vector<uint8_t> block(text.begin(), text.end());
    PrepassBuffer b;
    b.Install(block);
    PrepassDict dict;
    const bool parsed = PrepassParseDict(b, dict);
    if (ok) *ok = parsed;
    std::vector<Tokens> out;
    for (const auto& e : dict) out.push_back(e.tokens);
    return out;
}

TEST(PrepassDict, EntriesWithNestedValues) {
    struct Case {
        const char* text;
        std::vector<Tokens> entries;
    };
    const Case cases[] = {
        {"<< /Type /XRef /Size 5 >>", {{"/Type", "/XRef"}, {"/Size", "5"}}},
        {"12 0 obj << /A [/x /y] /B << /C 1 >> >>", {{"/A", "[", "/x", "/y", "]"}, {"/B", "<<", "/C", "1", ">>"}}},
        {"obj<</Root 1 0 R/ID[<AB><CD>]>>", {{"/Root", "1", "0", "R"}, {"/ID", "[", "<AB>", "<CD>", "]"}}},
        {"<< /A /B /C >>", {{"/A", "/B"}, {"/C"}}},
        {"<< >>", {}},
        {"<< /Open 1", {{"/Open", "1"}}},  // ends at the end of the block
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(Parse(c.text, &ok), c.entries) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(PrepassDict, RefusesWhatIsNoDictionary) {
    for (const char* text : {"1 0 obj [1 2]", "a b c << >>", "", "obj obj << >>", "1 0 obj 5"}) {
        bool ok = true;
        EXPECT_TRUE(Parse(text, &ok).empty()) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(PrepassDict, PositionsOfKeyAndValue) {
    const std::string text = "<< /Size 5\n/Encrypt 7 0 R >>";
    std::vector<uint8_t> block(text.begin(), text.end());
    PrepassBuffer b;
    b.Install(block);
    PrepassDict dict;
    ASSERT_TRUE(PrepassParseDict(b, dict));
    const TPrepassDictEntry* e = FindPrepassEntry(dict, "/Encrypt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text.substr(static_cast<size_t>(e->keypos), 8), "/Encrypt");
    EXPECT_EQ(text.substr(static_cast<size_t>(e->valuepos), 5), "7 0 R");
    EXPECT_EQ(e->Token(9), "");
}

TEST(PrepassDict, StateSetsDamagedWhenNoDictionary) {
    PrepassState st;
    st.buffer.LoadFile({'x', ' ', 'y', ' ', 'z'});
    EXPECT_FALSE(st.PrepassParseDict());
    EXPECT_TRUE(st.damaged);
}

}  // namespace
}  // namespace halvora
