// The text region decoding procedure of JBIG2 (T.88 6.4): symbol instances placed strip by
// strip, optionally refined. Used by text region segments and by refinement/aggregate symbol
// dictionaries.
#pragma once

#include "pdf/file/bilevel/jbig2_arith_int.h"
#include "pdf/file/bilevel/jbig2_generic.h"
#include "pdf/file/bilevel/jbig2_huffman.h"
#include "pdf/file/bilevel/jbig2_state.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// The arithmetic decoders of text regions. A symbol dictionary owns one set and shares it with
// the text regions it decodes symbols through.
struct TextRegionArith {
    explicit TextRegionArith(int id_code_length) : iaid(id_code_length), refinement(kRefinementContextCount) {}
    ArithIntDecoder iadt, iafs, iads, iait, iari, iardw, iardh, iardx, iardy;
    ArithIaidDecoder iaid;
    std::vector<MqContext> refinement;
};

// The Huffman tables of a text region. symbol_ids null: IDs are fixed-length codes of id_bits
// bits.
struct TextRegionHuffman {
    const HuffmanTable *fs = nullptr, *ds = nullptr, *dt = nullptr;
    const HuffmanTable *rdw = nullptr, *rdh = nullptr, *rdx = nullptr, *rdy = nullptr, *rsize = nullptr;
    const HuffmanTable* symbol_ids = nullptr;
    int id_bits = 0;
};

struct TextRegionParams {
    int32_t width = 0, height = 0;
    uint32_t instances = 0;
    bool huffman = false, refine = false, transposed = false;
    int log_strips = 0;
    int ref_corner = 1;       // 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right
    int combination = 0;      // how symbols combine onto the region
    int default_pixel = 0;
    int32_t ds_offset = 0;
    int r_template = 0;
    std::array<int8_t, 4> r_at{};
    // Huffman refinement bitmaps carry their own arithmetic data; a refinement/aggregate
    // dictionary keeps its refinement contexts across them, a text region starts them fresh.
};

// Decodes the region. With Huffman coding `in` and `tables` are used, else `mq` and `arith`.
// Throws Jbig2DataEnd or Jbig2Corrupt (a symbol ID past the symbols, sizes past the limits).
BilevelBitmap DecodeTextRegion(Jbig2State& state, const TextRegionParams& p, std::span<const Jbig2Symbol> symbols,
                               MqDecoder* mq, TextRegionArith* arith, Jbig2Reader* in, const TextRegionHuffman* tables);

// A refined copy of `reference` of size (width, height) with the given offsets, decoded from
// its own arithmetic data (Huffman-coded regions and dictionaries). Contexts carry on in
// `contexts`.
BilevelBitmap DecodeRefinedSymbol(Jbig2State& state, MqDecoder& mq, std::vector<MqContext>& contexts,
                                  const BilevelBitmap& reference, int64_t width, int64_t height, int32_t dx, int32_t dy,
                                  int r_template, const std::array<int8_t, 4>& r_at);

}  // namespace halvora
