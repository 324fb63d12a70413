// Page pictures of the "Pages" and "Bookmarks" tabs: a page rendered at a zoom (repeating while
// the painter asks), and the 64 x 64 thumbnails the page list keeps.
#pragma once

#include "document/preview_point.h"
#include "model/page_list_state.h"
#include "render/view_host.h"

#include <QImage>

#include <cstdint>

class QPainter;

namespace halvora {

class DocumentState;

// Where previews and icons put the page's top-left corner.
inline constexpr int32_t kPreviewOrigin = 5;

// A white 64 x 64 icon with the page drawn from (5, 5) in its frame; its last pixels fall outside.
// A zoom of 0 (a page box without area) keeps the icon blank.
PageIcon RenderPageIcon(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi);

QImage IconImage(const PageIcon& icon);

// Whether the icon shows nothing but white, as every icon does until its page is drawn.
bool IsBlankIcon(const PageIcon& icon);

// The red X, 20 pixels wide, that marks a picked target point on a preview.
void DrawTargetCross(QPainter& p, PreviewPoint c);

}  // namespace halvora
