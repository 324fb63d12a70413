// Text regions: the strip loop of T.88 6.4.5 with the reference-corner placement rules.
#include "pdf/file/bilevel/jbig2_text_region.h"

#include "pdf/file/bilevel/jbig2_compose.h"

#include <algorithm>

namespace halvora {

namespace {

enum Corner : int { kBottomLeft = 0, kTopLeft = 1, kBottomRight = 2, kTopRight = 3 };

using ArithMember = ArithIntDecoder TextRegionArith::*;
using TableMember = const HuffmanTable* TextRegionHuffman::*;

constexpr int64_t kCoordinateLimit = int64_t{1} << 40;  // far outside any region; no overflow

class TextRegionDecoder {
public:
    TextRegionDecoder(Jbig2State& state, const TextRegionParams& p, std::span<const Jbig2Symbol> symbols, MqDecoder* mq,
                      TextRegionArith* arith, Jbig2Reader* in, const TextRegionHuffman* tables)
        : state_(state), p_(p), symbols_(symbols), mq_(mq), arith_(arith), in_(in), tables_(tables) {}

    BilevelBitmap Decode();

private:
    std::optional<int32_t> Int(ArithMember a, TableMember t) {
        if (!p_.huffman) return (arith_->*a).Decode(*mq_);
        const HuffmanTable* table = tables_->*t;
        if (!table) throw Jbig2Corrupt("Huffman table missing");
        return table->Decode(*in_);
    }
    int32_t Required(ArithMember a, TableMember t) {
        const std::optional<int32_t> v = Int(a, t);
        if (!v) throw Jbig2Corrupt("out-of-band value where a number belongs");
        return *v;
    }
    uint32_t SymbolId();
    Jbig2Symbol InstanceBitmap(uint32_t id);
    void Place(BilevelBitmap& region, const BilevelBitmap& symbol, int64_t& curs, int64_t t);

    Jbig2State& state_;
    const TextRegionParams& p_;
    std::span<const Jbig2Symbol> symbols_;
    MqDecoder* mq_;
    TextRegionArith* arith_;
    Jbig2Reader* in_;
    const TextRegionHuffman* tables_;
    std::vector<MqContext> own_refinement_contexts_;
};

uint32_t TextRegionDecoder::SymbolId() {
    if (!p_.huffman) return arith_->iaid.Decode(*mq_);
    if (tables_->symbol_ids) return static_cast<uint32_t>(tables_->symbol_ids->Decode(*in_).value_or(0));
    return in_->Bits(tables_->id_bits);
}

Jbig2Symbol TextRegionDecoder::InstanceBitmap(uint32_t id) {
    if (id >= symbols_.size() || !symbols_[id]) throw Jbig2Corrupt("symbol ID past the symbols");
    const Jbig2Symbol& symbol = symbols_[id];
    const int refine =
        p_.refine ? (p_.huffman ? static_cast<int>(in_->Bit()) : Required(&TextRegionArith::iari, nullptr)) : 0;
    if (!refine) return symbol;
    const int64_t rdw = Required(&TextRegionArith::iardw, &TextRegionHuffman::rdw);
    const int64_t rdh = Required(&TextRegionArith::iardh, &TextRegionHuffman::rdh);
    const int64_t rdx = Required(&TextRegionArith::iardx, &TextRegionHuffman::rdx);
    const int64_t rdy = Required(&TextRegionArith::iardy, &TextRegionHuffman::rdy);
    const int64_t dx = (rdw >> 1) + rdx, dy = (rdh >> 1) + rdy;
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) throw Jbig2Corrupt("offset too large");
    const int64_t width = symbol->width + rdw, height = symbol->height + rdh;
    if (!p_.huffman) {
        return std::make_shared<BilevelBitmap>(DecodeRefinedSymbol(state_, *mq_, arith_->refinement, *symbol, width,
                                                                   height, static_cast<int32_t>(dx),
                                                                   static_cast<int32_t>(dy), p_.r_template, p_.r_at));
    }
    // Huffman-coded regions carry each refinement as its own arithmetic data of a given size.
    const int32_t size = Required(&TextRegionArith::iardw, &TextRegionHuffman::rsize);
    if (size < 0) throw Jbig2Corrupt("negative bitmap size");
    MqDecoder local(in_->Bytes(static_cast<size_t>(size)));
    std::vector<MqContext>* contexts = arith_ ? &arith_->refinement : &own_refinement_contexts_;
    if (contexts->size() != kRefinementContextCount) contexts->assign(kRefinementContextCount, {});
    return std::make_shared<BilevelBitmap>(DecodeRefinedSymbol(state_, local, *contexts, *symbol, width, height,
                                                               static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                                               p_.r_template, p_.r_at));
}

void TextRegionDecoder::Place(BilevelBitmap& region, const BilevelBitmap& symbol, int64_t& curs, int64_t t) {
    const int64_t wi = symbol.width, hi = symbol.height;
    const int corner = p_.ref_corner;
    if (!p_.transposed && (corner == kTopRight || corner == kBottomRight)) curs += wi - 1;
    if (p_.transposed && (corner == kBottomLeft || corner == kBottomRight)) curs += hi - 1;
    int64_t x = p_.transposed ? t : curs;
    int64_t y = p_.transposed ? curs : t;
    if (corner == kTopRight || corner == kBottomRight) x -= wi - 1;
    if (corner == kBottomLeft || corner == kBottomRight) y -= hi - 1;
    state_.Work(Jbig2ComposeWork(region, symbol));
    Jbig2Compose(region, symbol, x, y, p_.combination);
    if (!p_.transposed && (corner == kTopLeft || corner == kBottomLeft)) curs += wi - 1;
    if (p_.transposed && (corner == kTopLeft || corner == kTopRight)) curs += hi - 1;
}

BilevelBitmap TextRegionDecoder::Decode() {
    state_.Spend(p_.width, p_.height);
    BilevelBitmap region(p_.width, p_.height, p_.default_pixel);
    const int64_t strips = int64_t{1} << p_.log_strips;
    auto clamp = [](int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
    int64_t strip_t = -int64_t{Required(&TextRegionArith::iadt, &TextRegionHuffman::dt)} * strips;
    int64_t first_s = 0;
    uint32_t placed = 0;
    bool done = false;
    while (placed < p_.instances && !done) {
        strip_t = clamp(strip_t + int64_t{Required(&TextRegionArith::iadt, &TextRegionHuffman::dt)} * strips);
        int64_t curs = 0;
        for (bool first = true;; first = false) {
            if (first) {
                first_s = clamp(first_s + Required(&TextRegionArith::iafs, &TextRegionHuffman::fs));
                curs = first_s;
            } else {
                const std::optional<int32_t> ds = Int(&TextRegionArith::iads, &TextRegionHuffman::ds);
                if (!ds) break;  // the strip ends
                if (placed >= p_.instances) {
                    done = true;
                    break;
                }
                curs = clamp(curs + *ds + p_.ds_offset);
            }
            // Arithmetic data that has run dry would go on yielding instances for ever.
            if (!p_.huffman && mq_->Exhausted()) {
                done = true;
                break;
            }
            const int64_t curt =
                strips == 1 ? 0
                            : (p_.huffman ? int64_t{in_->Bits(p_.log_strips)} : Required(&TextRegionArith::iait, nullptr));
            const Jbig2Symbol symbol = InstanceBitmap(SymbolId());
            Place(region, *symbol, curs, clamp(strip_t + curt));
            ++placed;
        }
    }
    return region;
}

}  // namespace

BilevelBitmap DecodeRefinedSymbol(Jbig2State& state, MqDecoder& mq, std::vector<MqContext>& contexts,
                                  const BilevelBitmap& reference, int64_t width, int64_t height, int32_t dx, int32_t dy,
                                  int r_template, const std::array<int8_t, 4>& r_at) {
    state.Spend(width, height);
    BilevelBitmap bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
    RefinementParams rp;
    rp.gr_template = r_template;
    rp.at = r_at;
    rp.reference = &reference;
    rp.dx = dx;
    rp.dy = dy;
    DecodeRefinementRegion(mq, contexts, bitmap, rp);
    return bitmap;
}

BilevelBitmap DecodeTextRegion(Jbig2State& state, const TextRegionParams& p, std::span<const Jbig2Symbol> symbols,
                               MqDecoder* mq, TextRegionArith* arith, Jbig2Reader* in, const TextRegionHuffman* tables) {
    return TextRegionDecoder(state, p, symbols, mq, arith, in, tables).Decode();
}

}  // namespace halvora
