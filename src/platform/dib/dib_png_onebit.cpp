#include "platform/dib/dib_png_onebit.h"

#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_library.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace halvora {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;  // 1 grey, 3 RGB
};

// A gamma other than sRGB's makes the general reader convert the samples; sRGB's leaves them as
// they are, with the tolerance the general reader itself allows.
bool SrgbGamma(uint32_t gamma) {
    constexpr int64_t kOne = 100000;
    const int64_t g = gamma;
    return g > 0 && g < kOne && std::llabs((g * 11 + 2) / 5 - kOne) <= 5000;
}

// Walks the chunks, every checksum checked: the header of a kind read here (8-bit grey or RGB,
// not interlaced, no transparency, sRGB's gamma or none) and the compressed rows gathered. False
// for any other kind, a damaged chunk or a file cut short.
bool ReadChunks(std::span<const uint8_t> in, Header& header, std::vector<uint8_t>& compressed) {
    size_t at = sizeof kSignature;
    bool first = true;
    int rows = 0;  // 0 before the compressed rows, 1 inside them, 2 after them
    while (in.size() - at >= 12) {
        const uint32_t length = Be32(in.data() + at);
        if (length > 0x7FFFFFFFu || length > in.size() - at - 12) return false;
        const uint8_t* type = in.data() + at + 4;
        const uint8_t* data = type + 4;
        if (libdeflate_crc32(0, type, length + 4u) != Be32(data + length)) return false;
        const std::string_view tag(reinterpret_cast<const char*>(type), 4);
        at += 12 + static_cast<size_t>(length);
        if (first) {
            if (tag != "IHDR" || length != 13) return false;
            header.width = Be32(data);
            header.height = Be32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            if (depth != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
            header.channels = colour == 0 ? 1 : colour == 2 ? 3 : 0;
            if (header.channels == 0) return false;
            first = false;
            continue;
        }
        if (tag == "IDAT") {
            if (rows == 2) return false;
            rows = 1;
            compressed.insert(compressed.end(), data, data + length);
            continue;
        }
        if (rows == 1) rows = 2;
        if (tag == "IEND") return rows == 2;
        if (tag == "tRNS" || tag == "IHDR") return false;
        if (tag == "gAMA" && (length != 4 || !SrgbGamma(Be32(data)))) return false;
        // An unknown chunk the reader must understand (upper-case first letter).
        if ((type[0] & 0x20) == 0 && tag != "PLTE") return false;
    }
    return false;
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place; prev is the row above, already undone, or null for the first.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t bytes, size_t bpp) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            if (prev != nullptr)
                for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0, up = prev != nullptr ? prev[i] : 0;
                row[i] = static_cast<uint8_t>(row[i] + (left + up) / 2);
            }
            return true;
        case 4:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0, up = prev != nullptr ? prev[i] : 0;
                const int corner = i >= bpp && prev != nullptr ? prev[i - bpp] : 0;
                row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up, corner));
            }
            return true;
        default: return false;
    }
}

// One row of samples to bits: 1 (paper) where the mean of red, green and blue (the grey) reaches
// the level, as the general path decides, without the division.
void Threshold(const uint8_t* p, uint32_t width, int channels, int32_t level, uint8_t* bits) {
    uint32_t x = 0;
    if (channels == 1) {
        for (; x + 8 <= width; x += 8, p += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k) byte = byte << 1 | (p[k] >= level ? 1u : 0u);
            bits[x >> 3] = static_cast<uint8_t>(byte);
        }
    } else {
        const int32_t sum = level * 3;
        for (; x + 8 <= width; x += 8, p += 24) {
            unsigned byte = 0;
            for (int k = 0; k < 24; k += 3) byte = byte << 1 | (p[k] + p[k + 1] + p[k + 2] >= sum ? 1u : 0u);
            bits[x >> 3] = static_cast<uint8_t>(byte);
        }
    }
    if (x == width) return;
    unsigned byte = 0;
    const uint32_t rest = width - x;
    for (uint32_t k = 0; k < rest; ++k, p += channels) {
        const bool light = channels == 1 ? *p >= level : p[0] + p[1] + p[2] >= level * 3;
        byte = byte << 1 | (light ? 1u : 0u);
    }
    bits[x >> 3] = static_cast<uint8_t>(byte << (8 - rest));
}

// Uninitialised bytes, in large pages where the system offers them and the rows fill at least
// one: the inflater writes every byte, and a page picture's rows in small pages cost more in page
// faults than the inflating.
class LargeBuffer {
public:
    explicit LargeBuffer(size_t size) : size_(size) {
        constexpr size_t kLarge = size_t{2} << 20;
        if (size < kLarge) {
            data_ = static_cast<uint8_t*>(std::malloc(size));
            return;
        }
        const size_t rounded = (size + kLarge - 1) / kLarge * kLarge;
        data_ = static_cast<uint8_t*>(std::aligned_alloc(kLarge, rounded));
#ifdef MADV_HUGEPAGE
        if (data_ != nullptr) madvise(data_, rounded, MADV_HUGEPAGE);
#endif
    }
    ~LargeBuffer() { std::free(data_); }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

bool ReadPngBelowLevel(std::span<const uint8_t> in, int32_t level, dib& out) {
    out.Release();
    if (in.size() < sizeof kSignature || std::memcmp(in.data(), kSignature, sizeof kSignature) != 0) return false;
    Header header;
    std::vector<uint8_t> compressed;
    if (!ReadChunks(in, header, compressed)) return false;
    // The same claims the general reader refuses (see ReadPng), and rows the compressed data
    // could not hold, before anything is allocated.
    const uint64_t rowBytes = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.channels);
    const uint64_t raw = static_cast<uint64_t>(header.height) * (1 + rowBytes);
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF ||
        static_cast<uint64_t>(header.width) * header.height > kMaxDibPixels ||
        !DecodedPictureFits(header.width, header.height, 6) || raw > MostInflatedFrom(compressed.size()))
        return false;
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return false;
    // The whole picture inflated at once: far faster than a row at a time on a page that is
    // mostly paper, and the rows are reduced to bits right after.
    LargeBuffer rows(static_cast<size_t>(raw));
    if (rows.data() == nullptr ||
        libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), rows.data(), rows.size(),
                                   nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    compressed = {};
    newdib(out, static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), 1);
    if (out.poi == nullptr) return false;
    const auto stride = static_cast<size_t>(1 + rowBytes);
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t* row = rows.data() + y * stride;
        if (!Unfilter(row[0], row + 1, prev, stride - 1, static_cast<size_t>(header.channels))) {
            out.Release();
            return false;
        }
        Threshold(row + 1, header.width, header.channels, level, out.TopRow(static_cast<int32_t>(y)));
        prev = row + 1;
    }
    return true;
}

}  // namespace halvora
