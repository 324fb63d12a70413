// The picture library's calls: make, read, write and address pixels of `dib` pictures. Files are
// read and written through libjpeg-turbo, libpng, libtiff, giflib and openjpeg, and through our
// own readers and writers of BMP/RLE, PCX, TGA and IFF/LBM. Reading from memory serves the
// picture decoders, which never put a document's pictures into files.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halvora {

// The library's settings for the whole program (the caller owns one and passes it on).
struct DibSettings {
    bool jpeg_want_cmyk = false;         // CMYK JPEGs come back 32-bit K, Y, M, C
    // CMYK JPEG files with an Adobe marker hold inverted inks and are read back as true inks; a
    // PDF's DCTDecode gives the samples as stored (its /Decode array inverts where needed).
    bool jpeg_adobe_inverted = true;
    bool jpeg2000_get_back_cmyk = false;  // 4-component JPEG 2000 come back 32-bit C, M, Y, K
    int32_t jpeg_quality = 75;            // 1..100
    // JPEG 2000 quality q: the code stream aims at 10 / q of the raw size (the shrink dialog's
    // value v, in tenths of a percent of the raw size, arrives as q = 10 v); 10..10000, and
    // 10000 (the whole raw size) codes losslessly.
    int32_t jpeg2000_quality = 100;

    void SetJPEGWantCMYK(int32_t flag) { jpeg_want_cmyk = flag != 0; }
    void SetJPEG2000GetBackCMYK() { jpeg2000_get_back_cmyk = true; }
    void SetJPEGQual(int32_t q) { jpeg_quality = q < 1 ? 1 : (q > 100 ? 100 : q); }
    void SetJPEG2000Qual(int32_t q) { jpeg2000_quality = q < 10 ? 10 : (q > 10000 ? 10000 : q); }
    // The standing qualities between commands: JPEG 100 minus the JPEG quality dialog's
    // compression, JPEG 2000 100.
    void RestoreStandingQualities(double compression) {
        SetJPEGQual(100 - static_cast<int32_t>(compression));
        SetJPEG2000Qual(100);
    }
};

// The compression ratio (raw size / coded size) openjpeg is asked for at JPEG 2000 quality q;
// 0 asks for lossless coding.
float Jpeg2000RatioOf(int32_t quality);

// OpenDib modes.
inline constexpr int32_t kOpenByContent = 0;
inline constexpr int32_t kOpenJpeg = 7;
inline constexpr int32_t kOpenJpeg2000 = 15;

// SaveDib save types: the save dialog's filter index + 2, filter indexes 1..13 in the order of
// GetDIBSaveFilter.
enum class DibFileType : int32_t {
    Bmp = 3, Dib = 4, Gif = 5, Iff = 6, Jif = 7, Jpg = 8, Lbm = 9, Pcx = 10, Rle = 11, Tga = 12, Tif = 13,
    Jp2 = 14, Png = 15,
};

// A new picture of width x height at 1, 4, 8, 16, 24 or 32 bits with zeroed bits. With no
// palette (count 0) 1-bit pictures get entry 0 black and 1 white, 4- and 8-bit pictures a grey
// ramp (8 bits: entry i = grey i); otherwise the first `count` entries are copied. Empty
// (poi null) on failure.
void newdib(dib& result, int32_t width, int32_t height, int32_t bits, const RGBQUAD* palette = nullptr,
            int32_t count = 0);
void deldib(dib& d);

// Pixel value with y counted from the top: the palette index of a palette picture, the colour
// (red in the low byte) of a 24- or 32-bit one; 0 outside the picture.
uint32_t getpixel(const dib& d, int32_t x, int32_t y);
// COLORREF (red in the low byte) for 24 and 32 bits, an index otherwise; ignored outside.
void setpixel(dib& d, int32_t x, int32_t y, uint32_t colour);

// Reads a picture file into result (empty when it cannot be read). Mode 0 chooses the reader
// by the file's content, 7 reads JPEG, 15 JPEG 2000.
void OpenDib(dib& result, const std::string& filename, int32_t mode, const DibSettings& settings = {});
// The same from bytes in memory.
void OpenDibFromMemory(dib& result, std::span<const uint8_t> data, int32_t mode, const DibSettings& settings = {});
// The whole file's bytes; false when it cannot be opened or read.
bool ReadPictureFile(const std::string& filename, std::vector<uint8_t>& bytes);

// Writes the picture; false when it could not be written (the file is then not left behind).
bool SaveDib(const dib& d, const std::string& filename, int32_t savetype, const DibSettings& settings = {});
// The same into memory; false and empty output when the picture cannot be encoded.
bool SaveDibToMemory(const dib& d, int32_t savetype, std::vector<uint8_t>& out, const DibSettings& settings = {});

// The save dialog's filter text: description|pattern pairs for ".bmp" ... ".png".
std::string GetDIBSaveFilter();

}  // namespace halvora
