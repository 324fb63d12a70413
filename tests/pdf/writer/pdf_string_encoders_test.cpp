// The PDF string encoders against a table of inputs and the exact bodies they give.
#include "pdf/writer/pdf_string_encoders.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

std::u16string U(std::string_view latin1) {
    std::u16string s;
    // The step through unsigned char keeps bytes from 0x80 up from sign-extending where char is
    // signed: \xFE becomes 0x00FE, not 0xFFFE.
    for (const char c : latin1) s += static_cast<char16_t>(static_cast<unsigned char>(c));
    return s;
}

struct EncoderCase {
    const char* name;
    // A plain function pointer, so an encoder fits the table only with exactly this signature.
    std::u16string (*encode)(std::u16string_view);
    std::u16string input;
    std::u16string expected;
};

TEST(PdfStringEncoders, TableOfCases) {
    // U+1F600 is the pair D83D DE00, so its octal bytes are 330 075 336 000. The "\0A" body passes
    // its length, since a bare literal would end at the NUL.
    const EncoderCase cases[] = {
        {"octal empty", EncodePDFStringUTF16Octal, u"", U("\\376\\377")},
        {"octal A", EncodePDFStringUTF16Octal, u"A", U("\\376\\377\\000\\101")},
        {"octal euro", EncodePDFStringUTF16OctalW, u"\u20AC", U("\\376\\377\\040\\254")},
        {"octal surrogate pair", EncodePDFStringUTF16Octal, u"\U0001F600", U("\\376\\377\\330\\075\\336\\000")},
        {"octal no LF", EncodePDFStringUTF16OctalNoLF, u"\r\n\t", U("\\376\\377\\000\\015\\000\\011")},
        {"bytes empty", EncodePDFStringUTF16Bytes, u"", U("\xFE\xFF")},
        {"bytes A euro", EncodePDFStringUTF16Bytes, u"A\u20AC", U("\xFE\xFF") + U(std::string("\0A", 2)) + U("\x20\xAC")},
        {"hex A", EncodePDFStringHex, u"A", u"0041"},
        {"hex euro", EncodePDFStringHex, u"\u20AC", u"20AC"},
        {"hex surrogate pair", EncodePDFStringHex, u"\U0001F600", u"D83DDE00"},
        {"hex empty", EncodePDFStringHex, u"", u""},
    };
    for (const EncoderCase& c : cases) EXPECT_EQ(c.encode(c.input), c.expected) << c.name;
}

TEST(PdfStringEncoders, OctalFormHoldsOnlyBackslashesAndOctalDigits) {
    // Parentheses and the backslash delimit or escape in a PDF literal string, so none may come
    // through raw.
    const std::u16string out = EncodePDFStringUTF16Octal(u"Hello (world) \\ \u00FF\uFFFF");
    for (const char16_t c : out) EXPECT_TRUE(c == u'\\' || (c >= u'0' && c <= u'7')) << int(c);
    // The mark takes 8 characters and each of the 18 input units two bytes of four characters:
    // 152.
    EXPECT_EQ(out.size(), 8u + 18u * 8u);
}

}  // namespace
}  // namespace halvora
