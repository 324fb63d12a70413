// Pattern dictionaries and halftone regions (T.88 6.6, 6.7): a gray-scale grid of pattern
// indexes, coded as bit planes, laid out on a skewed grid of patterns.
#include "pdf/file/bilevel/jbig2_arith_int.h"
#include "pdf/file/bilevel/jbig2_compose.h"
#include "pdf/file/bilevel/jbig2_generic.h"
#include "pdf/file/bilevel/jbig2_segments.h"
#include "pdf/file/bilevel/mmr_decoder.h"

#include <algorithm>

namespace halvora {

void DecodePatternDictionarySegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const uint8_t flags = in.U8();
    const bool mmr = flags & 1;
    const int gb_template = flags >> 1 & 3;
    const int32_t width = in.U8(), height = in.U8();
    const uint32_t gray_max = in.U32();
    const int64_t count = int64_t{gray_max} + 1;
    const int64_t total_width = count * width;
    state.Spend(total_width, height);
    BilevelBitmap collective;
    if (mmr) {
        size_t consumed = 0;
        collective = DecodeMmrToBitmap(in.Rest(), static_cast<int32_t>(total_width), height, consumed);
    } else {
        collective = BilevelBitmap(static_cast<int32_t>(total_width), height, 0);
        GenericRegionParams gp;
        gp.gb_template = gb_template;
        gp.at = {-width, 0, -3, -1, 2, -2, -2, -2};
        std::vector<MqContext> contexts(kGenericContextCount);
        MqDecoder mq(in.Rest());
        DecodeGenericRegion(mq, contexts, collective, gp);
    }
    Jbig2PatternDictionary dictionary;
    dictionary.segment = h.number;
    dictionary.patterns.reserve(static_cast<size_t>(std::min<int64_t>(count, 4096)));  // each pattern is charged below
    for (int64_t g = 0; g < count; ++g) {
        state.Spend(width, height);
        dictionary.patterns.push_back(CropBitmap(collective, g * width, 0, width, height));
    }
    state.pattern_dictionaries.push_back(std::move(dictionary));
}

namespace {

struct HalftoneGrid {
    uint32_t gw = 0, gh = 0;
    int32_t gx = 0, gy = 0;
    uint16_t rx = 0, ry = 0;
    // The top-left corner of the pattern in cell (m, n), m the row.
    int64_t X(int64_t m, int64_t n) const { return (int64_t{gx} + m * ry + n * rx) >> 8; }
    int64_t Y(int64_t m, int64_t n) const { return (int64_t{gy} + m * rx - n * ry) >> 8; }
};

// The cells whose pattern would fall wholly outside the region are not coded.
BilevelBitmap SkipCells(const HalftoneGrid& g, const BilevelBitmap& region, const BilevelBitmap& pattern) {
    BilevelBitmap skip(static_cast<int32_t>(g.gw), static_cast<int32_t>(g.gh), 0);
    for (int64_t m = 0; m < g.gh; ++m) {
        for (int64_t n = 0; n < g.gw; ++n) {
            const int64_t x = g.X(m, n), y = g.Y(m, n);
            if (x + pattern.width <= 0 || x >= region.width || y + pattern.height <= 0 || y >= region.height) {
                skip.Set(n, m, 1);
            }
        }
    }
    return skip;
}

// Decodes the bit planes most significant first and turns their Gray code into values.
std::vector<uint32_t> DecodeGrayValues(Jbig2State& state, Jbig2Reader& in, const HalftoneGrid& g, int bits, bool mmr,
                                       int gb_template, const BilevelBitmap* skip) {
    const int32_t w = static_cast<int32_t>(g.gw), h = static_cast<int32_t>(g.gh);
    std::vector<BilevelBitmap> planes(static_cast<size_t>(bits));
    GenericRegionParams gp;
    gp.gb_template = gb_template;
    gp.at = {gb_template <= 1 ? 3 : 2, -1, -3, -1, 2, -2, -2, -2};
    gp.skip = skip;
    std::vector<MqContext> contexts(mmr ? 0 : kGenericContextCount);
    MqDecoder mq;
    std::span<const uint8_t> rest = in.Rest();
    if (!mmr) mq.Start(rest);
    for (int j = bits - 1; j >= 0; --j) {
        state.Spend(w, h);
        BilevelBitmap& plane = planes[static_cast<size_t>(j)];
        if (mmr) {
            size_t consumed = 0;
            plane = DecodeMmrToBitmap(rest, w, h, consumed);
            rest = rest.subspan(std::min(consumed, rest.size()));
        } else {
            plane = BilevelBitmap(w, h, 0);
            DecodeGenericRegion(mq, contexts, plane, gp);
        }
        if (j < bits - 1) {
            const BilevelBitmap& above = planes[static_cast<size_t>(j) + 1];
            for (size_t i = 0; i < plane.bits.size(); ++i) plane.bits[i] ^= above.bits[i];
        }
    }
    std::vector<uint32_t> values(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int j = 0; j < bits; ++j) {
        const BilevelBitmap& plane = planes[static_cast<size_t>(j)];
        for (int32_t m = 0; m < h; ++m) {
            for (int32_t n = 0; n < w; ++n) {
                values[static_cast<size_t>(m) * static_cast<size_t>(w) + static_cast<size_t>(n)] |=
                    static_cast<uint32_t>(plane.Get(n, m)) << j;
            }
        }
    }
    return values;
}

}  // namespace

void DecodeHalftoneRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const Jbig2RegionInfo info = ReadRegionInfo(in);
    const uint8_t flags = in.U8();
    const bool mmr = flags & 1;
    const int gb_template = flags >> 1 & 3;
    const bool enable_skip = flags >> 3 & 1;
    const int combination = flags >> 4 & 7;
    const int default_pixel = flags >> 7 & 1;
    HalftoneGrid g;
    g.gw = in.U32();
    g.gh = in.U32();
    g.gx = in.S32();
    g.gy = in.S32();
    g.rx = in.U16();
    g.ry = in.U16();

    std::vector<const BilevelBitmap*> patterns;
    for (const uint32_t ref : h.referred) {
        if (const Jbig2PatternDictionary* d = state.FindPatternDictionary(ref)) {
            for (const BilevelBitmap& p : d->patterns) patterns.push_back(&p);
        }
    }
    if (patterns.empty()) throw Jbig2Corrupt("halftone region without patterns");
    state.Spend(info.width, info.height);
    BilevelBitmap region(static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), default_pixel);
    const int bits = CeilLog2(patterns.size());
    state.Spend(g.gw, g.gh);
    state.Work(uint64_t{g.gw} * g.gh * static_cast<uint64_t>(bits + 1));
    BilevelBitmap skip;
    if (enable_skip) skip = SkipCells(g, region, *patterns[0]);
    const std::vector<uint32_t> values =
        DecodeGrayValues(state, in, g, bits, mmr, gb_template, enable_skip ? &skip : nullptr);
    for (uint32_t m = 0; m < g.gh; ++m) {
        for (uint32_t n = 0; n < g.gw; ++n) {
            const uint32_t v = values[static_cast<size_t>(m) * g.gw + n];
            if (v >= patterns.size()) continue;  // no such pattern: nothing is drawn
            const BilevelBitmap& pattern = *patterns[v];
            state.Work(Jbig2ComposeWork(region, pattern));
            Jbig2Compose(region, pattern, g.X(m, n), g.Y(m, n), combination);
        }
    }
    StoreRegion(state, h, info, std::move(region));
}

}  // namespace halvora
