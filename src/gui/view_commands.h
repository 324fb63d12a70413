// The commands that change how the page view looks at the document without changing it: zoom
// (page width, page height, 1:1, steps, the visible zoom box), page navigation, the typed page
// number and quarter turns of the view.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace halvora {

class DocumentState;
class PageView;

// The zoom spin edit's change: whole percent inside 1 to 30000; drops the page caches, clears the
// selection, shows the value and repaints. Nothing happens when the value stays.
void SetZoomed(DocumentState& doc, PageView& view, double zoom);
// The visible zoom box's change: the new zoom keeps the document point at the view's centre.
void SetZoomKeepingCentre(DocumentState& doc, PageView& view, int32_t zoom);

void ZoomWidthBtnClick(DocumentState& doc, PageView& view);
void ZoomHeightBtnClick(DocumentState& doc, PageView& view);
void Zoom100ProcentExecute(DocumentState& doc, PageView& view);
void ZoomInClick(DocumentState& doc, PageView& view);
void ZoomOutClick(DocumentState& doc, PageView& view);

// The page box's change: page n (kept inside the document) is scrolled to the top and repainted.
void SetPage(DocumentState& doc, PageView& view, int32_t n);
void FirstPage(DocumentState& doc, PageView& view);
void PreviousPage(DocumentState& doc, PageView& view);
void NextPage(DocumentState& doc, PageView& view);
void LastPage(DocumentState& doc, PageView& view);
// Enter in the page box: the text up to the first blank as a page number. False when it is no
// number (the caller shows the current page's text again).
bool PageEditEnter(DocumentState& doc, PageView& view, const QString& text);

void RotateViewClockwise(DocumentState& doc, PageView& view);
void RotateViewCounterClockwise(DocumentState& doc, PageView& view);

// A copy of a 32-bit picture turned by rot degrees clockwise (0, 90, 180, 270); any other rot
// gives a null picture.
QImage RotateBitmap(const QImage& bit, int32_t rot);

}  // namespace halvora
