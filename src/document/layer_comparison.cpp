// The layer comparison's two renderings and their combination.
#include "document/layer_comparison.h"

#include "model/document_state.h"

#include <algorithm>
#include <cstdlib>

namespace halvora {

namespace {

// Puts the two layer options back however the comparison ends.
class LayerOptionsKept {
public:
    explicit LayerOptionsKept(ViewOptions& o)
        : options_(o), pictures_(o.ViewShowpictures1), invisible_(o.showinvisibletext) {}
    ~LayerOptionsKept() {
        options_.ViewShowpictures1 = pictures_;
        options_.showinvisibletext = invisible_;
    }
    LayerOptionsKept(const LayerOptionsKept&) = delete;
    LayerOptionsKept& operator=(const LayerOptionsKept&) = delete;

private:
    ViewOptions& options_;
    bool pictures_, invisible_;
};

bool Is24Bit(const dib& d) { return d.poi != nullptr && d.pmi != nullptr && DibBitCount(d) == 24; }

}  // namespace

// Only the upper end is limited; the sums passed in here are never negative.
int32_t ClampTo255(int32_t a) { return a < 256 ? a : 255; }

void CombineLayers(dib& t, const dib& g, const LayerComparison& how) {
    // The loops below step three bytes per pixel, so with any other depth t is left as it is.
    if (!Is24Bit(t) || !Is24Bit(g)) return;
    const int32_t dr = how.mode == 1 ? 0 : how.displacex;
    const int32_t dc = how.mode == 1 ? 0 : how.displacey;
    const int32_t gw = DibWidth(g), gh = DibHeight(g);
    // Only the area both pictures share is combined; pixels of t beyond it keep their values.
    const int32_t w = std::min(gw, DibWidth(t)), h = std::min(gh, DibHeight(t));
    // Rows and columns go upwards, so displaced reads (dr, dc >= 0) still find the text layer.
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* trow = t.poi + static_cast<size_t>(r) * static_cast<size_t>(t.bytew);
        const uint8_t* grow = g.poi + static_cast<size_t>(r) * static_cast<size_t>(g.bytew);
        const int32_t sr = r + dr;
        const bool rowinside = sr >= 0 && sr < h;
        // This reads from the picture being overwritten. With no displacement ts and tu are the
        // same byte, and both are fetched before the result is stored.
        const uint8_t* srow = rowinside ? t.poi + static_cast<size_t>(sr) * static_cast<size_t>(t.bytew) : nullptr;
        for (int32_t c = 0; c < w; ++c) {
            const int32_t sc = c + dc;
            const bool inside = rowinside && sc >= 0 && sc < w;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t gv = grow[3 * c + k];
                // A displaced position outside the shared area counts as white, so it adds no ink.
                const int32_t ts = inside ? srow[3 * sc + k] : 255;
                const int32_t tu = trow[3 * c + k];
                int32_t v = 0;
                switch (how.mode) {
                    // Equal values give white and the greatest difference black: text 0 over
                    // picture 0 gives 255, text 0 over picture 255 gives 0.
                    case 1: v = 255 - std::abs(ts - gv); break;
                    // The difference at the pixel itself plus the ink of the displaced text: tu
                    // 100, gv 160 and ts 155 make 60 + 100, so v is 95.
                    case 2: v = 255 - ClampTo255(std::abs(tu - gv) + 255 - ts); break;
                    // The pictures go in at half strength under the full text: gv 55 with white
                    // text gives 255 - 100 = 155, and black text gives 0 whatever gv is.
                    default: v = 255 - ClampTo255((255 - gv) / 2 + 255 - ts); break;
                }
                trow[3 * c + k] = static_cast<uint8_t>(v);
            }
        }
    }
}

std::optional<dib> CompareLayers(DocumentState& doc, const LayerComparison& how, const LayerRenderer& render) {
    // Must come before the options are changed, since it restores the values it finds here, on the
    // early return as well.
    LayerOptionsKept kept(doc.viewoptions);
    dib text, pictures;
    doc.viewoptions.ViewShowpictures1 = false;
    doc.viewoptions.showinvisibletext = true;
    if (!render(doc, text) || text.poi == nullptr) return std::nullopt;
    doc.viewoptions.ViewShowpictures1 = true;
    doc.viewoptions.showinvisibletext = false;
    // When the second rendering fails, the text layer is returned uncombined.
    if (render(doc, pictures)) CombineLayers(text, pictures, how);
    return text;
}

}  // namespace halvora
