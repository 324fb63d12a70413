// JPEG through libjpeg-turbo in memory. Grey pictures come back 24-bit with three equal
// channels; CMYK pictures come back 32-bit (bytes K, Y, M, C) when asked for, else as RGB.
// CMYK files written with an Adobe marker store every ink inverted; they come back as true inks
// unless the caller asks for the samples as stored.
#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_codecs.h"
#include "platform/dib/dib_progress.h"
#include "platform/lazy_libjpeg.h"

#include <csetjmp>
#include <cstdio>

namespace halvora::dibcodec {

namespace {

// Decodes and encodes JPEG in memory and turns libjpeg's fatal errors into a false return. Decode
// and Encode each set up an ErrorManager and a setjmp point; OnError jumps back there, and the
// library object is destroyed before returning. ReadJpeg takes the packed rows of Decode, corrects
// inverted inks and converts the pixels to the dib's layout. WriteJpeg and WriteJpegSamples
// prepare pixels for Encode, then copy and free the buffer the library made.
struct ErrorManager {
    // Must stay the first member: libjpeg keeps a pointer to pub, and OnError casts that pointer
    // back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Stands in for libjpeg's default, which ends the process. It must not return, since the library
// cannot go on after error_exit.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages. libjpeg carries on after a warning, so a damaged file may
// still yield a picture.
void Quiet(j_common_ptr, int) {}

// What the decoder hands over: rows top-down of `components` bytes per pixel.
struct Decoded {
    uint32_t width = 0, height = 0;
    // Decode's choice of output colours sets this: 1 for grey, 3 for blue, green, red and 4 for
    // CMYK.
    int components = 0;
    bool adobe = false;  // an Adobe APP14 marker: four-component samples are stored inverted
    std::vector<uint8_t> pixels;
};

// Kept free of objects with destructors: the error path leaves by longjmp.
bool Decode(Input in, Decoded& out) {
    const LibjpegFunctions& jpeg = Libjpeg();
    if (!jpeg.complete) return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg.stdError(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = Quiet;
    // setjmp gives 0 when it is set and nonzero when OnError jumps here, so this block is the way
    // out for errors in the library calls below. The vector in out belongs to the caller and
    // outlives the jump.
    if (setjmp(err.jump)) {
        jpeg.destroyDecompress(&cinfo);
        return false;
    }
    jpeg.createDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    jpeg.memSrc(&cinfo, in.data(), static_cast<unsigned long>(in.size()));
    if (jpeg.readHeader(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg.destroyDecompress(&cinfo);
        return false;
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so ink pictures come out as CMYK and
    // ReadJpeg does the rest. BGR is already the dib's byte order. The choice goes after
    // readHeader, which sets a default, and before startDecompress, which uses it.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.num_components == 1)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_EXT_BGR;
    // The claimed size against the budget before the decoder allocates anything for it.
    if (!DecodedPictureFits(cinfo.image_width, cinfo.image_height, 8)) {
        jpeg.destroyDecompress(&cinfo);
        return false;
    }
    jpeg.startDecompress(&cinfo);
    // The product is formed in 64 bits and limited before the buffer is sized; the width must also
    // fit the int32_t that ReadJpeg casts it to.
    const uint64_t pixels = static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height;
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || pixels > kMaxDibPixels ||
        cinfo.output_width > 0x7FFFFFFF) {
        jpeg.destroyDecompress(&cinfo);
        return false;
    }
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.components = cinfo.output_components;
    out.adobe = cinfo.saw_Adobe_marker != 0;
    out.pixels.resize(static_cast<size_t>(pixels) * static_cast<size_t>(out.components));
    const size_t stride = static_cast<size_t>(out.width) * out.components;
    // readScanlines advances output_scanline, so it names the next row before the call and the
    // number of finished rows after it, which is what DibRowsRead gets.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + cinfo.output_scanline * stride;
        if (jpeg.readScanlines(&cinfo, &row, 1) != 1) break;
        DibRowsRead(cinfo.output_scanline, cinfo.output_height);
    }
    jpeg.finishDecompress(&cinfo);
    jpeg.destroyDecompress(&cinfo);
    return true;
}

}  // namespace

bool ReadJpeg(Input in, dib& d, bool want_cmyk, bool adobe_inverted) {
    Decoded dec;
    if (in.empty() || !Decode(in, dec)) return false;
    // Done before the conversion, so the CMYK and the RGB branch both see true inks: a stored 255
    // becomes 0, no ink.
    if (dec.components == 4 && dec.adobe && adobe_inverted)
        for (uint8_t& v : dec.pixels) v = static_cast<uint8_t>(255 - v);
    const auto w = static_cast<int32_t>(dec.width), h = static_cast<int32_t>(dec.height);
    const bool cmyk = dec.components == 4;
    newdib(d, w, h, cmyk && want_cmyk ? 32 : 24);
    if (d.poi == nullptr) return false;
    for (int32_t y = 0; y < h; ++y) {
        // Decoded rows are packed without padding, so a plain product finds them; the target row
        // comes from TopRow.
        const uint8_t* src = dec.pixels.data() + static_cast<size_t>(y) * w * dec.components;
        uint8_t* dst = d.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* s = src + static_cast<size_t>(x) * dec.components;
            if (dec.components == 1) {
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = s[0];
            } else if (!cmyk) {
                dst[3 * x] = s[0], dst[3 * x + 1] = s[1], dst[3 * x + 2] = s[2];
            } else if (want_cmyk) {
                // The inks go in reverse, black first. ReadJp2 delivers cyan first, so 32-bit
                // pictures from the two readers must not be mixed up.
                dst[4 * x] = s[3], dst[4 * x + 1] = s[2], dst[4 * x + 2] = s[1], dst[4 * x + 3] = s[0];
            } else {
                // Black scales what each ink lets through: yellow 51 and black 102 give blue 204 *
                // 153 / 255 = 122.
                const int k = 255 - s[3];
                dst[3 * x] = static_cast<uint8_t>((255 - s[2]) * k / 255);
                dst[3 * x + 1] = static_cast<uint8_t>((255 - s[1]) * k / 255);
                dst[3 * x + 2] = static_cast<uint8_t>((255 - s[0]) * k / 255);
            }
        }
    }
    return true;
}

namespace {

// Rows of `components` bytes per pixel in `space` (JCS_EXT_BGR, JCS_GRAYSCALE or JCS_CMYK).
bool Encode(int32_t width, int32_t height, int components, J_COLOR_SPACE space, const uint8_t* pixels,
            int32_t quality, unsigned char** buffer, unsigned long* size) {
    const LibjpegFunctions& jpeg = Libjpeg();
    if (!jpeg.complete) return false;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg.stdError(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = Quiet;
    if (setjmp(err.jump)) {
        jpeg.destroyCompress(&cinfo);
        return false;
    }
    jpeg.createCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    // Both callers pass a null buffer and size 0, so the library allocates the output and stores
    // its address and length there. The caller frees it.
    jpeg.memDest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // setDefaults derives the file's colours from in_color_space and sets its own quality, so it
    // goes after the input fields and before setColorspace and setQuality.
    jpeg.setDefaults(&cinfo);
    if (space == JCS_CMYK) {
        // Stored as given, with no Adobe marker: readers that see one take the inks as inverted.
        jpeg.setColorspace(&cinfo, JCS_CMYK);
        cinfo.write_Adobe_marker = FALSE;
    }
    // TRUE holds the quantisation values to the 8-bit range of baseline JPEG, which matters at low
    // qualities.
    jpeg.setQuality(&cinfo, quality, TRUE);
    jpeg.startCompress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, though compression only reads the rows.
        auto row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
        jpeg.writeScanlines(&cinfo, &row, 1);
    }
    jpeg.finishCompress(&cinfo);
    jpeg.destroyCompress(&cinfo);
    return true;
}

}  // namespace

bool WriteJpeg(const dib& d, int32_t quality, Bytes& out) {
    FlatPicture f;
    if (!Flatten(d, f)) return false;
    std::vector<uint8_t> bgr;
    // JPEG has no palette, so indexed pictures are expanded to three bytes a pixel; an index
    // beyond the palette takes entry 0.
    if (f.indexed) {
        bgr.resize(f.pixels.size() * 3);
        for (size_t i = 0; i < f.pixels.size(); ++i) {
            const RGBQUAD& q = f.palette[f.pixels[i] < f.palette.size() ? f.pixels[i] : 0];
            bgr[3 * i] = q.rgbBlue, bgr[3 * i + 1] = q.rgbGreen, bgr[3 * i + 2] = q.rgbRed;
        }
    } else {
        bgr = std::move(f.pixels);
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The quality is clamped here as well, so a jpeg_quality written straight into the settings,
    // say 0 or 150, is coded as 1 or 100.
    const bool ok = Encode(f.width, f.height, 3, JCS_EXT_BGR, bgr.data(), quality < 1 ? 1 : (quality > 100 ? 100 : quality),
                           &buffer, &size);
    if (ok && buffer != nullptr) out.assign(buffer, buffer + size);
    std::free(buffer);
    return ok && !out.empty();
}

// Codes raw samples without a dib. Three components are in the order red, green, blue here, unlike
// the BGR rows of WriteJpeg.
bool WriteJpegSamples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                      int32_t quality, Bytes& out) {
    out.clear();
    if (width < 1 || height < 1 || (components != 1 && components != 3 && components != 4)) return false;
    // Encode walks the rows without knowing the buffer's length, so this test guards it: 10 x 10
    // CMYK needs 400 bytes.
    if (samples.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(components))
        return false;
    const J_COLOR_SPACE space = components == 1 ? JCS_GRAYSCALE : (components == 4 ? JCS_CMYK : JCS_RGB);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(width, height, components, space, samples.data(),
                           quality < 1 ? 1 : (quality > 100 ? 100 : quality), &buffer, &size);
    if (ok && buffer != nullptr) out.assign(buffer, buffer + size);
    std::free(buffer);
    return ok && !out.empty();
}

}  // namespace halvora::dibcodec
