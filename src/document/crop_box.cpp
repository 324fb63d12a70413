// Setting, removing and fitting crop boxes.
#include "document/crop_box.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"
#include "pdf/file/page_tree.h"

#include <algorithm>

namespace halvora {

namespace {

TPageRec* PageOf(DocumentState& doc, int32_t page) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return nullptr;
    return &doc.pages[static_cast<size_t>(page - 1)];
}

// A page that never recorded a state (not shown since it was read) gets its base state first, so
// that Undo can go back to the box it had.
void BeforeBoxChange(DocumentState& doc, int32_t page) {
    if (doc.pages[static_cast<size_t>(page - 1)].undocount == 0) SaveForUndo(doc, page);
}

// A changed box is an undoable change of the page, its cached view is stale, and the document
// must be saved again.
void BoxChanged(DocumentState& doc, int32_t page) {
    SaveForUndo(doc, page);
    doc.pages[static_cast<size_t>(page - 1)].pixwidth = 0;
    SetStateToModified(doc);
}

}  // namespace

CropBoxValues CropMarginsOf(const TPageRec& page) {
    if (!page.croppresent) return {};
    const TPageBox& c = page.cropbox;
    const TPageBox& m = page.mediabox;
    CropBoxValues v;
    v.left = (c.x1 - m.x1) / 72.0;
    v.top = (m.y2 - c.y2) / 72.0;
    v.right = (m.x2 - c.x2) / 72.0;
    v.bottom = (c.y1 - m.y1) / 72.0;
    return v;
}

bool ApplyCropMargins(DocumentState& doc, int32_t page, const CropBoxValues& m) {
    TPageRec* p = PageOf(doc, page);
    if (p == nullptr) return false;
    const TPageBox& media = p->mediabox;
    // Compared with x2 and y2 themselves: at least one inch stays on pages whose box starts at 0.
    if (!(media.x2 / 72.0 - 1 > m.left + m.right && media.y2 / 72.0 - 1 > m.top + m.bottom)) return false;
    BeforeBoxChange(doc, page);
    p->cropbox = {static_cast<float>(media.x1 + m.left * 72), static_cast<float>(media.y1 + m.bottom * 72),
                  static_cast<float>(media.x2 - m.right * 72), static_cast<float>(media.y2 - m.top * 72)};
    p->croppresent = true;
    BoxChanged(doc, page);
    return true;
}

int32_t EditCropBoxApply(DocumentState& doc, int32_t page, const CropBoxValues& m) {
    if (!m.allpages) return ApplyCropMargins(doc, page, m) ? 1 : 0;
    int32_t changed = 0;
    for (uint32_t i = 0; i < doc.pages.count; ++i) changed += ApplyCropMargins(doc, static_cast<int32_t>(i) + 1, m);
    return changed;
}

bool RemoveCropBox(DocumentState& doc, int32_t page) {
    TPageRec* p = PageOf(doc, page);
    if (p == nullptr) return false;
    BeforeBoxChange(doc, page);
    p->croppresent = false;
    BoxChanged(doc, page);
    return true;
}

std::optional<InkBounds> ScanInk(const dib& picture) {
    if (picture.poi == nullptr || picture.pmi == nullptr || DibBitCount(picture) != 24) return std::nullopt;
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    InkBounds b{w - 1, h - 1, 0, 0};
    bool any = false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = picture.poi + static_cast<size_t>(y) * static_cast<size_t>(picture.bytew);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = row + 3 * static_cast<size_t>(x);
            if (px[0] == 255 && px[1] == 255 && px[2] == 255) continue;
            any = true;
            b.minx = std::min(b.minx, x);
            b.maxx = std::max(b.maxx, x);
            b.miny = std::min(b.miny, y);
            b.maxy = std::max(b.maxy, y);
        }
    }
    if (!any) return std::nullopt;
    return b;
}

bool RemoveWhiteMargins(DocumentState& doc, int32_t page, const dib& picture) {
    TPageRec* p = PageOf(doc, page);
    if (p == nullptr) return false;
    const std::optional<InkBounds> ink = ScanInk(picture);
    if (!ink || ink->minx > ink->maxx || ink->miny >= ink->maxy) return false;
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    if (w <= 1 || h <= 1) return false;
    BeforeBoxChange(doc, page);
    // The picture shows the crop box clipped to the media box: the ink is measured in that.
    p->cropbox = EffectivePageBox(*p);
    p->croppresent = true;
    TPageBox& c = p->cropbox;
    const float cw = c.x2 - c.x1, ch = c.y2 - c.y1;
    c.x1 += cw * static_cast<float>(ink->minx) / static_cast<float>(w - 1);
    c.y1 += ch * static_cast<float>(ink->miny) / static_cast<float>(h - 1);
    c.x2 -= cw * static_cast<float>(w - 1 - ink->maxx) / static_cast<float>(w - 1);
    c.y2 -= ch * static_cast<float>(h - 1 - ink->maxy) / static_cast<float>(h - 1);
    BoxChanged(doc, page);
    return true;
}

}  // namespace halvora
