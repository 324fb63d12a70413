// Scanned frames into pictures, and a page from SANE's test scanner where the build has SANE.
#include "platform/scanner.h"
#include "platform/scanner_sane.h"

#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace halvora {
namespace {

TEST(ScanToDib, FramesOfEveryKind) {
    dib d;
    // 1 bit, 1 is black: a line of 10 pixels in 2 bytes (padded to 4 by the scanner).
    const uint8_t bits[] = {0x80, 0x40, 0, 0};
    ASSERT_TRUE(ScanToDib(bits, 10, 4, 1, 1, d));
    EXPECT_EQ(DibBitCount(d), 1);
    EXPECT_EQ(getpixel(d, 0, 0), 0u);  // black at index 0
    EXPECT_EQ(getpixel(d, 1, 0), 1u);
    EXPECT_EQ(getpixel(d, 9, 0), 0u);
    // 8-bit grey, two lines.
    const uint8_t grey[] = {0, 128, 255, 9, 10, 20, 30, 9};
    ASSERT_TRUE(ScanToDib(grey, 3, 4, 1, 8, d));
    EXPECT_EQ(DibBitCount(d), 8);
    EXPECT_EQ(DibHeight(d), 2);
    EXPECT_EQ(getpixel(d, 1, 0), 128u);
    EXPECT_EQ(getpixel(d, 2, 1), 30u);
    // 16-bit colour: the high bytes.
    uint16_t rgb[3] = {0xFF00, 0x8000, 0x0100};
    uint8_t raw[6];
    std::memcpy(raw, rgb, 6);
    ASSERT_TRUE(ScanToDib(raw, 1, 6, 3, 16, d));
    EXPECT_EQ(getpixel(d, 0, 0), 0xFFu | 0x80u << 8 | 0x01u << 16);
    // Lines shorter than their pixels, unknown depths and no data are refused.
    EXPECT_FALSE(ScanToDib(grey, 5, 4, 1, 8, d));
    EXPECT_FALSE(ScanToDib(grey, 3, 4, 1, 4, d));
    EXPECT_FALSE(ScanToDib({}, 3, 4, 1, 8, d));
    EXPECT_EQ(d.poi, nullptr);
}

#if HALVORA_HAVE_SANE
TEST(SaneScanner, ScansAPageFromTheTestScanner) {
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")) GTEST_SKIP() << "no SANE test backend";
    // A configuration that loads SANE's test backend alone.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("halvora-sane-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config);
    std::ofstream(config / "dll.conf") << "test\n";
    std::ofstream(config / "test.conf") << "number_of_devices 1\n";
    ::setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    const std::unique_ptr<Scanner> scanner = MakeScanner();
    ASSERT_TRUE(scanner->available());
    const std::vector<ScannerDevice> devices = scanner->Devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().name.substr(0, 4), "test");
    scanner->Choose(devices.front().name);
    dib picture;
    std::string error;
    ASSERT_TRUE(scanner->Scan(picture, error, [] { return false; })) << error;
    EXPECT_GT(DibWidth(picture), 0);
    EXPECT_GT(DibHeight(picture), 0);
    // Cancelled at once: nothing, and no message.
    dib none;
    error.clear();
    EXPECT_FALSE(scanner->Scan(none, error, [] { return true; }));
    EXPECT_TRUE(error.empty());
    ::unsetenv("SANE_CONFIG_DIR");
    std::filesystem::remove_all(config);
}
#endif

}  // namespace
}  // namespace halvora
