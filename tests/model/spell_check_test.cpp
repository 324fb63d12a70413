// The spelling test of a word against the word lists.
#include "model/program_state.h"
#include "model/spell_check.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(SpellCheck, WordsNumbersAndSigns) {
    ProgramState program;
    // The last literal is split because \xDFe would be read as a single, longer hex escape.
    program.wortliste = {"hello", "K\xC3\xA4se", "stra\xDF" "e"};  // UTF-8, and Windows-1252 for the last
    const SpellIndex index = MakeSpellIndex(program.wortliste);
    struct Case {
        std::u16string word;
        bool wrong;
    };
    // Letter case is ignored, also for the umlaut. Text without letters passes unlisted, but a
    // digit beside letters does not: hello2 is wrong although hello is listed.
    const Case cases[] = {
        {u"Hello", false},  {u"HELLO", false}, {u"k\u00E4se", false}, {u"Stra\u00DFe", false},
        {u"12,50", false},  {u"(3)", false},   {u"#1", false},        {u"", false},
        {u"+-=*!?", false}, {u"3a", true},     {u"Helo", true},       {u"hello2", true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(istrechtschreibfehler(program, index, k.word), k.wrong) << std::string(k.word.begin(), k.word.end());
    }
    // Each wrong word is listed once, in the order found.
    EXPECT_TRUE(istrechtschreibfehler(program, index, u"3a"));
    // This overload takes no prepared index and must agree with the indexed one.
    EXPECT_TRUE(istrechtschreibfehler(program, u"Helo"));
    // The loop already listed these three, so the two repeated calls add nothing.
    EXPECT_EQ(program.falscheworter, (std::vector<std::string>{"3a", "Helo", "hello2"}));
}

TEST(SpellCheck, WithoutAListEveryWordIsWrong) {
    ProgramState program;
    EXPECT_TRUE(istrechtschreibfehler(program, u"word"));
    // Digits alone pass even with no list to look in.
    EXPECT_FALSE(istrechtschreibfehler(program, u"2024"));
}

TEST(SpellCheck, Separators) {
    for (const char16_t c : std::u16string(u" .;,!?()[]{}:\u00BB\u00AB\"\u201E\u201C\uFFFF")) EXPECT_TRUE(IsWordSeparator(c));
    // Hyphen, apostrophe, digits and # stay inside a word.
    for (const char16_t c : std::u16string(u"a-'1#")) EXPECT_FALSE(IsWordSeparator(c));
}

}  // namespace
}  // namespace halvora
