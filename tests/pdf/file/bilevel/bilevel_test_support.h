// Shared helpers of the bi-level decoder tests: fixture files, PBM pictures, and small encoders
// written from T.88 (the MQ coder, the integer and symbol-ID coders, a template-0 context) so
// that tests can make exactly the JBIG2 data a case needs.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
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

// The MQ encoder of T.88 E.2.
class MqEncoder {
public:
    struct Context {
        uint8_t index = 0, mps = 0;
    };

    void Encode(Context& cx, int d) {
        const Qe& q = kTable[cx.index];
        a_ -= q.qe;
        if (d != cx.mps) {  // CODELPS
            if (a_ < q.qe) {
                c_ += q.qe;
            } else {
                a_ = q.qe;
            }
            if (q.sw) cx.mps ^= 1;
            cx.index = q.nlps;
            Renormalize();
        } else if ((a_ & 0x8000) == 0) {  // CODEMPS with renormalization
            if (a_ < q.qe) {
                a_ = q.qe;
            } else {
                c_ += q.qe;
            }
            cx.index = q.nmps;
            Renormalize();
        } else {
            c_ += q.qe;
        }
    }

    // Flushes and ends the data with the marker 0xFF 0xAC.
    Bytes Finish() {
        const uint32_t temp = c_ + a_;
        c_ |= 0xFFFF;
        if (c_ >= temp) c_ -= 0x8000;
        c_ <<= ct_;
        ByteOut();
        c_ <<= ct_;
        ByteOut();
        if (out_.back() != 0xFF) out_.push_back(0xFF);
        out_.push_back(0xAC);
        return Bytes(out_.begin() + 1, out_.end());
    }

private:
    struct Qe {
        uint16_t qe;
        uint8_t nmps, nlps, sw;
    };
    static constexpr Qe kTable[47] = {
        {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
        {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
        {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
        {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
        {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
        {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
        {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
        {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
        {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
        {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
    };

    void Renormalize() {
        do {
            a_ <<= 1;
            c_ <<= 1;
            if (--ct_ == 0) ByteOut();
        } while ((a_ & 0x8000) == 0);
    }
    void ByteOut() {
        if (out_.back() == 0xFF) {
            Put(20);
        } else if (c_ < 0x8000000) {
            Put(19);
        } else {
            ++out_.back();
            if (out_.back() == 0xFF) {
                c_ &= 0x7FFFFFF;
                Put(20);
            } else {
                Put(19);
            }
        }
    }
    void Put(int shift) {
        out_.push_back(static_cast<uint8_t>(c_ >> shift));
        c_ &= (1u << shift) - 1;
        ct_ = shift == 20 ? 7 : 8;
    }

    uint32_t a_ = 0x8000, c_ = 0;
    int ct_ = 12;
    Bytes out_{0};  // the byte before the first, which the data does not include
};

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
inline Bytes EncodeGenericTemplate0(const BilevelBitmap& b, bool tpgdon) {
    MqEncoder mq;
    std::vector<MqEncoder::Context> cx(1 << 16);
    BilevelBitmap shadow(b.width, b.height, 0);
    int ltp = 0;
    for (int32_t y = 0; y < b.height; ++y) {
        if (tpgdon) {
            bool same = true;
            for (int32_t x = 0; x < b.width; ++x) same = same && b.Get(x, y) == b.Get(x, y - 1);
            mq.Encode(cx[0x9B25], same != static_cast<bool>(ltp));
            ltp = same;
            if (same) {
                for (int32_t x = 0; x < b.width; ++x) shadow.Set(x, y, b.Get(x, y));
                continue;
            }
        }
        for (int32_t x = 0; x < b.width; ++x) {
            mq.Encode(cx[Template0Context(shadow, x, y)], b.Get(x, y));
            shadow.Set(x, y, b.Get(x, y));
        }
    }
    return mq.Finish();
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
