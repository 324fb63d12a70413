// Shared helpers of the filter tests: fixtures, byte strings and small reference encoders
// (zlib itself for Flate, an LZW encoder written from the format's rules).
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>
#include "test_paths.h"

namespace halvora::filter_test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes ReadFixture(const std::string& name) {
    std::ifstream f(std::string(HALVORA_FIXTURES_DIR) + "/filters/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << "missing fixture " << name;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Text-like bytes with many repeats, so that LZW and Flate have work to do.
inline Bytes SampleText(size_t size, uint32_t seed = 7) {
    static const char* const words[] = {"stream ", "endobj ", "0 0 612 792 re ", "BT /F1 12 Tf ",
                                        "q 1 0 0 1 72 720 cm ", "(Hello) Tj ", "ET Q\n", "xyzzy "};
    Bytes out;
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const std::string_view w = words[(seed >> 16) % 8];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(static_cast<uint8_t>(seed >> 24));  // a little noise between the words
    }
    out.resize(size);
    return out;
}

inline Bytes Compress(const Bytes& data, int level = Z_DEFAULT_COMPRESSION, int window_bits = 15) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Writes codes most significant bit first.
class BitWriter {
public:
    void Put(int code, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) out_.push_back(0);
            if (code >> i & 1) out_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    Bytes Take() { return std::move(out_); }

private:
    Bytes out_;
    size_t used_ = 0;
};

// Codes of fixed width, as in hand-made test streams.
inline Bytes PackCodes(std::initializer_list<int> codes, int bits = 9) {
    BitWriter w;
    for (int c : codes) w.Put(c, bits);
    return w.Take();
}

// An LZW encoder for PDF's variant. The decoder makes each table entry one code later than the
// encoder, so the width is chosen from the decoder's count of entries. Once the table is full
// the encoder goes on with 12-bit codes without a clear code.
inline Bytes LzwEncode(const Bytes& data, int early_change) {
    BitWriter w;
    std::map<std::pair<int, uint8_t>, int> table;
    int next = 258;          // the encoder's next entry
    int decoder_next = 258;  // the decoder's next entry when it reads the code being written
    int width = 9;
    bool first = true;
    auto emit = [&](int code) {
        w.Put(code, width);
        if (first) {
            first = false;  // the first code after a clear makes no entry in the decoder
            return;
        }
        if (decoder_next < 4096) ++decoder_next;
        if (decoder_next >= (1 << width) - early_change && width < 12) ++width;
    };
    w.Put(256, width);
    if (!data.empty()) {
        int prefix = data[0];
        for (size_t i = 1; i < data.size(); ++i) {
            const auto found = table.find({prefix, data[i]});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            emit(prefix);
            if (next < 4096) table[{prefix, data[i]}] = next++;
            prefix = data[i];
        }
        emit(prefix);
    }
    w.Put(257, width);
    return w.Take();
}

}  // namespace halvora::filter_test
