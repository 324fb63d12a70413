/*
 * Paints one form field in layers: background, border, then the value on top, inside a rectangle
 * slightly smaller than the field. PaintFormField picks the cell height from the kind of field and
 * builds one FieldText, which the value painters share for measuring and drawing. FieldText
 * prefers a font of the document and falls back to a window font. Text values are walked character
 * by character with a pen that moves in whole pixels along the rotated line, while list boxes and
 * captions draw whole strings.
 */
#include "render/field_painter.h"

#include "annotations/appearance_text.h"
#include "annotations/comment_links.h"
#include "model/comment_record.h"
#include "annotations/field_format.h"
#include "model/document_state.h"
#include "render/form_text.h"
#include "render/object_painter.h"
#include "render/paint_session.h"
#include "render/window_fonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

int32_t T(double v) { return AnnotationView::Trunc(v); }

const QColor kListBar(51, 153, 255);

// The first line of a value: up to its first CR or LF.
std::u16string_view FirstLine(std::u16string_view s) { return s.substr(0, s.find_first_of(u"\r\n")); }

// Draws and measures single characters of a field in a document font or the field's own font.
class FieldText {
public:
    // An explicitly set font wins over the preset one. A number outside the document's font
    // records becomes -1, which sends measuring and drawing to the window font.
    FieldText(const FieldPaint& f, QFont font, double fsize) : f_(f), font_(std::move(font)), fsize_(fsize) {
        if (f.c.setfontforcom) {
            fontnr_ = f.c.fonttoset;
        } else if (f.c.fontnrpreset) {
            fontnr_ = f.c.fontnrpre;
        }
        if (fontnr_ >= 0 && static_cast<uint32_t>(fontnr_) >= f.s.doc.fontrecords.fonts.count) fontnr_ = -1;
    }

    // Without window fonts a character counts as half the size, so wrapping and alignment still
    // have something to work with.
    double Width(std::u16string_view text) const {
        if (fontnr_ >= 0) return OutTextSimpleTextWidth(f_.s, fontnr_, fsize_, text);
        if (!WindowFontsReady()) return 0.5 * fsize_ * static_cast<double>(text.size());
        return QFontMetricsF(font_).horizontalAdvance(QString::fromStdU16String(std::u16string(text)));
    }
    // Comes from the window font even when a document font draws the text, so line spacing does
    // not depend on the document font.
    double LineHeight() const {
        if (!WindowFontsReady()) return fsize_;
        return QFontMetricsF(font_).height();
    }
    // OutTextSimple returns false when it cannot use the font or size; the text is then drawn with
    // the window font instead of being lost.
    void Draw(int32_t x, int32_t y, double rotation, std::u16string_view text) const {
        const QColor colour = ToQColor(f_.c.textcolor);
        if (fontnr_ >= 0 && OutTextSimple(f_.s, f_.p, f_.bit, fontnr_, x, y, fsize_, rotation, text, f_.c.textcolor))
            return;
        DrawCellText(f_.p, font_, x, y, rotation, QString::fromStdU16String(std::u16string(text)), colour);
    }
    const QFont& font() const { return font_; }

private:
    const FieldPaint& f_;
    QFont font_;
    double fsize_;
    int32_t fontnr_ = -1;
};

struct Inner {
    int32_t left, top, right, bottom;
};

// Text fields: the walk over the characters with alignment, wrapping and the stop at the edge of a
// single-line field.
void PaintTextValue(const FieldPaint& f, const FieldText& ft, const Inner& in, std::u16string value) {
    const TComment& c = f.c;
    const bool multi = (c.ffflags & kFfMultiline) != 0;
    // Formatting comes before masking, so the formatter works on the real value and the asterisks
    // cover its result.
    if (!c.texts->fscript.empty() && !multi) value = FormatFFString(FirstLine(value), c.texts->fscript);
    if ((c.ffflags & kFfPassword) != 0) {
        // A password shows one asterisk per character, never the characters.
        std::u16string masked;
        // Line breaks stay unmasked because the walk below still has to find them.
        for (const char16_t ch : value) masked += ch == u'\r' || ch == u'\n' ? ch : u'*';
        value = std::move(masked);
    }
    // Brings the angle into 0 to 359, negative ones too: -90 becomes 270. The switches below
    // compare against these values.
    const int32_t rot = ((c.rotate % 360) + 360) % 360;
    const double r = c.rotate * std::numbers::pi / 180.0, cr = std::cos(r), sr = std::sin(r);
    // The room along the direction of the text, which is the height of the rectangle when the text
    // runs vertically.
    const double avail = rot == 90 || rot == 270 ? in.bottom - in.top : in.right - in.left;
    QPoint start;
    switch (rot) {
        case 90: start = {in.left, in.bottom}; break;
        case 180: start = {in.right, in.bottom}; break;
        case 270: start = {in.right, in.top}; break;
        default: start = {in.left, in.top}; break;
    }
    auto alignment = [&](size_t from) {
        if (c.quadding != 1 && c.quadding != 2) return QPoint();
        const size_t end = value.find_first_of(u"\r\n", from);
        const double d = avail - ft.Width(std::u16string_view(value).substr(from, end == std::u16string::npos ? end : end - from));
        if (c.quadding == 1) return QPoint(T(cr * d / 2), T(d / 2 * -sr));
        return QPoint(T(cr * d), T(d * -sr));
    };
    // Each step is cut to whole pixels: a width of 7.8 moves the pen by 7 at rotation 0. The
    // look-ahead uses the same steps, so it agrees with the drawing.
    auto advance = [&](QPoint& pen, char16_t ch) {
        const double w = ft.Width(std::u16string_view(&ch, 1));
        pen += QPoint(T(cr * w), T(-sr * w));
    };
    // Tests the edge the text runs towards. At angles that are not multiples of 90 no edge counts,
    // so such text neither wraps nor stops early.
    auto past = [&](const QPoint& pen) {
        switch (rot) {
            case 0: return pen.x() > in.right;
            case 90: return pen.y() < in.top;
            case 180: return pen.x() < in.left;
            case 270: return pen.y() > in.bottom;
            default: return false;
        }
    };
    const double h = ft.LineHeight();
    int32_t lines = 0;
    QPoint pen = start + alignment(0);
    // Counts from start, which drops the previous line's alignment and pen position. The line
    // height is cut before it is multiplied: 13.8 puts the third line at 26, not 27.
    auto newline = [&] {
        ++lines;
        pen = start + QPoint(T(h * sr) * lines, T(h * cr) * lines);
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t ch = value[i];
        // At a space, a second pen tries the space and the whole next word. If the word would
        // cross the edge, the line breaks here and the space itself is not drawn.
        if (ch == u' ' && multi) {
            QPoint look = pen;
            advance(look, ch);
            bool fits = true;
            for (size_t j = i + 1; j < value.size() && value[j] != u' ' && value[j] != u'\r' && value[j] != u'\n'; ++j) {
                advance(look, value[j]);
                if (past(look)) {
                    fits = false;
                    break;
                }
            }
            if (!fits) {
                newline();
                continue;
            }
        }
        // Only CR breaks a line; LF draws nothing, so a CR LF pair gives one break.
        if (ch == u'\n') continue;
        if (ch == u'\r') {
            newline();
            if (!multi) return;
            // Steps over the LF of a pair; otherwise alignment would measure an empty line and
            // shift the next one by the full room.
            size_t next = i + 1;
            if (next < value.size() && value[next] == u'\n') ++next;
            pen += alignment(next);
            continue;
        }
        QPoint at = pen;
        advance(pen, ch);
        // A character that would cross the edge starts a new line, which also splits words wider
        // than the field. A single-line field ends here with that character undrawn.
        if (past(pen)) {
            newline();
            if (!multi) return;
            at = pen;
            advance(pen, ch);
        }
        ft.Draw(at.x(), at.y(), c.rotate, std::u16string_view(&value[i], 1));
    }
}

// When an option matches the value, the options before it are skipped and it becomes the top row:
// A, B, C with value B shows B and C. Without a match the rows start at the first option. Rows
// that do not fit whole are left out.
void PaintListBox(const FieldPaint& f, const FieldText& ft, const Inner& in, double scale) {
    const int32_t rowh = T(scale * 12);
    if (rowh <= 0) return;
    bool found = false;
    for (const TComOpt& o : ListsOf(f.c).opts) found = found || o.value == f.value;
    bool reached = false;
    int32_t top = in.top;
    for (const TComOpt& o : ListsOf(f.c).opts) {
        if (top + rowh > in.bottom) break;
        const bool chosen = o.value == f.value;
        if (chosen) {
            reached = true;
            f.p.fillRect(QRect(in.left, top, in.right - in.left, rowh), kListBar);
        } else if (found && !reached) {
            continue;
        }
        ft.Draw(in.left + 1, top, 0, o.text);
        top += rowh;
    }
}

}  // namespace

QRect FieldRect(const AnnotationView& v, const TComment& c) {
    return QRect(QPoint(T(v.Xf(c.x1)), T(v.Yf(c.y1))), QPoint(T(v.Xf(c.x2)), T(v.Yf(c.y2))));
}

void PaintFormField(const FieldPaint& f) {
    const TComment& c = f.c;
    QPainter& p = f.p;
    const QRect box = FieldRect(f.v, c);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (c.bgcolorsetted) FillBox(p, box, ToQColor(c.bgcolor));
    if (c.bspresent) {
        QPen pen(c.bccolorsetted ? ToQColor(c.bccolor) : QColor(Qt::black));
        // A width below one pixel is cut to 0, which QPen takes as a cosmetic pen.
        pen.setWidth(std::max(0, f.v.Pixels(c.lw)));
        OutlineBox(p, box, pen);
    }
    p.setPen(QPen(Qt::black, 1));
    // FieldRect passes the right and bottom edges as the QRect's corner point, so right() and
    // bottom() return those edges themselves.
    const Inner in{box.left() + 2, box.top() + 1, box.right() - 1, box.bottom() - 1};
    const int32_t rot = ((c.rotate % 360) + 360) % 360;
    // The extent across the text: the width for vertical text, otherwise the height. It sets the
    // automatic cell height.
    const int32_t base = rot == 90 || rot == 270 ? in.right - in.left : in.bottom - in.top;
    const bool toggles = f.button == kCheckBox || f.button == kRadioNoToggleOff || f.button == kRadioButton;
    const double scale = f.v.Scale();
    const bool multi = (c.ffflags & kFfMultiline) != 0;
    double cell = base;
    std::u16string face = f.face;
    if (toggles) {
        face = u"ZapfDingbats";
        cell = base + 2;
    } else if (multi || c.texts->formtype != u"/Tx") {
        cell = T(scale * 12);
    } else if (const FixedDA da = FixDAFontSize(c.texts->dastring, 0); da.size && *da.size > 0 && da.da == c.texts->dastring) {
        // A single-line field with a fixed size in its /DA shows its text at that size, as its
        // appearance does; the automatic size fills the field.
        cell = std::min<double>(base, T(scale * *da.size));
    }
    // Below one pixel there is no text to draw, but the background and border stay, and the
    // painter's saved state must still be put back.
    if (cell < 1) {
        p.restore();
        return;
    }
    const FieldText ft(f, FormFont(face, cell), cell);
    if (toggles) {
        if (c.ischecked) {
            const std::u16string mark = f.button == kCheckBox ? (f.cross ? u"5" : u"4") : u"l";
            const QString glyph = QString::fromStdU16String(DingbatsText(mark));
            const double w = WindowFontsReady() ? QFontMetricsF(ft.font()).horizontalAdvance(glyph) : 0;
            DrawCellText(p, ft.font(), in.left + ((in.right - in.left) - w) / 2, in.top, 0, glyph, ToQColor(c.textcolor));
        }
    } else if (f.button == kPushButton) {
        const std::u16string& caption = c.texts->ca;
        const double w = ft.Width(caption), h = ft.LineHeight();
        // A caption wider than the rectangle makes the difference negative, so it hangs over both
        // sides equally.
        ft.Draw(T(in.left + ((in.right - in.left) - w) / 2), T(in.top + ((in.bottom - in.top) - h) / 2), 0, caption);
    } else if (c.texts->formtype == u"/Ch" && (c.ffflags & kFfCombo) != 0) {
        bool shown = false;
        for (const TComOpt& o : ListsOf(c).opts) {
            if (!o.value.empty() && o.value == f.value) {
                ft.Draw(in.left, in.top, 0, o.text);
                shown = true;
            }
        }
        // An editable combo box holds values that are no option: those show as they are.
        if (!shown && !f.value.empty()) ft.Draw(in.left, in.top, 0, FirstLine(f.value));
    } else if (c.texts->formtype == u"/Ch") {
        PaintListBox(f, ft, in, scale);
    } else {
        PaintTextValue(f, ft, in, f.value);
    }
    p.restore();
}

}  // namespace halvora
