// Our G4 and JBIG2 encoders against the outside decoders: libtiff (tiffcp, read back by PIL)
// and jbig2dec decode every edge bitmap to the input, and libtiff's own G4 coding of each bitmap
// (ppm2tiff, one strip) has exactly our bytes, as T.6 leaves an encoder no choice.
#include "corpus_files.h"
#include "subprocess.h"

#include "pdf/file/bilevel/bilevel_test_support.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "pdf/file/bilevel/jbig2_encoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace halvora::integration {
namespace bilevel_oracles_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bilevel_test::Bytes;
using bilevel_test::EdgeBitmaps;
using bilevel_test::PixelDifference;
using bilevel_test::ReadPbm;

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before an outside tool opens the file. A file left by the previous bitmap is replaced.
void WriteFile(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Writes the bits as they are stored, so the bitmap must already have the layout of binary PBM:
// rows padded to whole bytes, leftmost pixel in the highest bit, 1 for black.
void WritePbm(const fs::path& file, const BilevelBitmap& b) {
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << b.width << " " << b.height << "\n";
    out.write(reinterpret_cast<const char*>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()));
}

// Reads a little-endian number by starting at its last byte: 08 01 gives 0x0108, or 264. It does
// not check the range, so callers make sure that at + bytes lies within s.
uint32_t Get(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The one strip of a little-endian TIFF file; empty when the file has another form.
Bytes StripOf(const std::string& tiff) {
    if (tiff.size() < 8 || tiff.compare(0, 2, "II") != 0) return {};
    const uint32_t ifd = Get(tiff, 4, 4);
    if (ifd + 2 > tiff.size()) return {};
    const uint32_t count = Get(tiff, ifd, 2);
    uint32_t offset = 0, length = 0;
    // Entry i ends at ifd + 2 + 12 * (i + 1), and the loop stops before an entry that would reach
    // past the file.
    for (uint32_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = Get(tiff, e, 2), type = Get(tiff, e + 2, 2), n = Get(tiff, e + 4, 4);
        // With more than one value the field may hold an offset to a list. A file of several
        // strips therefore leaves length at 0 and gives an empty result.
        if (n != 1) continue;
        // A 16-bit value (type 3) takes only the first two bytes of the four-byte field.
        const uint32_t value = type == 3 ? Get(tiff, e + 8, 2) : Get(tiff, e + 8, 4);
        if (tag == 273) offset = value;
        if (tag == 279) length = value;
    }
    // Added in 64 bits, as two large 32-bit numbers could wrap round and pass the check.
    if (length == 0 || offset + static_cast<uint64_t>(length) > tiff.size()) return {};
    return Bytes(tiff.begin() + offset, tiff.begin() + offset + length);
}

// A TIFF of one G4 strip around our data (white is zero, as BlackIs1 false means).
Bytes TiffAround(const Bytes& g4, int32_t width, int32_t height) {
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint16_t entries = 8;
    // Where the strip starts: 8 bytes of header, 2 for the count, 8 entries of 12 and 4 for the
    // next directory, 110 in all. The entries constant must equal the number of entry calls below,
    // or this offset points to the wrong place.
    const uint32_t data = 8 + 2 + 12 * entries + 4;
    auto u16 = [&t](uint32_t v) { t.push_back(static_cast<uint8_t>(v)), t.push_back(static_cast<uint8_t>(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag), u16(type), u32(1);
        // A short value is filled up to four bytes, which keeps each entry at 12.
        if (type == 3) u16(value), u16(0); else u32(value);
    };
    u16(entries);
    // TIFF wants the entries in ascending order of their tags, so a new one belongs at its place
    // in the sequence.
    entry(256, 4, static_cast<uint32_t>(width));
    entry(257, 4, static_cast<uint32_t>(height));
    entry(258, 3, 1);
    entry(259, 3, 4);
    entry(262, 3, 0);
    entry(273, 4, data);
    // As many rows in the strip as the image has, which makes it the only strip.
    entry(278, 4, static_cast<uint32_t>(height));
    entry(279, 4, static_cast<uint32_t>(g4.size()));
    // No further directory follows.
    u32(0);
    t.insert(t.end(), g4.begin(), g4.end());
    return t;
}

class BilevelOracles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"tiffcp", "ppm2tiff", "jbig2dec"}) {
            // Skipping in SetUp keeps the test body from running. TearDown still runs, and folder_
            // is empty at that point, so it removes nothing.
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        folder_ = ScratchFolder("bilevel-oracles");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // The error code form does not throw, so a failed cleanup does not fail the test.
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

TEST_F(BilevelOracles, Group4MatchesLibtiff) {
    for (const auto& [name, bitmap] : EdgeBitmaps()) {
        const Bytes ours = EncodeFaxGroup4(bitmap);
        // libtiff decodes our data to the input.
        WriteFile(folder_ / "ours.tif", TiffAround(ours, bitmap.width, bitmap.height));
        // Each step needs the file of the step before, so a failing tool ends the test at once; a
        // pixel difference below only records a failure and goes on to the next bitmap.
        ASSERT_TRUE(RunProcess({"tiffcp", "-c", "none", (folder_ / "ours.tif").string(), (folder_ / "plain.tif").string()},
                               60s).Exited(0)) << name;
        ASSERT_TRUE(RunProcess({"/usr/bin/python3", "-c",
                                "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('1').save(sys.argv[2])",
                                (folder_ / "plain.tif").string(), (folder_ / "back.pbm").string()},
                               60s).Exited(0)) << name;
        EXPECT_EQ(PixelDifference(ReadPbm((folder_ / "back.pbm").string()), bitmap), 0) << name;
        // libtiff's own coding of the bitmap is byte for byte ours.
        WritePbm(folder_ / "in.pbm", bitmap);
        // The full height as rows per strip makes ppm2tiff write a single strip, the only form
        // StripOf can read.
        ASSERT_TRUE(RunProcess({"ppm2tiff", "-c", "g4", "-r", std::to_string(bitmap.height), (folder_ / "in.pbm").string(),
                                (folder_ / "theirs.tif").string()},
                               60s).Exited(0)) << name;
        EXPECT_EQ(StripOf(ReadBytes(folder_ / "theirs.tif")), ours) << name;
    }
}

TEST_F(BilevelOracles, Jbig2DecodesThroughJbig2dec) {
    for (const auto& [name, bitmap] : EdgeBitmaps()) {
        const Jbig2Encoded coded = EncodeJbig2Generic(bitmap);
        WriteFile(folder_ / "page.jb2", coded.page);
        const fs::path back = folder_ / "back.pbm";
        // Every round uses the same name. Without the removal, the output of the previous bitmap
        // could be read as the result of this one.
        fs::remove(back);
        // The option -e tells jbig2dec to expect an embedded stream, which has no JBIG2 file
        // header, as in a PDF.
        ASSERT_TRUE(RunProcess({"jbig2dec", "-q", "-e", "-t", "pbm", "-o", back.string(), (folder_ / "page.jb2").string()},
                               60s).Exited(0)) << name;
        EXPECT_EQ(PixelDifference(ReadPbm(back.string()), bitmap), 0) << name;
    }
}

}  // namespace
}  // namespace bilevel_oracles_test
}  // namespace halvora::integration
