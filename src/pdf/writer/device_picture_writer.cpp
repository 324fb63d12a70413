// Grey and CMYK pictures recoded in their own colour space.
#include "pdf/writer/device_picture_writer.h"

#include "model/document_state.h"
#include "pdf/resources/picture_device_samples.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "pdf/writer/save_in_progress.h"
#include "platform/dib/dib_sample_coding.h"

#include <algorithm>

namespace halvora {

namespace {

// Area averaging into nw x nh: every source pixel counts once, so thin lines fade rather than
// vanish or alias. Both sizes shrink or stay.
std::vector<uint8_t> Reduced(const std::vector<uint8_t>& src, int32_t w, int32_t h, int32_t comps, int32_t nw,
                             int32_t nh) {
    std::vector<uint8_t> out(static_cast<size_t>(nw) * static_cast<size_t>(nh) * static_cast<size_t>(comps));
    std::vector<uint32_t> sums(static_cast<size_t>(nw) * static_cast<size_t>(comps));
    std::vector<uint32_t> counts(static_cast<size_t>(nw));
    std::vector<int32_t> column(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) column[x] = static_cast<int32_t>(static_cast<int64_t>(x) * nw / w);
    int32_t y = 0;
    for (int32_t ny = 0; ny < nh; ++ny) {
        const auto end = static_cast<int32_t>(static_cast<int64_t>(ny + 1) * h / nh);
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        const int32_t stop = std::min(std::max(end, y + 1), h);
        for (; y < stop; ++y) {
            const uint8_t* row = src.data() + static_cast<size_t>(y) * w * comps;
            for (int32_t x = 0; x < w; ++x) {
                const size_t to = static_cast<size_t>(column[x]);
                ++counts[to];
                for (int32_t c = 0; c < comps; ++c) sums[to * comps + c] += row[static_cast<size_t>(x) * comps + c];
            }
        }
        uint8_t* dst = out.data() + static_cast<size_t>(ny) * nw * comps;
        for (int32_t x = 0; x < nw; ++x) {
            const uint32_t n = std::max(counts[x], 1u);
            for (int32_t c = 0; c < comps; ++c)
                dst[static_cast<size_t>(x) * comps + c] = static_cast<uint8_t>((sums[static_cast<size_t>(x) * comps + c] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace

void ShrinkTargetSize(const SaveInputs& in, int32_t& w, int32_t& h) {
    if (!in.shrinkpdfnow) return;
    auto set = [&](int64_t nw, int64_t nh) {
        w = static_cast<int32_t>(std::max<int64_t>(nw, 1));
        h = static_cast<int32_t>(std::max<int64_t>(nh, 1));
    };
    if (in.reducerate > 0 && in.reducerate < 100) set(int64_t{w} * in.reducerate / 100, int64_t{h} * in.reducerate / 100);
    if (in.limitpicwidth && in.maxpicwidth > 0) {
        const int64_t max = in.maxpicwidth;
        if (w > max) set(max, int64_t{h} * max / w);
        if (h > max) set(int64_t{w} * max / h, max);
    }
}

bool WriteDevicePictureObject(DocumentState& doc, SaveInProgress& save, const TBild& b, std::string_view extra) {
    std::optional<DeviceSamples> samples = ReadDeviceSamples(doc, b);
    if (!samples) return false;
    int32_t w = samples->width, h = samples->height;
    ShrinkTargetSize(doc.saveinputs, w, h);
    if (w < samples->width || h < samples->height) {
        samples->bytes = Reduced(samples->bytes, samples->width, samples->height, samples->components, w, h);
        samples->width = w, samples->height = h;
    }
    const SaveInputs& in = doc.saveinputs;
    // JPEG 2000 needs at least 20 pixels each way, as for true colour.
    const bool jpx = in.TrueColorPics == 0 && w >= 20 && h >= 20;
    std::vector<uint8_t> coded;
    if (!EncodeDeviceSamples(samples->bytes, w, h, samples->components, jpx ? DibFileType::Jp2 : DibFileType::Jpg,
                             in.dibsettings, coded))
        return false;
    const char* space = samples->components == 4 ? "/DeviceCMYK" : "/DeviceGray";
    WriteImageObject(save, w, h, 8,
                     "/Length " + std::to_string(coded.size()) + " /ColorSpace " + space + " /Filter " +
                         (jpx ? "/JPXDecode" : "/DCTDecode") + std::string(extra),
                     std::string_view(reinterpret_cast<const char*>(coded.data()), coded.size()));
    return true;
}

}  // namespace halvora
