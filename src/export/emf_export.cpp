#include "export/emf_export.h"

#include "model/document_state.h"
#include "export/emf_fills.h"
#include "export/emf_path.h"
#include "export/emf_text.h"
#include "export/page_interpretation.h"
#include "export/stroke_dashes.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "platform/metafile/emf_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace halvora {

namespace {

constexpr uint8_t kOutTtOnlyPrecis = 7, kClipDefaultPrecis = 0, kProofQuality = 2, kFfRoman = 0x10;
constexpr uint32_t kCaps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE};
constexpr uint32_t kJoins[] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};

int32_t Round(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// A dashed line's pen (PS_USERSTYLE) for when its dashes cannot be written one by one: the dash
// and gap lengths in the metafile's units, at least one each.
std::vector<uint32_t> PenDashes(const PageDashPattern& pattern, double k) {
    std::vector<uint32_t> out;
    for (const double d : pattern.lengths) out.push_back(static_cast<uint32_t>(std::max(1, Round(d * k))));
    return out;
}

// More dashes than this in one path are left to the pen's dash style: a pattern far finer than
// the line is long would otherwise grow the file without bound.
constexpr size_t kMaxDashesPerPath = 20000;

// The drawing state a canvas keeps between objects: the colours of its pen and brush, and
// whether a brush of our own is selected.
struct CanvasState {
    uint32_t pencolour = 0;
    uint32_t brush = 0;  // our brush's handle, 0 for a stock brush
};

void DrawText(DocumentState& doc, EmfWriter& canvas, const ttext& t, const EmfExportOptions& o, double k) {
    EmfFont font;
    font.face = o.fontname;
    const auto& fonts = doc.fontrecords.fonts;
    bool serif = false;
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < fonts.count) {
        const TPDFFont& f = fonts[static_cast<size_t>(t.fontnr)];
        if (f.fontname.size() > 1) {
            font.face = f.fontname;
            font.weight = f.bold ? 700 : 400;
            font.italic = f.italic ? 1 : 0;
        }
        serif = (f.fontflags & 2) != 0;
    }
    if (font.face == u"Courier") font.face = u"Courier New";
    font.height = Round(-t.fsize * o.dpi / 72.0 * o.resolution / 100.0);
    font.escapement = font.orientation = Round(t.alpha * 10.0);
    font.outprecision = kOutTtOnlyPrecis;
    font.clipprecision = kClipDefaultPrecis;
    font.quality = kProofQuality;
    font.pitchandfamily = serif ? kFfRoman : 0;
    const uint32_t h = canvas.CreateFont(font);
    canvas.SelectObject(h);
    canvas.SetTextColor(t.col2);

    const double a = t.alpha * std::numbers::pi / 180.0;
    const EmfPoint at{Round((t.xp - std::sin(a) * t.hoch) * k),
                      o.windowheight - Round((std::cos(a) * t.hoch + t.yp - t.hoch) * k)};
    // Advances by the glyphs' widths, for readers that place every character.
    const EmfRunText run = EmfTextOfRun(doc, t, k);
    canvas.TextOut(at, run.text, run.advances, font.height);
    canvas.SelectObject(SYSTEM_FONT);
    canvas.DeleteObject(h);
}

// The pen of a path, from its first drawing segment: its width, caps and joins, and its dash
// style only where the dashes are not written one by one.
uint32_t CreatePen(EmfWriter& canvas, const TPathPoint& e, uint32_t colour, const std::vector<uint32_t>& dashes,
                   double k) {
    const uint32_t style = PS_GEOMETRIC | kCaps[e.style->cap < 3 ? e.style->cap : 0] | kJoins[e.style->join < 3 ? e.style->join : 0] |
                           (dashes.empty() ? 0 : PS_USERSTYLE);
    const uint32_t pen = canvas.ExtCreatePen(style, Round(e.style->pagewidth * k), colour, dashes);
    canvas.SelectObject(pen);
    return pen;
}

const TPathPoint* FirstDrawingSegment(const ttext& t) {
    for (const TPathPoint& e : t.path) {
        if (e.draws && !e.closes) return &e;
    }
    return nullptr;
}

void DrawPath(const DocumentState& doc, EmfWriter& canvas, CanvasState& state, const ttext& t,
              const EmfExportOptions& o, double k) {
    const bool filled = t.fill != 0;
    const bool strokedOnly = t.stroke && !filled;
    if (filled && doc.viewoptions.colorscheck) {
        canvas.SetBkColor(t.col2);
        const uint32_t brush = canvas.CreateSolidBrush(t.col2);
        canvas.SelectObject(brush);
        if (state.brush) canvas.DeleteObject(state.brush);
        state.brush = brush;
    }
    if (t.stroke) state.pencolour = t.col1;
    canvas.SetPolyFillMode(t.fill == 2 ? ALTERNATE : WINDING);

    auto point = [&](double x, double y) { return EmfPoint{Round(x * k), o.windowheight - Round(y * k) - 1}; };
    const bool drawn = doc.viewoptions.vektorcheck || t.highlighted;
    // A dashed stroke is written dash by dash with a solid pen, so that readers that draw every
    // user-styled pen solid show its gaps too.
    const TPathPoint* styled = drawn && (t.stroke || t.highlighted) ? FirstDrawingSegment(t) : nullptr;
    const PageDashPattern pattern = styled ? DashPatternOnPage(*styled) : PageDashPattern{};
    std::optional<std::vector<std::vector<DashPoint>>> dashes;
    if (!pattern.lengths.empty() && k > 0) dashes = DashesAlongPath(t.path, pattern, 0.25 / k, kMaxDashesPerPath);
    uint32_t pen = 0;
    if (dashes) {
        pen = CreatePen(canvas, *styled, state.pencolour, {}, k);
        if (filled && !t.highlighted) {
            canvas.BeginPath();
            AddPath(canvas, t, point);
            canvas.EndPath();
            canvas.FillPath();
        }
        // A dash of length 0 is a dot under a round or square cap and nothing under a flat one.
        const bool dots = styled->style->cap == 1 || styled->style->cap == 2;
        canvas.BeginPath();
        for (const std::vector<DashPoint>& dash : *dashes) {
            const EmfPoint from = point(dash.front().x, dash.front().y);
            bool any = false;
            for (size_t i = 1; i < dash.size(); ++i) any = any || dash[i].x != dash[0].x || dash[i].y != dash[0].y;
            if (!any && !dots) continue;
            canvas.MoveTo(from);
            if (!any) {
                canvas.LineTo(from);
                continue;
            }
            for (size_t i = 1; i < dash.size(); ++i) canvas.LineTo(point(dash[i].x, dash[i].y));
        }
        canvas.EndPath();
        canvas.StrokePath();
    } else {
        if (!strokedOnly) canvas.BeginPath();
        if (drawn) {
            for (const TPathPoint& e : t.path) {
                if (e.closes) {
                    if (strokedOnly) {
                        canvas.LineTo(point(e.endx, e.endy));
                    } else {
                        canvas.CloseFigure();
                    }
                } else if (e.draws) {
                    if (!pen) pen = CreatePen(canvas, e, state.pencolour, PenDashes(DashPatternOnPage(e), k), k);
                    if (e.curve) {
                        canvas.PolyBezierTo(point(e.c1x, e.c1y), point(e.c2x, e.c2y), point(e.endx, e.endy));
                    } else {
                        canvas.LineTo(point(e.endx, e.endy));
                    }
                } else {
                    canvas.MoveTo(point(e.endx, e.endy));
                }
            }
        }
        if (!strokedOnly) {
            canvas.EndPath();
            if (t.highlighted) {
                canvas.StrokePath();
            } else if (!t.stroke) {
                canvas.FillPath();
            } else {
                canvas.StrokeAndFillPath();
            }
        }
    }
    canvas.SelectObject(NULL_BRUSH);
    if (state.brush) {
        canvas.DeleteObject(state.brush);
        state.brush = 0;
    }
    if (pen) {
        canvas.SelectObject(BLACK_PEN);
        canvas.DeleteObject(pen);
    }
}

}  // namespace

double EmfScale(const EmfExportOptions& options) { return options.dpi / 72.0 * options.resolution / 100.0; }

void DrawToemfCanvas(DocumentState& doc, EmfWriter& canvas, const EmfExportOptions& options,
                     SvgFillPainter* painter) {
    const int32_t page = ExportPageNumber(doc);
    if (page == 0) return;
    InterpretPageForExport(doc, page);
    const double k = EmfScale(options);
    CanvasState state;
    std::optional<EmfPaintedFills> fills;
    if (painter) fills.emplace(doc, *painter, page, options);
    for (const ttext& t : doc.texte) {
        if (t.page != page) continue;
        const bool painted = fills && fills->Paints(t);
        if (t.objtyp == kObjText) {
            if (painted) {
                fills->Draw(canvas, t);
            } else {
                DrawText(doc, canvas, t, options, k);
            }
        } else if (t.objtyp == kObjPath && !t.saveclippath && !t.restoreclippath && (t.fill != 0 || t.stroke)) {
            const bool strokepainted = fills && fills->PaintsStroke(t);
            if (!painted && !strokepainted) {
                DrawPath(doc, canvas, state, t, options, k);
            } else {
                // The fill, then the stroke over it, each a picture or in its colour.
                if (painted) fills->Draw(canvas, t);
                ttext rest = CopyPageObject(t);
                if (painted) rest.fill = 0;
                if (strokepainted) rest.stroke = false;
                if (rest.fill != 0 || rest.stroke) DrawPath(doc, canvas, state, rest, options, k);
                if (strokepainted && !fills->DrawStroke(canvas, t)) {
                    ttext stroke = CopyPageObject(t);
                    stroke.fill = 0;
                    DrawPath(doc, canvas, state, stroke, options, k);
                }
            }
        }
        if (fills) fills->Follow(t);
    }
}

bool ExportEmfFile(DocumentState& doc, const std::string& fname, const EmfExportOptions& options,
                   SvgFillPainter* painter) {
    bool ok = ExportPageNumber(doc) != 0;
    if (ok) {
        EmfWriter canvas(options.dpi);
        DrawToemfCanvas(doc, canvas, options, painter);
        const std::vector<uint8_t> bytes = canvas.Finish();
        ok = WriteFileAtomically(fname, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (!ok) doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
    return ok;
}

}  // namespace halvora
