// What one JBIG2 decoding keeps between segments: dictionaries, tables, intermediate regions,
// the page being built and the memory spent on all of them.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/jbig2_huffman.h"
#include "pdf/file/bilevel/jbig2_segment.h"
#include "pdf/file/bilevel/mq_decoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace halvora {

using Jbig2Symbol = std::shared_ptr<const BilevelBitmap>;

// Thrown for values no valid stream holds (sizes past the limits, symbol IDs past the symbols);
// it drops the segment being decoded.
struct Jbig2Corrupt : std::runtime_error {
    explicit Jbig2Corrupt(const char* what) : std::runtime_error(what) {}
};

// The generic and refinement contexts a symbol dictionary leaves for a later one.
struct Jbig2RetainedContexts {
    std::vector<MqContext> generic, refinement;
};

struct Jbig2SymbolDictionary {
    uint32_t segment = 0;
    std::vector<Jbig2Symbol> symbols;
    std::shared_ptr<Jbig2RetainedContexts> contexts;  // set when the dictionary retains them
};

struct Jbig2PatternDictionary {
    uint32_t segment = 0;
    std::vector<BilevelBitmap> patterns;
};

struct Jbig2Table {
    uint32_t segment = 0;
    HuffmanTable table;
};

struct Jbig2IntermediateRegion {
    uint32_t segment = 0;
    Jbig2RegionInfo info;
    BilevelBitmap bitmap;
};

struct Jbig2Page {
    BilevelBitmap bitmap;
    bool unknown_height = false;
    int default_pixel = 0;
};

struct Jbig2State {
    // Every bitmap made is charged its pixels and a little more, so that millions of empty
    // symbols count too. The limits come from the caller (Jbig2Limits).
    static constexpr uint64_t kChargePerBitmap = 512;
    uint64_t max_bitmap_pixels = kMaxBilevelPixels;
    uint64_t pixel_budget = uint64_t{1} << 30;
    uint64_t work_budget = uint64_t{1} << 33;

    std::vector<Jbig2SymbolDictionary> symbol_dictionaries;
    std::vector<Jbig2PatternDictionary> pattern_dictionaries;
    std::vector<Jbig2Table> tables;
    std::vector<Jbig2IntermediateRegion> intermediate_regions;
    std::optional<Jbig2Page> page;

    int32_t wanted_page = 1;
    int32_t pages_composed = 0;
    std::optional<BilevelBitmap> result;
    uint64_t pixels_spent = 0;

    uint64_t work_done = 0;
    // Set when a segment was dropped or the data ended inside one.
    bool damaged = false;

    // Counts a bitmap about to be kept or made; throws Jbig2Corrupt past the size limit or the
    // budget.
    void Spend(int64_t width, int64_t height);
    // Counts pixels about to be drawn; throws Jbig2Corrupt past the work budget.
    void Work(uint64_t pixels);

    const Jbig2SymbolDictionary* FindSymbolDictionary(uint32_t segment) const;
    const Jbig2PatternDictionary* FindPatternDictionary(uint32_t segment) const;
    const Jbig2Table* FindTable(uint32_t segment) const;
    const Jbig2IntermediateRegion* FindIntermediateRegion(uint32_t segment) const;
};

}  // namespace halvora
