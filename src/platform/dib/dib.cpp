// The picture record's storage and the accessors every caller reads it through.
#include "platform/dib/dib.h"

#include <new>

namespace halvora {

namespace {

// The values a copy and a move both take over as they are; pmi and poi follow the storage.
void CopyPlainFields(dib& to, const dib& from) {
    to.bytew = from.bytew;
    to.ispal = from.ispal;
    to.pal = from.pal;
    to.NOTUSEDINFIXEDMEMlp = from.NOTUSEDINFIXEDMEMlp;
    to.zoom = from.zoom;
    to.scx = from.scx;
    to.scy = from.scy;
    to.mx1 = from.mx1;
    to.my1 = from.my1;
    to.mx2 = from.mx2;
    to.my2 = from.my2;
}

}  // namespace

dib::dib(const dib& other) { *this = other; }

dib& dib::operator=(const dib& other) {
    if (this == &other) return *this;
    info_ = other.info_ ? std::make_unique<BITMAPINFO>(*other.info_) : nullptr;
    bits_ = other.bits_;
    CopyPlainFields(*this, other);
    Rebind();
    return *this;
}

dib::dib(dib&& other) noexcept { *this = std::move(other); }

dib& dib::operator=(dib&& other) noexcept {
    if (this == &other) return *this;
    info_ = std::move(other.info_);
    bits_ = std::move(other.bits_);
    CopyPlainFields(*this, other);
    Rebind();
    other.Release();
    return *this;
}

void dib::Rebind() {
    pmi = info_.get();
    pmih = info_ ? 1 : 0;
    poi = (info_ && !bits_.empty()) ? bits_.data() : nullptr;
    poih = poi ? 2 : 0;
    if (!info_) bytew = 0;
}

int32_t DibStride(int32_t width, int32_t bits) {
    if (width < 0 || bits <= 0 || bits > 32) return 0;
    const uint64_t row = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
    return row > kMaxDibBytes ? 0 : static_cast<int32_t>(row);
}

bool dib::Allocate(int32_t width, int32_t height, int32_t bits) {
    Release();
    if (width < 1 || height < 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxDibPixels) return false;
    const int32_t stride = DibStride(width, bits);
    const uint64_t size = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (size > kMaxDibBytes) return false;
    try {
        auto info = std::make_unique<BITMAPINFO>();
        std::vector<uint8_t> pixels(static_cast<size_t>(size), 0);
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biBitCount = static_cast<uint16_t>(bits);
        info->bmiHeader.biSizeImage = static_cast<uint32_t>(size);
        info->bmiHeader.biClrUsed = bits <= 8 ? (1u << bits) : 0;
        info_ = std::move(info);
        bits_ = std::move(pixels);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    bytew = stride;
    pal.num = static_cast<uint16_t>(bits <= 8 ? (1u << bits) : 0);
    Rebind();
    return true;
}

void dib::Release() {
    info_.reset();
    std::vector<uint8_t>().swap(bits_);
    pmi = nullptr;
    poi = nullptr;
    poih = 0;
    pmih = 0;
}

void dib::SetPaletteEntry(int i, uint8_t r, uint8_t g, uint8_t b) {
    if (i < 0 || i > 255) return;
    if (pmi) pmi->bmiColors[static_cast<size_t>(i)] = RGBQUAD{b, g, r, 0};
    pal.pal[static_cast<size_t>(i)] = PALETTEENTRY{r, g, b, 0};
}

void FreeDib(dib& d) {
    if (d.poi == nullptr) return;
    d.Release();
}

int32_t DibWidth(const dib& d) { return d.pmi ? d.pmi->bmiHeader.biWidth : 0; }
int32_t DibHeight(const dib& d) { return d.pmi ? d.pmi->bmiHeader.biHeight : 0; }
int32_t DibBitCount(const dib& d) { return d.pmi ? d.pmi->bmiHeader.biBitCount : 0; }
int32_t DibByteWidth(const dib& d) { return d.bytew; }

int32_t PowerOfTwo(int32_t n) {
    int32_t r = 1;
    for (int32_t i = 0; i < n && i < 30; ++i) r *= 2;
    return r;
}

int32_t DibColorCount(const dib& d) { return PowerOfTwo(DibBitCount(d)); }

}  // namespace halvora
