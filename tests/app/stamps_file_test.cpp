// The stamps file: the block layout, reading back every field and row, files of earlier versions,
// damaged files, -noconfig and a folder that cannot be written; the command-line view and an
// independent Python reader of the same layout.
#include "app/stamps_file.h"

#include "app_test_support.h"
#include "foundation/translation.h"
#include "foundation/utf.h"
#include "integration/subprocess.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

dib Picture(int32_t w, int32_t h, int32_t bits) {
    dib d;
    EXPECT_TRUE(d.Allocate(w, h, bits));
    for (int32_t i = 0; bits <= 8 && i < (1 << bits); ++i)
        d.SetPaletteEntry(i, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3));
    for (size_t k = 0; k < static_cast<size_t>(d.bytew) * static_cast<size_t>(h); ++k)
        d.poi[k] = static_cast<uint8_t>(k * 31 + bits);
    return d;
}

std::vector<TStamp> SampleStamps() {
    std::vector<TStamp> s(4);
    s[0].picture = Picture(13, 5, 1);
    s[0].width = 4, s[0].height = 1.5f, s[0].text = u"Signed\r\nby hand", s[0].transparent = true;
    s[0].transparentcolour = 0x112233, s[0].tolerance = 12, s[0].allpages = true;
    s[1].picture = Picture(7, 3, 8);
    s[1].width = 2.25f, s[1].height = 1, s[1].text = u"Gepr\u00fcft \u20ac";
    s[2].picture = Picture(5, 4, 24);
    s[2].width = 1, s[2].height = 0.8f, s[2].text = u"\u0416 not in Windows-1252";
    s[3].picture = Picture(10, 10, 24);
    s[3].istextstamp = true, s[3].adddate = true, s[3].text = u"PAID [date]\r\nsecond line";
    s[3].fontsize = 28, s[3].angle = 15.5f, s[3].textcolour = 0xC00010;
    return s;
}

void ExpectSamePicture(const dib& a, const dib& b) {
    ASSERT_TRUE(a.pmi && b.pmi && a.poi && b.poi);
    EXPECT_EQ(0, std::memcmp(&a.pmi->bmiHeader, &b.pmi->bmiHeader, sizeof(BITMAPINFOHEADER)));
    const int bits = a.pmi->bmiHeader.biBitCount;
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) {
        EXPECT_EQ(a.pmi->bmiColors[static_cast<size_t>(i)].rgbRed, b.pmi->bmiColors[static_cast<size_t>(i)].rgbRed);
        EXPECT_EQ(a.pmi->bmiColors[static_cast<size_t>(i)].rgbGreen, b.pmi->bmiColors[static_cast<size_t>(i)].rgbGreen);
        EXPECT_EQ(a.pmi->bmiColors[static_cast<size_t>(i)].rgbBlue, b.pmi->bmiColors[static_cast<size_t>(i)].rgbBlue);
    }
    ASSERT_EQ(a.bytew, b.bytew);
    EXPECT_EQ(0, std::memcmp(a.poi, b.poi, static_cast<size_t>(a.bytew) * a.pmi->bmiHeader.biHeight));
}

void ExpectSameStamp(const TStamp& a, const TStamp& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.istextstamp, b.istextstamp);
    EXPECT_EQ(a.adddate, b.adddate);
    EXPECT_EQ(a.allpages, b.allpages);
    EXPECT_EQ(a.transparent, b.transparent);
    EXPECT_EQ(a.fontsize, b.fontsize);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.tolerance, b.tolerance);
    EXPECT_EQ(a.transparentcolour, b.transparentcolour);
    EXPECT_EQ(a.textcolour, b.textcolour);
    ExpectSamePicture(a.picture, b.picture);
}

// Where each block starts in the file of SampleStamps.
struct Blocks {
    std::vector<size_t> end;  // end of blocks 1 ... 5
};
Blocks BlockEnds(const std::vector<TStamp>& stamps, const std::string& bytes) {
    size_t at = 4;
    for (const TStamp& s : stamps) {
        at += 16;
        at += 4 + static_cast<size_t>(Int32At(bytes, at));     // ANSI text
        const auto h = static_cast<size_t>(Int32At(bytes, at));
        at += 8 + h + static_cast<size_t>(s.picture.bytew) * s.picture.pmi->bmiHeader.biHeight;
    }
    Blocks b;
    b.end.push_back(at);
    at += stamps.size() * (1 + 1 + 8 + 8 + 4);
    b.end.push_back(at);
    at += stamps.size() * (1 + 4 + 4);
    b.end.push_back(at);
    for (const TStamp& s : stamps) at += 4 + 2 * s.text.size();
    b.end.push_back(at);
    at += stamps.size();
    b.end.push_back(at);
    return b;
}

TEST(StampsFile, EveryFieldAndRowReadsBackAndHeaderSizesFollowTheBitDepth) {
    const std::vector<TStamp> stamps = SampleStamps();
    const std::string bytes = StampsFileBytes(stamps);
    EXPECT_EQ(Int32At(bytes, 0), 4);
    // First entry: sizes, ANSI text, then header size and palette count of the 1-bit picture.
    EXPECT_EQ(bytes.substr(4, 16), Double(4) + Double(1.5));
    EXPECT_EQ(bytes.substr(20, 4 + 15), Int32(15) + "Signed\r\nby hand");
    EXPECT_EQ(Int32At(bytes, 39), 48);
    EXPECT_EQ(Int32At(bytes, 43), 2);
    // Header sizes and palette counts: 1 bit 48/2, 8 bits 1,064/256, 24 bits 40/0.
    size_t at = 4;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const TStamp& s : stamps) {
        at += 16;
        at += 4 + static_cast<size_t>(Int32At(bytes, at));
        sizes.emplace_back(Int32At(bytes, at), Int32At(bytes, at + 4));
        at += 8 + static_cast<size_t>(Int32At(bytes, at)) + static_cast<size_t>(s.picture.bytew) * s.picture.pmi->bmiHeader.biHeight;
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{48, 2}, {1064, 256}, {40, 0}, {40, 0}}));
    EXPECT_EQ(BlockEnds(stamps, bytes).end.back(), bytes.size());
    // Colours are stored as Windows colour values.
    EXPECT_NE(bytes.find(Int32(0x1000C0)), std::string::npos);

    const StampsFileContents back = ParseStampsFile(bytes);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.stamps.size(), stamps.size());
    for (size_t i = 0; i < stamps.size(); ++i) ExpectSameStamp(back.stamps[i], stamps[i]);
    EXPECT_EQ(StampsFileBytes(back.stamps), bytes);
}

TEST(StampsFile, FilesOfEarlierVersionsEndAfterABlock) {
    const std::vector<TStamp> stamps = SampleStamps();
    const std::string bytes = StampsFileBytes(stamps);
    const Blocks b = BlockEnds(stamps, bytes);
    for (size_t blocks = 1; blocks <= 4; ++blocks) {
        const StampsFileContents c = ParseStampsFile(std::string_view(bytes).substr(0, b.end[blocks - 1]));
        ASSERT_EQ(c.error, "") << blocks;
        ASSERT_EQ(c.stamps.size(), 4u);
        const TStamp& text = c.stamps[3];
        const TStamp& picture = c.stamps[0];
        ExpectSamePicture(picture.picture, stamps[0].picture);
        EXPECT_EQ(picture.width, 4);
        // Block 1 has the ANSI text: characters outside Windows-1252 are lost until block 4.
        EXPECT_EQ(c.stamps[2].text, blocks >= 4 ? stamps[2].text : u"? not in Windows-1252") << blocks;
        EXPECT_EQ(text.istextstamp, blocks >= 2);
        EXPECT_EQ(text.fontsize, blocks >= 2 ? 28 : 0);
        EXPECT_EQ(text.textcolour, blocks >= 2 ? 0xC00010u : 0u);
        EXPECT_EQ(picture.transparent, blocks >= 3);
        EXPECT_EQ(picture.tolerance, blocks >= 3 ? 12 : 0);
        EXPECT_EQ(picture.transparentcolour, blocks >= 3 ? 0x112233u : 0u);
        EXPECT_FALSE(picture.allpages);
    }
}

TEST(StampsFile, DamagedFilesAreRefused) {
    const std::vector<TStamp> stamps = SampleStamps();
    const std::string bytes = StampsFileBytes(stamps);
    const Blocks b = BlockEnds(stamps, bytes);
    auto patched = [&](size_t at, int32_t v) { return bytes.substr(0, at) + Int32(v) + bytes.substr(at + 4); };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header size 5,000", patched(39, 5000)},
        {"header size without its palette", patched(39, 40)},
        {"palette count above 256", patched(43, 300)},
        {"negative count", patched(0, -1)},
        {"count far beyond the file", patched(0, 1 << 30)},
        {"negative text length", patched(20, -4)},
        {"picture wider than its rows", patched(51, 100000)},
        {"picture with no rows", patched(55, 0)},
        {"rows past the end", bytes.substr(0, 100)},
        {"a block cut inside", bytes.substr(0, b.end[1] + 3)},
        {"text of block 4 past the end", bytes.substr(0, b.end[2] + 6)},
        {"only part of the count", bytes.substr(0, 3)},
    };
    for (const auto& c : cases) {
        const StampsFileContents r = ParseStampsFile(c.bytes);
        EXPECT_NE(r.error, "") << c.what;
        EXPECT_TRUE(r.stamps.empty()) << c.what;
    }
    EXPECT_EQ(ParseStampsFile("").error, "") << "an empty file lists no stamps";
}

struct StampStoreFile : ::testing::Test {
    UserHome home;
    Translation translation;
    StderrMessageSink messages;
    StampStore store;

    fs::path file() const { return home.userFolder() / "zorstamps.dat"; }
    void Put(const std::string& bytes) {
        fs::create_directories(home.userFolder());
        WriteWholeFile(file(), bytes);
    }
};

TEST_F(StampStoreFile, OpenAndSaveKeepTheList) {
    store.OpenStamps(translation, messages, home.progpath(), false);
    EXPECT_TRUE(store.stamps.empty());
    EXPECT_TRUE(messages.shown().empty());
    store.stamps = SampleStamps();
    ASSERT_TRUE(store.SaveStamps(translation, messages, home.progpath()));
    EXPECT_EQ(ReadWholeFile(file()), StampsFileBytes(SampleStamps()));
    StampStore again;
    again.OpenStamps(translation, messages, home.progpath(), false);
    ASSERT_EQ(again.stamps.size(), 4u);
    ExpectSameStamp(again.stamps[1], SampleStamps()[1]);
    EXPECT_TRUE(messages.shown().empty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.userFolder()), fs::directory_iterator{}), 1);
}

TEST_F(StampStoreFile, ADamagedFileIsReportedAndNeverWrittenOver) {
    std::string damaged = StampsFileBytes(SampleStamps());
    damaged.replace(39, 4, Int32(5000));
    Put(damaged);
    store.OpenStamps(translation, messages, home.progpath(), false);
    EXPECT_TRUE(store.stamps.empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0], u"Couldn't open the file: " + FromUtf8(file().string()));
    store.stamps = SampleStamps();
    EXPECT_TRUE(store.SaveStamps(translation, messages, home.progpath()));
    EXPECT_EQ(ReadWholeFile(file()), damaged);
}

TEST_F(StampStoreFile, NoConfigLeavesTheFileAlone) {
    const std::string bytes = StampsFileBytes(SampleStamps());
    Put(bytes);
    store.OpenStamps(translation, messages, home.progpath(), true);
    EXPECT_TRUE(store.stamps.empty());
    store.stamps.resize(1);
    store.SaveStamps(translation, messages, home.progpath());
    EXPECT_EQ(ReadWholeFile(file()), bytes);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(StampStoreFile, AFolderThatCannotBeWrittenKeepsTheOldFileAndReports) {
    if (geteuid() == 0) {
        // root writes into read-only folders; a folder that is a file stands in for the failure.
        fs::create_directories(home.userFolder().parent_path());
        WriteWholeFile(home.userFolder(), "not a folder");
        store.OpenStamps(translation, messages, home.progpath(), false);
        store.stamps = SampleStamps();
        EXPECT_FALSE(store.SaveStamps(translation, messages, home.progpath()));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].rfind(u"Error saving file ", 0), 0u);
        EXPECT_EQ(ReadWholeFile(home.userFolder()), "not a folder");
        return;
    }
    const std::string bytes = StampsFileBytes(SampleStamps());
    Put(bytes);
    store.OpenStamps(translation, messages, home.progpath(), false);
    ASSERT_EQ(store.stamps.size(), 4u);
    store.stamps.pop_back();
    fs::permissions(home.userFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(store.SaveStamps(translation, messages, home.progpath()));
    fs::permissions(home.userFolder(), fs::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(file()), bytes);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0], u"Error saving file " + FromUtf8(file().string()));
}

// The command-line view and a Python reader written from the layout alone agree on the files.
TEST(StampsFile, CommandLineViewAgreesWithAnIndependentReader) {
    ScratchFolder scratch;
    const std::vector<TStamp> stamps = SampleStamps();
    const std::string bytes = StampsFileBytes(stamps);
    const fs::path whole = scratch.path() / "whole.dat", old = scratch.path() / "old.dat",
                   copy = scratch.path() / "copy.dat", damaged = scratch.path() / "damaged.dat";
    WriteWholeFile(whole, bytes);
    WriteWholeFile(old, bytes.substr(0, BlockEnds(stamps, bytes).end[1]));
    WriteWholeFile(damaged, Int32(-3));
    const auto run = [](std::vector<std::string> args) { return integration::RunProcess(args, std::chrono::seconds(60)); };

    const auto copied = run({HALVORA_STAMPSFILE_PATH, "copy", whole.string(), copy.string()});
    EXPECT_TRUE(copied.Exited(0));
    EXPECT_EQ(ReadWholeFile(copy), bytes);
    const auto bad = run({HALVORA_STAMPSFILE_PATH, "read", damaged.string()});
    EXPECT_TRUE(bad.Exited(1));
    EXPECT_EQ(bad.out, "");

    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python)) GTEST_SKIP() << "no /usr/bin/python3";
    const auto check = run({python, std::string(HALVORA_TESTS_DIR) + "/tools/stampsfile_reader.py", HALVORA_STAMPSFILE_PATH,
                            whole.string(), old.string(), damaged.string()});
    EXPECT_TRUE(check.Exited(0)) << check.out;
}

}  // namespace
}  // namespace halvora::testing
