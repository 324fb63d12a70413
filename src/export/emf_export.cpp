#include "export/emf_export.h"

#include "model/document_state.h"
#include "edit/text/text_unicode.h"
#include "export/page_interpretation.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "platform/metafile/emf_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

// The dash and gap lengths of a segment's line style in the metafile's units, at least one each;
// an odd count is repeated, as the page repeats it. Empty for a solid line.
std::vector<uint32_t> PenDashes(const TPathPoint& e, double k) {
    const std::vector<float>& dash = DashLengths(e);
    double total = 0;
    for (const float d : dash) total += std::max(0.0f, d);
    if (!(total > 0)) return {};
    // The lengths are in user space: scaled to the page as the line width is.
    const double scale = e.linewidth > 0 && e.pagewidth > 0 ? e.pagewidth / e.linewidth : 1.0;
    std::vector<uint32_t> out;
    for (int pass = 0; pass < (dash.size() % 2 == 1 ? 2 : 1); ++pass) {
        for (const float d : dash) out.push_back(static_cast<uint32_t>(std::max(1, Round(std::max(0.0f, d) * scale * k))));
    }
    return out;
}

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
    const std::u16string text = ExtractedText(doc, t);
    // Advances: the run's width shared evenly, for readers that place every character.
    std::vector<int32_t> advance(text.size(), 0);
    if (!text.empty()) {
        const double each = std::fabs(t.breit) * k / static_cast<double>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            advance[i] = Round(each * static_cast<double>(i + 1)) - Round(each * static_cast<double>(i));
    }
    canvas.TextOut(at, text, advance, font.height);
    canvas.SelectObject(SYSTEM_FONT);
    canvas.DeleteObject(h);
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
    if (!strokedOnly) canvas.BeginPath();

    auto point = [&](float x, float y) { return EmfPoint{Round(x * k), o.windowheight - Round(y * k) - 1}; };
    uint32_t pen = 0;
    if (doc.viewoptions.vektorcheck || t.highlighted) {
        for (const TPathPoint& e : t.path) {
            if (e.closes) {
                if (strokedOnly) {
                    canvas.LineTo(point(e.endx, e.endy));
                } else {
                    canvas.CloseFigure();
                }
            } else if (e.draws) {
                if (!pen) {
                    const std::vector<uint32_t> dashes = PenDashes(e, k);
                    const uint32_t style = PS_GEOMETRIC | kCaps[e.cap < 3 ? e.cap : 0] | kJoins[e.join < 3 ? e.join : 0] |
                                           (dashes.empty() ? 0 : PS_USERSTYLE);
                    pen = canvas.ExtCreatePen(style, Round(e.pagewidth * k), state.pencolour, dashes);
                    canvas.SelectObject(pen);
                }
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

void DrawToemfCanvas(DocumentState& doc, EmfWriter& canvas, const EmfExportOptions& options) {
    const int32_t page = ExportPageNumber(doc);
    if (page == 0) return;
    InterpretPageForExport(doc, page);
    const double k = EmfScale(options);
    CanvasState state;
    for (const ttext& t : doc.texte) {
        if (t.page != page) continue;
        if (t.objtyp == kObjText) {
            DrawText(doc, canvas, t, options, k);
        } else if (t.objtyp == kObjPath && !t.saveclippath && !t.restoreclippath && (t.fill != 0 || t.stroke)) {
            DrawPath(doc, canvas, state, t, options, k);
        }
    }
}

bool ExportEmfFile(DocumentState& doc, const std::string& fname, const EmfExportOptions& options) {
    bool ok = ExportPageNumber(doc) != 0;
    if (ok) {
        EmfWriter canvas(options.dpi);
        DrawToemfCanvas(doc, canvas, options);
        const std::vector<uint8_t> bytes = canvas.Finish();
        ok = WriteFileAtomically(fname, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (!ok) doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
    return ok;
}

}  // namespace halvora
