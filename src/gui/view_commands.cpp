// Zoom, navigation and view rotation.
#include "gui/view_commands.h"

#include "document/page_list.h"
#include "gui/page_layout.h"
#include "gui/page_view.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

constexpr double kZoomStep = 25;

// Rounds the page box's number, a half going to the even side (2.5 gives 2), and keeps it within a
// billion either way so that the cast fits int32_t. An infinite or NaN value gives 0, which IsPage
// rejects.
int32_t CurrentPage(const DocumentState& doc) {
    const double p = doc.view.pageed;
    return std::isfinite(p) ? static_cast<int32_t>(std::clamp(std::nearbyint(p), -1e9, 1e9)) : 0;
}

bool IsPage(const DocumentState& doc, int32_t n) { return n >= 1 && static_cast<uint32_t>(n) <= doc.pages.count; }

// Zoom to fit one side of the current page into room pixels; an empty page box changes nothing.
void ZoomToFit(DocumentState& doc, PageView& view, bool width, int32_t room) {
    const int32_t p = CurrentPage(doc);
    if (IsPage(doc, p)) {
        const TPageRec& rec = doc.pages[static_cast<size_t>(p - 1)];
        const TPageBox box = ViewPageBox(rec);
        // On a page shown sideways the height runs across the view, so width and sideways together
        // pick the side: fitting the width measures x on an upright page and y on a turned one.
        const bool sideways = IsTurnedSideways(CombinedRotation(doc.view.viewrotation, rec.rotate));
        const double extent = (width != sideways) ? box.x2 - box.x1 : box.y2 - box.y1;
        // The side in pixels at 100 percent: 595 points at 96 dpi give 793, and a room of 780
        // pixels then asks for 98.36, which SetZoomed rounds to 98.
        const double e = std::nearbyint(view.dpi() * extent / 72);
        if (std::isfinite(e) && e > 0) {
            SetZoomed(doc, view, room * 100.0 / e);
            // p was read before the zoom change, so the same page is scrolled to at the new zoom.
            SetPage(doc, view, p);
        }
    }
    view.horzScrollBar()->setValue(view.horzScrollBar()->maximum() / 2);
}

}  // namespace

void SetZoomed(DocumentState& doc, PageView& view, double zoom) {
    if (!std::isfinite(zoom)) return;
    zoom = std::clamp(std::nearbyint(zoom), 1.0, kMaxZoom);
    if (zoom == doc.view.zoomed) return;
    doc.view.zoomed = zoom;
    view.DelAllPageBits();
    DeHighlightAll(doc);
    if (view.onZoomChanged) view.onZoomChanged();
    view.PaintBox1Paint();
}

void SetZoomKeepingCentre(DocumentState& doc, PageView& view, int32_t zoom) {
    const double z0 = doc.view.zoomed;
    const int32_t w = view.paintBox()->width(), h = view.paintBox()->height();
    const double cx = view.horzScrollBar()->value() + w / 2, cy = view.vertScrollBar()->value() + h / 2;
    {
        QuietScrollBars quiet(view);
        SetZoomed(doc, view, zoom);
        // Read back, as SetZoomed rounds and clamps the request.
        const double z1 = doc.view.zoomed;
        // A scroll bar cuts a value to its range, so the new range comes before the values. With a
        // view 800 wide scrolled to 600, cx is 1000; from 100 to 200 percent that gives 2000 - 400
        // = 1600.
        view.CalcScrollRange();
        view.horzScrollBar()->setValue(static_cast<int>(std::nearbyint(cx * z1 / z0)) - w / 2);
        view.vertScrollBar()->setValue(static_cast<int>(std::nearbyint(cy * z1 / z0)) - h / 2);
    }
    view.PaintBox1Paint();
}

void ZoomWidthBtnClick(DocumentState& doc, PageView& view) { ZoomToFit(doc, view, true, view.width() - 20); }

void ZoomHeightBtnClick(DocumentState& doc, PageView& view) { ZoomToFit(doc, view, false, view.height() - 10); }

void Zoom100ProcentExecute(DocumentState& doc, PageView& view) {
    const int32_t p = CurrentPage(doc);
    SetZoomKeepingCentre(doc, view, 100);
    SetPage(doc, view, p);
}

void ZoomInClick(DocumentState& doc, PageView& view) { SetZoomed(doc, view, doc.view.zoomed + kZoomStep); }

// The clamp in SetZoomed ends the steps: 20 - 25 = -5 becomes 1, and the next step up gives 26.
void ZoomOutClick(DocumentState& doc, PageView& view) { SetZoomed(doc, view, doc.view.zoomed - kZoomStep); }

void SetPage(DocumentState& doc, PageView& view, int32_t n) {
    // The clamp below needs an upper bound of at least 1, so an empty document leaves here.
    if (doc.pages.count == 0) return;
    DropInterpretationsWhenMany(doc);
    doc.view.pageed = std::clamp<int32_t>(n, 1, static_cast<int32_t>(doc.pages.count));
    {
        QuietScrollBars quiet(view);
        view.SetScrollposToPage();
    }
    if (view.onPageFollowed) view.onPageFollowed();
    view.PaintBox1Paint();
}

void FirstPage(DocumentState& doc, PageView& view) { SetPage(doc, view, 1); }

void LastPage(DocumentState& doc, PageView& view) { SetPage(doc, view, static_cast<int32_t>(doc.pages.count)); }

void NextPage(DocumentState& doc, PageView& view) {
    const int32_t p = CurrentPage(doc);
    if (p < static_cast<int32_t>(doc.pages.count)) SetPage(doc, view, p + 1);
}

void PreviousPage(DocumentState& doc, PageView& view) {
    const int32_t p = CurrentPage(doc);
    if (p > 1) SetPage(doc, view, p - 1);
}

// "12 / 40" goes to page 12. A leading blank leaves an empty text, which is no number; a number
// outside the document still counts as true, because SetPage clamps it.
bool PageEditEnter(DocumentState& doc, PageView& view, const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    bool ok = false;
    const int n = (blank < 0 ? text : text.left(blank)).toInt(&ok);
    if (!ok) return false;
    SetPage(doc, view, n);
    return true;
}

void RotateViewClockwise(DocumentState& doc, PageView& view) {
    doc.view.viewrotation = TurnClockwise(doc.view.viewrotation);
    view.DelAllPageBits();
    view.PaintBox1Paint();
}

void RotateViewCounterClockwise(DocumentState& doc, PageView& view) {
    doc.view.viewrotation = TurnCounterClockwise(doc.view.viewrotation);
    view.DelAllPageBits();
    view.PaintBox1Paint();
}

QImage RotateBitmap(const QImage& bit, int32_t rot) {
    const QImage src = bit.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    switch (rot) {
        case 0: return src;
        case 180: return src.mirrored(true, true);
        case 90:
        case 270: {
            QImage out(h, w, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    // At 90 degrees the pixel (x, y) moves to (h - 1 - y, x), at 270 to (y, w - 1
                    // - x). In a picture 3 wide and 2 high, the top left pixel lands at the top
                    // right (1, 0) or at the bottom left (0, 2).
                    if (rot == 90) {
                        reinterpret_cast<QRgb*>(out.scanLine(x))[h - 1 - y] = row[x];
                    } else {
                        reinterpret_cast<QRgb*>(out.scanLine(w - 1 - x))[y] = row[x];
                    }
                }
            }
            return out;
        }
        default: return {};
    }
}

}  // namespace halvora
