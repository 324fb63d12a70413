// The raster picture record that decoded pages, thumbnails, scans and the tools pass around:
// a device-independent bitmap (header, colour table, bottom-up rows) with its logical palette
// copy and the view fields the picture library keeps. The record owns its memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: rows bottom-up
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;  // always BI_RGB in memory
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

// The header followed by the colour table; there is always room for 256 entries.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::array<RGBQUAD, 256> bmiColors{};
};

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

struct LPAL {
    uint16_t ver = 0x300;
    uint16_t num = 0;
    std::array<PALETTEENTRY, 256> pal{};
};

// A picture, or none when poi is null. pmi and poi point into storage the record owns; copies
// are deep, moves hand the storage over. poih and pmih stand for the two memory blocks (the
// header block and the pixel block): non-zero while the block exists.
struct dib {
    BITMAPINFO* pmi = nullptr;
    uint32_t poih = 0;
    uint32_t pmih = 0;
    uint8_t* poi = nullptr;
    int32_t bytew = 0;
    uint8_t ispal = 0;
    LPAL pal;
    uint32_t NOTUSEDINFIXEDMEMlp = 0;
    int32_t zoom = 0;
    int32_t scx = 0;
    int32_t scy = 0;
    int32_t mx1 = 0;
    int32_t my1 = 0;
    int32_t mx2 = 0;
    int32_t my2 = 0;

    dib() = default;
    dib(const dib& other);
    dib& operator=(const dib& other);
    dib(dib&& other) noexcept;
    dib& operator=(dib&& other) noexcept;
    ~dib() = default;

    // Allocates header and zeroed pixels for width x height at bits per pixel and points pmi,
    // poi and bytew at them. False (and no picture) for an empty size or one outside the limits.
    bool Allocate(int32_t width, int32_t height, int32_t bits);
    // Drops the storage and clears pmi, poi, poih and pmih.
    void Release();

    // Row y counted from the top of the picture (bitmap row height - 1 - y); no bounds check.
    uint8_t* TopRow(int32_t y) { return poi + static_cast<size_t>(pmi->bmiHeader.biHeight - 1 - y) * bytew; }
    const uint8_t* TopRow(int32_t y) const {
        return poi + static_cast<size_t>(pmi->bmiHeader.biHeight - 1 - y) * bytew;
    }
    // Sets colour-table entry i and its logical-palette copy.
    void SetPaletteEntry(int i, uint8_t r, uint8_t g, uint8_t b);

private:
    std::unique_ptr<BITMAPINFO> info_;
    std::vector<uint8_t> bits_;
    void Rebind();
};

// Largest picture the module makes: 2^28 pixels and 1 GiB of rows, so sizes read from a file
// cannot ask for more.
inline constexpr uint64_t kMaxDibPixels = uint64_t{1} << 28;
inline constexpr uint64_t kMaxDibBytes = uint64_t{1} << 30;

// Bytes per row of a picture: padded to 4 bytes. 0 for sizes outside the limits.
int32_t DibStride(int32_t width, int32_t bits);

// Releases the picture's memory; nothing when it holds no pixels.
void FreeDib(dib& d);
int32_t DibWidth(const dib& d);
int32_t DibHeight(const dib& d);
int32_t DibBitCount(const dib& d);
int32_t DibByteWidth(const dib& d);
int32_t PowerOfTwo(int32_t n);
int32_t DibColorCount(const dib& d);

}  // namespace halvora
