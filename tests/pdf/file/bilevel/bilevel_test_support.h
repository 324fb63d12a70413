// Shared helpers of the bi-level decoder tests: fixture files, PBM pictures, and small encoders
// written from T.88 (the MQ coder, the integer and symbol-ID coders, a template-0 context) so
// that tests can make exactly the JBIG2 data a case needs.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/jbig2_encoder.h"
#include "pdf/file/bilevel/mq_encoder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace halvora::bilevel_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline Bytes Fixture(const std::string& name) {
    Bytes b = ReadFileBytes(std::string(HALVORA_FIXTURES_DIR) + "/bilevel/" + name);
    EXPECT_FALSE(b.empty()) << "missing fixture " << name;
    return b;
}

// A P4 picture (1 = black); an empty bitmap when the file is missing or damaged.
inline BilevelBitmap ReadPbm(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int64_t w = 0, h = 0;
    if (!(f >> magic >> w >> h) || magic != "P4" || !BilevelSizeAllowed(w, h)) return {};
    f.get();
    BilevelBitmap b(static_cast<int32_t>(w), static_cast<int32_t>(h), 0);
    f.read(reinterpret_cast<char*>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()));
    b.ClearPadding();
    return b;
}

// Pixels that differ, or -1 when the sizes differ.
inline int64_t PixelDifference(const BilevelBitmap& a, const BilevelBitmap& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int64_t d = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) d += a.Get(x, y) != b.Get(x, y);
    }
    return d;
}

using ::halvora::MqEncoder;

// The integer coder of T.88 A.2 (one per integer decoder kind, with its 512 contexts).
class IntEncoder {
public:
    void Encode(MqEncoder& mq, int64_t v, bool oob = false) {
        prev_ = 1;
        if (oob) {
            Bit(mq, 1), Bit(mq, 0), Bits(mq, 0, 2);
            return;
        }
        Bit(mq, v < 0);
        const uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
        if (m < 4) {
            Bit(mq, 0), Bits(mq, m, 2);
        } else if (m < 20) {
            Bit(mq, 1), Bit(mq, 0), Bits(mq, m - 4, 4);
        } else if (m < 84) {
            Bit(mq, 1), Bit(mq, 1), Bit(mq, 0), Bits(mq, m - 20, 6);
        } else if (m < 340) {
            for (int i = 0; i < 3; ++i) Bit(mq, 1);
            Bit(mq, 0), Bits(mq, m - 84, 8);
        } else if (m < 4436) {
            for (int i = 0; i < 4; ++i) Bit(mq, 1);
            Bit(mq, 0), Bits(mq, m - 340, 12);
        } else {
            for (int i = 0; i < 5; ++i) Bit(mq, 1);
            Bits(mq, m - 4436, 32);
        }
    }

private:
    void Bit(MqEncoder& mq, int d) {
        mq.Encode(cx_[prev_], d);
        prev_ = prev_ < 256 ? (prev_ << 1 | d) : (((prev_ << 1 | d) & 511) | 256);
    }
    void Bits(MqEncoder& mq, uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) Bit(mq, static_cast<int>(v >> i & 1));
    }
    MqEncoder::Context cx_[512];
    uint32_t prev_ = 1;
};

// The symbol-ID coder of T.88 A.3.
class IaidEncoder {
public:
    explicit IaidEncoder(int length) : length_(length), cx_(size_t{1} << length) {}
    void Encode(MqEncoder& mq, uint32_t id) {
        uint32_t prev = 1;
        for (int i = length_ - 1; i >= 0; --i) {
            const int d = static_cast<int>(id >> i & 1);
            mq.Encode(cx_[prev], d);
            prev = prev << 1 | static_cast<uint32_t>(d);
        }
    }

private:
    int length_;
    std::vector<MqEncoder::Context> cx_;
};

// The template-0 context of T.88 6.2.5.3 with the nominal adaptive pixels, formed pixel by
// pixel from the bitmap (the decoder keeps it in registers).
inline uint32_t Template0Context(const BilevelBitmap& b, int32_t x, int32_t y) {
    auto p = [&](int dx, int dy) { return static_cast<uint32_t>(b.Get(int64_t{x} + dx, int64_t{y} + dy)); };
    return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(3, -1) << 4 | p(2, -1) << 5 | p(1, -1) << 6 |
           p(0, -1) << 7 | p(-1, -1) << 8 | p(-2, -1) << 9 | p(-3, -1) << 10 | p(2, -2) << 11 | p(1, -2) << 12 |
           p(0, -2) << 13 | p(-1, -2) << 14 | p(-2, -2) << 15;
}

// Generic-region data (template 0, nominal adaptive pixels, typical prediction as asked) for a
// bitmap, with the marker at its end.
inline Bytes EncodeGenericTemplate0(const BilevelBitmap& b, bool tpgdon) { return EncodeGenericRegionTemplate0(b, tpgdon); }

// Bitmaps at the edges of the bi-level coders (1 = black): single pixels, blank and full pages,
// every width from 1 to 65, a very wide row, alternating pixels and random noise.
inline std::vector<std::pair<std::string, BilevelBitmap>> EdgeBitmaps() {
    std::vector<std::pair<std::string, BilevelBitmap>> out;
    out.emplace_back("1x1 white", BilevelBitmap(1, 1, 0));
    out.emplace_back("1x1 black", BilevelBitmap(1, 1, 1));
    out.emplace_back("all white", BilevelBitmap(97, 31, 0));
    out.emplace_back("all black", BilevelBitmap(97, 31, 1));
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int32_t w = 1; w <= 65; ++w) {
        BilevelBitmap b(w, 7, 0);
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < w; ++x) b.Set(x, y, (next() & 3) == 0);
        out.emplace_back("width " + std::to_string(w), std::move(b));
    }
    BilevelBitmap wide(10000, 5, 0);
    for (int32_t x = 0; x < wide.width; ++x) {
        wide.Set(x, 1, (x / 3000) & 1);
        wide.Set(x, 2, x & 1);
        wide.Set(x, 3, (next() & 7) == 0);
        wide.Set(x, 4, 1);
    }
    out.emplace_back("width 10000", std::move(wide));
    BilevelBitmap checker(64, 64, 0), columns(33, 16, 0), rows(16, 33, 0);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) checker.Set(x, y, (x + y) & 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 33; ++x) columns.Set(x, y, x & 1);
    for (int32_t y = 0; y < 33; ++y)
        for (int32_t x = 0; x < 16; ++x) rows.Set(x, y, y & 1);
    out.emplace_back("alternating pixels", std::move(checker));
    out.emplace_back("alternating columns", std::move(columns));
    out.emplace_back("alternating rows", std::move(rows));
    for (int i = 0; i < 4; ++i) {
        BilevelBitmap b(static_cast<int32_t>(50 + next() % 400), static_cast<int32_t>(20 + next() % 100), 0);
        const uint32_t density = 1 + i * 2;
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x) b.Set(x, y, next() % 8 < density);
        out.emplace_back("random " + std::to_string(i), std::move(b));
    }
    return out;
}

inline void PutU32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
inline void PutU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// A segment with a short-form header, page association 1 and the given data (or data length).
inline void PutSegment(Bytes& out, uint32_t number, int type, const Bytes& data, std::vector<uint8_t> referred = {},
                       std::optional<uint32_t> length = std::nullopt) {
    PutU32(out, number);
    out.push_back(static_cast<uint8_t>(type));
    out.push_back(static_cast<uint8_t>(referred.size() << 5));
    out.insert(out.end(), referred.begin(), referred.end());
    out.push_back(1);
    PutU32(out, length.value_or(static_cast<uint32_t>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
}

inline Bytes PageInformation(uint32_t width, uint32_t height, int default_pixel = 0) {
    Bytes d;
    PutU32(d, width);
    PutU32(d, height);
    PutU32(d, 0);
    PutU32(d, 0);
    d.push_back(static_cast<uint8_t>(default_pixel << 2));
    PutU16(d, 0);
    return d;
}

inline Bytes RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y, int combination) {
    Bytes d;
    PutU32(d, width);
    PutU32(d, height);
    PutU32(d, x);
    PutU32(d, y);
    d.push_back(static_cast<uint8_t>(combination));
    return d;
}

// A generic region segment's data: region information, flags (template 0, arithmetic) and the
// nominal adaptive pixels, then the coded bitmap.
inline Bytes GenericRegionData(const BilevelBitmap& b, uint32_t x, uint32_t y, int combination, bool tpgdon = false) {
    Bytes d = RegionInfo(static_cast<uint32_t>(b.width), static_cast<uint32_t>(b.height), x, y, combination);
    d.push_back(tpgdon ? 0x08 : 0x00);
    for (int8_t a : {3, -1, -3, -1, 2, -2, -2, -2}) d.push_back(static_cast<uint8_t>(a));
    const Bytes coded = EncodeGenericTemplate0(b, tpgdon);
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

}  // namespace halvora::bilevel_test
