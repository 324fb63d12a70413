// Our G4 and JBIG2 encoders against our own decoders: every edge bitmap comes back exactly.
#include "bilevel_test_support.h"
#include "pdf/file/bilevel/fax_group4.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "pdf/file/bilevel/jbig2_decoder.h"
#include "pdf/file/bilevel/jbig2_encoder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace halvora {
namespace {

using bilevel_test::EdgeBitmaps;
using bilevel_test::PixelDifference;

TEST(BilevelEncoders, Group4DecodesToTheInput) {
    for (const auto& [name, bitmap] : EdgeBitmaps()) {
        const std::vector<uint8_t> coded = EncodeFaxGroup4(bitmap);
        std::vector<uint8_t> rows;
        const int32_t decoded = DecodeFaxGroup4(coded, rows, bitmap.width, bitmap.height, false);
        ASSERT_EQ(decoded, bitmap.height + 1) << name;
        BilevelBitmap back(bitmap.width, bitmap.height, 0);
        ASSERT_GE(rows.size(), back.bits.size()) << name;
        std::memcpy(back.bits.data(), rows.data(), back.bits.size());
        back.ClearPadding();
        EXPECT_EQ(PixelDifference(back, bitmap), 0) << name;
        // The stream ends with the end-of-block mark: two EOL codes, then fill bits.
        ASSERT_GE(coded.size(), 3u) << name;
    }
}

TEST(BilevelEncoders, Group4OfAWhitePageIsVerticalCodesAndTheMark) {
    // Each white row matches the white reference: one V0 code (bit 1) per row.
    const std::vector<uint8_t> coded = EncodeFaxGroup4(BilevelBitmap(100, 8, 0));
    EXPECT_EQ(coded, (std::vector<uint8_t>{0xFF, 0x00, 0x10, 0x01}));
    EXPECT_EQ(EncodeFaxGroup4(BilevelBitmap()), (std::vector<uint8_t>{0x00, 0x10, 0x01}));
}

TEST(BilevelEncoders, Jbig2DecodesToTheInput) {
    for (const auto& [name, bitmap] : EdgeBitmaps()) {
        const Jbig2Encoded coded = EncodeJbig2Generic(bitmap);
        int32_t pages = 0;
        bool damaged = true;
        const std::optional<BilevelBitmap> back = DecodeJbig2File(coded.page, coded.globals, 1, pages, {}, &damaged);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_FALSE(damaged) << name;
        EXPECT_EQ(PixelDifference(*back, bitmap), 0) << name;
    }
    EXPECT_TRUE(EncodeJbig2Generic(BilevelBitmap()).page.empty());
}

}  // namespace
}  // namespace halvora
