// Symbol dictionary segments (T.88 7.4.2, 6.5): height classes of symbols coded one by one
// (generic, or refinement/aggregate) or as one collective bitmap, then the export flags.
#include "pdf/file/bilevel/jbig2_arith_int.h"
#include "pdf/file/bilevel/jbig2_generic.h"
#include "pdf/file/bilevel/jbig2_segments.h"
#include "pdf/file/bilevel/jbig2_text_region.h"
#include "pdf/file/bilevel/mmr_decoder.h"

#include <algorithm>

namespace halvora {

namespace {

struct SymbolDictionaryFlags {
    bool huffman, refine_aggregate, context_used, context_retained;
    int huff_dh, huff_dw, huff_bmsize, huff_agginst, gb_template, r_template;
};

class SymbolDictionaryDecoder {
public:
    SymbolDictionaryDecoder(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data)
        : state_(state), header_(h), in_(data) {}
    void Decode();

private:
    void ReadHeader();
    void CollectInputs();
    void ChooseTables();
    const HuffmanTable* NextCustomTable();
    int32_t Required(ArithIntDecoder& a, const HuffmanTable* t);
    std::optional<int32_t> Value(ArithIntDecoder& a, const HuffmanTable* t);
    void DecodeHeightClass();
    Jbig2Symbol DecodeGenericSymbol(int32_t width);
    Jbig2Symbol DecodeAggregateSymbol(int32_t width);
    void SplitCollectiveBitmap(size_t first, int64_t total_width);
    std::vector<bool> DecodeExportFlags();

    Jbig2State& state_;
    const Jbig2SegmentHeader& header_;
    Jbig2Reader in_;
    SymbolDictionaryFlags f_{};
    std::array<int32_t, 8> at_{};
    std::array<int8_t, 4> r_at_{};
    uint32_t new_count_ = 0;
    std::vector<Jbig2Symbol> inputs_;
    std::vector<Jbig2Symbol> new_symbols_;
    std::vector<int32_t> new_widths_;
    std::vector<Jbig2Symbol> all_symbols_;  // inputs then the new symbols so far, for aggregates
    std::vector<const Jbig2Table*> custom_tables_;
    size_t next_custom_ = 0;
    const HuffmanTable *dh_ = nullptr, *dw_ = nullptr, *bmsize_ = nullptr, *agginst_ = nullptr;
    int id_code_length_ = 0;

    MqDecoder mq_;
    ArithIntDecoder iadh_, iadw_, iaex_, iaai_;
    std::unique_ptr<TextRegionArith> text_arith_;
    std::vector<MqContext> generic_contexts_;
    int32_t height_ = 0;
};

void SymbolDictionaryDecoder::ReadHeader() {
    const uint16_t flags = in_.U16();
    f_.huffman = flags & 1;
    f_.refine_aggregate = flags >> 1 & 1;
    f_.huff_dh = flags >> 2 & 3;
    f_.huff_dw = flags >> 4 & 3;
    f_.huff_bmsize = flags >> 6 & 1;
    f_.huff_agginst = flags >> 7 & 1;
    f_.context_used = flags >> 8 & 1;
    f_.context_retained = flags >> 9 & 1;
    f_.gb_template = flags >> 10 & 3;
    f_.r_template = flags >> 12 & 1;
    if (!f_.huffman) {
        const int pairs = f_.gb_template == 0 ? 4 : 1;
        for (int i = 0; i < 2 * pairs; ++i) at_[static_cast<size_t>(i)] = in_.S8();
    }
    if (f_.refine_aggregate && f_.r_template == 0) {
        for (int8_t& a : r_at_) a = in_.S8();
    }
    in_.U32();  // SDNUMEXSYMS: the export flags below tell which symbols leave
    new_count_ = in_.U32();
}

void SymbolDictionaryDecoder::CollectInputs() {
    for (const uint32_t ref : header_.referred) {
        if (const Jbig2SymbolDictionary* d = state_.FindSymbolDictionary(ref)) {
            inputs_.insert(inputs_.end(), d->symbols.begin(), d->symbols.end());
        } else if (const Jbig2Table* t = state_.FindTable(ref)) {
            custom_tables_.push_back(t);
        }
    }
}

const HuffmanTable* SymbolDictionaryDecoder::NextCustomTable() {
    if (next_custom_ >= custom_tables_.size()) throw Jbig2Corrupt("custom Huffman table missing");
    return &custom_tables_[next_custom_++]->table;
}

void SymbolDictionaryDecoder::ChooseTables() {
    static constexpr int kDh[4] = {4, 5, 0, -1}, kDw[4] = {2, 3, 0, -1};
    auto pick = [&](int selector, const int (&standard)[4]) -> const HuffmanTable* {
        const int n = standard[selector];
        if (n == 0) throw Jbig2Corrupt("reserved Huffman table selection");
        return n < 0 ? NextCustomTable() : &HuffmanTable::Standard(n);
    };
    dh_ = pick(f_.huff_dh, kDh);
    dw_ = pick(f_.huff_dw, kDw);
    bmsize_ = f_.huff_bmsize ? NextCustomTable() : &HuffmanTable::Standard(1);
    agginst_ = f_.huff_agginst ? NextCustomTable() : &HuffmanTable::Standard(1);
}

std::optional<int32_t> SymbolDictionaryDecoder::Value(ArithIntDecoder& a, const HuffmanTable* t) {
    return f_.huffman ? t->Decode(in_) : a.Decode(mq_);
}

int32_t SymbolDictionaryDecoder::Required(ArithIntDecoder& a, const HuffmanTable* t) {
    const std::optional<int32_t> v = Value(a, t);
    if (!v) throw Jbig2Corrupt("out-of-band value where a number belongs");
    return *v;
}

Jbig2Symbol SymbolDictionaryDecoder::DecodeGenericSymbol(int32_t width) {
    state_.Spend(width, height_);
    auto bitmap = std::make_shared<BilevelBitmap>(width, height_, 0);
    GenericRegionParams gp;
    gp.gb_template = f_.gb_template;
    gp.at = at_;
    DecodeGenericRegion(mq_, generic_contexts_, *bitmap, gp);
    return bitmap;
}

Jbig2Symbol SymbolDictionaryDecoder::DecodeAggregateSymbol(int32_t width) {
    const int32_t instances = Required(iaai_, agginst_);
    TextRegionArith& ta = *text_arith_;
    if (instances == 1) {
        const uint32_t id = f_.huffman ? in_.Bits(id_code_length_) : ta.iaid.Decode(mq_);
        const int32_t rdx = Required(ta.iardx, &HuffmanTable::Standard(15));
        const int32_t rdy = Required(ta.iardy, &HuffmanTable::Standard(15));
        if (id >= all_symbols_.size()) throw Jbig2Corrupt("symbol ID past the symbols");
        const BilevelBitmap& reference = *all_symbols_[id];
        if (!f_.huffman) {
            return std::make_shared<BilevelBitmap>(DecodeRefinedSymbol(state_, mq_, ta.refinement, reference, width,
                                                                       height_, rdx, rdy, f_.r_template, r_at_));
        }
        const int32_t size = HuffmanTable::Standard(1).Decode(in_).value_or(0);
        if (size < 0) throw Jbig2Corrupt("negative bitmap size");
        MqDecoder local(in_.Bytes(static_cast<size_t>(size)));
        return std::make_shared<BilevelBitmap>(DecodeRefinedSymbol(state_, local, ta.refinement, reference, width,
                                                                   height_, rdx, rdy, f_.r_template, r_at_));
    }
    if (instances < 1) throw Jbig2Corrupt("aggregate of no symbols");
    TextRegionParams tp;
    tp.width = width;
    tp.height = height_;
    tp.instances = static_cast<uint32_t>(instances);
    tp.huffman = f_.huffman;
    tp.refine = true;
    tp.ref_corner = 1;
    tp.combination = 0;
    tp.r_template = f_.r_template;
    tp.r_at = r_at_;
    TextRegionHuffman tables;
    tables.fs = &HuffmanTable::Standard(6);
    tables.ds = &HuffmanTable::Standard(8);
    tables.dt = &HuffmanTable::Standard(11);
    tables.rdw = tables.rdh = tables.rdx = tables.rdy = &HuffmanTable::Standard(15);
    tables.rsize = &HuffmanTable::Standard(1);
    tables.id_bits = id_code_length_;
    return std::make_shared<BilevelBitmap>(DecodeTextRegion(state_, tp, all_symbols_, &mq_, &ta, &in_, &tables));
}

void SymbolDictionaryDecoder::SplitCollectiveBitmap(size_t first, int64_t total_width) {
    const int32_t size = Required(iadh_, bmsize_);
    if (size < 0) throw Jbig2Corrupt("negative bitmap size");
    state_.Spend(total_width, height_);
    BilevelBitmap collective;
    if (size == 0) {
        collective = BilevelBitmap(static_cast<int32_t>(total_width), height_, 0);
        const std::span<const uint8_t> raw = in_.Bytes(collective.bits.size());
        std::copy(raw.begin(), raw.end(), collective.bits.begin());
        collective.ClearPadding();
    } else {
        size_t consumed = 0;
        collective = DecodeMmrToBitmap(in_.Bytes(static_cast<size_t>(size)), static_cast<int32_t>(total_width), height_,
                                       consumed);
    }
    int64_t x = 0;
    for (size_t i = first; i < new_symbols_.size(); ++i) {
        state_.Spend(new_widths_[i], height_);
        new_symbols_[i] = std::make_shared<BilevelBitmap>(CropBitmap(collective, x, 0, new_widths_[i], height_));
        x += new_widths_[i];
    }
}

void SymbolDictionaryDecoder::DecodeHeightClass() {
    // Empty height classes add no symbol, so dry arithmetic data could repeat them for ever.
    if (!f_.huffman && mq_.Exhausted()) throw Jbig2DataEnd();
    const int64_t height = int64_t{height_} + Required(iadh_, dh_);
    if (height < 0 || height > INT32_MAX) throw Jbig2Corrupt("symbol height out of range");
    height_ = static_cast<int32_t>(height);
    const size_t first = new_symbols_.size();
    int64_t width = 0, total_width = 0;
    for (;;) {
        const std::optional<int32_t> dw = Value(iadw_, dw_);
        if (!dw) break;
        if (new_symbols_.size() >= new_count_) throw Jbig2Corrupt("more symbols than announced");
        if (!f_.huffman && mq_.Exhausted()) throw Jbig2DataEnd();
        width += *dw;
        total_width += width;
        if (width < 0 || width > INT32_MAX || total_width > INT32_MAX) throw Jbig2Corrupt("symbol width out of range");
        Jbig2Symbol symbol;
        if (!f_.huffman || f_.refine_aggregate) {
            symbol = f_.refine_aggregate ? DecodeAggregateSymbol(static_cast<int32_t>(width))
                                         : DecodeGenericSymbol(static_cast<int32_t>(width));
        } else {
            state_.Spend(0, 0);  // the symbol comes from the collective bitmap; count it now
        }
        new_symbols_.push_back(symbol);
        new_widths_.push_back(static_cast<int32_t>(width));
        if (symbol) all_symbols_.push_back(symbol);
    }
    if (f_.huffman && !f_.refine_aggregate) SplitCollectiveBitmap(first, total_width);
}

std::vector<bool> SymbolDictionaryDecoder::DecodeExportFlags() {
    const uint64_t total = inputs_.size() + new_symbols_.size();
    std::vector<bool> flags(total, false);
    uint64_t index = 0;
    bool exported = false;
    // Runs of 0 do not advance; a real stream needs at most one between two others, so more runs
    // than that is damage (and would spin until the arithmetic data runs dry).
    const uint64_t max_runs = 2 * total + 2;
    for (uint64_t runs = 0; index < total; ++runs) {
        if (runs >= max_runs) throw Jbig2Corrupt("too many export runs");
        const int32_t run = Required(iaex_, &HuffmanTable::Standard(1));
        if (run < 0) throw Jbig2Corrupt("negative export run");
        if (!f_.huffman && mq_.Exhausted()) throw Jbig2DataEnd();
        const uint64_t end = std::min<uint64_t>(total, index + static_cast<uint64_t>(run));
        if (exported) std::fill(flags.begin() + static_cast<std::ptrdiff_t>(index), flags.begin() + static_cast<std::ptrdiff_t>(end), true);
        index = end;
        exported = !exported;
    }
    return flags;
}

void SymbolDictionaryDecoder::Decode() {
    ReadHeader();
    CollectInputs();
    if (f_.huffman) ChooseTables();
    const uint64_t symbol_total = inputs_.size() + uint64_t{new_count_};
    id_code_length_ = CeilLog2(symbol_total);
    if (f_.refine_aggregate && id_code_length_ > ArithIaidDecoder::kMaxCodeLength) throw Jbig2Corrupt("too many symbols");
    all_symbols_ = inputs_;
    if (f_.refine_aggregate) text_arith_ = std::make_unique<TextRegionArith>(id_code_length_);
    if (!f_.huffman) {
        generic_contexts_.assign(kGenericContextCount, {});
        if (f_.context_used) {
            for (auto it = header_.referred.rbegin(); it != header_.referred.rend(); ++it) {
                const Jbig2SymbolDictionary* d = state_.FindSymbolDictionary(*it);
                if (d && d->contexts) {
                    generic_contexts_ = d->contexts->generic;
                    if (text_arith_) text_arith_->refinement = d->contexts->refinement;
                    break;
                }
            }
        }
        mq_.Start(in_.Rest());
    }
    while (new_symbols_.size() < new_count_) DecodeHeightClass();

    const std::vector<bool> flags = DecodeExportFlags();
    Jbig2SymbolDictionary dictionary;
    dictionary.segment = header_.number;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i]) continue;
        const Jbig2Symbol& s = i < inputs_.size() ? inputs_[i] : new_symbols_[i - inputs_.size()];
        if (s) dictionary.symbols.push_back(s);
    }
    if (f_.context_retained && !f_.huffman) {
        dictionary.contexts = std::make_shared<Jbig2RetainedContexts>();
        dictionary.contexts->generic = std::move(generic_contexts_);
        dictionary.contexts->refinement =
            text_arith_ ? std::move(text_arith_->refinement) : std::vector<MqContext>(kRefinementContextCount);
    }
    state_.symbol_dictionaries.push_back(std::move(dictionary));
}

}  // namespace

void DecodeSymbolDictionarySegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    SymbolDictionaryDecoder(state, h, data).Decode();
}

}  // namespace halvora
