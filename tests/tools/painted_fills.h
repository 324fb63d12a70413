// The page painter's pictures of pattern fills and shadings for the painted kinds of the exports
// program. The GUI application is made when the first picture is painted: most pages need none.
#pragma once

#include "offscreen_application.h"

#include "render/svg_fill_pictures.h"

namespace exports {

class ToolFills final : public halvora::PaintedSvgFills {
public:
    using PaintedSvgFills::PaintedSvgFills;
    std::string PaintedArea(halvora::DocumentState& doc, const halvora::ttext& t,
                            const halvora::SvgPictureArea& area) override {
        halvora::testing::NeedOffscreenApplication();
        return PaintedSvgFills::PaintedArea(doc, t, area);
    }
    halvora::SvgPicturePixels PaintedPixels(halvora::DocumentState& doc, const halvora::ttext& t,
                                            const halvora::SvgPictureArea& area) override {
        halvora::testing::NeedOffscreenApplication();
        return PaintedSvgFills::PaintedPixels(doc, t, area);
    }
};

}  // namespace exports
