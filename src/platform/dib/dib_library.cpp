// The picture library's own calls: new pictures, pixel access, and the dispatch of reading and
// writing to the format codecs.
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_sample_coding.h"

#include "foundation/atomic_file.h"
#include "platform/dib/dib_codecs.h"

#include <fstream>
#include <iterator>

namespace halvora {

using namespace dibcodec;

// Makes dib pictures, reads and writes single pixels, and routes whole pictures to the codec for
// their content or save type. Loading goes from OpenDib through ReadPictureFile to
// OpenDibFromMemory, which picks a reader by mode or through ReadByContent. Saving goes from
// SaveDib through SaveDibToMemory to a writer and then to the file. Exceptions from the codecs are
// caught here, and a failure shows as an empty dib or as false with an empty buffer. Settings are
// passed in with each call and no state is kept between calls.
void newdib(dib& result, int32_t width, int32_t height, int32_t bits, const RGBQUAD* palette, int32_t count) {
    if (!result.Allocate(width, height, bits)) return;
    if (bits > 8) return;
    const int32_t entries = 1 << bits;
    // Entries beyond the depth's 2, 16 or 256 are ignored; with a shorter palette the remaining
    // entries are not set here.
    if (palette != nullptr && count > 0) {
        for (int32_t i = 0; i < count && i < entries; ++i)
            result.SetPaletteEntry(i, palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
        return;
    }
    for (int32_t i = 0; i < entries; ++i) {
        // An even ramp from black to white: at 4 bits entry 5 is 5 * 255 / 15 = 85. The test for
        // one entry avoids a division by zero.
        const auto grey = static_cast<uint8_t>(entries == 1 ? 0 : i * 255 / (entries - 1));
        result.SetPaletteEntry(i, grey, grey, grey);
    }
}

void deldib(dib& d) { d.Release(); }

namespace {

// Coordinates equal to the width or height are outside. The poi test comes first, so an empty dib
// is not measured.
bool Inside(const dib& d, int32_t x, int32_t y) {
    return d.poi != nullptr && x >= 0 && y >= 0 && x < DibWidth(d) && y < DibHeight(d);
}

}  // namespace

uint32_t getpixel(const dib& d, int32_t x, int32_t y) {
    if (!Inside(d, x, y)) return 0;
    const uint8_t* row = d.TopRow(y);
    switch (DibBitCount(d)) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        case 1: return row[x >> 3] >> (7 - (x & 7)) & 1;
        case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        case 8: return row[x];
        case 16: return static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
        // Bytes lie as blue, green, red and are put together with red lowest: 10, 20, 30 in hex
        // give 0x102030. At 32 bits the fourth byte is left out.
        case 24: return static_cast<uint32_t>(row[3 * x + 2] | row[3 * x + 1] << 8 | row[3 * x] << 16);
        case 32: return static_cast<uint32_t>(row[4 * x + 2] | row[4 * x + 1] << 8 | row[4 * x] << 16);
        default: return 0;
    }
}

void setpixel(dib& d, int32_t x, int32_t y, uint32_t colour) {
    if (!Inside(d, x, y)) return;
    uint8_t* row = d.TopRow(y);
    switch (DibBitCount(d)) {
        case 1: {
            // One bit is changed and its seven neighbours are kept: x = 10 gives mask 0x20 in byte
            // 1.
            const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = (colour & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
            break;
        }
        // Two pixels share a byte, the even x in the high half, so the other half is kept and the
        // colour is cut to 4 bits.
        case 4:
            if (x & 1)
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (colour & 0x0F));
            else
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (colour & 0x0F) << 4);
            break;
        case 8: row[x] = static_cast<uint8_t>(colour); break;
        case 16:
            row[2 * x] = static_cast<uint8_t>(colour);
            row[2 * x + 1] = static_cast<uint8_t>(colour >> 8);
            break;
        case 24:
        // The inverse of getpixel. The fourth byte of a 32-bit pixel keeps its old value.
        case 32: {
            const int32_t n = DibBitCount(d) / 8;
            row[n * x] = static_cast<uint8_t>(colour >> 16);
            row[n * x + 1] = static_cast<uint8_t>(colour >> 8);
            row[n * x + 2] = static_cast<uint8_t>(colour);
            break;
        }
        default: break;
    }
}

namespace {

bool StartsWith(Input in, std::initializer_list<uint8_t> magic) {
    if (in.size() < magic.size()) return false;
    size_t i = 0;
    for (uint8_t m : magic)
        if (in[i++] != m) return false;
    return true;
}

// Goes from clear signatures to weak ones: PCX is known by a single byte, and TGA, which has no
// signature at its start, gets what is left. A test for a further format belongs above these two.
bool ReadByContent(Input in, dib& d, const DibSettings& s) {
    if (StartsWith(in, {'B', 'M'})) return ReadBmp(in, d);
    if (StartsWith(in, {0xFF, 0xD8})) return ReadJpeg(in, d, s.jpeg_want_cmyk, s.jpeg_adobe_inverted);
    if (StartsWith(in, {0x89, 'P', 'N', 'G'})) return ReadPng(in, d);
    if (StartsWith(in, {'I', 'I', 42, 0}) || StartsWith(in, {'M', 'M', 0, 42})) return ReadTiff(in, d);
    if (StartsWith(in, {'G', 'I', 'F', '8'})) return ReadGif(in, d);
    if (StartsWith(in, {0, 0, 0, 12, 'j', 'P', ' ', ' '}) || StartsWith(in, {0xFF, 0x4F, 0xFF, 0x51}))
        return ReadJp2(in, d, s.jpeg2000_get_back_cmyk);
    if (StartsWith(in, {'F', 'O', 'R', 'M'})) return ReadIff(in, d);
    if (StartsWith(in, {0x0A})) return ReadPcx(in, d);
    return ReadTga(in, d);
}

}  // namespace

void OpenDibFromMemory(dib& result, std::span<const uint8_t> data, int32_t mode, const DibSettings& settings) {
    result.Release();
    bool ok = false;
    try {
        // Modes 7 and 15 force their reader whatever the bytes are. Other values, not just 0, go
        // by content.
        if (mode == kOpenJpeg)
            ok = ReadJpeg(data, result, settings.jpeg_want_cmyk, settings.jpeg_adobe_inverted);
        else if (mode == kOpenJpeg2000)
            ok = ReadJp2(data, result, settings.jpeg2000_get_back_cmyk);
        else
            ok = ReadByContent(data, result, settings);
    } catch (...) {
        ok = false;
    }
    // A reader may have allocated the picture before it failed or threw, so a half-filled one is
    // dropped here.
    if (!ok) result.Release();
}

bool ReadPictureFile(const std::string& filename, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::ifstream f(filename, std::ios::binary);
    if (!f) return false;
    try {
        // One read of a file whose size is known: byte-wise reading grows and copies the buffer
        // again and again, which on a page-sized scan costs more than decoding it.
        f.seekg(0, std::ios::end);
        const std::streamoff size = f.tellg();
        f.seekg(0, std::ios::beg);
        // A size of 0 or a failed seek or tellg, which gives -1, leads to the branch that reads up
        // to the end of the stream.
        if (size > 0 && f) {
            bytes.resize(static_cast<size_t>(size));
            f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
            // Cuts the buffer to the bytes that really arrived, should the file turn out shorter
            // than its size said.
            bytes.resize(static_cast<size_t>(f.gcount()));
        } else {
            // A failed seek leaves the stream in an error state that blocks reading, so it is
            // cleared first. An empty file also ends up here and returns true with no bytes.
            f.clear();
            f.seekg(0, std::ios::beg);
            bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    } catch (...) {
        bytes.clear();
        return false;
    }
    return true;
}

void OpenDib(dib& result, const std::string& filename, int32_t mode, const DibSettings& settings) {
    result.Release();
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(filename, bytes)) return;
    OpenDibFromMemory(result, bytes, mode, settings);
}

bool SaveDibToMemory(const dib& d, int32_t savetype, std::vector<uint8_t>& out, const DibSettings& settings) {
    out.clear();
    if (d.poi == nullptr) return false;
    bool ok = false;
    try {
        // A savetype outside the enum matches no case and leaves ok false. Bmp and Dib give the
        // same bytes; Rle uses the same writer with its flag set.
        switch (static_cast<DibFileType>(savetype)) {
            case DibFileType::Bmp:
            case DibFileType::Dib: ok = WriteBmp(d, false, out); break;
            case DibFileType::Rle: ok = WriteBmp(d, true, out); break;
            case DibFileType::Gif: ok = WriteGif(d, out); break;
            case DibFileType::Iff:
            case DibFileType::Lbm: ok = WriteIff(d, out); break;
            case DibFileType::Jif:
            case DibFileType::Jpg: ok = WriteJpeg(d, settings.jpeg_quality, out); break;
            case DibFileType::Pcx: ok = WritePcx(d, out); break;
            case DibFileType::Tga: ok = WriteTga(d, out); break;
            case DibFileType::Tif: ok = WriteTiff(d, out); break;
            case DibFileType::Jp2: ok = WriteJp2(d, settings.jpeg2000_quality, out); break;
            case DibFileType::Png: ok = WritePng(d, out); break;
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) out.clear();
    return ok;
}

bool SaveDib(const dib& d, const std::string& filename, int32_t savetype, const DibSettings& settings) {
    std::vector<uint8_t> bytes;
    // Encoding is finished before the file is touched, so a picture that cannot be encoded leaves
    // an existing file as it was.
    if (!SaveDibToMemory(d, savetype, bytes, settings)) return false;
    return WriteFileAtomically(filename, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Raw samples can be coded as JPEG 2000 or JPEG; other types return false. out is cleared here on
// failure, since WriteJp2Samples may return early without touching it.
bool EncodeDeviceSamples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                         DibFileType type, const DibSettings& settings, std::vector<uint8_t>& out) {
    bool ok = false;
    try {
        if (type == DibFileType::Jp2)
            ok = WriteJp2Samples(samples, width, height, components, settings.jpeg2000_quality, out);
        else if (type == DibFileType::Jpg || type == DibFileType::Jif)
            ok = WriteJpegSamples(samples, width, height, components, settings.jpeg_quality, out);
    } catch (...) {
        ok = false;
    }
    if (!ok) out.clear();
    return ok;
}

// The 13 pairs must keep the order of DibFileType, because the filter index + 2 is the save type:
// GIF is third and has the value 5.
std::string GetDIBSaveFilter() {
    return "Windows Bitmap (*.bmp)|*.bmp|Device Independent Bitmap (*.dib)|*.dib|"
           "CompuServe GIF (*.gif)|*.gif|Amiga IFF (*.iff)|*.iff|JPEG (*.jif)|*.jif|JPEG (*.jpg)|*.jpg|"
           "Deluxe Paint LBM (*.lbm)|*.lbm|ZSoft PCX (*.pcx)|*.pcx|RLE compressed Bitmap (*.rle)|*.rle|"
           "Targa (*.tga)|*.tga|TIFF (*.tif)|*.tif|JPEG 2000 (*.jp2)|*.jp2|Portable Network Graphics (*.png)|*.png";
}

// Quality 100 gives ratio 100, 5000 gives 2, and 10000 or more gives 0. The floor of 10 keeps the
// divisor positive and the ratio at 1000 or less.
float Jpeg2000RatioOf(int32_t quality) {
    const int32_t q = quality < 10 ? 10 : quality;
    return q >= 10000 ? 0.0f : 10000.0f / static_cast<float>(q);
}

}  // namespace halvora
