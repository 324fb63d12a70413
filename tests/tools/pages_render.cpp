// The page renderer the empty-page search of the pages test program uses: the page painter into a
// 32-bit picture, under an offscreen application made on first use.
#include "pages_steps.h"

#include "render/page_painter.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace pagessteps {

using namespace halvora;

std::optional<RenderedPage> RenderForEmptyTest(DocumentState& doc, int32_t p, double zoom) {
    static std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "pages";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    NullViewHost host;
    PaintPageArgs args;
    args.page = p;
    args.zoom = zoom;
    args.dpi = 72;
    TBitmapPart bit;
    PaintPageResult r;
    for (int i = 0; i < 8; ++i) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    if (!r.painted || bit.image.isNull()) return std::nullopt;
    const QImage image = bit.image.convertToFormat(QImage::Format_RGB32);
    RenderedPage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        out.pixels.insert(out.pixels.end(), row, row + image.width());
    }
    return out;
}

}  // namespace pagessteps
