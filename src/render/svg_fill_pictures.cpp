/*
 * Answers the SVG export's questions about fills by running the page painter's own code. Shading
 * colours come from the colour cache; areas are painted through a temporary session into a
 * transparent bitmap, which is then handed out either as PNG bytes or as raw pixels. Both picture
 * forms share Paint and come back empty when it yields nothing. Stroke outlines are written as
 * text with path operators instead of being painted.
 */
#include "render/svg_fill_pictures.h"

#include "model/document_state.h"
#include "render/installed_fonts.h"
#include "render/object_painter.h"
#include "render/path_painter.h"
#include "render/shading_painter.h"

#include <QBuffer>
#include <QByteArray>

#include <charconv>
#include <cmath>

namespace halvora {

namespace {

bool AllClear(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0) return false;
    }
    return true;
}

void AppendNumber(std::string& out, double v) {
    char buffer[32];
    // The shortest form of a double takes at most 24 characters, so the buffer holds any value;
    // infinities and NaN are written as 0 to keep the path readable.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(v) ? v : 0.0).ptr;
    out.append(buffer, end);
    out += ' ';
}

}  // namespace

std::vector<uint32_t> PaintedSvgFills::ColoursOfShading(DocumentState& doc, const TShadingRec& sh,
                                                        std::span<const float> s) {
    ShadingColours colours(doc, sh);
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (const float v : s) {
        const QRgb c = colours.At(v);
        // Red goes into the low byte, the reverse of QRgb: red 255, green 128, blue 0 gives
        // 0x0080FF.
        out.push_back(static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 |
                      static_cast<uint32_t>(qBlue(c)) << 16);
    }
    return out;
}

std::optional<QImage> PaintedSvgFills::Paint(DocumentState& doc, const ttext& t, const SvgPictureArea& area) {
    if (area.width <= 0 || area.height <= 0 || !(area.scale > 0)) return std::nullopt;
    // The area's lower-left corner on the picture's lower-left pixel corner.
    RenderContext rc;
    // At 72 dpi one unit is one pixel at zoom 100, so a scale of 2 becomes zoom 200.
    rc.dpi = 72;
    rc.zoom = area.scale * 100;
    rc.width = area.width;
    rc.height = area.height;
    rc.opfx = static_cast<float>(area.x);
    rc.opfy = static_cast<float>(area.y);
    PaintSession session(doc, host_, rc);
    session.thepage = t.page;
    TBitmapPart bit;
    if (!bit.Allocate(area.width, area.height)) return std::nullopt;
    bit.image.fill(Qt::transparent);
    TDynaArray<ttext> list;
    *list.Add() = CopyPageObject(t);
    {
        // The painter lives in a block of its own so that it has finished with the bitmap before
        // the pixels are read and the image is moved out.
        QPainter painter(&bit.image);
        PaintFormXObject(session, list, painter, bit, -1, false);
    }
    if (AllClear(bit.image)) return std::nullopt;
    return std::move(bit.image);
}

std::string PaintedSvgFills::PaintedArea(DocumentState& doc, const ttext& t, const SvgPictureArea& area) {
    const std::optional<QImage> image = Paint(doc, t, area);
    if (!image) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG")) return {};
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

SvgPicturePixels PaintedSvgFills::PaintedPixels(DocumentState& doc, const ttext& t, const SvgPictureArea& area) {
    const std::optional<QImage> painted = Paint(doc, t, area);
    if (!painted) return {};
    // The rows below are read as 32-bit premultiplied pixels, so the format is fixed first.
    const QImage image = painted->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    SvgPicturePixels out;
    out.width = image.width();
    out.height = image.height();
    out.argb.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        out.argb.insert(out.argb.end(), row, row + image.width());
    }
    return out;
}

std::string PaintedSvgFills::StrokeArea(DocumentState&, const ttext& t, double scale) {
    if (t.objtyp != kObjPath || !t.stroke || !(scale > 0)) return {};
    const QPainterPath outline = PatternStrokeArea(t, scale);
    std::string out;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        // QPainterPath stores a cubic curve as three successive elements: two control points, then
        // the end point. They make one "c" line, and the two extra elements are skipped.
        if (e.isCurveTo() && i + 2 < outline.elementCount()) {
            for (int j = 0; j < 3; ++j) {
                const QPainterPath::Element p = outline.elementAt(i + j);
                AppendNumber(out, p.x);
                AppendNumber(out, p.y);
            }
            out += "c\n";
            i += 2;
            continue;
        }
        AppendNumber(out, e.x);
        AppendNumber(out, e.y);
        out += e.isMoveTo() ? "m\n" : "l\n";
    }
    return out;
}

void PaintedSvgFills::LoadInstalledFace(DocumentState& doc, const ttext& t) {
    auto& fonts = doc.fontrecords.fonts;
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < fonts.count)
        LoadInstalledFont(doc, fonts[static_cast<size_t>(t.fontnr)]);
}

}  // namespace halvora
