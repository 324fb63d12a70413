// PNG through libpng's memory interface: palette and grey pictures keep a colour table, the
// rest become 24-bit; transparency is composed onto white.
#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_codecs.h"

#include <png.h>

#include <memory>

namespace halvora::dibcodec {

namespace {

bool ReadDeepPng(png_image& image, dib& d) {
    image.format = PNG_FORMAT_LINEAR_RGB;
    const size_t samples = static_cast<size_t>(image.width) * image.height * 3;
    std::vector<uint16_t> deep(samples);
    if (!png_image_finish_read(&image, nullptr, deep.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    FlatPicture f;
    f.width = static_cast<int32_t>(image.width);
    f.height = static_cast<int32_t>(image.height);
    f.pixels.resize(samples);
    // Red, green, blue in; blue, green, red out.
    for (size_t i = 0; i < samples; i += 3)
        for (size_t c = 0; c < 3; ++c) f.pixels[i + c] = static_cast<uint8_t>((deep[i + 2 - c] * 255u + 32767u) / 65535u);
    return FromFlat(f, d);
}

}  // namespace

bool ReadPng(Input in, dib& d) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, in.data(), in.size())) return false;
    const bool mapped = (image.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)) == 0 ||
                        (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // The claimed size against the budget and against what the compressed rows could hold (one
    // filter byte and at least one byte of samples per pixel row), before anything is allocated.
    const uint64_t least_raw = static_cast<uint64_t>(image.height) * (1 + (static_cast<uint64_t>(image.width) + 7) / 8);
    if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF ||
        static_cast<uint64_t>(image.width) * image.height > kMaxDibPixels ||
        !DecodedPictureFits(image.width, image.height, 6) || least_raw > MostInflatedFrom(in.size())) {
        png_image_free(&image);
        return false;
    }
    // Sixteen-bit samples: libpng's simplified reading would take them as linear light and encode
    // them for sRGB when it makes eight bits, brightening every colour. Opaque ones are read as
    // they are and scaled here instead.
    const bool deep = !mapped && (image.format & PNG_FORMAT_FLAG_LINEAR) != 0 && (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    if (deep) return ReadDeepPng(image, d);
    image.format = mapped ? PNG_FORMAT_BGR_COLORMAP : PNG_FORMAT_BGR;
    png_color white{255, 255, 255};
    if (!mapped) {
        // Straight into the picture's bottom-up rows (a negative stride): no second copy of a page.
        newdib(d, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 24);
        const bool read = d.poi != nullptr && png_image_finish_read(&image, &white, d.poi, -d.bytew, nullptr);
        png_image_free(&image);
        if (!read) d.Release();
        return read;
    }
    FlatPicture f;
    f.width = static_cast<int32_t>(image.width);
    f.height = static_cast<int32_t>(image.height);
    f.indexed = mapped;
    f.pixels.resize(PNG_IMAGE_SIZE(image));
    std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, &white, f.pixels.data(), 0, colormap.data())) {
        png_image_free(&image);
        return false;
    }
    for (uint32_t i = 0; i < image.colormap_entries && i < 256; ++i)
        f.palette.push_back(RGBQUAD{colormap[3 * i], colormap[3 * i + 1], colormap[3 * i + 2], 0});
    png_image_free(&image);
    return FromFlat(f, d);
}

bool WritePng(const dib& d, Bytes& out) {
    if (d.poi == nullptr) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(DibWidth(d));
    image.height = static_cast<png_uint_32>(DibHeight(d));
    // 24-bit rows go to libpng as they are stored (bottom-up, a negative stride); other depths
    // are flattened to palette indices or to blue, green, red first.
    const bool direct = DibBitCount(d) == 24;
    FlatPicture f;
    if (!direct && !Flatten(d, f)) return false;
    std::vector<uint8_t> colormap;
    if (!direct && f.indexed) {
        image.format = PNG_FORMAT_BGR_COLORMAP;
        image.colormap_entries = static_cast<png_uint_32>(f.palette.size());
        for (const RGBQUAD& q : f.palette) {
            colormap.push_back(q.rgbBlue);
            colormap.push_back(q.rgbGreen);
            colormap.push_back(q.rgbRed);
        }
    } else {
        image.format = PNG_FORMAT_BGR;
    }
    const void* pixels = direct ? static_cast<const void*>(d.poi) : static_cast<const void*>(f.pixels.data());
    const png_int_32 stride = direct ? -d.bytew : 0;
    // One compression into a buffer of the largest size the picture can take; only the pages
    // written are touched, and the bytes are copied out once.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
    const void* palette = colormap.empty() ? nullptr : colormap.data();
    if (!png_image_write_to_memory(&image, buffer.get(), &size, 0, pixels, stride, palette)) return false;
    out.assign(buffer.get(), buffer.get() + size);
    return true;
}

}  // namespace halvora::dibcodec
