#include "pdf/file/filters/ascii_hex_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace halvora {
namespace {

std::string Decode(const std::string& text) {
    std::vector<uint8_t> buf(text.begin(), text.end());
    AsciiHEXdecode(buf);
    return {buf.begin(), buf.end()};
}

TEST(AsciiHex, DecodesDigitPairsAndSkipsEverythingElse) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"41 42 4", "AB"},                          // a lone last digit gives no byte
        {"4a>4B", "\x4A\x4B"},                      // ">" is skipped, it does not end the data
        {"6869\r\n\t 7a", "hiz"},
        {"ffFf00", std::string("\xFF\xFF\x00", 3)},
        {"4g1", "\x41"},                            // letters beyond F are skipped, not digits
        {"", ""},
        {">", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace halvora
