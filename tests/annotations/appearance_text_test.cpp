// The texts a save writes into form-field appearance streams, as exact strings.
#include "annotations/appearance_text.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

// Every character 10 points wide at any size: wrapping and alignment are easy to follow.
float TenEach(std::u16string_view t, float) { return 10.0f * static_cast<float>(t.size()); }

FieldTextInputs Field(float h, float w, int32_t quadding = 0) {
    FieldTextInputs in;
    in.innerda = u"/Helv 12 Tf 0 g ";
    in.size = 12;
    in.height = h;
    in.width = w;
    in.bboxwidth = w;
    in.quadding = quadding;
    in.textwidth = TenEach;
    return in;
}

TEST(AppearanceText, NewSingleLineFieldInBlack) {
    // A new field 20 points high: /DA with the automatic size gets 20 - 4.5.
    const FixedDA da = FixDAFontSize(u"/DA(/Helv 0 Tf 0 0 0 rg )", 20 - 4.5f);
    ASSERT_TRUE(da.size);
    EXPECT_FLOAT_EQ(*da.size, 15.5f);
    FieldTextInputs in = Field(20, 100);
    in.innerda = InnerDA(da.da);
    in.size = *da.size;
    in.textwidth = HelveticaTextWidth;
    EXPECT_EQ(SingleLineFieldText(in, u"Hello"), "/Tx BMC q  BT /Helv 15.5 Tf 0 0 0 rg  2 5 Td (Hello) Tj ET Q EMC");
}

TEST(AppearanceText, FixDAFontSize) {
    struct Case {
        const char16_t* da;
        float size;
        const char16_t* fixed;
        std::optional<float> effect;
    } cases[] = {
        {u"/DA(/Helv 10 Tf 0 g)", 1.5f, u"/DA(/Helv 10 Tf 0 g)", 10},  // "0 Tf" after a digit is no auto size
        {u"/DA(/Helv 0 Tf 0 g)", 6 - 4.5f, u"/DA(/Helv 4 Tf 0 g)", 4},  // a 6-point field: at least 4
        {u"/DA(/Helv 0 Tf 0 g)", 12, u"/DA(/Helv 12 Tf 0 g)", 12},
        {u"0 Tf", 9, u"9 Tf", 9},
        {u"/DA(/Helv x Tf 0 g)", 9, u"/DA(/Helv x Tf 0 g)", std::nullopt},  // unreadable: the caller keeps the last
        {u"/DA(/Helv  7.5  Tf)", 9, u"/DA(/Helv  7.5  Tf)", 7.5f},
    };
    for (const Case& c : cases) {
        const FixedDA r = FixDAFontSize(c.da, c.size);
        EXPECT_EQ(r.da, c.fixed);
        EXPECT_EQ(r.size, c.effect);
    }
}

TEST(AppearanceText, ReplaceDAColour) {
    const uint32_t red = 0x0000FF;
    EXPECT_EQ(ReplaceDAColour(u"/DA(/Helv 12 Tf 0 g)", red), u" /DA ( /Helv 12 Tf 1 0 0 rg )");
    EXPECT_EQ(ReplaceDAColour(u"/DA(/Helv 12 Tf 0.5 0.5 0 rg)", red), u" /DA ( /Helv 12 Tf 1 0 0 rg )");
    EXPECT_EQ(ReplaceDAColour(u"/DA(/Helv 12 Tf 0 0 0 1 k)", red), u" /DA ( /Helv 12 Tf 1 0 0 rg )");
    // Without a colour operator the colour is added before the bracket.
    EXPECT_EQ(ReplaceDAColour(u"/DA(/Cour 9 Tf)", 0x00FF00), u" /DA ( /Cour 9 Tf 0 1 0 rg )");
}

TEST(AppearanceText, InnerDA) {
    EXPECT_EQ(InnerDA(u"/DA(/Helv 15.5 Tf 0 0 0 rg )"), u"/Helv 15.5 Tf 0 0 0 rg ");
    EXPECT_EQ(InnerDA(u" /DA ( /Helv 12 Tf 1 0 0 rg )"), u" /Helv 12 Tf 1 0 0 rg ");
}

TEST(AppearanceText, BorderText) {
    BorderLook look{2, 0x0000FF, 0xFFFFFF, true, true};
    EXPECT_EQ(BorderText(look, {0, 0, 100, 20}), " 2 w 1 0 0 RG 1 1 1 rg 1 1 98 18 re B ");
    look.bgcolorsetted = false;
    EXPECT_EQ(BorderText(look, {0, 0, 100, 20}), " 2 w 1 0 0 RG 1 1 1 rg 1 1 98 18 re S ");
    look.bccolorsetted = false;
    EXPECT_EQ(BorderText(look, {0, 0, 100, 20}), "");
}

TEST(AppearanceText, AlignmentAndEscapes) {
    // "ab" is 20 wide in a 100-wide field.
    EXPECT_EQ(SingleLineFieldText(Field(20, 100, 1), u"ab"), "/Tx BMC q  BT /Helv 12 Tf 0 g  40 5 Td (ab) Tj ET Q EMC");
    EXPECT_EQ(SingleLineFieldText(Field(20, 100, 2), u"ab"), "/Tx BMC q  BT /Helv 12 Tf 0 g  78 5 Td (ab) Tj ET Q EMC");
    EXPECT_EQ(SingleLineFieldText(Field(20, 100), u"(a\\b) \u00e9\u20ac"),
              "/Tx BMC q  BT /Helv 12 Tf 0 g  2 5 Td (\\(a\\\\b\\) \xE9\x80) Tj ET Q EMC");
}

TEST(AppearanceText, MultiLineWrapsAtBlanksAndCutsLongWords) {
    // 50 points: five characters a line.
    EXPECT_EQ(WrapFieldLines(u"ab cd ef", 50, 12, TenEach), (std::vector<std::u16string>{u"ab cd", u"ef"}));
    EXPECT_EQ(WrapFieldLines(u"abcdefgh", 50, 12, TenEach), (std::vector<std::u16string>{u"abcde", u"fgh"}));
    EXPECT_EQ(WrapFieldLines(u"a\r\nb\rc\nd", 50, 12, TenEach), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    // One character is never cut.
    EXPECT_EQ(WrapFieldLines(u"w", 5, 12, TenEach), (std::vector<std::u16string>{u"w"}));
    EXPECT_EQ(MultiLineFieldText(Field(40, 50), u"ab cd ef"),
              "/Tx BMC q  BT /Helv 12 Tf 0 g  2 26 Td 2 0 Td (ab cd) Tj 0 -14.4000005722046 Td (ef) Tj ET Q EMC");
}

TEST(AppearanceText, CombFieldsPutOneCharacterInEachCell) {
    // Four cells of 25 points; each 10-point character is centred in its own cell, the moves
    // relative to the one before, and characters beyond the cells are not drawn.
    EXPECT_EQ(CombFieldText(Field(20, 100), u"abcde", 4),
              "/Tx BMC q  BT /Helv 12 Tf 0 g  7.5 5 Td (a) Tj 25 0 Td (b) Tj 25 0 Td (c) Tj 25 0 Td (d) Tj ET Q EMC");
    EXPECT_EQ(CombFieldText(Field(20, 100), u"", 4), "/Tx BMC q  BT /Helv 12 Tf 0 g  ET Q EMC");
}

TEST(AppearanceText, ChoiceFields) {
    TDynaArray<TComOpt> opts;
    *opts.Add() = {u"e1", u"Apple"};
    *opts.Add() = {u"e2", u"Pear"};
    *opts.Add() = {u"e3", u"Plum"};
    EXPECT_EQ(ComboFieldText(Field(20, 100), u"e2", opts), "/Tx BMC q  BT /Helv 12 Tf 0 g  2 6 Td (Pear) Tj ET Q EMC");
    EXPECT_EQ(ComboFieldText(Field(20, 100), u"none", opts), "");
    const std::string head =
        "/Tx BMC q  0.199997 0.600006 1 rg 1 43.5999984741211 98 56 re f 0 g BT /Helv 12 Tf 0 g  2 46 Td ";
    // A match leaves the options before it out; without one all are written.
    EXPECT_EQ(ListFieldText(Field(60, 100), u"e2", opts),
              head + "1 g (Pear) Tj 0 g 0 -14.4000005722046 Td (Plum) Tj ET Q EMC");
    EXPECT_EQ(ListFieldText(Field(60, 100), u"", opts),
              head + "1 g (Apple) Tj 0 g 0 -14.4000005722046 Td (Pear) Tj 0 g 0 -14.4000005722046 Td (Plum) Tj ET Q EMC");
}

TEST(AppearanceText, Buttons) {
    EXPECT_EQ(DingbatText('4', 20, 0), "q BT /ZaDb 16 Tf 0 0 0 rg 4 4 Td (4) Tj ET Q");
    EXPECT_EQ(DingbatText('5', 20, 0), "q BT /ZaDb 16 Tf 0 0 0 rg 4 4 Td (5) Tj ET Q");
    EXPECT_EQ(PushButtonText("", u"Go (now)\\", 100, 20, 40, 0x0000FF),
              "q  BT /Helv 8 Tf 1 0 0 rg 30 6 Td (Go \\(now\\)\\\\) Tj ET Q");
}

}  // namespace
}  // namespace halvora
