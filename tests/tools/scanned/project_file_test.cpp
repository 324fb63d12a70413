// The project file byte for byte, damaged projects, the options file and the picture exports.
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "tools/scanned/sca_file.h"
#include "tools/scanned/scanned_export.h"
#include "tools/scanned/scanned_options.h"
#include "scanned_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using scanned_test::Page;
using scanned_test::SamePixels;

// Little-endian; at + 3 must lie inside s. The bytes go through uint8_t because a signed char
// would spread its sign over the higher bytes, and the top one is shifted as uint32_t to keep
// clear of an int's sign bit. 28 04 00 00 gives 0x428 = 1064.
int32_t IntAt(const std::string& s, size_t at) {
    return static_cast<int32_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
                                static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class ScannedProject : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        const char* tmp = std::getenv("HALVORA_TEST_TMP");
        dir = (tmp ? fs::path(tmp) : fs::temp_directory_path()) / ("scanned-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Removing an entry needs write permission on the folder that holds it. The read-only "ro"
        // of two tests can go because it is empty and dir itself is writable.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // A page with two blobs, one deleted, and a placed 1-bit picture.
    void Fill(ScannedPage& page) {
        ASSERT_TRUE(page.OpenFromdib(Page(20, 10, {240, 240, 230}, {{2, 2}, {3, 2}, {10, 5}})));
        ASSERT_EQ(page.charobjs.size(), 2u);
        page.charobjs[0].selected = true;
        // The deleted object is marked and stays in charobjs, so with the two pictures below the
        // page still saves four objects.
        page.DeleteSelection();
        dib bw;
        ASSERT_TRUE(bw.Allocate(8, 4, 1));
        bw.SetPaletteEntry(0, 0, 0, 0);
        bw.SetPaletteEntry(1, 255, 255, 255);
        page.InsertPic(0, 0, 8, 4, bw);
        dib grey;
        ASSERT_TRUE(grey.Allocate(4, 4, 8));
        for (int i = 0; i < 256; ++i) grey.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0);
        page.InsertPic(10, 0, 14, 4, grey);
        // None of these equals the 10, 50 and 100 that an untouched page writes, so a test can
        // tell a value read from the file from a default.
        page.SchwellEd = 12;
        page.SchwellWert2Ed = 44;
        page.ZoomEd = 150;
    }
    fs::path dir;
    StderrMessageSink messages;
};

TEST_F(ScannedProject, EmptyProjectIsCountBlocksAndNumbers) {
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(Page(3, 2, {200, 200, 200}, {})));
    const std::string b = ScaFileBytes(page);
    // A block is 8 + 40 + 24 = 72 bytes, which makes the file 4 + 5 * 72 + 12 = 376: object count,
    // five blocks, three closing numbers.
    const size_t block = 8 + 40 + 2 * 12;  // counts, header, two rows of 9 bytes padded to 12
    ASSERT_EQ(b.size(), 4 + 5 * block + 12);
    EXPECT_EQ(IntAt(b, 0), 0);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(IntAt(b, 4 + i * block), 40);
        EXPECT_EQ(IntAt(b, 8 + i * block), 0);
        EXPECT_EQ(IntAt(b, 12 + i * block), 40);  // the header's own size
    }
    EXPECT_EQ(IntAt(b, b.size() - 12), 10);
    EXPECT_EQ(IntAt(b, b.size() - 8), 50);
    EXPECT_EQ(IntAt(b, b.size() - 4), 100);
}

TEST_F(ScannedProject, BlocksBeginWithHeaderSizeAndColourCount) {
    ScannedPage page(messages, 1);
    Fill(page);
    const std::string b = ScaFileBytes(page);
    ASSERT_EQ(IntAt(b, 0), 4);
    // The third object is the 1-bit picture: its record follows two objects of known size.
    size_t at = 4;
    // Moves at past one block and hands back its two leading numbers. The bitmap header starts at
    // + 8, so width is at + 12, height at + 16 and the 16-bit depth at + 22; the mask drops the
    // two bytes of the next field that IntAt reads along. s already includes the palette. Rows are
    // padded to 4 bytes: 8 pixels of 1 bit give (8 + 31) / 32 = 1 word.
    auto skipBlock = [&](int32_t& s, int32_t& c) {
        s = IntAt(b, at);
        c = IntAt(b, at + 4);
        const int32_t w = IntAt(b, at + 12), h = IntAt(b, at + 16), bits = IntAt(b, at + 22) & 0xFFFF;
        at += 8 + static_cast<size_t>(s) + static_cast<size_t>(h) * static_cast<size_t>(((w * bits + 31) / 32) * 4);
    };
    std::vector<std::pair<int32_t, int32_t>> firstBlocks;
    for (int i = 0; i < 4; ++i) {
        // An object is a record of fixed length followed by two blocks, picture and mask; at has
        // to pass all three to reach the next object's flag.
        EXPECT_EQ(b[at + 2176], i == 0 ? 1 : 0) << "deleted flag of object " << i;
        at += kScaObjectRecordSize;
        int32_t s = 0, c = 0;
        skipBlock(s, c);
        firstBlocks.push_back({s, c});
        skipBlock(s, c);
        EXPECT_EQ(s, 40);  // masks are 24-bit
    }
    EXPECT_EQ(firstBlocks[0], (std::pair<int32_t, int32_t>{40, 0}));
    // Palette entries take 4 bytes: 40 + 2 * 4 = 48 here, 40 + 256 * 4 = 1064 for the grey
    // picture.
    EXPECT_EQ(firstBlocks[2], (std::pair<int32_t, int32_t>{48, 2}));
    EXPECT_EQ(firstBlocks[3], (std::pair<int32_t, int32_t>{1064, 256}));
}

TEST_F(ScannedProject, SaveOpenSaveGivesTheSameBytesAndKeepsTheTurn) {
    ScannedPage page(messages, 1);
    Fill(page);
    page.afilename = (dir / "a.sca").string();
    ASSERT_TRUE(SaveTheFile(page));
    EXPECT_FALSE(page.changed);
    ScannedPage other(messages, 9);
    // Set before opening to show that opening leaves the turn alone; saving with this turn must
    // still give the first file's bytes.
    other.rotation = 3;
    ASSERT_TRUE(OpenScaFile(other, (dir / "a.sca").string()));
    EXPECT_EQ(other.rotation, 3);
    EXPECT_EQ(other.SchwellEd, 12);
    EXPECT_EQ(other.SchwellWert2Ed, 44);
    EXPECT_EQ(other.ZoomEd, 150);
    ASSERT_EQ(other.charobjs.size(), 4u);
    EXPECT_TRUE(other.charobjs[0].deleted);
    EXPECT_EQ(DibBitCount(*other.charobjs[2].dichar), 1);
    EXPECT_TRUE(SamePixels(other.RenderAtOwnSize(), page.RenderAtOwnSize()));
    other.afilename = (dir / "b.sca").string();
    ASSERT_TRUE(SaveTheFile(other));
    EXPECT_EQ(ReadAll(dir / "a.sca"), ReadAll(dir / "b.sca"));
}

TEST_F(ScannedProject, DamagedProjectsChangeNothing) {
    ScannedPage page(messages, 1);
    Fill(page);
    const std::string good = ScaFileBytes(page);
    std::vector<std::pair<std::string, std::string>> damaged;
    // Cut 3 ends inside the object count; size - 1 lacks just the last byte of the last number.
    for (size_t cut : {size_t{0}, size_t{3}, good.size() / 2, good.size() - 1}) {
        damaged.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    }
    for (int k = 1; k <= 50; ++k) {
        const size_t cut = good.size() * static_cast<size_t>(k) / 51;
        damaged.push_back({"cut at point " + std::to_string(k), good.substr(0, cut)});
    }
    // Returns a copy of the good bytes with one integer replaced, low byte first. The length stays
    // right, so the file has to be refused for the value itself.
    auto patched = [&](size_t at, int32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    // Behind the object count and the first object's record. The good block has header size 40 and
    // colour count 0, which the patches with 44 and 2 contradict.
    const size_t firstBlock = 4 + kScaObjectRecordSize;
    damaged.push_back({"absurd object count", patched(0, 0x7FFFFFFF)});
    damaged.push_back({"negative object count", patched(0, -1)});
    damaged.push_back({"header size not 40 + 4c", patched(firstBlock, 44)});
    damaged.push_back({"colour count for 24 bits", patched(firstBlock + 4, 2)});
    // 0x40000000 pixels times 24 bits is a multiple of 2^32, so a row length worked out in 32 bits
    // would wrap to 0 and hide the excess.
    damaged.push_back({"absurd width", patched(firstBlock + 12, 0x40000000)});
    damaged.push_back({"absurd height", patched(firstBlock + 16, 0x40000000)});
    damaged.push_back({"zero width", patched(firstBlock + 12, 0)});
    damaged.push_back({"negative height", patched(firstBlock + 16, -5)});
    ScannedPage target(messages, 1);
    ASSERT_TRUE(target.OpenFromdib(Page(6, 6, {100, 100, 100}, {{1, 1}})));
    // Contents, name and changed mark are the page's own, so a load that touches one of them
    // before it fails shows up in the checks below.
    target.afilename = "kept.sca";
    target.SetChanged();
    const std::string before = ScaFileBytes(target);
    for (const auto& [name, bytes] : damaged) {
        WriteAll(dir / "bad.sca", bytes);
        EXPECT_FALSE(OpenScaFile(target, (dir / "bad.sca").string())) << name;
        EXPECT_EQ(ScaFileBytes(target), before) << name;
        EXPECT_EQ(target.afilename, "kept.sca") << name;
        EXPECT_TRUE(target.changed) << name;
    }
    EXPECT_FALSE(OpenScaFile(target, (dir / "missing.sca").string()));
    EXPECT_EQ(target.afilename, "kept.sca");
}

TEST_F(ScannedProject, FailedSaveIsReportedAndStaysModified) {
    ScannedPage page(messages, 1);
    Fill(page);
    fs::create_directories(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // A process with root's rights can write despite the folder's mode, and then no failure can be
    // provoked.
    if (::access((dir / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over read-only folders";
    page.afilename = (dir / "ro" / "p.sca").string();
    // The sink keeps earlier messages, so the test counts from here and expects exactly one more.
    const size_t shown = messages.shown().size();
    EXPECT_FALSE(SaveTheFile(page));
    EXPECT_TRUE(page.changed);
    ASSERT_EQ(messages.shown().size(), shown + 1);
    EXPECT_NE(messages.shown().back().find(u"p.sca"), std::u16string::npos);
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

TEST_F(ScannedProject, OptionsFileRoundTripAndShortFile) {
    const fs::path file = dir / kScannedOptionsFileName;
    ScannedOptions o = LoadScannedOptions(file);
    EXPECT_TRUE(o.waitForSecondClick);
    EXPECT_FALSE(o.hideBackground);
    EXPECT_FALSE(o.noBuffer);
    o.hideBackground = true;
    ASSERT_TRUE(SaveScannedOptions(o, file));
    // Three 32-bit little-endian numbers, waitForSecondClick first and hideBackground second. The
    // length is passed because the literal contains zero bytes, at which a plain conversion would
    // stop.
    EXPECT_EQ(ReadAll(file), std::string("\1\0\0\0\1\0\0\0\0\0\0\0", 12));
    o.hideBackground = false;
    ASSERT_TRUE(SaveScannedOptions(o, file));
    EXPECT_EQ(ReadAll(file), std::string("\1\0\0\0\0\0\0\0\0\0\0\0", 12));
    // Seven bytes hold a complete first number, 0, and part of the second. waitForSecondClick must
    // still come out true: a short file is dropped whole, its readable part included.
    WriteAll(file, std::string("\0\0\0\0\1\0\0", 7));
    o = LoadScannedOptions(file);
    EXPECT_TRUE(o.waitForSecondClick);
    EXPECT_FALSE(o.hideBackground);
}

TEST_F(ScannedProject, ExportsAddTheExtensionAndWriteOneBit) {
    ScannedPage page(messages, 1);
    Fill(page);
    page.ZoomEd = 150;
    const std::string png = ExportPicture(page, (dir / "page").string(), 13, false);
    EXPECT_EQ(png, (dir / "page.png").string());
    dib back;
    OpenDib(back, png, kOpenByContent);
    EXPECT_TRUE(SamePixels(back, page.GetResultAsDIB()));
    EXPECT_EQ(page.ZoomEd, 150);
    const std::string kept = ExportPicture(page, (dir / "bw.bmp").string(), 13, true);
    // An extension already given is kept even where it differs from the type of entry 13, so
    // bw.bmp holds PNG data and has to be opened by content.
    EXPECT_EQ(kept, (dir / "bw.bmp").string());
    dib bw;
    OpenDib(bw, kept, kOpenByContent);
    EXPECT_EQ(DibBitCount(bw), 1);
    EXPECT_EQ(std::string(ReadAll(kept), 0, 4), "\x89PNG");  // the chosen entry's type
}

TEST_F(ScannedProject, ExportToReadOnlyFolderSaysTextFiveAndLeavesNoFile) {
    ScannedPage page(messages, 1);
    Fill(page);
    fs::create_directories(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((dir / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over read-only folders";
    const size_t shown = messages.shown().size();
    // An empty name reports the failure. The message below names x.png, with the extension already
    // added.
    EXPECT_EQ(ExportPicture(page, (dir / "ro" / "x").string(), 13, false), "");
    ASSERT_EQ(messages.shown().size(), shown + 1);
    EXPECT_EQ(messages.shown().back(), u"Error: can not create the following file: " + (dir / "ro" / "x.png").u16string());
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

}  // namespace
}  // namespace halvora
