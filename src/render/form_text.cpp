/*
 * Measures and draws short field texts whose position is the top corner of a text cell, not a
 * baseline. OutTextSimple turns the characters into codes of a document font, wraps them in a
 * temporary text record and hands that to the page's own text painter. Fonts or characters that
 * cannot take this path go to DrawCellText with an installed face. Both routes move from the
 * cell's top down to the baseline themselves, and CharWidth supplies the widths for measuring and
 * for the record alike.
 */
#include "render/form_text.h"

#include "model/document_state.h"
#include "render/installed_fonts.h"
#include "render/object_painter.h"
#include "render/paint_session.h"
#include "render/text_painter.h"
#include "render/window_fonts.h"

#include <QFontMetricsF>

#include <cmath>
#include <numbers>
#include <optional>

namespace halvora {

namespace {

// The baseline lies this far below a text cell's top, in cell heights.
constexpr double kAscentShare = 0.8;
// Window-system fonts are asked for by em size: a cell is about this many ems high.
constexpr double kCellPerEm = 1.15;

TPDFFont* FontAt(DocumentState& doc, int32_t fontnr) {
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return nullptr;
    return &doc.fontrecords.fonts[static_cast<uint32_t>(fontnr)];
}

bool IsCourier(std::u16string_view name) {
    return name == u"Courier" || name == u"Courier-Bold" || name == u"Courier-BoldOblique" ||
           name == u"Courier-Oblique";
}

// The code of a simple font that shows character ch: the one its code table maps to ch, else ch
// itself when it fits a byte.
std::optional<uint16_t> CodeFor(const TPDFFont& font, char16_t ch) {
    // The lowest code wins when several map to the same character.
    for (int c = 0; c < 256; ++c) {
        if (font.unicodedefined[static_cast<size_t>(c)] && font.unicodes[static_cast<size_t>(c)] == ch)
            return static_cast<uint16_t>(c);
    }
    if (ch < 256) return ch;
    return std::nullopt;
}

QString FaceOf(const TPDFFont& font) {
    return font.fontname.size() > 1 ? QString::fromStdU16String(SubstituteFaceName(font.fontname))
                                    : QStringLiteral("Arial");
}

// The width in points of ch in the font at fsize.
double CharWidth(const TPDFFont& font, char16_t ch, double fsize) {
    // Sources are tried in order: the font's own width table, the fixed Courier width, half an em
    // when no window fonts are ready, and last the installed face. Fonts with cidfont set skip the
    // table.
    if (!font.cidfont) {
        if (const auto code = CodeFor(font, ch)) {
            // The table starts at firstchar: with firstchar 32, code 65 is entry 33.
            const int i = *code - font.firstchar;
            if (i >= 0 && i < 256 && font.widthdefined[static_cast<size_t>(i)]) {
                const double w = font.widths[static_cast<size_t>(i)];
                // Type 3 widths are in glyph units, which the font's own matrix scales; other
                // fonts use thousandths of an em, so 500 at size 12 is 6.
                if (font.type3) return w * (font.hasfontmatrix ? font.fontmatrix[0] : 0.001) * fsize;
                return w / 1000.0 * fsize;
            }
        }
    }
    if (IsCourier(font.basefont.size() > 1 ? std::u16string_view(font.basefont).substr(1) : font.fontname))
        return 0.6 * fsize;
    if (!WindowFontsReady()) return 0.5 * fsize;
    QFont f(FaceOf(font));
    // Measured once at 100 pixels and scaled down, so the result is proportional to fsize.
    f.setPixelSize(100);
    return QFontMetricsF(f).horizontalAdvance(QString(QChar(ch))) / 100.0 * fsize;
}

}  // namespace

float OutTextSimpleTextWidth(const PaintSession& s, int32_t fontnr, double fsize, std::u16string_view txt) {
    const TPDFFont* font = FontAt(s.doc, fontnr);
    if (!font) return 0;
    double w = 0;
    // The sign of fsize is dropped, so a negative size still gives a positive width.
    for (const char16_t ch : txt) w += CharWidth(*font, ch, std::fabs(fsize));
    return static_cast<float>(w);
}

bool OutTextSimple(PaintSession& s, QPainter& p, TBitmapPart& bit, int32_t fontnr, double xp, double yp, double fsize,
                   double rotation, std::u16string_view txt, uint32_t fcolor) {
    TPDFFont* font = FontAt(s.doc, fontnr);
    // False tells the caller that nothing was drawn and a fallback is needed. The negated
    // comparison also catches NaN.
    if (!font || !(fsize > 0) || !std::isfinite(fsize)) return false;
    if (txt.empty()) return true;
    std::u16string codes;
    // One character without a code sends the whole text to the installed face, so a text is never
    // split between two fonts; fonts with cidfont set always go that way. The size is multiplied
    // by kCellPerEm there because FormFont divides by it.
    for (const char16_t ch : txt) {
        const auto code = font->cidfont ? std::nullopt : CodeFor(*font, ch);
        if (!code) {
            // Without a code of its own the text goes through the installed face of the font's name.
            DrawCellText(p, FormFont(FaceOf(*font).toStdU16String(), fsize * kCellPerEm), xp, yp, rotation,
                         QString::fromStdU16String(std::u16string(txt)), ToQColor(fcolor));
            return true;
        }
        codes += static_cast<char16_t>(*code);
    }
    // A painting at 72 dpi and zoom 100 whose points are the page's pixels, y up.
    RenderContext rc;
    rc.dpi = 72;
    PaintSession local(s.doc, s.host, rc);
    local.thepage = s.thepage;
    local.depth = s.depth;
    ttext t;
    t.objtyp = kObjText;
    t.fontnr = fontnr;
    t.fsize = static_cast<float>(fsize);
    t.col1 = t.col2 = fcolor;
    t.textobj = std::make_unique<ttextobj>();
    ttextobj& o = *t.textobj;
    o.fsizeTf = static_cast<float>(fsize);
    o.codetext = codes;
    o.disptext = std::u16string(txt);
    o.unitext = o.disptext;
    o.hscaling = 100;
    // One width per code, in the same order as codetext.
    for (const char16_t ch : txt) o.wids.push_back(static_cast<float>(CharWidth(*font, ch, fsize)));
    const double r = rotation * std::numbers::pi / 180.0, c = std::cos(r), sn = std::sin(r);
    const double asc = fsize * kAscentShare;
    // Moves from the cell's top corner to the baseline, along the rotated cell. At size 10 the
    // distance is 8: straight down at rotation 0, to the right at rotation 90. The matrix takes
    // -by because its y points up.
    const double bx = xp + asc * sn, by = yp + asc * c;
    o.matrix2 = {static_cast<float>(c), static_cast<float>(sn), static_cast<float>(-sn), static_cast<float>(c),
                 static_cast<float>(bx), static_cast<float>(-by)};
    o.matrix1 = {1, 0, 0, 1, 0, 0};
    p.save();
    ListContext lc{local, p, bit, local.rc.PageToPixel() * bit.StartTransform(), true};
    PaintTextRecord(lc, t, 255, 255, nullptr);
    p.restore();
    return true;
}

QFont FormFont(std::u16string_view face, double cellheight) {
    QString family = QString::fromStdU16String(std::u16string(face));
    if (face == u"ZapfDingbats" || face == u"Dingbats") {
        family = QStringLiteral("D050000L");
    } else if (face == u"Courier") {
        family = QStringLiteral("Courier New");
    } else if (face.empty()) {
        family = QStringLiteral("Arial");
    }
    WindowFontsReady();
    QFont f(family);
    // A cell of 23 asks for 20 pixels. The lower limit of 1 is needed because QFont does not
    // accept a pixel size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(cellheight / kCellPerEm))));
    return f;
}

// Replaces the dingbat codes used for field marks with Unicode characters of the same shapes,
// since window fonts are looked up by Unicode. Other characters pass through unchanged.
std::u16string DingbatsText(std::u16string_view text) {
    std::u16string out;
    for (const char16_t ch : text) {
        switch (ch) {
            case u'4': out += u'\u2714'; break;
            case u'5': out += u'\u2716'; break;
            case u'l': out += u'\u25CF'; break;
            default: out += ch; break;
        }
    }
    return out;
}

void DrawCellText(QPainter& p, const QFont& f, double x, double y, double rotation, const QString& text,
                  const QColor& colour) {
    if (!WindowFontsReady() || text.isEmpty()) return;
    p.save();
    // Translating first makes the text turn about its cell corner. The angle is negated because
    // QPainter turns clockwise for positive angles, while rotation here counts counterclockwise.
    p.translate(x, y);
    p.rotate(-rotation);
    p.setFont(f);
    p.setPen(colour);
    // drawText takes a baseline position, so the ascent brings the top of the cell to the given
    // point.
    p.drawText(QPointF(0, QFontMetricsF(f).ascent()), text);
    p.restore();
}

}  // namespace halvora
