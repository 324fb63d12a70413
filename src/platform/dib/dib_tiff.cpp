// TIFF through libtiff on memory: bilevel pages stay 1-bit, palette pictures keep their
// colour table, every other kind is read as RGB; written LZW-compressed, palette or RGB.
#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_codecs.h"
#include "platform/dib/dib_progress.h"
#include "platform/lazy_library.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include <tiffio.h>

namespace halvora::dibcodec {

namespace {

struct MemoryFile {
    Input in;
    Bytes* out = nullptr;
    uint64_t pos = 0;
    uint64_t size() const { return out ? out->size() : in.size(); }
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (n <= 0 || m->pos >= m->size()) return 0;
    const uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), m->size() - m->pos);
    std::memcpy(buf, (m->out ? m->out->data() : m->in.data()) + m->pos, k);
    m->pos += k;
    return static_cast<tmsize_t>(k);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (!m->out || n < 0) return 0;
    const uint64_t end = m->pos + static_cast<uint64_t>(n);
    if (end > m->out->size()) m->out->resize(end);
    std::memcpy(m->out->data() + m->pos, buf, static_cast<size_t>(n));
    m->pos = end;
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : whence == SEEK_END ? static_cast<int64_t>(m->size()) : 0;
    const int64_t p = base + static_cast<int64_t>(off);
    if (p < 0) return static_cast<toff_t>(-1);
    m->pos = static_cast<uint64_t>(p);
    return m->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// The functions of libtiff, which is opened at the first TIFF picture (it loads seven codec
// libraries in turn); all set, or the library is taken as missing and no TIFF opens.
struct TiffFunctions {
    decltype(&TIFFOpenOptionsAlloc) optionsAlloc = nullptr;
    decltype(&TIFFOpenOptionsFree) optionsFree = nullptr;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) setErrorHandler = nullptr;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) setWarningHandler = nullptr;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) setMaxSingleMemAlloc = nullptr;
    decltype(&TIFFClientOpenExt) clientOpen = nullptr;
    decltype(&TIFFClose) close = nullptr;
    decltype(&TIFFGetField) getField = nullptr;
    decltype(&TIFFGetFieldDefaulted) getFieldDefaulted = nullptr;
    decltype(&TIFFSetField) setField = nullptr;
    decltype(&TIFFIsTiled) isTiled = nullptr;
    decltype(&TIFFScanlineSize) scanlineSize = nullptr;
    decltype(&TIFFReadScanline) readScanline = nullptr;
    decltype(&TIFFWriteScanline) writeScanline = nullptr;
    decltype(&TIFFReadRGBAImageOriented) readRgbaImage = nullptr;
    bool complete = false;
};

const TiffFunctions& Tiff() {
    static const TiffFunctions functions = [] {
        static LazyLibrary library("libtiff.so.6");
        TiffFunctions f;
        f.complete = library.Load(f.optionsAlloc, "TIFFOpenOptionsAlloc") &&
                     library.Load(f.optionsFree, "TIFFOpenOptionsFree") &&
                     library.Load(f.setErrorHandler, "TIFFOpenOptionsSetErrorHandlerExtR") &&
                     library.Load(f.setWarningHandler, "TIFFOpenOptionsSetWarningHandlerExtR") &&
                     library.Load(f.setMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc") &&
                     library.Load(f.clientOpen, "TIFFClientOpenExt") && library.Load(f.close, "TIFFClose") &&
                     library.Load(f.getField, "TIFFGetField") &&
                     library.Load(f.getFieldDefaulted, "TIFFGetFieldDefaulted") &&
                     library.Load(f.setField, "TIFFSetField") && library.Load(f.isTiled, "TIFFIsTiled") &&
                     library.Load(f.scanlineSize, "TIFFScanlineSize") &&
                     library.Load(f.readScanline, "TIFFReadScanline") &&
                     library.Load(f.writeScanline, "TIFFWriteScanline") &&
                     library.Load(f.readRgbaImage, "TIFFReadRGBAImageOriented");
        return f;
    }();
    return functions;
}

// A damaged file is an ordinary outcome here: the library's complaints are not printed.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* Open(MemoryFile& m, const char* mode) {
    if (!Tiff().complete) return nullptr;
    TIFFOpenOptions* options = Tiff().optionsAlloc();
    if (options == nullptr) return nullptr;
    Tiff().setErrorHandler(options, Quiet, nullptr);
    Tiff().setWarningHandler(options, Quiet, nullptr);
    Tiff().setMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxDibBytes));
    TIFF* tif = Tiff().clientOpen("memory", mode, &m, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options);
    Tiff().optionsFree(options);
    return tif;
}

bool ReadBilevel(TIFF* tif, uint32_t w, uint32_t h, uint16_t photometric, dib& d) {
    newdib(d, static_cast<int32_t>(w), static_cast<int32_t>(h), 1);
    if (d.poi == nullptr) return false;
    if (photometric == PHOTOMETRIC_MINISWHITE) {
        d.SetPaletteEntry(0, 255, 255, 255);
        d.SetPaletteEntry(1, 0, 0, 0);
    }
    const tmsize_t line = Tiff().scanlineSize(tif);
    if (line <= 0) return false;
    std::vector<uint8_t> row(static_cast<size_t>(line));
    for (uint32_t y = 0; y < h; ++y) {
        if (Tiff().readScanline(tif, row.data(), y, 0) < 0) return false;
        std::copy_n(row.data(), std::min<size_t>(row.size(), (w + 7) / 8), d.TopRow(static_cast<int32_t>(y)));
        DibRowsRead(y + 1, h);
    }
    return true;
}

}  // namespace

bool ReadTiff(Input in, dib& d) {
    MemoryFile m{in};
    TIFF* tif = Open(m, "rm");
    if (tif == nullptr) return false;
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    Tiff().getField(tif, TIFFTAG_IMAGEWIDTH, &w);
    Tiff().getField(tif, TIFFTAG_IMAGELENGTH, &h);
    Tiff().getFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    Tiff().getFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    Tiff().getField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    Tiff().getFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    bool ok = false;
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || static_cast<uint64_t>(w) * h > kMaxDibPixels ||
        !DecodedPictureFits(w, h, 7)) {  // the RGBA rows and the picture's
        ok = false;
    } else if (bits == 1 && spp == 1 && !Tiff().isTiled(tif) &&
               (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
        ok = ReadBilevel(tif, w, h, photometric, d);
    } else {
        std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
        if (Tiff().readRgbaImage(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
            newdib(d, static_cast<int32_t>(w), static_cast<int32_t>(h), 24);
            if (d.poi != nullptr) {
                for (uint32_t y = 0; y < h; ++y) {
                    uint8_t* dst = d.TopRow(static_cast<int32_t>(y));
                    for (uint32_t x = 0; x < w; ++x) {
                        const uint32_t p = rgba[static_cast<size_t>(y) * w + x];
                        dst[3 * x] = static_cast<uint8_t>(TIFFGetB(p));
                        dst[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(p));
                        dst[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(p));
                    }
                }
                ok = true;
            }
        }
    }
    Tiff().close(tif);
    return ok;
}

bool WriteTiff(const dib& d, Bytes& out) {
    FlatPicture f;
    if (!Flatten(d, f)) return false;
    out.clear();
    MemoryFile m{{}, &out};
    TIFF* tif = Open(m, "w");
    if (tif == nullptr) return false;
    const int32_t bits = f.indexed ? std::min(DibBitCount(d), 8) : 8;
    Tiff().setField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(f.width));
    Tiff().setField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(f.height));
    Tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
    Tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(f.indexed ? 1 : 3));
    Tiff().setField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().setField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    Tiff().setField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(16));
    std::vector<uint16_t> red, green, blue;
    if (f.indexed) {
        Tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const size_t n = size_t{1} << bits;
        red.assign(n, 0), green.assign(n, 0), blue.assign(n, 0);
        for (size_t i = 0; i < n && i < f.palette.size(); ++i) {
            red[i] = static_cast<uint16_t>(f.palette[i].rgbRed * 257);
            green[i] = static_cast<uint16_t>(f.palette[i].rgbGreen * 257);
            blue[i] = static_cast<uint16_t>(f.palette[i].rgbBlue * 257);
        }
        Tiff().setField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    } else {
        Tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    std::vector<uint8_t> row(static_cast<size_t>(f.width) * 3 + 8);
    bool ok = true;
    for (int32_t y = 0; y < f.height && ok; ++y) {
        std::fill(row.begin(), row.end(), 0);
        if (f.indexed) {
            const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.width;
            for (int32_t x = 0; x < f.width; ++x) {
                const size_t bit = static_cast<size_t>(x) * bits;
                row[bit >> 3] |= static_cast<uint8_t>(src[x] << (8 - bits - (bit & 7)));
            }
        } else {
            const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.width * 3;
            for (int32_t x = 0; x < f.width; ++x) {
                row[3 * x] = src[3 * x + 2], row[3 * x + 1] = src[3 * x + 1], row[3 * x + 2] = src[3 * x];
            }
        }
        ok = Tiff().writeScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    Tiff().close(tif);
    return ok && !out.empty();
}

}  // namespace halvora::dibcodec
