// The vectoriser's direct PNG reading against the general reader followed by the reduction to 1 bit.
#include "export/vector_picture.h"
#include "export/vectoriser.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_png_onebit.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace halvora {
namespace {

// Checks that the direct reader turns 8-bit grey and colour PNGs into the same 1-bit picture as
// the general reader followed by the depth reduction, and that it refuses other or damaged input.
// Sample pixels are encoded in memory, given to both readers, and the results are compared as
// text, one character a pixel. The last test goes through a file and the vectoriser itself. The
// encoders take their size from the two constants here, so a sample buffer must hold width times
// height times channels values.
constexpr int32_t kWidth = 13;  // not a whole number of bytes at 1 bit
constexpr int32_t kHeight = 4;

// Samples around the level of 50 % (127): grey values on both sides, and colours whose mean
// only just falls below or reaches it.
std::vector<uint8_t> Samples(int channels) {
    std::vector<uint8_t> s;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const int v = (i * 37) % 256;
        if (channels == 1) {
            // The first six greys run from 125 to 130, so they straddle the level of 127. Later
            // pixels take v, which wraps at 256: pixel 7 gives 259 and so becomes 3.
            s.push_back(static_cast<uint8_t>(i < 6 ? 125 + i : v));
        } else if (i == 0) {
            s.insert(s.end(), {126, 127, 127});  // mean 126.67: drawing
        } else if (i == 1) {
            s.insert(s.end(), {127, 127, 127});  // mean 127: paper
        } else if (i == 2) {
            s.insert(s.end(), {0, 255, 126});  // mean 127: paper
        } else {
            // The first two channels add up to 255, so the mean is (255 + v / 2) / 3 and stays
            // between 85 and about 127.3. Pixel 3 has v = 111, which gives 111, 144, 55 and a mean
            // of 103.3.
            s.insert(s.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)});
        }
        // Even pixels are fully transparent and odd ones opaque, so the alpha channel really
        // carries something.
        if (channels == 4) s.push_back(static_cast<uint8_t>(i % 2 ? 255 : 0));
    }
    return s;
}

std::vector<uint8_t> Png(png_uint_32 format, const void* samples, png_uint_32 flags = 0) {
    // The zeroed structure matters: libpng's simplified interface expects its opaque pointer to be
    // null and the version to be set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = format;
    image.flags = flags;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only works out the size needed. The row stride of 0 means rows packed
    // without padding, as the samples are.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples, 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, samples, 0, nullptr));
    // The second call sets size to the bytes really written, so nothing is left after the end of
    // the PNG.
    out.resize(size);
    return out;
}

// Written row by row with one filter on every row, the compressed rows split into chunks of a few
// bytes, so that every way of undoing a filter and joining the rows is read.
std::vector<uint8_t> PngFiltered(int channels, int filter, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The vector's address becomes libpng's io pointer, and each write is appended to it, so the
    // vector has to outlive the write structure.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    // No gamma or sRGB is set, so these files carry no such chunk, unlike those from the
    // simplified interface.
    png_set_IHDR(png, info, kWidth, kHeight, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A single flag fixes the filter, while PNG_ALL_FILTERS lets libpng choose one for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    png_set_compression_buffer_size(png, 16);
    png_write_info(png, info);
    for (int32_t y = 0; y < kHeight; ++y)
        png_write_row(png, samples.data() + static_cast<size_t>(y) * kWidth * static_cast<size_t>(channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The gAMA chunk's value replaced (its CRC made again).
std::vector<uint8_t> WithGamma(std::vector<uint8_t> png, uint32_t gamma) {
    const std::string bytes(png.begin(), png.end());
    const size_t type = bytes.find("gAMA");
    EXPECT_NE(type, std::string::npos);
    if (type == std::string::npos) return png;
    // A PNG chunk is length, type, data and CRC, so the value starts 4 bytes after the type and
    // the CRC 8 bytes after it, both with the high byte first. A value of 100000 stands for gamma
    // 1.0 and is stored as 00 01 86 A0.
    for (int i = 0; i < 4; ++i) png[type + 4 + i] = static_cast<uint8_t>(gamma >> (24 - 8 * i));
    // The CRC covers the type and the data, 4 + 4 bytes, but not the length in front.
    const uLong crc = crc32(0, png.data() + type, 8);
    for (int i = 0; i < 4; ++i) png[type + 8 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// The general way: the picture at its own depth, then reduced.
dib General(const std::vector<uint8_t>& png, int32_t threshold) {
    dib d;
    OpenDibFromMemory(d, png, kOpenByContent);
    EXPECT_NE(d.poi, nullptr);
    EXPECT_TRUE(VectoriserDepthDown(d, threshold));
    return d;
}

// Index 0 is written as '#', drawing, and other indices as '.', paper. The line break after each
// row makes pictures of different shape compare unequal and a failure readable as a picture.
std::string Bits(const dib& d) {
    std::string s;
    for (int32_t y = 0; y < DibHeight(d); ++y) {
        for (int32_t x = 0; x < DibWidth(d); ++x) s += getpixel(d, x, y) ? '.' : '#';
        s += '\n';
    }
    return s;
}

TEST(VectoriserPng, PlainGreyAndColourGoStraightToTheSameBitsAsTheGeneralReader) {
    const std::vector<uint8_t> grey = Samples(1), rgb = Samples(3);
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
    } cases[] = {
        {"grey, sRGB chunk", Png(PNG_FORMAT_GRAY, grey.data())},
        {"colour, sRGB chunk", Png(PNG_FORMAT_RGB, rgb.data())},
        {"colour, gamma 1/2.2", Png(PNG_FORMAT_RGB, rgb.data(), PNG_IMAGE_FLAG_COLORSPACE_NOT_sRGB)},
        {"grey, no filter", PngFiltered(1, PNG_FILTER_NONE, grey)},
        {"grey, sub", PngFiltered(1, PNG_FILTER_SUB, grey)},
        {"grey, up", PngFiltered(1, PNG_FILTER_UP, grey)},
        {"grey, average", PngFiltered(1, PNG_FILTER_AVG, grey)},
        {"grey, Paeth", PngFiltered(1, PNG_FILTER_PAETH, grey)},
        {"colour, sub", PngFiltered(3, PNG_FILTER_SUB, rgb)},
        {"colour, average", PngFiltered(3, PNG_FILTER_AVG, rgb)},
        {"colour, Paeth", PngFiltered(3, PNG_FILTER_PAETH, rgb)},
        {"colour, any filter", PngFiltered(3, PNG_ALL_FILTERS, rgb)},
    };
    for (const Case& c : cases) {
        for (int32_t threshold : {10, 50, 90}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(threshold) + " %");
            dib direct;
            ASSERT_TRUE(ReadPngBelowLevel(c.png, ThresholdLevel(threshold), direct));
            ASSERT_EQ(DibBitCount(direct), 1);
            const dib general = General(c.png, threshold);
            EXPECT_EQ(Bits(direct), Bits(general));
            // The text compares only indices, so the palette is checked apart: index 0 must be
            // black and index 1 white.
            EXPECT_EQ(direct.pmi->bmiColors[0].rgbRed, 0);
            EXPECT_EQ(direct.pmi->bmiColors[1].rgbRed, 255);
        }
    }
    // The mean rule's edges at 50 %: 126.67 is drawing, 127 is paper.
    dib direct;
    // This relies on the second case being the plain colour picture; a new case put before it
    // would change what is tested.
    ASSERT_TRUE(ReadPngBelowLevel(cases[1].png, ThresholdLevel(50), direct));
    EXPECT_EQ(Bits(direct).substr(0, 3), "#..");
}

TEST(VectoriserPng, OtherKindsAndDamagedFilesAreLeftToTheGeneralReader) {
    const std::vector<uint8_t> rgb = Samples(3), rgba = Samples(4);
    const std::vector<uint16_t> deep(kWidth * kHeight, 30000);
    const std::vector<uint8_t> plain = Png(PNG_FORMAT_RGB, rgb.data());
    std::vector<uint8_t> cut(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(plain.size() / 2));
    std::vector<uint8_t> badCrc = plain;
    // The end chunk takes the last 12 bytes and the CRC before it 4 more, so 20 from the end falls
    // in the last compressed bytes. The CRC isn't remade and no longer matches.
    badCrc[badCrc.size() - 20] ^= 0x55;  // inside the compressed rows
    // A filter byte beyond the five kinds, its chunk's checksum made again: only the rows are wrong.
    std::vector<uint8_t> badFilter = PngFiltered(1, PNG_FILTER_NONE, Samples(1));
    {
        const std::string bytes(badFilter.begin(), badFilter.end());
        const size_t idat = bytes.find("IDAT");
        // The rows compressed again with the first row's filter byte set to 5, in one chunk.
        std::vector<uint8_t> raw;
        const std::vector<uint8_t> grey = Samples(1);
        for (int32_t y = 0; y < kHeight; ++y) {
            // Each PNG row starts with its filter byte, and the standard's kinds run from 0 to 4,
            // so 5 is the first unknown one. The other rows use 0, no filter.
            raw.push_back(y == 0 ? 5 : 0);
            raw.insert(raw.end(), grey.begin() + y * kWidth, grey.begin() + (y + 1) * kWidth);
        }
        // compressBound gives the largest size the result can have; compress then lowers it to the
        // real one, which the chunk's length field below needs.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<uint8_t> z(size);
        EXPECT_EQ(compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
        z.resize(size);
        std::vector<uint8_t> chunk{static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                                   static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size), 'I', 'D', 'A', 'T'};
        chunk.insert(chunk.end(), z.begin(), z.end());
        // Skips the 4 length bytes and takes the type with the data, as the PNG checksum demands.
        const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(z.size() + 4));
        for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
        // Everything from the first IDAT to IEND becomes the one new chunk.
        const size_t iend = bytes.rfind("IEND") - 4;
        // Stepping back 4 bytes from the type drops the old chunk's length field too, as the new
        // chunk brings its own.
        std::vector<uint8_t> rebuilt(badFilter.begin(), badFilter.begin() + static_cast<std::ptrdiff_t>(idat - 4));
        rebuilt.insert(rebuilt.end(), chunk.begin(), chunk.end());
        rebuilt.insert(rebuilt.end(), badFilter.begin() + static_cast<std::ptrdiff_t>(iend), badFilter.end());
        badFilter = rebuilt;
    }
    // A damaged checksum in a chunk after the rows.
    std::vector<uint8_t> badEnd = plain;
    // The last byte belongs to the end chunk's CRC, so the pixels are whole: the direct reader
    // must still refuse the file, while the general one reads it.
    badEnd[badEnd.size() - 1] ^= 0x01;
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        bool general;  // the general reader still reads it
    } cases[] = {
        {"alpha", Png(PNG_FORMAT_RGBA, rgba.data()), true},
        {"16-bit", Png(PNG_FORMAT_LINEAR_Y, deep.data()), true},
        {"gamma 1.0", WithGamma(Png(PNG_FORMAT_RGB, rgb.data(), PNG_IMAGE_FLAG_COLORSPACE_NOT_sRGB), 100000), true},
        {"cut short", cut, false},
        {"damaged rows", badCrc, false},
        {"unknown row filter", badFilter, false},
        {"damaged end chunk", badEnd, true},
        {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dib direct;
        EXPECT_FALSE(ReadPngBelowLevel(c.png, ThresholdLevel(50), direct));
        // A refusal must leave no half-read picture behind in the caller's dib.
        EXPECT_EQ(direct.poi, nullptr);
        dib general;
        OpenDibFromMemory(general, c.png, kOpenByContent);
        EXPECT_EQ(general.poi != nullptr, c.general);
    }
}

TEST(VectoriserPng, OpeningAFileGivesTheSameWorkingPictureEitherWay) {
    const std::vector<uint8_t> rgb = Samples(3), rgba = Samples(4);
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vector_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const std::vector<uint8_t>& png : {Png(PNG_FORMAT_RGB, rgb.data()), Png(PNG_FORMAT_RGBA, rgba.data())}) {
        const auto file = dir / "page.png";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the vectoriser opens the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        Vectoriser v;
        ASSERT_TRUE(v.OpenPic(file.string()));
        // Takes the vectoriser's own threshold, so the comparison holds whatever its default is.
        EXPECT_EQ(Bits(v.picture()), Bits(General(png, v.settings.threshold)));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace halvora
