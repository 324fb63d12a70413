// Generic, refinement and text region segments: their headers, the decoding procedure each
// calls, and where the region goes.
#include "pdf/file/bilevel/jbig2_arith_int.h"
#include "pdf/file/bilevel/jbig2_generic.h"
#include "pdf/file/bilevel/jbig2_segments.h"
#include "pdf/file/bilevel/jbig2_text_region.h"
#include "pdf/file/bilevel/mmr_decoder.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr size_t kRegionInfoSize = 17;

void CheckRegionSize(Jbig2State& state, const Jbig2RegionInfo& info) { state.Spend(info.width, info.height); }

}  // namespace

std::optional<Jbig2UnknownLengthEnd> FindGenericRegionEnd(std::span<const uint8_t> data) {
    if (data.size() < kRegionInfoSize + 1) return std::nullopt;
    const uint8_t flags = data[kRegionInfoSize];
    const bool mmr = flags & 1;
    const int gb_template = flags >> 1 & 3;
    const size_t start = kRegionInfoSize + 1 + (mmr ? 0 : gb_template == 0 ? 8 : 2);
    const uint8_t first = mmr ? 0x00 : 0xFF, second = mmr ? 0x00 : 0xAC;
    for (size_t i = start; i + 6 <= data.size(); ++i) {
        if (data[i] == first && data[i + 1] == second) {
            const uint32_t rows = static_cast<uint32_t>(data[i + 2]) << 24 | static_cast<uint32_t>(data[i + 3]) << 16 |
                                  static_cast<uint32_t>(data[i + 4]) << 8 | data[i + 5];
            return Jbig2UnknownLengthEnd{static_cast<uint32_t>(i + 6), rows};
        }
    }
    return std::nullopt;
}

void DecodeGenericRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data,
                                std::optional<uint32_t> rows) {
    Jbig2Reader in(data);
    Jbig2RegionInfo info = ReadRegionInfo(in);
    if (rows) info.height = *rows;
    const uint8_t flags = in.U8();
    const bool mmr = flags & 1;
    GenericRegionParams gp;
    gp.gb_template = flags >> 1 & 3;
    gp.tpgdon = (flags & 0xF8) != 0;
    if (!mmr) {
        const int pairs = gp.gb_template == 0 ? 4 : 1;
        for (int i = 0; i < 2 * pairs; ++i) gp.at[static_cast<size_t>(i)] = in.S8();
    }
    CheckRegionSize(state, info);
    BilevelBitmap bitmap;
    if (mmr) {
        size_t consumed = 0;
        bitmap = DecodeMmrToBitmap(in.Rest(), static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), consumed);
    } else {
        bitmap = BilevelBitmap(static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), 0);
        std::vector<MqContext> contexts(kGenericContextCount);
        MqDecoder mq(in.Rest());
        DecodeGenericRegion(mq, contexts, bitmap, gp);
    }
    StoreRegion(state, h, info, std::move(bitmap));
}

void DecodeRefinementRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const Jbig2RegionInfo info = ReadRegionInfo(in);
    const uint8_t flags = in.U8();
    RefinementParams rp;
    rp.gr_template = flags & 1;
    rp.tpgron = flags >> 1 & 1;
    if (rp.gr_template == 0) {
        for (int8_t& a : rp.at) a = in.S8();
    }
    CheckRegionSize(state, info);
    // The reference is the intermediate region this segment refers to, else the page itself
    // where the region lies.
    BilevelBitmap page_part;
    for (const uint32_t ref : h.referred) {
        if (const Jbig2IntermediateRegion* r = state.FindIntermediateRegion(ref)) {
            rp.reference = &r->bitmap;
            break;
        }
    }
    if (!rp.reference) {
        if (!state.page) throw Jbig2Corrupt("refinement without a reference");
        page_part = CropBitmap(state.page->bitmap, info.x, info.y, static_cast<int32_t>(info.width),
                               static_cast<int32_t>(info.height));
        rp.reference = &page_part;
    }
    BilevelBitmap bitmap(static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), 0);
    std::vector<MqContext> contexts(kRefinementContextCount);
    MqDecoder mq(in.Rest());
    DecodeRefinementRegion(mq, contexts, bitmap, rp);
    StoreRegion(state, h, info, std::move(bitmap));
}

namespace {

struct TextTables {
    TextRegionHuffman huffman;
    HuffmanTable symbol_ids;
};

// The Huffman tables a text region's second flags word selects; custom ones come from the
// referred table segments in order.
void ChooseTextTables(Jbig2State& state, const Jbig2SegmentHeader& h, uint16_t flags, bool refine,
                      TextRegionHuffman& t) {
    std::vector<const HuffmanTable*> custom;
    for (const uint32_t ref : h.referred) {
        if (const Jbig2Table* table = state.FindTable(ref)) custom.push_back(&table->table);
    }
    size_t next = 0;
    auto pick = [&](int selector, std::initializer_list<int> standard) -> const HuffmanTable* {
        if (selector == 3 || (standard.size() == 1 && selector == 1)) {
            if (next >= custom.size()) throw Jbig2Corrupt("custom Huffman table missing");
            return custom[next++];
        }
        if (static_cast<size_t>(selector) >= standard.size()) throw Jbig2Corrupt("reserved Huffman table selection");
        return &HuffmanTable::Standard(standard.begin()[selector]);
    };
    t.fs = pick(flags & 3, {6, 7});
    t.ds = pick(flags >> 2 & 3, {8, 9, 10});
    t.dt = pick(flags >> 4 & 3, {11, 12, 13});
    if (refine) {
        t.rdw = pick(flags >> 6 & 3, {14, 15});
        t.rdh = pick(flags >> 8 & 3, {14, 15});
        t.rdx = pick(flags >> 10 & 3, {14, 15});
        t.rdy = pick(flags >> 12 & 3, {14, 15});
        t.rsize = pick(flags >> 14 & 1, {1});
    }
}

}  // namespace

void DecodeTextRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const Jbig2RegionInfo info = ReadRegionInfo(in);
    const uint16_t flags = in.U16();
    TextRegionParams p;
    p.width = static_cast<int32_t>(std::min<uint32_t>(info.width, INT32_MAX));
    p.height = static_cast<int32_t>(std::min<uint32_t>(info.height, INT32_MAX));
    p.huffman = flags & 1;
    p.refine = flags >> 1 & 1;
    p.log_strips = flags >> 2 & 3;
    p.ref_corner = flags >> 4 & 3;
    p.transposed = flags >> 6 & 1;
    p.combination = flags >> 7 & 3;
    p.default_pixel = flags >> 9 & 1;
    p.ds_offset = (flags >> 10 & 0x1F) >= 16 ? static_cast<int32_t>(flags >> 10 & 0x1F) - 32 : flags >> 10 & 0x1F;
    p.r_template = flags >> 15 & 1;
    const uint16_t huffman_flags = p.huffman ? in.U16() : 0;
    if (p.refine && p.r_template == 0) {
        for (int8_t& a : p.r_at) a = in.S8();
    }
    p.instances = in.U32();
    CheckRegionSize(state, info);

    std::vector<Jbig2Symbol> symbols;
    for (const uint32_t ref : h.referred) {
        if (const Jbig2SymbolDictionary* d = state.FindSymbolDictionary(ref)) {
            symbols.insert(symbols.end(), d->symbols.begin(), d->symbols.end());
        }
    }
    BilevelBitmap region;
    if (p.huffman) {
        TextRegionHuffman tables;
        ChooseTextTables(state, h, huffman_flags, p.refine, tables);
        const HuffmanTable ids = ReadSymbolIdTable(in, static_cast<uint32_t>(symbols.size()));
        tables.symbol_ids = &ids;
        region = DecodeTextRegion(state, p, symbols, nullptr, nullptr, &in, &tables);
    } else {
        const int code_length = CeilLog2(symbols.size());
        if (code_length > ArithIaidDecoder::kMaxCodeLength) throw Jbig2Corrupt("too many symbols");
        TextRegionArith arith(code_length);
        MqDecoder mq(in.Rest());
        region = DecodeTextRegion(state, p, symbols, &mq, &arith, nullptr, nullptr);
    }
    StoreRegion(state, h, info, std::move(region));
}

}  // namespace halvora
