#include "render/object_painter.h"

#include "foundation/number_text.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "render/path_painter.h"
#include "render/picture_painter.h"
#include "render/text_painter.h"
#include "render/transparency.h"

#include <utility>

namespace halvora {

namespace {

class ListPainter {
public:
    ListPainter(PaintSession& s, QPainter& p, TBitmapPart& bit, bool opaque)
        : c_{s, p, bit, s.rc.PageToPixel() * bit.StartTransform(), opaque} {}

    void Paint(TDynaArray<ttext>& list, int32_t thepage) {
        c_.p.save();
        // Records are reached by index: painting a form or glyph may grow other lists.
        for (size_t i = 0; i < list.count; ++i) {
            ttext& t = list[i];
            if (thepage != -1 && t.page != thepage) continue;
            PaintRecord(t);
        }
        while (qdepth_ > 0) {
            c_.p.restore();
            --qdepth_;
        }
        c_.p.restore();
    }

private:
    void PaintRecord(ttext& t) {
        const ViewOptions& o = c_.s.doc.viewoptions;
        // Typing on a heavy page: everything but the text may be left out (the window sets the
        // option only while a typing caret is shown).
        if (o.DrawOnlyTextinEditModeCheck && t.objtyp != kObjText) return;
        switch (t.objtyp) {
            case kObjEndText:
                if (textclip_) {
                    c_.p.setTransform(c_.toDevice);
                    c_.p.setClipPath(*textclip_, Qt::IntersectClip);
                    textclip_.reset();
                }
                return;
            case kObjBeginText: return;
            case kObjPath:
                if (t.saveclippath) {
                    c_.p.save();
                    ++qdepth_;
                } else if (t.restoreclippath) {
                    if (qdepth_ > 0) {
                        c_.p.restore();
                        --qdepth_;
                    }
                } else {
                    // A clip a form left waiting is taken by the next path painted (a shading
                    // has none); the path's own W comes after it and wins.
                    const uint8_t carried = t.issh ? 0 : std::exchange(c_.s.carriedclip, uint8_t{0});
                    if (!(o.vektorcheck || t.highlighted || t.setclip != 0 || carried != 0)) return;
                    const bool paints = t.fill > 0 || t.stroke || t.issh || t.highlighted;
                    if (paints && (o.vektorcheck || t.highlighted)) {
                        PaintWithTransparency(c_, t,
                                              [&](ListContext& lc, int fa, int sa) { PaintPathRecord(lc, t, fa, sa); });
                    }
                    // The clip belongs to this list's painter, also when the drawing went through
                    // an object bitmap.
                    if (o.vektorcheck) ApplyPathClip(c_, t, t.setclip != 0 ? t.setclip : carried);
                }
                return;
            case kObjPicture:
                if (!o.ViewShowpictures1) return;
                PaintWithTransparency(c_, t, [&](ListContext& lc, int, int) { PaintPictureRecord(lc, t); });
                return;
            case kObjText: {
                const uint8_t mode = t.textobj ? t.textobj->rendermode : 0;
                if (mode >= 4 && !textclip_) textclip_.emplace();
                QPainterPath* clip = mode >= 4 ? &*textclip_ : nullptr;
                PaintWithTransparency(c_, t, [&](ListContext& lc, int fa, int sa) { PaintTextRecord(lc, t, fa, sa, clip); });
                return;
            }
            default: return;
        }
    }

    ListContext c_;
    int32_t qdepth_ = 0;
    std::optional<QPainterPath> textclip_;  // glyph outlines of clipping text, in page points
};

}  // namespace

void PaintFormXObject(PaintSession& s, TDynaArray<ttext>& list, QPainter& painter, TBitmapPart& bit, int32_t thepage,
                      bool opaque) {
    const ViewOptions& o = s.doc.viewoptions;
    const bool low = o.LowVectorQualCheck || s.rc.zoom < 5;
    painter.setRenderHint(QPainter::Antialiasing, !low);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !low);
    ListPainter(s, painter, bit, opaque || !o.ShowTransparentCheck).Paint(list, thepage);
}

std::string MatrixCmText(const TMatrixx& m) {
    std::string s;
    for (const float v : m) s += FloatToStrPlain(v) + " ";
    return s + "cm\r";
}

void InterpretContentInto(PaintSession& s, std::vector<uint8_t> content, TDynaArray<ttext>& list,
                          const TMatrixx* initial, bool colours, uint32_t c1, uint32_t c2) {
    InterpretContentForPage(s.doc, s.thepage, std::move(content), list, initial, colours, c1, c2);
}

}  // namespace halvora
