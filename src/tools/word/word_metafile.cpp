// libwmf's gd device draws the metafile and hands it over as PNG bytes in memory (its own image
// cannot be freed from outside the library); the dib module decodes them.
#include "tools/word/word_metafile.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/lazy_libwmf.h"

#include <vector>

namespace halvora::word {

namespace {

// The largest side of a played metafile, so that a file's bounds cannot ask for huge bitmaps.
constexpr int32_t kMaxSide = 8192;

int Collect(void* context, char* buffer, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    if (length > 0) out->insert(out->end(), buffer, buffer + length);
    return length;
}

class Api {
public:
    Api() {
        if (!wmf_.complete) return;
        wmfAPI_Options options{};
        options.function = wmf_.gdFunction;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_.apiCreate(&api_, flags, &options) != wmf_E_None) api_ = nullptr;
    }
    ~Api() {
        if (!api_) return;
        if (opened_) wmf_.memClose(api_);
        wmf_.apiDestroy(api_);
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;
    wmfAPI* get() const { return api_; }
    const LibwmfFunctions& functions() const { return wmf_; }
    bool Open(std::span<const uint8_t> bytes) {
        opened_ = wmf_.memOpen(api_, const_cast<unsigned char*>(bytes.data()), static_cast<long>(bytes.size())) == wmf_E_None;
        return opened_;
    }

private:
    const LibwmfFunctions& wmf_ = Libwmf();
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

}  // namespace

bool MetafileToDib(std::span<const uint8_t> metafile, int32_t width, int32_t height, dib& out) {
    out.Release();
    if (metafile.empty() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    Api api;
    if (!api.get() || !api.Open(metafile)) return false;
    wmfD_Rect bbox{};
    if (api.functions().scan(api.get(), 0, &bbox) != wmf_E_None) return false;
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    if (!(device->flags & WMF_GD_SUPPORTS_PNG)) return false;
    std::vector<uint8_t> png;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = Collect;
    device->bbox = bbox;
    device->width = static_cast<unsigned int>(width);
    device->height = static_cast<unsigned int>(height);
    if (api.functions().play(api.get(), 0, &bbox) != wmf_E_None || png.empty()) return false;
    OpenDibFromMemory(out, png, kOpenByContent);
    if (!out.poi) return false;
    DepthUpTo(out, 24);
    return DibBitCount(out) == 24;
}

}  // namespace halvora::word
