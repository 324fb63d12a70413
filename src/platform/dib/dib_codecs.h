// The format readers and writers behind OpenDib and SaveDib. Readers return false and leave the
// picture empty on anything they cannot read; writers return false when the picture has a depth
// the format cannot hold or the encoder fails.
#pragma once

#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora::dibcodec {

using Bytes = std::vector<uint8_t>;
using Input = std::span<const uint8_t>;

bool ReadBmp(Input in, dib& d);
bool WriteBmp(const dib& d, bool rle, Bytes& out);
bool ReadPng(Input in, dib& d);
bool WritePng(const dib& d, Bytes& out);
bool ReadJpeg(Input in, dib& d, bool want_cmyk, bool adobe_inverted = true);
bool WriteJpeg(const dib& d, int32_t quality, Bytes& out);
bool ReadJp2(Input in, dib& d, bool cmyk_back);
bool WriteJp2(const dib& d, int32_t quality, Bytes& out);  // quality as DibSettings keeps it
// Device samples (1 grey, 3 RGB, 4 CMYK bytes per pixel, rows top-down) coded as they are: no
// conversion to RGB on the way. A CMYK JPEG gets no Adobe marker, so it holds true inks.
bool WriteJpegSamples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                      int32_t quality, Bytes& out);
bool WriteJp2Samples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                     int32_t quality, Bytes& out);
bool ReadTiff(Input in, dib& d);
bool WriteTiff(const dib& d, Bytes& out);
bool ReadGif(Input in, dib& d);
bool WriteGif(const dib& d, Bytes& out);
bool ReadPcx(Input in, dib& d);
bool WritePcx(const dib& d, Bytes& out);
bool ReadTga(Input in, dib& d);
bool WriteTga(const dib& d, Bytes& out);
bool ReadIff(Input in, dib& d);
bool WriteIff(const dib& d, Bytes& out);

// Shared helpers.
// A picture at 1, 4 or 8 bits reduced to its palette indexes, or at 24 bits, as top-down rows
// of 8-bit indexes (palette pictures) or B, G, R triples; 16- and 32-bit pictures become 24-bit.
struct FlatPicture {
    int32_t width = 0;
    int32_t height = 0;
    bool indexed = false;
    int32_t colours = 0;           // palette entries used (indexed)
    std::vector<RGBQUAD> palette;  // indexed only
    std::vector<uint8_t> pixels;   // width x height indexes, or width x height x 3 B, G, R
};
bool Flatten(const dib& d, FlatPicture& f);
// Makes d from 8-bit indexes (with palette; depth 1, 4 or 8 chosen from the palette size) or
// B, G, R triples, rows top-down.
bool FromFlat(const FlatPicture& f, dib& d);

// Little-endian readers that answer 0 past the end.
inline uint32_t Le16(Input in, size_t at) {
    return at + 2 <= in.size() ? static_cast<uint32_t>(in[at] | in[at + 1] << 8) : 0;
}
inline uint32_t Le32(Input in, size_t at) {
    return at + 4 <= in.size()
               ? static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
                     static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24
               : 0;
}
inline uint32_t Be16(Input in, size_t at) {
    return at + 2 <= in.size() ? static_cast<uint32_t>(in[at] << 8 | in[at + 1]) : 0;
}
inline uint32_t Be32(Input in, size_t at) {
    return at + 4 <= in.size()
               ? static_cast<uint32_t>(in[at]) << 24 | static_cast<uint32_t>(in[at + 1]) << 16 |
                     static_cast<uint32_t>(in[at + 2]) << 8 | static_cast<uint32_t>(in[at + 3])
               : 0;
}
void PutLe16(Bytes& out, uint32_t v);
void PutLe32(Bytes& out, uint32_t v);
void PutBe16(Bytes& out, uint32_t v);
void PutBe32(Bytes& out, uint32_t v);

}  // namespace halvora::dibcodec
