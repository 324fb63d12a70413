// Mesh shadings painted with smooth (Gouraud) colour: triangles filled by interpolating their
// corners' colour values, patches cut into small triangles whose fineness follows their size on
// the device.
#pragma once

#include "pdf/resources/shading_mesh.h"

#include <QImage>
#include <QTransform>

#include <array>
#include <functional>

namespace halvora {

// The colour of interpolated colour values (a function parameter or colour components).
using MeshColour = std::function<QRgb(const std::array<float, 4>&)>;

// Paints the mesh into img (premultiplied ARGB) with alpha 0 to 255; toImage maps shading space
// to the image's pixels. A pixel belongs to a triangle when its centre lies inside.
void PaintMesh(QImage& img, const ShadingMesh& mesh, const QTransform& toImage, const MeshColour& colour, int alpha);

}  // namespace halvora
