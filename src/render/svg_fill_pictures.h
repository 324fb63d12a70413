// The page painter's side of the SVG export's fills: shading colours as the painter converts them,
// and pictures of what one path record paints over an area.
#pragma once

#include "export/svg_fill_painter.h"
#include "render/view_host.h"

#include <QImage>
#include <optional>

namespace halvora {

class PaintedSvgFills : public SvgFillPainter {
public:
    explicit PaintedSvgFills(ViewHost& host) : host_(host) {}
    std::vector<uint32_t> ColoursOfShading(DocumentState& doc, const TShadingRec& sh,
                                           std::span<const float> s) override;
    std::string PaintedArea(DocumentState& doc, const ttext& t, const SvgPictureArea& area) override;
    SvgPicturePixels PaintedPixels(DocumentState& doc, const ttext& t, const SvgPictureArea& area) override;
    std::string StrokeArea(DocumentState& doc, const ttext& t, double scale) override;
    void LoadInstalledFace(DocumentState& doc, const ttext& t) override;

private:
    // The picture on a clear ground; none when it could not be made or nothing was painted.
    std::optional<QImage> Paint(DocumentState& doc, const ttext& t, const SvgPictureArea& area);

    ViewHost& host_;
};

}  // namespace halvora
