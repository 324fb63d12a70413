// Values of the link and page dialogs: the target of a new link, the destination point picked on
// a page preview, the background picture's placement and the files whose pages are appended.
#pragma once

#include "document/preview_point.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// "Add link annotation".
enum class NewLinkTarget { Page, Website, Launch };
struct AddLinkValues {
    NewLinkTarget target = NewLinkTarget::Page;
    int32_t page = 1;  // 1 to 99,999
    std::u16string website;
    std::u16string launch;  // a file the link opens; the link tool checks it when the link is used
    friend bool operator==(const AddLinkValues&, const AddLinkValues&) = default;
};

// "Select link location": the destination in points from the page's top-left corner.
struct LinkLocation {
    float x = 0, y = 0;
    friend bool operator==(const LinkLocation&, const LinkLocation&) = default;
};
// A click at pixel (x, y) of the preview (dpi pixels per inch, zoom percent) as the destination.
inline LinkLocation LocationFromClick(int32_t x, int32_t y, double dpi, double zoom) {
    const PagePointPt p = PointFromPreviewClick(x, y, dpi, zoom);
    return {p.x, p.y};
}
// The preview pixel the cross marking the destination is centred on (halves to even).
inline PreviewPoint CrossAt(const LinkLocation& at, double dpi, double zoom) {
    return PreviewPixelOf(at.x, at.y, dpi, zoom);
}
// A page number typed above the page count falls back to the last page.
inline int32_t ShownPage(int32_t page, int32_t pageCount) { return page > pageCount ? pageCount : page; }

// "Add picture to the background...".
struct BackgroundPictureValues {
    bool allPages = true;
    int32_t fromPage = 1, toPage = 1;  // 1 to 10,000,000
    int32_t opacity = 30;              // 1 to 100
    bool inBack = false;               // behind every other object
    bool maintainAspect = false;
    friend bool operator==(const BackgroundPictureValues&, const BackgroundPictureValues&) = default;
};

// "Add pages...": the PDF files whose pages are appended, in the order chosen.
struct AddPagesValues {
    std::vector<std::string> files;
    friend bool operator==(const AddPagesValues&, const AddPagesValues&) = default;
};

}  // namespace halvora
