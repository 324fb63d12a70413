/*
 * Paints the annotations of one page over the finished page picture. PaintAnnotations checks the
 * page number and runs a Painter over the list; for each record that shows something it uses a
 * stored appearance, a previewed field appearance or a drawing made here, in that order of
 * preference. Shapes, icons and form fields are handed to their own drawing functions, while
 * highlights are blended straight into the bitmap. Positions come from one AnnotationView, which
 * turns record coordinates into page pixels, and every record starts from the same painter state.
 */
#include "render/annotation_painter.h"

#include "annotations/appearance_choice.h"
#include "annotations/appearance_reading.h"
#include "annotations/comment_links.h"
#include "annotations/field_appearance_preview.h"
#include "annotations/stamp_appearance.h"
#include "foundation/circle_geometry.h"
#include "foundation/ui_messages.h"
#include "model/document_state.h"
#include "render/annotation_icons.h"
#include "render/annotation_shapes.h"
#include "render/field_painter.h"
#include "render/object_painter.h"
#include "render/paint_session.h"
#include "render/window_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace halvora {

namespace {

// Alpha out of 255, so about half of the page shows through.
constexpr int kTranslucent = 128;
const char16_t* const kCanvasFace = u"Arial";

// The pair is replaced before the lone carriage return; the other way round "a\r\nb" would get two
// line breaks instead of one.
QString Lines(const std::u16string& s) {
    QString q = QString::fromStdU16String(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar(u'\r'), QChar(u'\n'));
    return q;
}

// Paints one page and lives for a single call. It holds references to the session, the painter and
// the bitmap, which must outlive it, and builds its parent lookups on first use.
class Painter {
public:
    // The page number indexes the list of pages without a check here, so the caller has to make
    // sure that it exists.
    Painter(PaintSession& s, QPainter& p, TBitmapPart& bit, int32_t page, const TPageBox& box)
        : s_(s), doc_(s.doc), p_(p), bit_(bit), page_(page), box_(box), coms_(doc_.pages[static_cast<size_t>(page - 1)].comments) {
        v_.dpi = s.rc.dpi;
        v_.zoom = s.rc.zoom;
        v_.left = box.x1;
        // Ten points at the current zoom and resolution: 10 pixels at 100 percent and 72 dpi, 20
        // at 144 dpi.
        const int px = AnnotationView::Round(v_.zoom * 10 / 100 * v_.dpi / 72);
        // Made after the application object, so that the font has its resolution.
        WindowFontsReady();
        boxfont_ = QFont(QString::fromStdU16String(kCanvasFace));
        boxfont_.setBold(true);
        boxfont_.setPixelSize(std::max(1, px));
    }

    void PaintAll() {
        for (uint32_t i = 0; i < coms_.count; ++i) {
            // This comes before the reference c is taken and before the paint source is chosen, so
            // that both see the record with its generated appearance.
            if (NeedsStandardStampAppearance(coms_[i])) GetStampAppearance(doc_, page_, coms_[i]);
            const TComment& c = coms_[i];
            if (c.fromparent) continue;  // a field of the tree, not an annotation of the page
            const PaintSource source = AnnotationPaintSource(coms_, Parents(), i);
            if (source == PaintSource::None || (source == PaintSource::Own && ShowsNothing(c))) continue;
            // Each record starts with the same transform, pen and empty brush and without a clip,
            // so nothing set for the page or for an earlier annotation carries over. The restore
            // at the end of the loop body must stay paired with this save.
            p_.save();
            p_.setTransform(bit_.StartTransform());
            p_.setClipping(false);
            p_.setRenderHint(QPainter::Antialiasing, false);
            p_.setPen(QPen(Qt::black, 1));
            p_.setBrush(Qt::NoBrush);
            if (source == PaintSource::Appearance) {
                if (const TComAppearance* a = NormalAppearanceToPaint(c)) PaintAppearance(c, const_cast<TComAppearance&>(*a));
            } else if (auto saved = SavedFieldAppearance(i)) {
                PaintAppearance(c, *saved);
            } else {
                PaintOwn(i);
            }
            p_.restore();
        }
    }

private:
    const ViewOptions& Options() const { return doc_.viewoptions; }

    // A link drawn by the program without colours, title or stamp name and without the form
    // tool's frames leaves the page as it is (a page may hold tens of thousands of them).
    bool ShowsNothing(const TComment& c) const {
        // The contents need no test: CommentBox gives a link's text only the height of its title,
        // which is 0 without a caption, so nothing of it would appear.
        if (c.kind != kAnnotLink || c.bgcolorsetted || c.bccolorsetted || !c.caption.empty()) return false;
        if (c.name >= kFirstStampName) return false;
        return !ToolActive() || Options().NeverShowBorderCheck;
    }

    // A standard stamp without an appearance of the file's: the generated one, made again after
    // a change. An appearance that came with the file is never replaced here, so that moving a
    // stamp does not lose its own drawing.
    static bool NeedsStandardStampAppearance(const TComment& c) {
        if (c.kind == kAnnotWidget || c.name < kFirstStampName || c.name > kFirstStampName + 13) return false;
        if (c.apps.count == 0) return true;
        if (!c.comchanged) return false;
        // A single appearance with an oldobj is enough to keep the whole set. The empty list has
        // been answered above, since all_of would also be true for it.
        return std::all_of(c.apps.begin(), c.apps.end(), [](const TComAppearance& a) { return a.oldobj == 0; });
    }

    // A changed text or choice field shows the appearance the save will write for it, so that
    // size, wrapping and alignment on the page are those of the saved file.
    std::optional<TComAppearance> SavedFieldAppearance(uint32_t i) {
        // An empty result sends the record on to PaintOwn. That is the way of unchanged fields and
        // of buttons, and of a field for which the preview yields nothing.
        const TComment& c = coms_[i];
        if (c.kind != kAnnotWidget || !c.comchanged || c.fromparent) return std::nullopt;
        if (GetBtnType(coms_, Parents(), i) != kNotAButton) return std::nullopt;
        return PreviewFieldAppearance(doc_, Pos(i), &Locator());
    }

    // An appearance placed with its transformed box on the record's rectangle.
    void PaintAppearance(const TComment& c, TComAppearance& a) {
        // Without a usable matrix nothing is painted, not even the dotted frame.
        const QRect e = v_.Box(c);
        const auto init = InitialAppearanceMatrix(c, a);
        if (!init) return;
        const auto& m = *init;
        const auto& b = a.bbox;
        // Finds the lowest x and y of the four transformed corners. All four are needed, because a
        // turn changes which corner is lowest: a box of 100 by 50 under the matrix 0 1 -1 0 0 0
        // spans x from -50 to 0, so offx is -50 and offy is 0.
        double offx = std::numeric_limits<double>::max(), offy = offx;
        for (const auto& [x, y] : {std::pair{b[0], b[1]}, std::pair{b[2], b[1]}, std::pair{b[0], b[3]}, std::pair{b[2], b[3]}}) {
            offx = std::min<double>(offx, m[0] * x + m[2] * y + m[4]);
            offy = std::min<double>(offy, m[1] * x + m[3] * y + m[5]);
        }
        // A copy, so that the shift holds for this appearance only and the page's own context
        // stays as it is.
        RenderContext rc = s_.rc;
        // The transformed box's lower-left corner lands on the rectangle's.
        rc.opfx = static_cast<float>(box_.x1 - c.x1 * 72.0 + offx);
        // The record's rectangle is in inches with y running down from the top of the page box,
        // while the appearance uses points with y running up. With a box from 0 to 792, c.y2 = 2
        // and offy = 0, the lower edge is at 792 - 144 = 648 and opfy becomes -648.
        rc.opfy = static_cast<float>(box_.y1 - (box_.y2 - c.y2 * 72.0) + offy);
        PaintSession as(doc_, s_.host, rc);
        as.thepage = a.pagenr + 1;
        // The stream is read under m: its patterns lie in the space m places.
        as.patternbase = m;
        if (const auto slanted = SlantedBox(c, m, b, offx, offy, e)) {
            p_.setClipPath(*slanted);
        } else {
            // e holds edges, so its width() is one more than their distance. For edges 10 and 30
            // width() is 21 and the clip takes 20 pixels, 10 to 29, the same ones FillBox would
            // fill.
            p_.setClipRect(QRect(e.left(), e.top(), e.width() - 1, e.height() - 1));
        }
        PaintFormXObject(as, a.objects, p_, bit_, -1, false);
        // The frame is drawn in page pixels and must not be cut by the box of the appearance, so
        // clip and transform are put back first.
        p_.setClipping(false);
        p_.setTransform(bit_.StartTransform());
        DottedBorder(e);
    }

    // A turned or slanted appearance shows only inside its box as its matrix places it: a
    // parallelogram within the rectangle (edges e), which alone bounds an upright one.
    static std::optional<QPainterPath> SlantedBox(const TComment& c, const std::array<float, 6>& m,
                                                  const std::array<float, 4>& b, double offx, double offy,
                                                  const QRect& e) {
        // With only m[0] and m[3], or only m[1] and m[2], the box stays upright or makes quarter
        // turns. It then fills the rectangle and the plain clip is enough.
        if ((m[1] == 0 && m[2] == 0) || (m[0] == 0 && m[3] == 0)) return std::nullopt;
        const double w = (c.x2 - c.x1) * 72.0, h = (c.y2 - c.y1) * 72.0;
        // Written as a negation so that a NaN is turned away as well as an empty or reversed
        // rectangle, before the divisions below.
        if (!(w > 0) || !(h > 0)) return std::nullopt;
        QPolygonF corners;
        // The corners are taken in order round the box; in the order used for the minimum above
        // the outline would cross itself.
        for (const auto& [x, y] : {std::pair{b[0], b[1]}, std::pair{b[2], b[1]}, std::pair{b[2], b[3]}, std::pair{b[0], b[3]}}) {
            // Position as a fraction of the rectangle. A square turned by 45 degrees in a
            // rectangle that just holds it gives (0.5, 0), (1, 0.5), (0.5, 1) and (0, 0.5), a
            // diamond. fy counts upwards and pixels downwards, so it is taken off the bottom edge
            // below.
            const double fx = (m[0] * x + m[2] * y + m[4] - offx) / w;
            const double fy = (m[1] * x + m[3] * y + m[5] - offy) / h;
            corners << QPointF(e.left() + fx * (e.right() - e.left()), e.bottom() - fy * (e.bottom() - e.top()));
        }
        QPainterPath path;
        path.addPolygon(corners);
        path.closeSubpath();
        return path;
    }

    bool ToolActive() const { return Options().formtoolactive; }

    void DottedBorder(const QRect& e) {
        // NeverShowBorderCheck wins over AlwaysShowBorderCheck and over the form tool.
        if (Options().NeverShowBorderCheck || !(Options().AlwaysShowBorderCheck || ToolActive())) return;
        QPen pen(Qt::black, 1, Qt::DotLine);
        OutlineBox(p_, e, pen);
    }

    // Made for the whole document at the first request and then kept, so that a page whose
    // annotations ask for no inherited value or parent does without it.
    const CommentLocator& Locator() {
        if (!locator_) locator_.emplace(doc_);
        return *locator_;
    }
    // PaintAll asks for this with every annotation it considers, so it is built once and reused.
    const ListParents& Parents() {
        if (!parents_) parents_.emplace(coms_);
        return *parents_;
    }
    CommentPos Pos(uint32_t i) const { return {static_cast<uint32_t>(page_ - 1), i}; }
    // A record for which no value is found gives an empty text, which the callers treat as nothing
    // to draw.
    std::u16string Text(uint32_t i) { return InheritedValue(doc_, Locator(), Pos(i)).value_or(std::u16string()); }
    std::u16string Caption(uint32_t i) {
        const TComment& c = coms_[i];
        if (c.captionsetted || !c.parentsetted) return NormaliseLineBreaks(c.caption);
        const auto parent = Locator().Parent(c);
        return parent ? NormaliseLineBreaks(CommentAt(doc_, *parent).caption) : std::u16string();
    }

    void PaintOwn(uint32_t i) {
        const TComment& c = coms_[i];
        switch (c.kind) {
            case kAnnotText: {
                p_.setBrush(ToQColor(c.color));
                QPen pen(Qt::black);
                pen.setWidth(std::max(1, v_.Pixels(c.lw)));
                p_.setPen(pen);
                DrawIcon(p_, v_.Box(c), c.name, ToQColor(c.color));
                return;
            }
            case kAnnotStrikeOut:
            case kAnnotUnderline: {
                QPen pen(ToQColor(c.color));
                pen.setWidth(2);
                p_.setPen(pen);
                for (const TTextMark& q : c.quads) {
                    if (c.kind == kAnnotStrikeOut) {
                        // The stroke joins the middle of points 1 and 3 with the middle of points
                        // 2 and 4. The heights are averaged before rounding, so that they are
                        // rounded only once.
                        p_.drawLine((v_.X(q.x1) + v_.X(q.x3)) / 2, AnnotationView::Round((v_.Yf(q.y1) + v_.Yf(q.y3)) / 2),
                                    (v_.X(q.x2) + v_.X(q.x4)) / 2, AnnotationView::Round((v_.Yf(q.y2) + v_.Yf(q.y4)) / 2));
                    } else {
                        // Points 3 and 4 are the ends of the underlined side, so the line follows
                        // a slanted quad too.
                        p_.drawLine(v_.X(q.x3), v_.Y(q.y3), v_.X(q.x4), v_.Y(q.y4));
                    }
                }
                return;
            }
            case kAnnotHighlight:
                for (const TTextMark& q : c.quads) BlendHighlight(q, c.color, Opacity(c));
                return;
            case kAnnotLine: DrawLineAnnotation(p_, v_, c); return;
            case kAnnotSquare:
            case kAnnotCircle: PaintShapeAnnotation(p_, v_, c); return;
            case kAnnotPolygon:
            case kAnnotPolyLine:
            case kAnnotInk: PaintPolyAnnotation(p_, v_, c); return;
            // Free texts, links, popups and widgets arrive here, together with the kinds not named
            // above.
            default: CommentBox(i); return;
        }
    }

    // The annotation's /CA, 1 without one.
    static double Opacity(const TComment& c) {
        // The finite test is needed because clamp would let a NaN through into the blending.
        return c.caalphapresent && std::isfinite(c.caalpha) ? std::clamp(static_cast<double>(c.caalpha), 0.0, 1.0) : 1.0;
    }

    // A marker pen over the quad: every channel darkened by the highlight colour's, with round caps
    // on quads that run left to right and are at least 5 pixels high. A highlight with /CA below
    // 1 darkens by that share only (one at 0.4 was drawn at full strength).
    void BlendHighlight(const TTextMark& q, uint32_t colour, double opacity) {
        const int32_t xs[4] = {v_.X(q.x1), v_.X(q.x2), v_.X(q.x3), v_.X(q.x4)};
        const int32_t ys[4] = {v_.Y(q.y1), v_.Y(q.y2), v_.Y(q.y3), v_.Y(q.y4)};
        int32_t left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
        const int32_t top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
        const int32_t l0 = left, r0 = right;
        // Caps are added only when points 1 and 2 are the outermost in x, in either direction. A
        // quad 20 pixels high grows by 4 pixels on each side; integer division makes that 0 below
        // a height of 5.
        if ((xs[0] == left && xs[1] == right) || (xs[0] == right && xs[1] == left)) {
            const int32_t w = (bottom - top) / 5;
            left -= w;
            right += w;
        }
        const int32_t mid = top + (bottom - top) / 2;
        TPoint lc{}, rc{};
        // Each cap is an arc through the two corners of its side and the middle of the widened
        // edge. A height of 20 and a bulge of 4 give a radius of about 14.5, much flatter than a
        // half circle.
        const bool lcap = left < l0 && CircleCenterFrom3Points({l0, bottom}, {l0, top}, {left, mid}, lc);
        const bool rcap = right > r0 && CircleCenterFrom3Points({r0, bottom}, {r0, top}, {right, mid}, rc);
        const double lr = lcap ? CircleRadiusFrom3Points({l0, bottom}, {l0, top}, {left, mid}) : 0;
        const double rr = rcap ? CircleRadiusFrom3Points({r0, bottom}, {r0, top}, {right, mid}) : 0;
        // Red is in the lowest byte, so 0x00FFFF is yellow.
        const int hr = static_cast<int>(colour & 0xFF), hg = static_cast<int>((colour >> 8) & 0xFF),
                  hb = static_cast<int>((colour >> 16) & 0xFF);
        QImage& img = bit_.image;
        // The loop writes to the image itself, past the painter's clip and transform. The range is
        // therefore cut to the bitmap here, and startx and starty are taken off each position.
        const int32_t y0 = std::max(top, bit_.starty), y1 = std::min(bottom, bit_.starty + img.height() - 1);
        const int32_t x0 = std::max(left, bit_.startx), x1 = std::min(right, bit_.startx + img.width() - 1);
        for (int32_t y = y0; y <= y1; ++y) {
            // Reading a line as QRgb requires an image of 32 bits a pixel.
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y - bit_.starty));
            for (int32_t x = x0; x <= x1; ++x) {
                // Left of the quad only pixels inside the cap's circle count; if no circle was
                // found, the widened strip stays unmarked. The next line does the same on the
                // right.
                if (x < l0 && (!lcap || std::hypot(x - lc.x, y - lc.y) > lr)) continue;
                if (x > r0 && (!rcap || std::hypot(x - rc.x, y - rc.y) > rr)) continue;
                QRgb& px = line[x - bit_.startx];
                auto blend = [opacity](int p, int h) {
                    // White takes the marker's colour and black stays black, so text remains
                    // readable. A marker channel of 0 turns 255 into 0 at full opacity, and at 0.4
                    // into 255 - 102 = 153.
                    const int marked = std::max(0, p + h - 255);
                    return static_cast<int>(std::lround(p + opacity * (marked - p)));
                };
                px = qRgba(blend(qRed(px), hr), blend(qGreen(px), hg), blend(qBlue(px), hb), qAlpha(px));
            }
        }
    }

    // Boxes with title and contents for the kinds without a drawing of their own, standard stamp
    // names, and widgets through the field painter.
    void CommentBox(uint32_t i) {
        const TComment& c = coms_[i];
        const bool freetext = c.kind == kAnnotFreeText, link = c.kind == kAnnotLink, widget = c.kind == kAnnotWidget;
        const bool popup = c.kind == kAnnotPopup;
        // Plain boxes get no fill or frame from the annotation's main colour, only from bgcolor,
        // bccolor and the form tool.
        const bool plainbox = (freetext && !c.colorpresent) || link || widget;
        QRect e = v_.Box(c);
        std::u16string caption = c.caption, contents;
        QColor colour = ToQColor(c.color);
        // May move e and replaces the texts and colour, so it has to run before anything is
        // measured or drawn.
        if (popup) PreparePopup(i, e, caption, contents, colour);
        if (!popup && !widget) contents = Text(i);
        QBrush brush = c.name < kFirstStampName && plainbox && !widget ? QBrush(Qt::NoBrush) : QBrush(colour);
        const QPen pen(freetext ? colour : QColor(Qt::black), 1);
        p_.setPen(pen);
        // acomment counts from 1: the record at index 4 is the current one when acomment is 5.
        const bool selected =
            c.selected || doc_.pages[static_cast<size_t>(page_ - 1)].acomment == static_cast<int32_t>(i) + 1;
        // A widget looks the same whether selected or not. Other selected boxes are filled
        // opaquely further down, except links and free texts without a colour, which get neither
        // fill nor frame.
        if (!selected || widget) {
            if (freetext && c.colorpresent) {
                FillBox(p_, e, colour);
                OutlineBox(p_, e, QPen(colour, 1));
            } else if (!plainbox) {
                QColor light = colour;
                light.setAlpha(kTranslucent);
                // Of a popup only the top 20 pixels are tinted, as a title bar; the contents box
                // covers the part below the title.
                FillBox(p_, popup ? QRect(e.topLeft(), QPoint(e.right(), std::min(e.bottom(), e.top() + 20))) : e, light);
            }
            if (plainbox) {
                if (c.bgcolorsetted) FillBox(p_, e, ToQColor(c.bgcolor));
                if (ToolActive()) {
                    if (c.bccolorsetted) {
                        OutlineBox(p_, e, QPen(ToQColor(c.bccolor), 1, Qt::DotLine));
                    } else if (!Options().NeverShowBorderCheck) {
                        OutlineBox(p_, e, QPen(Qt::black, 1, Qt::DotLine));
                    }
                } else if (c.bccolorsetted) {
                    OutlineBox(p_, e, QPen(ToQColor(c.bccolor), 1));
                }
            } else {
                OutlineBox(p_, e, pen);
            }
        } else if (!(freetext && !c.colorpresent) && !link) {
            FillBox(p_, e, brush);
            OutlineBox(p_, e, pen);
        }
        if (widget) {
            // Fill and border are already on the page; the field painter adds what the field
            // holds. Titles and contents boxes do not apply to widgets.
            PaintFormField(FieldPaint{s_, p_, bit_, v_, c, GetBtnType(coms_, Parents(), i), Text(i),
                                      Options().crossincheckboxes, kCanvasFace});
            return;
        }
        const QRect inner = QRect(e.topLeft(), e.bottomRight()).adjusted(3, 3, -3, -3);
        if (c.name >= kFirstStampName && c.name < kFirstStampName + 14) {
            // The 14 standard names find their text at name + 24, so the order of UIMessages and
            // the numbering of the names must stay in step.
            DrawWrapped(inner, UIMessages[static_cast<size_t>(c.name + 24)]);
            return;
        }
        if (c.name >= kFirstStampName) return;
        // The caption is measured in a huge rectangle without word wrap, so only its own line
        // breaks add height. A caption too wide for the box wraps when drawn, and the lines beyond
        // this height are cut off.
        const double titleh = caption.empty() || !WindowFontsReady()
                                  ? 0
                                  : QFontMetricsF(boxfont_).boundingRect(QRectF(0, 0, 1e6, 1e6), 0, Lines(caption)).height();
        // A tall title is limited to the inner box, so it can leave no room for the contents but
        // does not run out of the frame.
        const QRect title(inner.left(), inner.top(), inner.width(), std::min<int>(inner.height(), static_cast<int>(titleh)));
        QRect area = inner;
        if (!freetext && !link) {
            if (!caption.empty()) DrawWrapped(title, caption);
            const QRect contentsbox(QPoint(title.left(), title.bottom() + 1), QPoint(inner.right(), e.bottom()));
            if (selected) {
                FillBox(p_, contentsbox, Qt::white);
            } else {
                FillBox(p_, contentsbox, QColor(255, 255, 255, kTranslucent));
            }
            OutlineBox(p_, contentsbox, p_.pen());
            area = QRect(QPoint(contentsbox.left() + 3, contentsbox.top() + 2),
                         QPoint(contentsbox.right() - 3, contentsbox.bottom() - 3));
        } else if (link) {
            // A link has no contents box; its text shares the strip of the title. A free text
            // keeps the whole inner box.
            area = title;
        }
        if (!contents.empty()) DrawWrapped(area, contents);
        if (popup) {
            // The cross in the corner is drawn last so that neither the title nor the contents
            // cover it.
            p_.setPen(QPen(Qt::black, 3));
            p_.drawLine(e.right() - 15, e.top() + 4, e.right() - 4, e.top() + 15);
            p_.drawLine(e.right() - 15, e.top() + 15, e.right() - 5, e.top() + 5);
            p_.setPen(QPen(Qt::black, 1));
        }
    }

    // An open popup is shown inside the page on the right and with its parent's title, contents
    // and colour. The record itself is left as it is.
    void PreparePopup(uint32_t i, QRect& e, std::u16string& caption, std::u16string& contents, QColor& colour) {
        const TComment& c = coms_[i];
        const TPageRec& rec = doc_.pages[static_cast<size_t>(page_ - 1)];
        // The larger x is taken because the corners of the crop box may come in either order.
        // Division by 72 brings points to the inches of the record.
        const double limit = (rec.croppresent ? std::max(rec.cropbox.x1, rec.cropbox.x2) : box_.x2) / 72.0;
        if (c.x2 > limit || c.x1 > limit) {
            // Moved left with its width kept: with a limit of 8.5 a popup from 8 to 11 is shown
            // from 5.5 to 8.5.
            const double w = c.x2 - c.x1;
            e = QRect(QPoint(v_.X(limit - w), e.top()), QPoint(v_.X(limit), e.bottom()));
        }
        // The popup's own text stands only when no parent is found; otherwise the parent's text
        // replaces it, even when that is empty.
        contents = c.text;
        if (!c.parentsetted) return;
        const auto parent = Locator().Parent(c);
        if (!parent) return;
        const TComment& owner = CommentAt(doc_, *parent);
        caption = owner.caption;
        contents = owner.text;
        colour = ToQColor(owner.color);
    }

    void DrawWrapped(const QRect& area, std::u16string_view text) {
        if (!WindowFontsReady() || area.width() <= 0 || area.height() <= 0) return;
        p_.save();
        p_.setFont(boxfont_);
        p_.setPen(Qt::black);
        // Text that does not fit is cut at the area instead of running over the frame or the page.
        p_.setClipRect(area);
        p_.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Lines(std::u16string(text)));
        p_.restore();
    }

    PaintSession& s_;
    DocumentState& doc_;
    QPainter& p_;
    TBitmapPart& bit_;
    int32_t page_;
    TPageBox box_;
    // Bound through doc_ in the constructor, so it has to be declared after doc_.
    TDynaArray<TComment>& coms_;
    AnnotationView v_;
    QFont boxfont_;
    std::optional<CommentLocator> locator_;
    std::optional<ListParents> parents_;
};

}  // namespace

// right() and bottom() are the edges themselves here, not the last pixels inside. Code using such
// a box must take differences of edges, as FillBox and OutlineBox do. The corners are not put in
// order.
QRect AnnotationView::Box(const TComment& c) const { return QRect(QPoint(X(c.x1), Y(c.y1)), QPoint(X(c.x2), Y(c.y2))); }

// An empty or reversed box draws nothing.
void FillBox(QPainter& p, const QRect& edges, const QBrush& brush) {
    const int w = edges.right() - edges.left(), h = edges.bottom() - edges.top();
    if (w > 0 && h > 0) p.fillRect(QRect(edges.left(), edges.top(), w, h), brush);
}

void OutlineBox(QPainter& p, const QRect& edges, const QPen& pen) {
    const int w = edges.right() - edges.left(), h = edges.bottom() - edges.top();
    if (w <= 0 || h <= 0) return;
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const int pw = std::max(1, pen.width());
    if (pw == 1) {
        // A pen of one pixel covers one pixel more than the size given to drawRect, hence the - 1:
        // edges 10 and 30 colour pixels 10 to 29. Below, a pen of 4 runs along 12 and 28 and so
        // covers 10 to 30.
        p.drawRect(QRect(edges.left(), edges.top(), w - 1, h - 1));
    } else {
        // Wide pens run inside the rectangle.
        p.drawRect(QRectF(edges.left() + pw / 2.0, edges.top() + pw / 2.0, w - pw, h - pw));
    }
    p.restore();
}

void PaintAnnotations(PaintSession& s, QPainter& painter, TBitmapPart& bit, int32_t page, const TPageBox& box) {
    // Painter indexes the page at once in its constructor, so the range is tested before one is
    // made.
    if (page < 1 || static_cast<uint32_t>(page) > s.doc.pages.count) return;
    Painter(s, painter, bit, page, box).PaintAll();
}

}  // namespace halvora
