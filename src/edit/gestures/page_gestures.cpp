#include "edit/gestures/page_gestures.h"

#include "edit/objects/page_rotation.h"
#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "model/undo_ring.h"
#include "pdf/file/page_content.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

std::optional<TPageBox> PressRectangle(const PixelScale& s, const TPageBox& box, PixelPoint start, PixelPoint end) {
    const float ox = std::min(box.x1, box.x2), oy = std::min(box.y1, box.y2);
    const auto x1 = static_cast<float>(PixelToPointX(s, start.x) + ox);
    const auto y1 = static_cast<float>(PixelToPointY(s, start.y) + oy);
    const auto x2 = static_cast<float>(PixelToPointX(s, end.x) + ox);
    const auto y2 = static_cast<float>(PixelToPointY(s, end.y) + oy);
    // Two presses on one row or column would leave a page that shows nothing.
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1 - x2) || !std::isfinite(y1 - y2)) return std::nullopt;
    return TPageBox{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int32_t ApplyPageCrop(DocumentState& doc, CropPages pages, const TPageBox& crop) {
    const int32_t current = CurrentPageNumber(doc);
    int32_t changed = 0;
    for (int32_t n = 1; static_cast<uint32_t>(n) <= doc.pages.count; ++n) {
        const bool take = pages == CropPages::All || (pages == CropPages::Odd && n % 2 == 1) ||
                          (pages == CropPages::Even && n % 2 == 0) || (pages == CropPages::Current && n == current);
        if (!take) continue;
        TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
        // An undo state holds the page's content: a page never shown gets its content and its
        // base state first, so that undoing the crop gives the page back as it was.
        if (page.undocount == 0) {
            LoadPageContent(doc, page);
            SaveForUndo(doc, n);
        }
        page.cropbox = crop;
        page.croppresent = true;
        page.needsrepaint = true;
        SaveForUndo(doc, n);
        ++changed;
    }
    return changed;
}

float FineRotationAngle(PixelPoint start, PixelPoint end) {
    double a = std::atan2(static_cast<double>(end.y) - start.y, static_cast<double>(end.x) - start.x) * 180 /
               std::numbers::pi;
    while (a > 45) a -= 90;
    while (a < -45) a += 90;
    return static_cast<float>(a);
}

bool ApplyFineRotation(DocumentState& doc, PixelPoint start, PixelPoint end) {
    if (start == end) return false;
    const float a = FineRotationAngle(start, end);
    if (a == 0) return false;
    PageRotatePhysical(doc, CurrentPageNumber(doc), a, true);
    return true;
}

}  // namespace halvora
