// True-colour, indexed and colour-keyed image objects.
#include "pdf/writer/picture_xobject_writer.h"

#include "model/document_state.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/save_in_progress.h"

#include <algorithm>

namespace halvora {

namespace {

// Turns decoded pictures into image objects. The pixels become packed top-down rows, are coded by
// Flate, JPEG or JPEG 2000, and go out through WriteImageObject, where the true-colour, indexed
// and colour-keyed paths all end. An indexed picture that is not at 8 bits falls back to the
// true-colour writer, and a palette picture with a two-value key is handed to the indexed one. The
// picture is changed in place, so depth, replacement pixels and reduction must be settled before
// its size is read or its rows are built.
constexpr char kHex[] = "0123456789ABCDEF";

// A picture without pixels still gets its object: one white pixel.
void EnsurePixels(dib& di, int32_t bits) {
    if (di.poi != nullptr) return;
    newdib(di, 1, 1, bits);
    // newdib can leave the picture without pixels, so poi is tested again. With a height of one,
    // bytew bytes are the whole bitmap.
    if (di.poi != nullptr) std::fill_n(di.poi, static_cast<size_t>(di.bytew), uint8_t{0xFF});
    if (bits <= 8) di.SetPaletteEntry(0, 255, 255, 255);
}

// Needs a 24-bit picture: three bytes a pixel are read, blue first, and four are written. A 10 by
// 2 picture gives 80 bytes, with no row padding.
std::string CmykRows(const DocumentState& doc, const dib& di) {
    const int32_t w = DibWidth(di), h = DibHeight(di);
    std::string rows;
    rows.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            uint8_t c = 0, m = 0, yy = 0, k = 0;
            doc.colour.RGBTOCMYK(row[3 * x + 2], row[3 * x + 1], row[3 * x], c, m, yy, k);
            rows += static_cast<char>(c), rows += static_cast<char>(m), rows += static_cast<char>(yy), rows += static_cast<char>(k);
        }
    }
    return rows;
}

std::string RgbSpace(const DocumentState& doc) {
    return doc.saveinputs.createpdfa ? std::string(kCalRgbSpace) : std::string("/DeviceRGB");
}

std::string LengthOf(const std::string& compressed) { return "/Length " + std::to_string(compressed.size() + 1); }

// The lossless true-colour form, and also what WriteImageXObject falls back on when an encoder
// gives nothing.
void WriteFlateRgb(DocumentState& doc, SaveInProgress& save, const dib& di, std::string_view extra) {
    const std::string data = ZlibCompress(RgbRows(di));
    WriteImageObject(save, DibWidth(di), DibHeight(di), 8,
                     LengthOf(data) + " /ColorSpace " + RgbSpace(doc) + " /Filter /FlateDecode" + std::string(extra), data);
}

// Takes 64-bit sizes so that callers can multiply before dividing without overflow. A side that
// divides down to 0, such as 1 pixel at 50 percent, becomes 1.
void Resize(dib& di, int64_t w, int64_t h) {
    ResizeDIB(di, static_cast<int32_t>(std::max<int64_t>(w, 1)), static_cast<int32_t>(std::max<int64_t>(h, 1)), true);
}

// Writes the first n key numbers: six for RGB, eight for CMYK. Each is followed by a space, so the
// caller can close the array directly.
std::string Joined(const std::array<int32_t, 8>& v, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += std::to_string(v[i]) + " ";
    return s;
}

}  // namespace

void WriteImageObject(SaveInProgress& save, int32_t width, int32_t height, int32_t bpc, std::string_view line,
                      std::string_view data) {
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /XObject /Subtype /Image");
    save.WritePDFLine("/Width " + std::to_string(width) + " /Height " + std::to_string(height) + " /BitsPerComponent " +
                      std::to_string(bpc));
    // The caller's line has to carry /Length, /ColorSpace and /Filter, since the other lines give
    // only the type, size and depth.
    save.WritePDFLine(line);
    save.WritePDFLine(">>");
    WriteStreamBody(save, data);
}

void ReduceForShrink(const SaveInputs& in, dib& di) {
    if (!in.shrinkpdfnow || di.poi == nullptr) return;
    // A rate of 0, or of 100 and more, leaves the size alone.
    if (in.reducerate > 0 && in.reducerate < 100) {
        Resize(di, int64_t{DibWidth(di)} * in.reducerate / 100, int64_t{DibHeight(di)} * in.reducerate / 100);
    }
    // The limit holds for both sides, and the height test sees the size the width test left. With
    // a limit of 1000, 2000 by 8000 becomes 1000 by 4000 and then 250 by 1000.
    if (in.limitpicwidth && in.maxpicwidth > 0) {
        const int64_t max = in.maxpicwidth;
        if (DibWidth(di) > max) Resize(di, max, int64_t{DibHeight(di)} * max / DibWidth(di));
        if (DibHeight(di) > max) Resize(di, int64_t{DibWidth(di)} * max / DibHeight(di), max);
    }
}

// Pixels are stored blue first and come out red first. Only the w pixels of a row are copied,
// which drops its padding.
std::string RgbRows(const dib& di) {
    const int32_t w = DibWidth(di), h = DibHeight(di);
    std::string rows;
    rows.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            rows += static_cast<char>(row[3 * x + 2]);
            rows += static_cast<char>(row[3 * x + 1]);
            rows += static_cast<char>(row[3 * x]);
        }
    }
    return rows;
}

void WriteImageXObject(DocumentState& doc, SaveInProgress& save, dib& di, int32_t mode, std::string_view extra) {
    const SaveInputs& in = doc.saveinputs;
    DepthUpTo(di, 24);
    // A picture that could not be raised to 24 bits is released and becomes the one white pixel
    // below. The row functions read three bytes a pixel and would run past shallower rows.
    if (DibBitCount(di) != 24) di.Release();
    EnsurePixels(di, 24);
    ReduceForShrink(in, di);
    const int32_t w = DibWidth(di), h = DibHeight(di);
    // CMYK output comes before the compression choice, so mode and the JPEG option have no effect
    // on it.
    if (in.saveascmykpictures) {
        const std::string data = ZlibCompress(CmykRows(doc, di));
        WriteImageObject(save, w, h, 8, LengthOf(data) + " /ColorSpace /DeviceCMYK /Filter /FlateDecode" + std::string(extra), data);
        return;
    }
    // While shrinking, TrueColorPics 0 selects JPEG 2000 even for mode 1.
    if (in.shrinkpdfnow || doc.program.options.CompressAsJPEGCheck || mode == 1 || mode == 2) {
        // JPEG 2000 needs at least 20 pixels each way; smaller pictures go as JPEG.
        const bool jpx = (mode == 2 || (in.shrinkpdfnow && in.TrueColorPics == 0)) && w >= 20 && h >= 20;
        std::vector<uint8_t> coded;
        const auto type = static_cast<int32_t>(jpx ? DibFileType::Jp2 : DibFileType::Jpg);
        // Nothing has been written yet at this point, so a failed or empty encoding can still fall
        // through to Flate and leave a single, complete object.
        if (SaveDibToMemory(di, type, coded, in.dibsettings) && !coded.empty()) {
            WriteImageObject(save, w, h, 8,
                             "/Length " + std::to_string(coded.size()) + " /ColorSpace " + RgbSpace(doc) + " /Filter " +
                                 (jpx ? "/JPXDecode" : "/DCTDecode") + std::string(extra),
                             std::string_view(reinterpret_cast<const char*>(coded.data()), coded.size()));
            return;
        }
    }
    WriteFlateRgb(doc, save, di, extra);
}

void WriteIndexedPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, bool reduce, std::string_view extra) {
    dib& di = b.di;
    DepthUpTo(di, 8);
    // Mode 0 asks for no compression by itself, but the shrink or the JPEG option can still have
    // the picture coded.
    if (DibBitCount(di) != 8) {
        WriteImageXObject(doc, save, di, 0, extra);
        return;
    }
    if (reduce) {
        ReduceForShrink(doc.saveinputs, di);
        // An interpolated palette picture comes back in true colour.
        if (DibBitCount(di) != 8) {
            WriteImageXObject(doc, save, di, 0, extra);
            return;
        }
    }
    const int32_t w = DibWidth(di), h = DibHeight(di);
    std::string rows;
    rows.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    // One byte a pixel, so w bytes are the row without its padding.
    for (int32_t y = 0; y < h; ++y) rows.append(reinterpret_cast<const char*>(di.TopRow(y)), static_cast<size_t>(w));
    const std::string data = ZlibCompress(rows);
    std::string palette;
    // 256 entries of three colours, two hex digits each.
    palette.reserve(1536);
    for (const RGBQUAD& q : di.pmi->bmiColors) {
        // The high half of the byte comes first: 200 is written as C8.
        for (const uint8_t v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) palette += kHex[v >> 4], palette += kHex[v & 15];
    }
    const std::string base = doc.saveinputs.createpdfa ? std::string(kCalRgbSpace) : std::string("/DeviceRGB");
    WriteImageObject(save, w, h, 8,
                     LengthOf(data) + " /ColorSpace [/Indexed " + base + " 255 <" + palette + ">] /Filter /FlateDecode" +
                         std::string(extra),
                     data);
}

void WriteColorKeyedPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, std::string_view extra) {
    const SaveInputs& in = doc.saveinputs;
    dib& di = b.di;
    const std::array<int32_t, 8>& t = b.transmask;
    // Not taken for CMYK output, because the indexed writer builds its palette on an RGB space.
    // Reduction is off, as interpolated pixels would no longer be the indices the key names.
    if (b.transmaskvalues == 2 && !in.saveascmykpictures && di.poi != nullptr && DibBitCount(di) <= 8) {
        // The key of a palette picture names palette indices: it stays indexed, so the key keeps
        // meaning the same pixels.
        WriteIndexedPictureObject(doc, save, b, false,
                                  " /Mask [ " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " ]" + std::string(extra));
        return;
    }
    // From here on the pixels are neither reduced nor coded as JPEG: blended or lossy colours
    // could drift out of the key's ranges.
    DepthUpTo(di, 24);
    if (DibBitCount(di) != 24) di.Release();
    EnsurePixels(di, 24);
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    std::array<int32_t, 8> key{};
    if (in.saveascmykpictures) {
        if (b.transmaskvalues == 8) {
            // Eight values are already four CMYK pairs.
            key = t;
        } else {
            // The minimum and the maximum colour, each converted as a whole.
            const bool grey = b.transmaskvalues == 2;
            for (int side = 0; side < 2; ++side) {
                // The key holds a low and a high value for each component in turn. Side 0 reads
                // t[0], t[2] and t[4], side 1 the numbers after them; a grey key has only t[0] and
                // t[1].
                const uint8_t r = byte(t[static_cast<size_t>(side)]);
                const uint8_t g = grey ? r : byte(t[static_cast<size_t>(2 + side)]);
                const uint8_t bl = grey ? r : byte(t[static_cast<size_t>(4 + side)]);
                uint8_t cmyk[4] = {};
                // CmykRows converts the pixels with the same call, so a pixel of exactly this
                // colour gets exactly these key numbers.
                doc.colour.RGBTOCMYK(r, g, bl, cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
                for (size_t i = 0; i < 4; ++i) key[2 * i + static_cast<size_t>(side)] = cmyk[i];
            }
        }
        const std::string data = ZlibCompress(CmykRows(doc, di));
        WriteImageObject(save, DibWidth(di), DibHeight(di), 8,
                         LengthOf(data) + " /ColorSpace /DeviceCMYK /Filter /FlateDecode /Mask [ " + Joined(key, 8) + "]" +
                             std::string(extra),
                         data);
        return;
    }
    if (b.transmaskvalues == 8) {
        // A CMYK key on RGB pixels: each end is converted as one colour, turning four pairs into
        // three.
        for (int side = 0; side < 2; ++side) {
            uint8_t rgb[3] = {};
            doc.colour.CMYKTORGB(byte(t[static_cast<size_t>(side)]), byte(t[static_cast<size_t>(2 + side)]),
                                 byte(t[static_cast<size_t>(4 + side)]), byte(t[static_cast<size_t>(6 + side)]), rgb[0],
                                 rgb[1], rgb[2]);
            for (size_t i = 0; i < 3; ++i) key[2 * i + static_cast<size_t>(side)] = rgb[i];
        }
    } else if (b.transmaskvalues == 2) {
        // A grey range is repeated for each component: 250 255 becomes 250 255 250 255 250 255.
        for (size_t i = 0; i < 3; ++i) key[2 * i] = t[0], key[2 * i + 1] = t[1];
    } else {
        // Taken as three RGB pairs, without clamping; the last two numbers are not written.
        key = t;
    }
    const std::string data = ZlibCompress(RgbRows(di));
    WriteImageObject(save, DibWidth(di), DibHeight(di), 8,
                     LengthOf(data) + " /ColorSpace " + RgbSpace(doc) + " /Filter /FlateDecode /Mask [ " + Joined(key, 6) + "]" +
                         std::string(extra),
                     data);
}

}  // namespace halvora
