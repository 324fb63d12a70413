/*
 * Rounds the view's page number, refuses it outside the document, and has the page painted and
 * converted before the clipboard is touched.
 */
#include "render/page_clipboard.h"

#include "model/document_state.h"
#include "render/page_picture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace halvora {

bool CopyPageToClipboard(DocumentState& doc, ViewHost& host, double dpi) {
    const double pageed = doc.view.pageed;
    if (!std::isfinite(pageed)) return false;
    // A half goes to the even neighbour under default rounding: 2.5 gives 2, and 0.5 gives 0,
    // which is refused.
    const double p = std::nearbyint(pageed);
    if (p < 1 || p > static_cast<double>(doc.pages.count)) return false;
    dib picture;
    if (!PaintPageToDib(doc, host, static_cast<int32_t>(p), doc.view.zoomed, dpi, picture)) return false;
    const QImage image = DibToQImage(picture);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard) return false;
    clipboard->setImage(image);
    return true;
}

}  // namespace halvora
