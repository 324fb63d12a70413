// Shadings: function-based, axial and radial shadings computed per pixel inside the current clip,
// mesh shadings with smooth colour over their triangles and patches; the colour of a parameter
// through the shading's function and colour space.
#pragma once

#include "model/page_object.h"
#include "model/shading_record.h"

#include <QRgb>

#include <array>

namespace halvora {

class DocumentState;
struct ListContext;

// Colours of a shading's parameter, cached in 1000 steps of its domain (the shading's /Domain,
// or the parameter's range for a mesh).
class ShadingColours {
public:
    ShadingColours(DocumentState& doc, const TShadingRec& sh);
    ShadingColours(DocumentState& doc, const TShadingRec& sh, float t0, float t1);
    QRgb At(float s);
    // The colour of a point of a function-based shading's domain.
    QRgb At(float x, float y) const;
    // The colour of components in the shading's colour space: a mesh vertex's, a /Background.
    QRgb Components(const std::array<float, 4>& c) const;
    // The colour of the function's outputs through the colour space, without the cache.
    QRgb Convert(int n, const std::array<float, 4>& out) const;

private:
    // Outputs of the shading's function (n of them) through the colour space.
    QRgb ThroughSpace(int n, std::array<float, 4> out) const;

    DocumentState& doc_;
    const TShadingRec& sh_;
    float t0_ = 0, t1_ = 1;
    std::array<QRgb, 1000> cache_{};
    std::array<bool, 1000> cached_{};
};

// Where an axial or radial shading puts a point of shading space: the parameter s of the
// domain, or false when the point stays unpainted (outside without /Extend).
bool AxialParameter(const TShadingRec& sh, double x, double y, float& s);
bool RadialParameter(const TShadingRec& sh, double x, double y, float& s);

// Whether the shading has what painting it needs: a function, or for a mesh its stream.
bool ShadingPaintable(const TShadingRec& sh);

// Paints the shading (shading space mapped to the page by m) over the current clip of the list's
// painter, with alpha 0 to 255. False when the shading is not paintable.
bool PaintShadingInClip(ListContext& c, const TShadingRec& sh, const TMatrixx& m, int alpha);

// The shading object of an "sh" operator: the shading named by the record for its page.
void PaintShadingRecord(ListContext& c, const ttext& t, int alpha);

}  // namespace halvora
