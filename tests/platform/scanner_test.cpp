// Scanned frames into pictures, the scanning helper's records and runs, and pages from SANE's test
// scanner where the build has SANE.
#include "platform/scan_channel.h"
#include "platform/scanner.h"
#include "platform/scanner_child.h"
#include "platform/scanner_sane.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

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

// Records written by the helper's functions come back whole however the pipe cuts them; a record
// of an unknown kind or of an impossible length breaks the stream instead of being waited for.
TEST(ScanChannel, RecordsSurviveAnyCutAndBadHeadersBreakTheStream) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ScanFrame frame;
    frame.pixelsPerLine = 3;
    frame.bytesPerLine = 4;
    frame.channels = 1;
    frame.depth = 8;
    frame.data = {0, 128, 255, 9, 10, 20, 30, 9};
    const uint8_t percent = 42;
    ASSERT_TRUE(WriteScanText(ends[1], ScanRecordKind::Device, std::string("test:0\0Noname frontend-tester", 29)));
    ASSERT_TRUE(WriteScanRecord(ends[1], ScanRecordKind::Progress, {&percent, 1}));
    ASSERT_TRUE(WriteScanFrame(ends[1], frame));
    ASSERT_TRUE(WriteScanText(ends[1], ScanRecordKind::Error, "Scanning failed: Document feeder jammed"));
    ASSERT_TRUE(WriteScanRecord(ends[1], ScanRecordKind::Done, {}));
    ::close(ends[1]);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(ends[0]);

    ScanRecordReader reader;
    std::vector<ScanRecord> records;
    for (uint8_t byte : bytes) {
        reader.Append({&byte, 1});
        while (std::optional<ScanRecord> r = reader.Next()) records.push_back(std::move(*r));
    }
    EXPECT_FALSE(reader.broken());
    EXPECT_FALSE(reader.pending());
    ASSERT_EQ(records.size(), 5u);
    ScannerDevice device;
    ASSERT_TRUE(ReadScanDevice(records[0].payload, device));
    EXPECT_EQ(device.name, "test:0");
    EXPECT_EQ(device.label, "Noname frontend-tester");
    EXPECT_EQ(records[1].payload, std::vector<uint8_t>{42});
    dib picture;
    ASSERT_TRUE(ReadScanFrame(records[2].payload, picture));
    EXPECT_EQ(DibWidth(picture), 3);
    EXPECT_EQ(getpixel(picture, 2, 1), 30u);
    EXPECT_EQ(std::string(records[3].payload.begin(), records[3].payload.end()), "Scanning failed: Document feeder jammed");
    EXPECT_EQ(records[4].kind, ScanRecordKind::Done);
    // A frame cut short of its first line, and a device without its separator.
    EXPECT_FALSE(ReadScanFrame(std::span(records[2].payload).first(19), picture));
    EXPECT_FALSE(ReadScanDevice(records[3].payload, device));

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } broken[] = {
        {"unknown kind", {'X', 0, 0, 0, 0}},
        {"length beyond any picture", {'F', 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& b : broken) {
        ScanRecordReader bad;
        bad.Append(b.bytes);
        EXPECT_FALSE(bad.Next().has_value()) << b.what;
        EXPECT_TRUE(bad.broken()) << b.what;
    }
}

// A helper that cannot be started, ends without answering or answers nonsense: the scan fails
// with a message, at once, never as a success or a cancel.
TEST(ChildScanner, HelperFailuresAreReported) {
    const struct {
        const char* helper;
        const char* message;
    } cases[] = {
        {"/nonexistent/halvora_scan", "could not be started"},
        {"/bin/true", "ended before the scan was finished (exit status 0)"},
        {"/bin/echo", "cannot be read"},  // "scan" is no record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper);
        const std::unique_ptr<Scanner> scanner = MakeChildScanner(c.helper);
        std::string error;
        dib picture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(scanner->Scan(picture, error, [] { return false; }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(scanner->Devices().empty());
    }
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
    // A read the device fails is named with the library's words.
    settings.options = {{"read-return-value", "SANE_STATUS_JAMMED"}};
    error.clear();
    EXPECT_FALSE(scanner->ScanPictures(settings, [](dib) {}, {}, error, [] { return false; }));
    EXPECT_EQ(error.rfind("Scanning failed: ", 0), 0u) << error;
}

// The processes this one started that still exist (reaped ones are gone).
int ChildProcesses() {
    int children = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid()) ++children;
    }
    return children;
}

// A cancel in the middle of a frame returns within a moment and leaves no process behind, scan
// after scan, whatever the library's reader thread was doing (it runs in the helper, which the
// cancel ends).
TEST(SaneScanner, CancelMidFrameReturnsPromptly) {
    if (!ScanimagePresent()) GTEST_SKIP() << "scanimage is not installed";
    TestScannerOnly sane;
    const std::unique_ptr<Scanner> scanner = MakeScanner();
    scanner->Choose("test:0");
    // A colour frame in 1 KB reads 5 ms apart: about half a second a frame.
    ScanSettings settings;
    settings.options = {{"mode", "Color"},       {"read-limit", "yes"},          {"read-limit-size", "1024"},
                        {"read-delay", "yes"},   {"read-delay-duration", "5000"}};
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE(run);
        std::chrono::steady_clock::time_point asked{};
        bool cancel = false;
        int pictures = 0;
        std::string error;
        const bool ok = scanner->ScanPictures(
            settings, [&](dib) { ++pictures; },
            [&](int percent) {
                // Cancelled at a different point of the frame each run.
                if (!cancel && percent >= 1 + run * 3) cancel = true, asked = std::chrono::steady_clock::now();
            },
            error, [&] { return cancel; });
        ASSERT_TRUE(cancel) << "the frame ended before the cancel: " << error;
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(pictures, 0);
        EXPECT_LT(took, std::chrono::milliseconds(500));
        EXPECT_EQ(ChildProcesses(), 0);
    }
    // The scanner still scans after all those cancels.
    dib picture;
    std::string error;
    EXPECT_TRUE(scanner->Scan(picture, error, [] { return false; })) << error;
}
#endif

}  // namespace
}  // namespace halvora
