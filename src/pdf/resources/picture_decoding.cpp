// LoadOnePicture: the stream of one picture record through its filters and decoders into a
// bitmap, or a form's content into a wrapped content block; then the colour corrections.
#include "pdf/resources/picture_decoding.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/filters/run_length_decode.h"
#include "pdf/file/page_content.h"
#include "pdf/resources/picture_budget.h"
#include "pdf/resources/picture_decoding_steps.h"
#include "platform/services.h"

#include <algorithm>

namespace halvora {

namespace picture_steps {

bool ApplyNamedFilters(Decoding& st, std::vector<uint8_t>& buf, const std::vector<std::string>& names,
                       int32_t early_change, const std::u16string& reason) {
    StreamFilterOptions options;
    options.early_change = early_change;
    const FilterChainResult r = ApplyStreamFilters(buf, names, options);
    if (r.status == FilterChainStatus::Decoded) return true;
    if (r.status == FilterChainStatus::Unsupported && st.ctx.progress != nullptr)
        st.ctx.progress->status(UnsupportedFilterLine(st.ctx.text_not_supported, r.filter, reason));
    return false;
}

void ApplyPreFilters(Decoding& st) {
    PictureDecodeFields& b = st.b;
    if (b.filterssetted && !st.sbuf.empty() && !b.filters.empty()) {
        const size_t count = b.filter != kImageFilterNone ? b.filters.size() - 1 : b.filters.size();
        const std::vector<std::string> names(b.filters.begin(), b.filters.begin() + static_cast<std::ptrdiff_t>(count));
        st.last_filter_applied = count == b.filters.size();
        if (!ApplyNamedFilters(st, st.sbuf, names, b.earlychange, st.ctx.text_picture_not_loaded)) {
            st.canload = false;
            std::vector<uint8_t>().swap(st.sbuf);
            return;
        }
    }
    if (b.filter == kImageFilterRunLength) {
        RunLengthdecode(st.sbuf);
        st.last_filter_applied = true;
        b.filter = kImageFilterNone;
    }
}

void WrapFormContent(Decoding& st) {
    PictureDecodeFields& b = st.b;
    // The pre-filter step may have applied every name already (a last name that is no image
    // filter, or a final RunLengthDecode); decoding it twice would garble the content.
    if (b.filterssetted && !b.filters.empty() && !st.sbuf.empty() && !st.last_filter_applied) {
        if (!ApplyNamedFilters(st, st.sbuf, {b.filters.back()}, b.earlychange, st.ctx.text_picture_not_loaded))
            return;
    }
    // Grouped forms too: split into the page they keep their matrix, box and graphics state;
    // only the transparency of the group is lost.
    std::string prefix = "q ";
    for (float v : b.matrix) prefix += FloatToStrPlain(v) + " ";
    prefix += "cm\r";
    prefix += FloatToStrPlain(b.bbox[0]) + " " + FloatToStrPlain(b.bbox[1]) + " " +
              FloatToStrPlain(b.bbox[2] - b.bbox[0]) + " " + FloatToStrPlain(b.bbox[3] - b.bbox[1]) + " re W* n\r";
    const std::string suffix = "\rQ\r";
    b.formpoi.clear();
    b.formpoi.reserve(prefix.size() + st.sbuf.size() + suffix.size());
    b.formpoi.insert(b.formpoi.end(), prefix.begin(), prefix.end());
    b.formpoi.insert(b.formpoi.end(), st.sbuf.begin(), st.sbuf.end());
    b.formpoi.insert(b.formpoi.end(), suffix.begin(), suffix.end());
    b.formlen = static_cast<int32_t>(std::min<size_t>(b.formpoi.size(), INT32_MAX));
}

// Step 2: the stream bytes at pos2, cut to what the file holds. A missing or zero /Length is
// taken from a scan for "endstream".
bool ReadStream(Decoding& st) {
    FileBuffer* fb = st.ctx.fb;
    if (fb == nullptr) return false;
    if (st.b.len <= 0) {
        fb->SetLexPos(st.b.pos2);
        st.b.len = StreamLengthByScan(*fb);
    }
    fb->SetLexPos(st.b.pos2);
    if (fb->ReadToken() != "stream") return false;
    const int64_t left = static_cast<int64_t>(fb->flen) - fb->fpos;
    if (left <= 0 || fb->fpos < 0 || st.b.len <= 0) return true;
    const int64_t n = std::min<int64_t>(st.b.len, left);
    st.sbuf.assign(fb->fi + fb->fpos, fb->fi + fb->fpos + n);
    return true;
}

}  // namespace picture_steps

using namespace picture_steps;

namespace {

void DecodeImage(Decoding& st) {
    PictureDecodeFields& b = st.b;
    // A JPEG 2000 stream carries its own depth, so its dictionary may leave /BitsPerComponent out.
    const bool depth_known = b.bpp > 0 || b.filter == kImageFilterJPX;
    if (!b.isimage || b.width <= 0 || b.height <= 0 || !depth_known || b.len <= 0) return;
    if (PictureOverBudget(b.width, b.height, b.FarbMODE, b.bpp, b.filter, static_cast<int64_t>(st.sbuf.size()))) {
        if (st.ctx.progress != nullptr)
            st.ctx.progress->status(u"The picture " + Latin1ToUtf16(std::to_string(b.obj)) + u" (" +
                                    Latin1ToUtf16(std::to_string(b.width)) + u" x " +
                                    Latin1ToUtf16(std::to_string(b.height)) +
                                    u" pixels) needs more memory than its data or the picture budget allows; it is shown as a grey box.");
        return;
    }
    switch (b.filter) {
        case kImageFilterDCT: LoadDCTPicture(b, st.sbuf, st.func.get(), st.ctx); break;
        case kImageFilterJPX: LoadJPXPicture(b, st.sbuf, st.ctx); break;
        case kImageFilterJBIG2: LoadJBIG2Picture(b, st.sbuf, st.ctx); break;
        case kImageFilterLZW: LoadLZWPicture(st); break;
        case kImageFilterFlate: LoadFlatePicture(st); break;
        case kImageFilterNone: LoadRawPicture(st); break;
        // One row or one column is a picture too: the save writes one-row bi-level pictures so.
        case kImageFilterCCITT: LoadCCITTPicture(b, st.sbuf); break;
        default: break;
    }
}

void ColourPostSteps(Decoding& st) {
    PictureDecodeFields& b = st.b;
    if (b.di.poi == nullptr) return;
    // DeviceN samples are still in sbuf for the filters that leave plain samples there.
    const bool samples = b.filter == kImageFilterNone || b.filter == kImageFilterFlate || b.filter == kImageFilterLZW;
    if (b.separationcolor && b.FarbMODE > 1 && samples) ApplyDeviceNTint(st);
    if (DibBitCount(b.di) > 8) return;
    if (b.separationcolor && b.FarbMODE == 1) ApplyTintPalette(st);
    if (!b.rpal.empty() && b.di.poi != nullptr && DibBitCount(b.di) <= 8) ApplyIndexedPalette(st);
}

}  // namespace

void LoadOnePicture(PictureDecodeFields& abild, PictureDecodeContext& ctx) {
    Decoding st{abild, ctx, nullptr, {}, {}, true, false};
    try {
        if (abild.readcolorspace && ctx.fb != nullptr) ReadPictureColorSpace(st);
    } catch (...) {
        // a damaged colour space keeps what was read
    }
    // Other readers leave such a picture out as well; any guess would paint a wrong square.
    if (!abild.unknowncolorspace.empty() && !abild.imagemask) {
        FreeDib(abild.di);
        if (!abild.unknowncolorspacereported && ctx.progress != nullptr) {
            ctx.progress->status(u"The color space " + Latin1ToUtf16(abild.unknowncolorspace) + u" is not supported. " +
                                 ctx.text_picture_not_loaded);
        }
        abild.unknowncolorspacereported = true;
        return;
    }
    if (ReadStream(st)) {
        ApplyPreFilters(st);
        if (st.canload) {
            if (abild.isform) WrapFormContent(st);
            try {
                DecodeImage(st);
            } catch (...) {
                FreeDib(abild.di);
            }
        }
    }
    try {
        ColourPostSteps(st);
    } catch (...) {
        // the bitmap keeps the colours it has
    }
}

}  // namespace halvora
