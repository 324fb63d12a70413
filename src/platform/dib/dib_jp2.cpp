// JPEG 2000 (JP2 files and bare codestreams) through openjpeg on memory. Components are scaled
// to 8 bits; four components come back as 32-bit C, M, Y, K when asked for, else as RGB.
#include "platform/dib/dib_budget.h"
#include "platform/dib/dib_codecs.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/jp2_opacity.h"
#include "platform/lazy_openjpeg.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace halvora::dibcodec {

namespace {

// Decodes and encodes JPEG 2000 on memory through callbacks that share one Stream: the bytes to
// read or the vector to write, and a position. Reading goes from Decode through MakeStream, the
// header and the size checks to Fill for the picture and OpacityPlane for the opacity, both taking
// their samples from ComponentAt. Writing goes from WriteJp2 or WriteJp2Samples through NewImage,
// which lays out the components, to EncodeImage, which codes the image and destroys it. A Stream
// with out set is in writing mode. It must outlive the openjpeg stream made from it, which holds
// its address.
struct Stream {
    Input in;
    Bytes* out = nullptr;
    uint64_t pos = 0;
};

// Copies no more than what is left, so the last chunk may be short. At the end it returns -1 as an
// OPJ_SIZE_T, openjpeg's mark for the end of the stream.
OPJ_SIZE_T ReadFn(void* buf, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Stream*>(user);
    if (s->pos >= s->in.size()) return static_cast<OPJ_SIZE_T>(-1);
    const uint64_t k = std::min<uint64_t>(n, s->in.size() - s->pos);
    std::memcpy(buf, s->in.data() + s->pos, k);
    s->pos += k;
    return static_cast<OPJ_SIZE_T>(k);
}

// Moves the position by n, which may be negative; a move before the start fails with -1. Input is
// capped at its size, while output has no such cap and grows with zero bytes up to the new
// position.
OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Stream*>(user);
    const uint64_t limit = s->out ? UINT64_MAX : s->in.size();
    const int64_t p = static_cast<int64_t>(s->pos) + n;
    if (p < 0) return -1;
    s->pos = std::min<uint64_t>(static_cast<uint64_t>(p), limit);
    if (s->out && s->pos > s->out->size()) s->out->resize(s->pos);
    return n;
}

// Jumps to an absolute position. With 100 input bytes, 100 is accepted and the next read reports
// the end, while 101 is refused.
OPJ_BOOL SeekFn(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Stream*>(user);
    if (n < 0) return OPJ_FALSE;
    if (!s->out && static_cast<uint64_t>(n) > s->in.size()) return OPJ_FALSE;
    s->pos = static_cast<uint64_t>(n);
    if (s->out && s->pos > s->out->size()) s->out->resize(s->pos);
    return OPJ_TRUE;
}

// Writes at the position instead of appending. After a seek back the old bytes are overwritten and
// the length stays, which lets openjpeg fill in box lengths once they are known.
OPJ_SIZE_T WriteFn(void* buf, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Stream*>(user);
    if (s->pos + n > s->out->size()) s->out->resize(s->pos + n);
    std::memcpy(s->out->data() + s->pos, buf, n);
    s->pos += n;
    return n;
}

void Quiet(const char*, void*) {}

// Gives openjpeg the address of s with no free function, so s stays the caller's. An input stream
// also needs its length, from which openjpeg tells how many bytes are left.
opj_stream_t* MakeStream(Stream& s, bool input) {
    opj_stream_t* st = Openjpeg().streamCreate(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (st == nullptr) return nullptr;
    Openjpeg().streamSetUserData(st, &s, nullptr);
    if (input) {
        Openjpeg().streamSetUserDataLength(st, s.in.size());
        Openjpeg().streamSetReadFunction(st, ReadFn);
    } else {
        Openjpeg().streamSetWriteFunction(st, WriteFn);
    }
    Openjpeg().streamSetSkipFunction(st, SkipFn);
    Openjpeg().streamSetSeekFunction(st, SeekFn);
    return st;
}

void Silence(opj_codec_t* codec) {
    Openjpeg().setErrorHandler(codec, Quiet, nullptr);
    Openjpeg().setWarningHandler(codec, Quiet, nullptr);
    Openjpeg().setInfoHandler(codec, Quiet, nullptr);
}

// Component c at picture pixel (x, y), scaled to 8 bits.
uint8_t ComponentAt(const opj_image_comp_t& c, uint32_t x, uint32_t y) {
    const uint32_t dx = c.dx ? c.dx : 1, dy = c.dy ? c.dy : 1;
    // A subsampled component holds one sample for dx by dy pixels: with dx = 2, pixel 5 reads
    // column 2. The min repeats the last sample where the component ends before the picture does.
    const uint32_t cx = std::min<uint32_t>(x / dx, c.w ? c.w - 1 : 0);
    const uint32_t cy = std::min<uint32_t>(y / dy, c.h ? c.h - 1 : 0);
    int64_t v = c.data[static_cast<size_t>(cy) * c.w + cx];
    // A precision of 0 is read as 8. Signed samples lie around zero, so half the range is added:
    // at 8 bits -128 becomes 0 and 127 becomes 255.
    const uint32_t prec = c.prec == 0 ? 8 : std::min<uint32_t>(c.prec, 31);
    if (c.sgnd) v += int64_t{1} << (prec - 1);
    const int64_t max = (int64_t{1} << prec) - 1;
    v = std::clamp<int64_t>(v, 0, max);
    // Scales and rounds down: 2048 at 12 bits gives 2048 * 255 / 4095 = 127. The 64-bit type keeps
    // the product from overflowing at 31 bits.
    return static_cast<uint8_t>(prec == 8 ? v : v * 255 / max);
}

// The colour components in order: those the file does not mark as opacity, at most four.
std::vector<const opj_image_comp_t*> ColourComponents(const opj_image_t& img) {
    std::vector<const opj_image_comp_t*> colours;
    // The pointers lead into img, so the list may be used only while the image lives.
    for (uint32_t i = 0; i < img.numcomps && colours.size() < 4; ++i) {
        if (img.comps[i].alpha == 0) colours.push_back(&img.comps[i]);
    }
    return colours;
}

bool Usable(const opj_image_comp_t& c) { return c.data != nullptr && c.w != 0 && c.h != 0; }

// Sizes and components are checked before newdib, because the pixel loop reads the samples without
// further tests and dib sizes are int32_t.
bool Fill(const opj_image_t& img, dib& d, bool cmyk_back) {
    const uint32_t w = img.x1 - img.x0, h = img.y1 - img.y0;
    const std::vector<const opj_image_comp_t*> comps = ColourComponents(img);
    const auto n = static_cast<uint32_t>(comps.size());
    if (n == 0 || w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    for (const opj_image_comp_t* c : comps) {
        if (!Usable(*c)) return false;
    }
    // Four colours count as CMYK unless the file says sRGB. In that case the first three make the
    // picture and the fourth is left to OpacityComponent.
    const bool cmyk = n >= 4 && img.color_space != OPJ_CLRSPC_SRGB;
    newdib(d, static_cast<int32_t>(w), static_cast<int32_t>(h), cmyk && cmyk_back ? 32 : 24);
    if (d.poi == nullptr) return false;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = d.TopRow(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < w; ++x) {
            // With one or two colours the first is taken as grey; an unmarked second one is what
            // OpacityComponent picks up.
            if (n < 3) {
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = ComponentAt(*comps[0], x, y);
            } else if (!cmyk) {
                dst[3 * x] = ComponentAt(*comps[2], x, y);
                dst[3 * x + 1] = ComponentAt(*comps[1], x, y);
                dst[3 * x + 2] = ComponentAt(*comps[0], x, y);
            } else {
                const uint8_t c = ComponentAt(*comps[0], x, y), m = ComponentAt(*comps[1], x, y),
                              yy = ComponentAt(*comps[2], x, y), k = ComponentAt(*comps[3], x, y);
                if (cmyk_back) {
                    dst[4 * x] = c, dst[4 * x + 1] = m, dst[4 * x + 2] = yy, dst[4 * x + 3] = k;
                } else {
                    // Black scales down what each ink lets through: m = 55 and k = 55 give green
                    // 200 * 200 / 255 = 156.
                    const int kk = 255 - k;
                    dst[3 * x] = static_cast<uint8_t>((255 - yy) * kk / 255);
                    dst[3 * x + 1] = static_cast<uint8_t>((255 - m) * kk / 255);
                    dst[3 * x + 2] = static_cast<uint8_t>((255 - c) * kk / 255);
                }
            }
        }
    }
    return true;
}

// The opacity component: the one the file marks so, else one beyond the colours of its space (a
// second of grey, a fourth of RGB, a fifth of CMYK), which a PDF picture may carry unmarked.
const opj_image_comp_t* OpacityComponent(const opj_image_t& img) {
    // A marked component wins, whatever its index and the number of components.
    for (uint32_t i = 0; i < img.numcomps; ++i) {
        if (img.comps[i].alpha != 0) return &img.comps[i];
    }
    const uint32_t n = img.numcomps;
    // Four components without the sRGB mark are not counted here, since Fill reads the fourth as
    // black.
    const bool extra = n == 2 || n == 5 || (n == 4 && img.color_space == OPJ_CLRSPC_SRGB);
    return extra ? &img.comps[n - 1] : nullptr;
}

// The opacity of every pixel at 8 bits, rows top-down; empty without an opacity component.
std::vector<uint8_t> OpacityPlane(const opj_image_t& img) {
    const opj_image_comp_t* a = OpacityComponent(img);
    if (a == nullptr || !Usable(*a)) return {};
    // The plane has the size of the picture Fill made, so entry y * w + x belongs to pixel (x, y).
    // Decode calls this after its size checks, which bound the allocation.
    const uint32_t w = img.x1 - img.x0, h = img.y1 - img.y0;
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) plane[static_cast<size_t>(y) * w + x] = ComponentAt(*a, x, y);
    }
    return plane;
}

// Decodes into d, and the opacity into alpha when asked for.
bool Decode(Input in, dib& d, bool cmyk_back, std::vector<uint8_t>* alpha) {
    if (in.size() < 4 || !Openjpeg().complete) return false;
    // A bare codestream starts with FF 4F; other input goes to the JP2 decoder, which fails on its
    // own if the boxes are not there.
    const bool codestream = in[0] == 0xFF && in[1] == 0x4F;
    Stream s{in};
    opj_stream_t* stream = MakeStream(s, true);
    if (stream == nullptr) return false;
    opj_codec_t* codec = Openjpeg().createDecompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_image_t* image = nullptr;
    bool ok = false;
    if (codec != nullptr) {
        Silence(codec);
        opj_dparameters_t params;
        Openjpeg().setDefaultDecoderParameters(&params);
        if (Openjpeg().setupDecoder(codec, &params) && Openjpeg().readHeader(stream, codec, &image) && image != nullptr) {
            // The order of the tests matters: the size claimed by the header is held against the
            // limits before decode makes room for the samples. Three components count as 12 bytes
            // a pixel. The picture is filled only after endDecompress has succeeded too.
            const uint64_t pixels = static_cast<uint64_t>(image->x1 - image->x0) * (image->y1 - image->y0);
            // openjpeg keeps 32 bits a sample while it decodes.
            if (image->x1 > image->x0 && image->y1 > image->y0 && pixels <= kMaxDibPixels &&
                DecodedPictureFits(image->x1 - image->x0, image->y1 - image->y0, 4ull * std::max<OPJ_UINT32>(image->numcomps, 1)) &&
                Openjpeg().decode(codec, stream, image) && Openjpeg().endDecompress(codec, stream))
                ok = Fill(*image, d, cmyk_back);
            if (ok && alpha != nullptr) *alpha = OpacityPlane(*image);
        }
    }
    // Success and failure both come through here, hence the null tests. The stream goes last,
    // while s is still alive on this frame.
    if (image != nullptr) Openjpeg().imageDestroy(image);
    if (codec != nullptr) Openjpeg().destroyCodec(codec);
    Openjpeg().streamDestroy(stream);
    return ok;
}

}  // namespace

bool ReadJp2(Input in, dib& d, bool cmyk_back) { return Decode(in, d, cmyk_back, nullptr); }

namespace {

// Codes an image whose components are filled; takes the image over.
bool EncodeImage(opj_image_t* image, int32_t width, int32_t height, int32_t quality, Bytes& out) {
    opj_cparameters_t params;
    Openjpeg().setDefaultEncoderParameters(&params);
    // One quality layer is written, and cp_disto_alloc makes openjpeg size it by the ratio in
    // tcp_rates[0].
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    params.tcp_rates[0] = Jpeg2000RatioOf(quality);
    // The ratio counts the file's boxes and headers too: a small picture would give them most of
    // its bytes and keep a few blocks of colour. The samples get the ratio asked for.
    constexpr double kHeaderBytes = 200;
    // A 100 x 100 picture of three components has 30000 raw bytes. Ratio 100 would leave 300 bytes
    // for the file; the extra 200 make it 500, so the ratio passed on is 60. A ratio of 0,
    // lossless, skips this step.
    if (params.tcp_rates[0] > 1) {
        const double raw = static_cast<double>(width) * height * std::max<OPJ_UINT32>(image->numcomps, 1);
        params.tcp_rates[0] = static_cast<float>(raw / (raw / params.tcp_rates[0] + kHeaderBytes));
        if (params.tcp_rates[0] <= 1) params.tcp_rates[0] = 0;  // as large as lossless: lossless
    }
    // The colour transform is for red, green and blue only.
    params.tcp_mct = image->numcomps == 3 ? 1 : 0;
    params.numresolution = 1;
    // Adds resolutions while the halved sides stay at 8 or more, up to 6. A side of 100 goes 50,
    // 25, 12 and would then fall to 6, so it gets 4; a 10 x 10 picture keeps 1.
    while (params.numresolution < 6 && (width >> params.numresolution) >= 8 && (height >> params.numresolution) >= 8)
        ++params.numresolution;
    out.clear();
    // Setting out switches the callbacks to writing; out was just cleared, so position 0 is the
    // start of the file.
    Stream s{{}, &out};
    opj_codec_t* codec = Openjpeg().createCompress(OPJ_CODEC_JP2);
    opj_stream_t* stream = codec ? MakeStream(s, false) : nullptr;
    bool ok = false;
    if (codec != nullptr && stream != nullptr) {
        Silence(codec);
        ok = Openjpeg().setupEncoder(codec, &params, image) && Openjpeg().startCompress(codec, image, stream) &&
             Openjpeg().encode(codec, stream) && Openjpeg().endCompress(codec, stream);
    }
    if (stream != nullptr) Openjpeg().streamDestroy(stream);
    if (codec != nullptr) Openjpeg().destroyCodec(codec);
    // The image is destroyed after a failure as well, so callers must not touch it once they have
    // passed it in.
    Openjpeg().imageDestroy(image);
    return ok && !out.empty();
}

// Makes an image of unsigned 8-bit components at full size, at most four. The caller fills the
// samples and then hands it to EncodeImage, which frees it.
opj_image_t* NewImage(int32_t width, int32_t height, int32_t components) {
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    const OPJ_COLOR_SPACE space = components == 1 ? OPJ_CLRSPC_GRAY : (components == 4 ? OPJ_CLRSPC_CMYK : OPJ_CLRSPC_SRGB);
    opj_image_t* image = Openjpeg().imageCreate(static_cast<OPJ_UINT32>(components), parms, space);
    if (image == nullptr) return nullptr;
    // imageCreate takes the component sizes but not the extent of the picture, which the encoder
    // needs as well.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    return image;
}

}  // namespace

bool WriteJp2(const dib& d, int32_t quality, Bytes& out) {
    if (!Openjpeg().complete) return false;
    FlatPicture f;
    if (!Flatten(d, f)) return false;
    opj_image_t* image = NewImage(f.width, f.height, 3);
    if (image == nullptr) return false;
    const size_t n = static_cast<size_t>(f.width) * f.height;
    for (size_t i = 0; i < n; ++i) {
        RGBQUAD q;
        // An index beyond the palette takes entry 0. RGBQUAD starts with blue, so the bytes of a
        // direct pixel are read as blue, green, red.
        if (f.indexed)
            q = f.palette[f.pixels[i] < f.palette.size() ? f.pixels[i] : 0];
        else
            q = RGBQUAD{f.pixels[3 * i], f.pixels[3 * i + 1], f.pixels[3 * i + 2], 0};
        image->comps[0].data[i] = q.rgbRed;
        image->comps[1].data[i] = q.rgbGreen;
        image->comps[2].data[i] = q.rgbBlue;
    }
    std::vector<uint8_t>().swap(f.pixels);  // openjpeg holds its own copy from here on
    return EncodeImage(image, f.width, f.height, quality, out);
}

bool WriteJp2Samples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                     int32_t quality, Bytes& out) {
    // Samples are interleaved and rows have no padding. One component is grey, three are RGB, four
    // are CMYK; bytes beyond the needed length are ignored.
    if (width < 1 || height < 1 || (components != 1 && components != 3 && components != 4)) return false;
    if (!Openjpeg().complete) return false;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (samples.size() < n * static_cast<size_t>(components)) return false;
    opj_image_t* image = NewImage(width, height, components);
    if (image == nullptr) return false;
    for (size_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < components; ++c) image->comps[c].data[i] = samples[i * components + static_cast<size_t>(c)];
    return EncodeImage(image, width, height, quality, out);
}

}  // namespace halvora::dibcodec

namespace halvora {

// Clearing alpha first means that a failed read and a picture without opacity both leave it empty;
// the return value tells them apart.
bool ReadJp2WithOpacity(std::span<const uint8_t> in, dib& d, bool cmyk_back, std::vector<uint8_t>& alpha) {
    alpha.clear();
    return dibcodec::Decode(in, d, cmyk_back, &alpha);
}

}  // namespace halvora
