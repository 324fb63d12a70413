#include "platform/dib/dib_png_onebit.h"

#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_library.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace halvora {

namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep to, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "PNG data cut short");
    std::copy_n(source->data + source->at, count, to);
    source->at += count;
}

void Quiet(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;  // 1 grey, 3 RGB; 0 for a kind read the general way
};

// The stages that call libpng hold no object with a destructor: a libpng error jumps out of them.
bool ReadHeader(png_structp png, png_infop info, Header& header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    header.width = width;
    header.height = height;
    // A gamma other than sRGB's makes the general reader convert the samples; sRGB's (also what an
    // sRGB chunk implies) leaves them as they are, with the tolerance libpng itself allows.
    png_fixed_point gamma = 0;
    const bool srgb = !png_get_valid(png, info, PNG_INFO_gAMA) ||
                      (png_get_gAMA_fixed(png, info, &gamma) != 0 && gamma > 0 && gamma < PNG_FP_1 &&
                       std::abs((gamma * 11 + 2) / 5 - PNG_FP_1) <= 5000);
    const bool plain =
        depth == 8 && interlace == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS) && srgb;
    if (plain && colour == PNG_COLOR_TYPE_GRAY) header.channels = 1;
    if (plain && colour == PNG_COLOR_TYPE_RGB) header.channels = 3;
    return true;
}

bool ReadRows(png_structp png, const Header& header, int32_t level, uint8_t* samples, dib& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int32_t sum = level * 3;
    for (png_uint_32 y = 0; y < header.height; ++y) {
        png_read_row(png, samples, nullptr);
        uint8_t* row = out.TopRow(static_cast<int32_t>(y));
        const uint8_t* p = samples;
        uint8_t byte = 0;
        png_uint_32 x = 0;
        for (; x < header.width; ++x) {
            // (r + g + b) / 3 < level, as the general path decides, without the division.
            const bool light = header.channels == 1 ? *p >= level : p[0] + p[1] + p[2] >= sum;
            p += header.channels;
            byte = static_cast<uint8_t>(byte << 1 | (light ? 1 : 0));
            if ((x & 7) == 7) {
                row[x >> 3] = byte;
                byte = 0;
            }
        }
        if ((x & 7) != 0) row[x >> 3] = static_cast<uint8_t>(byte << (8 - (x & 7)));
    }
    // The chunks after the rows are checked as the general reader checks them.
    png_read_end(png, nullptr);
    return true;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadStruct() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    ~ReadStruct() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
};

}  // namespace

bool ReadPngBelowLevel(std::span<const uint8_t> in, int32_t level, dib& out) {
    out.Release();
    if (in.size() < 8 || png_sig_cmp(in.data(), 0, 8) != 0) return false;
    ReadStruct reader;
    if (reader.info == nullptr) return false;
    MemorySource source{in.data(), in.size(), 0};
    png_set_read_fn(reader.png, &source, ReadFromMemory);
    Header header;
    if (!ReadHeader(reader.png, reader.info, header) || header.channels == 0) return false;
    // The same claims the general reader refuses (see ReadPng), before anything is allocated.
    const uint64_t least_raw =
        static_cast<uint64_t>(header.height) * (1 + (static_cast<uint64_t>(header.width) + 7) / 8);
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF ||
        static_cast<uint64_t>(header.width) * header.height > kMaxDibPixels ||
        !DecodedPictureFits(header.width, header.height, 6) || least_raw > MostInflatedFrom(in.size()))
        return false;
    std::vector<uint8_t> samples(static_cast<size_t>(header.width) * static_cast<size_t>(header.channels));
    newdib(out, static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), 1);
    if (out.poi == nullptr) return false;
    if (!ReadRows(reader.png, header, level, samples.data(), out)) {
        out.Release();
        return false;
    }
    return true;
}

}  // namespace halvora
