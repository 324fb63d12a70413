// Scanned frames into pictures, and a page from SANE's test scanner where the build has SANE.
#include "platform/scanner.h"
#include "platform/scanner_sane.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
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

// A configuration that loads SANE's test backend alone, for the time of a test.
class TestScannerOnly {
public:
    TestScannerOnly() : config_(std::filesystem::temp_directory_path() / ("halvora-sane-oracle-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(config_);
        std::ofstream(config_ / "dll.conf") << "test\n";
        std::ofstream(config_ / "test.conf") << "number_of_devices 1\n";
        ::setenv("SANE_CONFIG_DIR", config_.c_str(), 1);
    }
    ~TestScannerOnly() {
        ::unsetenv("SANE_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(config_, ec);
    }
    const std::filesystem::path& folder() const { return config_; }

private:
    std::filesystem::path config_;
};

// scanimage's PNM output (P4, P5 or P6 with 8-bit samples) as a picture's colours, rows from the
// top, one 0xRRGGBB value a pixel; empty when it cannot be read.
struct Pnm {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Pnm ReadPnm(const std::string& bytes) {
    Pnm pnm;
    size_t at = 0;
    std::vector<std::string> fields;
    while (fields.size() < 4 && at < bytes.size()) {
        if (bytes[at] == '#') {
            at = bytes.find('\n', at);
            if (at == std::string::npos) return {};
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
            continue;
        }
        const size_t end = bytes.find_first_of(" \t\r\n", at);
        if (end == std::string::npos) return {};
        fields.push_back(bytes.substr(at, end - at));
        at = end;
        if (fields.size() == 3 && fields[0] == "P4") break;
    }
    ++at;  // the one white-space byte in front of the samples
    if (fields.size() < 3) return {};
    pnm.width = std::stoi(fields[1]);
    pnm.height = std::stoi(fields[2]);
    const std::string& kind = fields[0];
    for (int y = 0; y < pnm.height; ++y) {
        for (int x = 0; x < pnm.width; ++x) {
            uint32_t rgb = 0;
            if (kind == "P4") {
                const size_t byte = at + static_cast<size_t>(y) * static_cast<size_t>((pnm.width + 7) / 8) + static_cast<size_t>(x / 8);
                if (byte >= bytes.size()) return {};
                rgb = (static_cast<uint8_t>(bytes[byte]) >> (7 - x % 8) & 1) ? 0u : 0xFFFFFFu;
            } else if (kind == "P5") {
                const size_t i = at + static_cast<size_t>(y) * static_cast<size_t>(pnm.width) + static_cast<size_t>(x);
                if (i >= bytes.size()) return {};
                const uint32_t g = static_cast<uint8_t>(bytes[i]);
                rgb = g << 16 | g << 8 | g;
            } else if (kind == "P6") {
                const size_t i = at + (static_cast<size_t>(y) * static_cast<size_t>(pnm.width) + static_cast<size_t>(x)) * 3;
                if (i + 2 >= bytes.size()) return {};
                rgb = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                      static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 | static_cast<uint8_t>(bytes[i + 2]);
            } else {
                return {};
            }
            pnm.pixels.push_back(rgb);
        }
    }
    return pnm;
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

bool ScanimagePresent() { return std::system("scanimage --version >/dev/null 2>&1") == 0; }

// Pictures scanned from the test device equal what SANE's own scanimage writes with the same
// options, pixel for pixel.
TEST(SaneScanner, PicturesEqualScanimage) {
    if (!ScanimagePresent()) GTEST_SKIP() << "scanimage is not installed";
    TestScannerOnly sane;
    const std::unique_ptr<Scanner> scanner = MakeScanner();
    scanner->Choose("test:0");
    const struct {
        const char* mode;
        const char* depth;
        int32_t bits;
    } cases[] = {{"Gray", "1", 1}, {"Gray", "8", 8}, {"Color", "8", 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth);
        ScanSettings settings;
        settings.options = {{"mode", c.mode}, {"depth", c.depth}, {"test-picture", "Color pattern"}};
        std::vector<dib> pictures;
        std::vector<int> progress;
        std::string error;
        ASSERT_TRUE(scanner->ScanPictures(settings, [&](dib d) { pictures.push_back(std::move(d)); },
                                          [&](int p) { progress.push_back(p); }, error, [] { return false; }))
            << error;
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(DibBitCount(pictures[0]), c.bits);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        const Pnm pnm = ReadPnm(Output(std::string("scanimage -d test:0 --format=pnm --mode ") + c.mode + " --depth " +
                                       c.depth + " --test-picture 'Color pattern'"));
        ASSERT_EQ(DibWidth(pictures[0]), pnm.width);
        ASSERT_EQ(DibHeight(pictures[0]), pnm.height);
        int64_t differ = 0;
        for (int y = 0; y < pnm.height; ++y) {
            for (int x = 0; x < pnm.width; ++x) {
                const DibRgb p = DibColourAt(pictures[0], x, y);
                const uint32_t rgb = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b;
                differ += rgb != pnm.pixels[static_cast<size_t>(y) * static_cast<size_t>(pnm.width) + static_cast<size_t>(x)];
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// The feeder: as many pictures as scanimage --batch writes files; an unknown option is named.
TEST(SaneScanner, FeederUntilEmpty) {
    if (!ScanimagePresent()) GTEST_SKIP() << "scanimage is not installed";
    TestScannerOnly sane;
    const std::filesystem::path batch = sane.folder() / "batch";
    std::filesystem::create_directories(batch);
    Output("cd '" + batch.string() + "' && scanimage -d test:0 --source 'Automatic Document Feeder' --batch=out%d.pnm 2>/dev/null");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(batch)) ++files;
    ASSERT_GT(files, 1u);
    const std::unique_ptr<Scanner> scanner = MakeScanner();
    scanner->Choose("test:0");
    ScanSettings settings;
    settings.options = {{"source", "Automatic Document Feeder"}};
    settings.multiple = true;
    size_t pictures = 0;
    std::string error;
    EXPECT_TRUE(scanner->ScanPictures(settings, [&](dib d) { pictures += d.poi != nullptr; }, {}, error, [] { return false; }))
        << error;
    EXPECT_EQ(pictures, files);

    settings.options = {{"no-such-option", "1"}};
    EXPECT_FALSE(scanner->ScanPictures(settings, [](dib) {}, {}, error, [] { return false; }));
    EXPECT_NE(error.find("no-such-option"), std::string::npos) << error;
}
#endif

}  // namespace
}  // namespace halvora
