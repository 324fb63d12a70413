// Device samples of grey and CMYK pictures, read again from the file.
#include "pdf/resources/picture_device_samples.h"

#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/filters/predictor.h"
#include "pdf/resources/picture_decoding_steps.h"

#include <algorithm>

namespace halvora {

using namespace picture_steps;

namespace {

// Reads a grey or CMYK picture's stream again and returns its samples as one byte per component,
// without turning them into RGB. DeviceSampleComponents first decides whether the record
// qualifies; ReadDeviceSamples then runs ReadStream and ApplyPreFilters on a working record. JPEG
// and JPEG 2000 data goes through the picture library and FromCodedPicture, while Flate, LZW and
// raw data is used as unpacked. A step that fails ends in an empty result, and the caller's record
// stays unchanged.
uint64_t SampleBytes(const PictureDecodeFields& b, int32_t components) {
    return static_cast<uint64_t>(b.width) * static_cast<uint64_t>(b.height) * static_cast<uint64_t>(components);
}

// A coded picture (JPEG, JPEG 2000) to samples: 32-bit results are CMYK (bytes K, Y, M, C from
// JPEG, C, M, Y, K from JPEG 2000), 24-bit ones grey when the three channels are one.
bool FromCodedPicture(const dib& di, bool kymc, DeviceSamples& out) {
    const int32_t w = DibWidth(di), h = DibHeight(di), bits = DibBitCount(di);
    if (w != out.width || h != out.height) return false;
    // Four components need a 32-bit bitmap and one component a 24-bit one; any other pairing would
    // make the loop below step through the rows with the wrong pixel size.
    if ((out.components == 4) != (bits == 32) || (out.components == 1 && bits != 24)) return false;
    out.bytes.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(out.components));
    uint8_t* d = out.bytes.data();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            if (out.components == 1) {
                *d++ = row[3 * x];
                continue;
            }
            // Output is in the order C, M, Y, K: JPEG bytes 10, 20, 30, 40 (K, Y, M, C) become 40,
            // 30, 20, 10.
            for (int c = 0; c < 4; ++c) *d++ = row[4 * x + (kymc ? 3 - c : c)];
        }
    }
    return true;
}

}  // namespace

int32_t DeviceSampleComponents(const PictureDecodeFields& b) {
    if (!b.isimage || b.isform || b.imagemask || b.separationcolor || b.labcolor || !b.rpal.empty() ||
        b.ikind != 0 || !b.unknowncolorspace.empty() || b.width <= 0 || b.height <= 0)
        return 0;
    // FarbMODE doubles as the component count here, so it can be returned as it is.
    if (b.FarbMODE != 1 && b.FarbMODE != 4) return 0;
    switch (b.filter) {
        case kImageFilterDCT:
        case kImageFilterJPX: break;
        case kImageFilterFlate:
        case kImageFilterLZW:
        case kImageFilterNone:
            // These filters yield bare samples, which are later taken as one byte each; coded
            // pictures are checked by their bitmap's depth instead.
            if (b.bpp != 8) return 0;
            break;
        default: return 0;
    }
    return b.FarbMODE;
}

std::optional<DeviceSamples> ReadDeviceSamples(const PictureDecodeFields& fields, PictureDecodeContext& ctx) {
    const int32_t components = DeviceSampleComponents(fields);
    if (components == 0 || ctx.fb == nullptr) return std::nullopt;
    PictureDecodeFields b;  // a working copy: the steps change filter codes and lengths
    b.pos2 = fields.pos2, b.len = fields.len, b.filter = fields.filter, b.filters = fields.filters;
    b.filterssetted = fields.filterssetted, b.earlychange = fields.earlychange;
    Decoding st{b, ctx, nullptr, {}, {}, true, false};
    // ReadStream moves the shared lexer, so its position is put back before the result is tested,
    // on failure too.
    const int32_t saved = ctx.fb->GetLexPos();
    const bool read = ReadStream(st);
    ctx.fb->SetLexPos(saved);
    if (!read) return std::nullopt;
    ApplyPreFilters(st);
    if (!st.canload || st.sbuf.empty()) return std::nullopt;
    DeviceSamples out;
    out.width = fields.width, out.height = fields.height, out.components = components;
    if (b.filter == kImageFilterDCT || b.filter == kImageFilterJPX) {
        DibSettings settings = ctx.dib_settings;
        settings.SetJPEGWantCMYK(1);
        settings.jpeg_adobe_inverted = false;
        // Set whatever the context says, because a CMYK picture is accepted only as a 32-bit
        // bitmap.
        settings.SetJPEG2000GetBackCMYK();
        dib di;
        OpenDibFromMemory(di, st.sbuf, b.filter == kImageFilterDCT ? kOpenJpeg : kOpenJpeg2000, settings);
        if (di.poi == nullptr && b.filter == kImageFilterDCT && st.sbuf.size() > 1)
            OpenDibFromMemory(di, std::span<const uint8_t>(st.sbuf.data(), st.sbuf.size() - 1), kOpenJpeg, settings);
        if (di.poi == nullptr || !FromCodedPicture(di, b.filter == kImageFilterDCT, out)) return std::nullopt;
    } else {
        if (b.filter == kImageFilterFlate && FlateDecode(st.sbuf) != FilterResult::Decoded) return std::nullopt;
        if (b.filter == kImageFilterLZW && LzwDecodeBuffer(st.sbuf, b.earlychange) == FilterResult::TooLarge)
            return std::nullopt;
        // The predictor values come from the caller's record, since the working copy holds only
        // defaults for them.
        if (fields.predictor > 0)
            st.sbuf.resize(depredict(st.sbuf, fields.predictor, fields.prebits, fields.precolumns, fields.precolors));
        // Short data would leave part of the picture undefined: such a picture stays as it is.
        const uint64_t need = SampleBytes(fields, components);
        // A 100 x 50 CMYK picture needs 20000 bytes: 19999 are refused, and anything beyond 20000
        // is cut off.
        if (st.sbuf.size() < need) return std::nullopt;
        st.sbuf.resize(static_cast<size_t>(need));
        out.bytes = std::move(st.sbuf);
    }
    if (fields.decodeinvert)
        for (uint8_t& v : out.bytes) v = static_cast<uint8_t>(255 - v);
    return out;
}

}  // namespace halvora
