// One page of the laid-out model onto a surface (see word_drawing.h).
#include "tools/word/word_drawing.h"

#include "tools/word/word_units.h"

#include <algorithm>
#include <cmath>

namespace halvora::word {

namespace {

// Positions are kept in mm and turned into surface units late, through the page geometry, so one
// code path serves PDF points and preview pixels. Draw picks the page's areas in three passes,
// Area paints a box and hands its lines in order to Line, and a running height in mm passes from
// line to line. Characters and labels end in TextWithEffects, which relies on the font and effects
// set just before. Drawing also writes to the model: page number fields, table widths and, when
// findings are given, jumps past frames and positions of anchored frames, raising relayout where
// those move.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSilver = 0xC0C0C0;

std::u16string Decimal(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Edges in surface units, with the page offset already added. PictureFrame counts right and bottom
// as part of the box: left 10 and right 19 make a width of 10.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The text effects of the font being drawn.
struct Effects {
    int underline = 0;  // 0 none, 1 single, 2 double
    uint32_t color = 0, ucol = 0, scol = 0;
    int32_t size = 12;
    bool shadow = false, outline = false;
};

Effects EffectsOf(uint16_t ops, uint32_t color, int32_t size, uint32_t ucol, uint32_t scol) {
    Effects e;
    // Double underline wins when both underline bits are set.
    e.underline = GettingOps(ops, kOpDoubleUnderline) ? 2 : (GettingOps(ops, kOpUnderline) ? 1 : 0);
    e.color = color, e.ucol = ucol, e.scol = scol, e.size = size;
    e.shadow = GettingOps(ops, kOpShadow);
    e.outline = GettingOps(ops, kOpOutline);
    return e;
}

// The row of line z is `tablecols` lines numbered 0 up inside the area.
bool RowInArea(const LineList& lines, size_t z) {
    const TEinezeile& line = lines[z];
    if (line.tablecols < 1 || line.Tablecol < 0 || line.Tablecol >= line.tablecols) return false;
    const size_t start = z - static_cast<size_t>(std::min<int64_t>(line.Tablecol, static_cast<int64_t>(z)));
    if (z < static_cast<size_t>(line.Tablecol) || start + static_cast<size_t>(line.tablecols) > lines.size()) return false;
    for (int32_t k = 0; k < line.tablecols; ++k)
        if (lines[start + static_cast<size_t>(k)].Tablecol != k) return false;
    return true;
}

class PageDrawer {
public:
    PageDrawer(WordDocument& doc, WordSurface& s, int32_t page, const PageGeometry& g, PreviewFindings* findings,
               const LineHook* hook)
        : doc_(doc), s_(s), page_(page), g_(g), findings_(findings), hook_(hook) {}

    void Draw() {
        // The page is the document's paper, to the hundredth of a point.
        if (!g_.preview) s_.SetPageSize(doc_.pagewidthmm / kMmPerPoint, doc_.pageheightmm / kMmPerPoint);
        SurfaceFont start;
        start.name = doc_.Gfontname;
        start.size = Trunc(doc_.Gfontsize);
        start.bold = doc_.Gfontstyle & kBold, start.italic = doc_.Gfontstyle & kItalic;
        start.strike = doc_.Gfontstyle & kStrikeOut;
        start.charset = doc_.GfontCharSet;
        start.color = doc_.Gfontcolor;
        UseFont(start);
        fx_ = EffectsOf(doc_.Gops, doc_.Gfontcolor, Trunc(doc_.Gfontsize), doc_.Gucol, doc_.Gscol);
        s_.SetBrush(kWhite, false);
        s_.SetPen(0, 1);
        // Without findings the list stays empty, and Line then runs no frame tests.
        if (findings_) frames_ = doc_.FramesOnPage(page_);
        // The order of the passes is the stacking order: body areas first, then headers and
        // footers, then the remaining types, which paint over both. While needRefreshTableWidths
        // is set, areas of other pages are taken too, so that Line works out the widths of their
        // table cells.
        for (int pass = 0; pass < 3; ++pass) {
            for (size_t f = 0; f < doc_.felder.size(); ++f) {
                const TFeld& feld = doc_.felder[f];
                bool take = false;
                if (pass == 0) take = feld.feldtyp == kBodyArea && (feld.seite == page_ || doc_.needRefreshTableWidths);
                else if (pass == 1)
                    take = (feld.feldtyp == kHeaderArea || feld.feldtyp == kFooterArea) &&
                           (istOnAllPagesGedeckt(feld.onall, feld.seite, page_) || doc_.needRefreshTableWidths);
                else take = feld.feldtyp > kFooterArea && (istOnAllPagesGedeckt(feld.onall, feld.seite, page_) || doc_.needRefreshTableWidths);
                if (take) Area(static_cast<int32_t>(f));
            }
        }
    }

private:
    // U cuts and N rounds. In PDF units 10.2 mm is 28.9 points, which U makes 28 and N makes 29,
    // so mixing them for the same edge can shift it by one unit.
    int32_t U(double mm) const { return Trunc(mm / g_.unitmm); }
    int32_t N(double mm) const { return RoundEven(mm / g_.unitmm); }
    // A width in whole points as the surface's units.
    int32_t Width(int32_t points) const {
        if (!g_.preview) return points;
        const int32_t w = Trunc(points * g_.pointscale);
        // A thin line must not vanish in a small preview: 1 point at a scale of 0.67 would be cut
        // to 0 and is raised to 1. A width of 0 stays 0.
        return points > 0 && w == 0 ? 1 : w;
    }
    double PageWidthMm() const { return g_.pw * g_.unitmm; }
    double PageHeightMm() const { return g_.ph * g_.unitmm; }

    Box BoxOf(const TFeld& feld) const {
        Box b;
        // Edges flagged as measured from the right or bottom are mirrored. On a page 842 units
        // high, a boxbottom of 20 mm is 56 units, so the edge lies at 842 - 56 - 1 = 785. The top
        // is mirrored only when both vertical flags are set.
        b.left = g_.ox + U(feld.boxleft);
        b.top = g_.oy + (feld.topfrombottom && feld.bottomfrombottom ? g_.ph - U(feld.boxtop) - 1 : U(feld.boxtop));
        b.bottom = g_.oy + (feld.bottomfrombottom ? g_.ph - U(feld.boxbottom) - 1 : U(feld.boxbottom));
        b.right = g_.ox + (feld.rightfromright ? g_.pw - U(feld.boxright) - 1 : U(feld.boxright));
        return b;
    }
    double BoxLeftMm(const TFeld& feld) const { return feld.boxleft; }
    double BoxTopMm(const TFeld& feld) const {
        return feld.topfrombottom && feld.bottomfrombottom ? PageHeightMm() - feld.boxtop : feld.boxtop;
    }

    void UseFont(const SurfaceFont& font) {
        // Repeated requests for the same font don't reach the surface. Set fonts through here, as
        // a direct SetFont would leave font_ out of step and a needed change could be skipped. The
        // flag lets the first font through even if it equals a default SurfaceFont.
        if (fontset_ && font == font_) return;
        font_ = font;
        fontset_ = true;
        s_.SetFont(font_);
    }
    void UseColor(uint32_t color) {
        // The change is made on a copy, because UseFont compares with font_ to see whether
        // anything differs.
        SurfaceFont f = font_;
        f.color = color;
        UseFont(f);
    }

    void Area(int32_t f) {
        const TFeld& feld = doc_.felder[static_cast<size_t>(f)];
        const Box b = BoxOf(feld);
        int32_t penw = RoundEven(feld.rahmenbreite);
        // A border of 0.4 rounds to 0 but is still wanted, so it gets a width of 1.
        if (penw == 0 && feld.rahmenbreite != 0) penw = 1;
        // Both conditions are needed to leave out the fill: a transparent area with a colour other
        // than white is still painted.
        const bool clear = feld.transparent && feld.hintergrund == kWhite;
        s_.SetBrush(feld.hintergrund, clear);
        s_.SetPen(feld.rahmenfarbe, Width(penw));
        switch (feld.feldtyp) {
            case kEllipseFrame:
                if (g_.preview) {
                    if (feld.rahmenbreite == 0) s_.SetPen(feld.hintergrund, 0);
                    s_.Ellipse(b.left, b.top, b.right, b.bottom);
                }
                break;
            case kDiagonalFrame:
                s_.MoveTo(feld.diagonalrichtung ? b.right : b.left, b.top);
                s_.LineTo(feld.diagonalrichtung ? b.left : b.right, b.bottom);
                break;
            case kHorizontalLineFrame: {
                const int32_t y = b.top + (b.bottom - b.top) / 2;
                s_.MoveTo(b.left, y);
                s_.LineTo(b.right, y);
                break;
            }
            case kVerticalLineFrame: {
                const int32_t x = b.left + (b.right - b.left) / 2;
                s_.MoveTo(x, b.top);
                s_.LineTo(x, b.bottom);
                break;
            }
            case kPictureFrame: PictureFrame(feld, b); break;
            default:
                if (!clear) s_.FillRect(b.left, b.top, b.right, b.bottom);
                if (feld.rahmenbreite != 0) {
                    // The inside is already filled, or is meant to stay open, so the rectangle is
                    // drawn with a clear brush and adds only the border.
                    s_.SetBrush(feld.hintergrund, true);
                    s_.Rectangle(b.left, b.top, b.right, b.bottom);
                }
                break;
        }
        s_.SetPen(0, 1);
        const bool footnote = feld.feldtyp == kFooterArea && feld.fussnote > 0;
        // The first footnote area on a page gets a rule along its upper margin, between the side
        // margins, unless the area has a border of its own.
        if (footnote && feld.firstonpage && feld.rahmenbreite == 0) {
            const int32_t y = b.top + N(feld.randoben);
            s_.MoveTo(b.left + N(feld.randlinks), y);
            s_.LineTo(b.right - N(feld.randrechts), y);
        } else if (g_.preview && feld.rahmenbreite == 0 && feld.feldtyp <= kTextFrame) {
            // Thin margin guides for areas without a border, in the preview only.
            s_.SetPen(kSilver, 1);
            const int32_t l = b.left + U(feld.randlinks), r = b.right - U(feld.randrechts);
            const int32_t t = b.top + U(feld.randoben), u = b.bottom - U(feld.randunten);
            s_.MoveTo(l, t), s_.LineTo(r, t);
            s_.MoveTo(l, u), s_.LineTo(r, u);
            s_.MoveTo(l, t), s_.LineTo(l, u);
            s_.MoveTo(r, t), s_.LineTo(r, u);
            s_.SetPen(0, 1);
        }
        // For kTextFrame and the types above it, the box or shape drawn so far is everything; the
        // lines below belong to lower types.
        if (feld.feldtyp >= kTextFrame) return;
        // The clip ends at the lower margin, so lines that run past the area's room are cut off in
        // the preview. The added 1 keeps the edge unit itself visible.
        if (g_.preview) s_.SetClip(b.left, b.top, b.right + 1, b.bottom - U(feld.randunten) + 1);
        // D is the distance in mm from the top of the box to the current line. Line takes it by
        // reference and moves it on, so the lines must be drawn in order from the first.
        double D = feld.randoben;
        const int32_t count = feld.anzzeilen();
        for (int32_t z = 0; z < count; ++z) {
            Line(f, z, b, D);
            if (doc_.SetProStatus && count > 0) {
                const int32_t pages = std::max(doc_.GetAnzPages(), 1);
                doc_.SetProStatus(Trunc(100.0 / pages * (z + 1) / count + page_ * 100.0 / pages));
            }
        }
        if (g_.preview) s_.ClearClip();
    }

    void PictureFrame(const TFeld& feld, const Box& b) {
        if (feld.anzzeilen() != 1) return;
        const TEinezeile& line = feld.zeilen[0];
        if (line.zeichen.empty() || line.zeichen[0].typ != kCharPicture) return;
        const size_t k = line.zeichen[0].bildindex;
        if (k >= doc_.Bilder.size() || !doc_.Bilder[k].poi) return;
        const dib& pic = doc_.Bilder[k];
        const int32_t pw = DibWidth(pic), ph = DibHeight(pic);
        if (pw <= 0 || ph <= 0) return;
        int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        // The width is tried first, then the height limits it: a 400 by 200 picture in a 100 by 30
        // box would be 50 high, so it becomes 60 by 30. The products use 64 bits, since pixel
        // counts times box sizes can exceed 32.
        if (feld.proportional) {
            const int32_t roomh = h;
            h = static_cast<int32_t>(static_cast<int64_t>(ph) * w / pw);
            if (h > roomh) {
                h = roomh;
                w = static_cast<int32_t>(static_cast<int64_t>(pw) * h / ph);
            }
        }
        s_.DrawDIB(b.left, b.top, w, h, pic);
    }

    void Line(int32_t f, int32_t z, const Box& b, double& D) {
        TFeld& feld = doc_.felder[static_cast<size_t>(f)];
        TEinezeile& line = feld.zeilen[static_cast<size_t>(z)];
        TAbsatz& a = line.Absatz;
        // The space is added for each cell of a table row, and the end of this method takes it
        // back after all but the last cell, so that the cells start at the same height.
        if (line.spacebefore > 0) D += line.spacebefore;
        const int32_t Hl = U(line.themaxh);
        const bool start = doc_.StartsParagraph(f, z);
        double X = a.ezlinks + (start ? a.ezlinksfl : 0);
        // Page numbers are set before the widths are added up, because going from 9 to 10 widens
        // the field and changes the alignment. The new text and width stay in the model.
        for (Teinzeichen& ch : line.zeichen) {
            if (ch.typ != kCharField || ch.feldformel() != u"page") continue;
            const std::u16string number = Decimal(page_ + 1);
            if (ch.field->feldinhalt != number) {
                ch.field->feldinhalt = number;
                doc_.RenderChar(ch, false, number);
            }
        }
        double L = X;
        int32_t S = 0;
        for (size_t i = 0; i < line.zeichen.size(); ++i) {
            const Teinzeichen& ch = line.zeichen[i];
            L += ch.w + ch.preaddcx;
            // Counts the blanks that justified text may stretch. A blank at the end of the line is
            // left out, and Char skips it in the same way; the two tests must agree or the right
            // edge won't line up.
            if (ch.typ == kCharText && ch.c == 32 && i + 1 < line.zeichen.size()) ++S;
        }
        const double pagewidth = feld.rightfromright ? doc_.pagewidthmm - feld.boxright : feld.boxright;
        const double W = pagewidth - feld.boxleft - feld.randlinks - feld.randrechts;
        double P = W, O = 0;
        if (line.anzspalten >= 2) {
            // sezy moves the line up to its place in the column and sezx gives the column's left
            // edge. With a text width of 170 mm, two columns and a gap of 10 mm, each column is 80
            // mm wide and the dividing line runs 5 mm into the gap.
            D -= line.sezy;
            P = (W - (line.anzspalten - 1) * line.spaltenabst) / line.anzspalten;
            O = line.sezx;
            if (line.spaltenprop > 0 && line.thecolumn < line.lastcolumn) {
                s_.SetPen(0, g_.preview ? Trunc(0.75 * g_.pointscale) : 0);
                const int32_t x = b.left + U(line.sezx + P + feld.randlinks + line.spaltenabst / 2);
                s_.MoveTo(x, b.top + U(D));
                s_.LineTo(x, b.top + Trunc(Hl + D / g_.unitmm) + 1);
                s_.SetPen(0, 1);
            }
        }
        const double columnoffset = O;
        O += feld.randlinks;
        const bool cell = line.tablemiddle && RowInArea(feld.zeilen, static_cast<size_t>(z));
        double cellright = 0;
        if (cell) {
            const size_t rowstart = static_cast<size_t>(z - line.Tablecol);
            // Leaves at least 10 mm for the row, whatever the left indent.
            if (line.tablestartmm > P - 10) line.tablestartmm = P - 10;
            // A value above 99999 carries the row's width as its excess. With P 170 and a start of
            // 20, 100099 means a width of 100 and turns into an end indent of 50. The result is
            // stored, so later draws see an ordinary indent.
            if (line.tableendmm > 99999) line.tableendmm = P - line.tablestartmm - (line.tableendmm - 99999);
            const double R = std::max(P - line.tablestartmm - line.tableendmm, 10.0);
            double T = 0;
            // The cell widths act as shares: 1, 1 and 2 in a row of 160 mm give 40, 40 and 80. If
            // the sum isn't positive it is replaced by 1, to keep the divisions defined.
            for (int32_t k = 0; k < line.tablecols; ++k) T += feld.zeilen[rowstart + static_cast<size_t>(k)].tablewidthpro;
            if (T <= 0) T = 1;
            O += line.tablestartmm;
            for (int32_t k = 0; k < line.Tablecol; ++k) O += R * feld.zeilen[rowstart + static_cast<size_t>(k)].tablewidthpro / T;
            const double mine = R * line.tablewidthpro / T;
            cellright = mine + O;
            P = mine;
            for (int32_t k = 0; k < line.tablecols; ++k) {
                TEinezeile& other = feld.zeilen[rowstart + static_cast<size_t>(k)];
                // The shares are stored back as mm. Their sum is then R, so the next cell of the
                // row computes the same widths from them. T must be summed before this loop starts
                // to change them.
                other.tablewidthpro = R * other.tablewidthpro / T;
            }
        }
        X += O;
        if (cell) CellLook(feld, line, b, D, Hl, b.left + U(O), b.left + U(cellright));

        // L leaves out the column and cell offset O, while X has it from here on; L is compared
        // only with the width P. The label's room counts towards the line's width so that centred
        // and right-aligned lines include it.
        if (start && a.aufztyp != 0) L += a.aufzez;
        P -= a.ezrechts;
        const int32_t Q = U(P), V = U(L);
        // Format 1 centres and 2 aligns right: with 400 units of room and 300 of text the line
        // shifts by 50 or 100.
        const int32_t A = a.format == 1 ? (Q - V) / 2 : (a.format == 2 ? Q - V : 0);
        double extra = 0;
        // Only format 3 lines with breakkind 0 and a following line are stretched. The room left
        // is shared by the counted blanks: 9 mm over 9 blanks adds 1 mm to each. S > 0 also
        // protects the division.
        if (a.format == 3 && line.breakkind == 0 && S > 0) {
            int32_t nf = f, nz = z + 1;
            doc_.GoToLine(nf, nz);
            if (nz >= 0 && nz < doc_.felder[static_cast<size_t>(nf)].anzzeilen()) extra = (P - L) / S;
        }
        const double arealeft = BoxLeftMm(feld), areatop = BoxTopMm(feld);
        // xs is a copy that is dropped afterwards, so this call can't shift the line itself.
        if (findings_ && feld.feldtyp <= kLinkedFrame && !frames_.empty()) {
            double xs = arealeft + X;
            doc_.iscolladingwithfield(frames_, page_, g_.pw, g_.ph, g_.dpi, xs, areatop + D, 1, 1, f, z, arealeft + columnoffset,
                                      areatop + D, start, true);
        }
        // Runs before the characters are placed, so their collision tests below already see the
        // frames in their new positions.
        if (findings_ && feld.feldtyp == kBodyArea && line.Anker != 0) MoveAnchoredFrames(line, arealeft + columnoffset, areatop + D);

        if (start && a.aufztyp != 0) {
            Bullet(line, b.left + A + U(X), b.top + U(D) + Hl);
            X += a.aufzez;
        }
        if (hook_ && *hook_) {
            // The hook gets the first character's place, after the label and any jump past a
            // frame, and before the characters themselves are drawn.
            const double first = line.zeichen.empty() ? 0 : line.zeichen[0].preaddcx;
            (*hook_)(DrawnLine{f, z, b.left + A + U(X + first), b.top + U(D), Hl});
        }
        // Without frames on the page no character can collide, and none has a jump to lose.
        const bool flows = findings_ && feld.feldtyp <= kFooterArea && (!frames_.empty() || HasJumps(line));
        for (size_t i = 0; i < line.zeichen.size(); ++i) {
            Teinzeichen& ch = line.zeichen[i];
            if (flows) {
                // X does not yet contain this character's old jump, as Char adds it later. The
                // difference is therefore the whole jump, not a correction to it, and it falls
                // back to 0 when no frame is in the way.
                const double before = arealeft + X;
                double after = before;
                // A word meets a frame as a whole: its first character is tested with the width of
                // the word, so that the word goes past the frame in one piece instead of being torn
                // apart at the frame's edge.
                doc_.iscolladingwithfield(frames_, page_, g_.pw, g_.ph, g_.dpi, after, areatop + D, WordWidth(line, i), ch.h,
                                          f, z, arealeft + columnoffset, areatop + D, start, false);
                // Compared as float, the type it is stored in; a double would differ by rounding
                // alone and ask for a new layout again and again.
                const auto jump = static_cast<float>(after - before);
                if (jump != ch.preaddcx) {
                    ch.preaddcx = jump;
                    line.dirty = true;
                    findings_->relayout = true;
                }
            }
            Char(line, i, b, A, Hl, D, X, extra);
        }
        // Only the last cell of a row, or a line outside a table, moves D down. Earlier cells give
        // back the space before, so the next cell starts from the same D.
        if (line.tablecols < 2 || line.Tablecol == line.tablecols - 1) {
            D += line.themaxh;
            if (line.spaceafter > 0) D += line.spaceafter;
            if (line.anzspalten > 1) D += line.aftersezy;
        } else if (line.spacebefore > 0) {
            D -= line.spacebefore;
        }
    }

    static bool IsBlank(const Teinzeichen& ch) { return ch.typ == kCharText && (ch.c == 32 || ch.c == 9); }
    // The width of the word that starts at character i, or character i's own width inside a word
    // and for blanks.
    static double WordWidth(const TEinezeile& line, size_t i) {
        const Teinzeichen& ch = line.zeichen[i];
        // A character inside a word is tested with its own width only, because the word as a whole
        // was already placed at its first character.
        if (IsBlank(ch) || (i > 0 && !IsBlank(line.zeichen[i - 1]))) return ch.w;
        double w = 0;
        for (size_t k = i; k < line.zeichen.size() && !IsBlank(line.zeichen[k]); ++k) w += line.zeichen[k].w;
        return w;
    }

    static bool HasJumps(const TEinezeile& line) {
        for (const Teinzeichen& ch : line.zeichen)
            if (ch.preaddcx != 0) return true;
        return false;
    }

    void CellLook(const TFeld& feld, const TEinezeile& line, const Box& b, double D, int32_t Hl, int32_t cl, int32_t cr) {
        const TCellDesign& d = line.design;
        // D already stands below the space before, so that space is taken off again and the cell's
        // background and borders cover it, as they do the space after.
        const int32_t y1 = b.top + U(D - line.spacebefore);
        const int32_t y2 = b.top + Trunc(Hl + (D + line.spaceafter) / g_.unitmm);
        if (!d.transpbk || d.bkcolor != kWhite) {
            s_.SetBrush(d.bkcolor, false);
            s_.FillRect(cl, y1, cr + 1, y2 + 1);
        }
        // The sides run left, top, bottom, right. Top and bottom are drawn only on lines flagged
        // as the cell's first or last; the left and right borders repeat on each line and join up.
        for (int side = 0; side < 4; ++side) {
            if ((side == 1 && !line.tabletop) || (side == 2 && !line.tablebottom)) continue;
            // A border is drawn at its own width in points, thin ones too; the preview shows at
            // least a pixel of it.
            double points = std::max(0.0, d.linew[static_cast<size_t>(side)]);
            if (points == 0 && feld.rahmenbreite != 0) points = 1;
            // The preview turns 0.5 points at a scale of 1.33 into 0.67, cuts that to 0 and raises
            // it to 1 pixel, while the PDF keeps 0.5.
            double t = g_.preview ? std::max(points > 0 ? 1.0 : 0.0, std::floor(points * g_.pointscale)) : points;
            uint32_t color = d.linec[static_cast<size_t>(side)];
            // A side that is switched off shows as a silver guide in the preview and is left out
            // of the PDF.
            if (!d.lineon[static_cast<size_t>(side)]) {
                if (!g_.preview) continue;
                t = 1, color = kSilver;
            }
            if (t <= 0) continue;
            s_.SetBrush(color, false);
            // The right edge reaches one unit past cr, which is also where the next cell begins,
            // so borders one unit wide between neighbours fall on the same place.
            const double left = cl, top = y1, right = cr + 1, bottom = y2 + 1;
            switch (side) {
                case 0: s_.FillBox(left, top, t, bottom - top); break;
                case 1: s_.FillBox(left, top, right - left, t); break;
                case 2: s_.FillBox(left, bottom - t, right - left, t); break;
                default: s_.FillBox(right - t, top, t, bottom - top); break;
            }
        }
        s_.SetBrush(kWhite, false);
    }

    void Bullet(TEinezeile& line, int32_t x, int32_t bottom) {
        TAbsatz& a = line.Absatz;
        SurfaceFont font;
        std::u16string text;
        if (a.aufztyp == 1) {
            font.name = a.aufzFontName.empty() ? u"Wingdings" : a.aufzFontName;
            font.size = 12;
            font.charset = 1;
            font.color = 0;
            text = std::u16string(1, static_cast<char16_t>(a.aufzprop));
            fx_ = EffectsOf(doc_.Gops, 0, 12, doc_.Gucol, doc_.Gscol);
        } else {
            // An empty label text falls back to the number and a dot, such as "3.".
            text = a.aufztext.empty() ? Decimal(a.aufznummer) + u"." : a.aufztext;
            // A negative font index becomes a huge unsigned value, fails this comparison and leads
            // to the default font.
            const TMyFont base = !line.zeichen.empty() && static_cast<size_t>(line.zeichen[0].font) < doc_.GlobalFonts.size()
                                     ? doc_.GlobalFonts[static_cast<size_t>(line.zeichen[0].font)]
                                     : doc_.DefaultFont();
            font = SurfaceFontOf(base, ReducedWholeSize(base));
            fx_ = EffectsOf(base.ops, base.Color, font.size, base.ucol, base.scol);
        }
        UseFont(font);
        // A number stands on the baseline of the text it opens, which the first character's
        // measured height gives; the surface's own height of the label may differ by a unit.
        const bool onText = a.aufztyp == 2 && !line.zeichen.empty() && line.zeichen[0].typ == kCharText;
        // Hl was added by the caller, so the label is placed upwards from the bottom of the line.
        TextWithEffects(x, bottom - (onText ? U(line.zeichen[0].h) : s_.TextHeight(text)), text);
    }

    static SurfaceFont SurfaceFontOf(const TMyFont& font, int32_t size) {
        SurfaceFont s;
        s.name = font.Name;
        s.size = size;
        s.bold = font.Style & kBold, s.italic = font.Style & kItalic, s.strike = font.Style & kStrikeOut;
        s.charset = font.CharSet;
        s.color = font.Color;
        return s;
    }

    void Char(const TEinezeile& line, size_t i, const Box& b, int32_t A, int32_t Hl, double D, double& X, double extra) {
        const Teinzeichen& ch = line.zeichen[i];
        X += ch.preaddcx;
        // Without a valid font nothing can be drawn, but X still moves on so that the following
        // characters keep their places.
        if (ch.font < 0 || static_cast<size_t>(ch.font) >= doc_.GlobalFonts.size()) {
            X += ch.w;
            return;
        }
        // A copy, since the underline bits may be cleared below for this blank alone; the table
        // entry is shared with other characters.
        TMyFont font = doc_.GlobalFonts[static_cast<size_t>(ch.font)];
        const bool blank = ch.typ == kCharText && (ch.c == 32 || ch.c == 9);
        if (GettingOps(font.ops, kOpUnderlineWords) && blank) {
            font.Style &= static_cast<uint8_t>(~kUnderline);
            SettingOps(font.ops, kOpUnderline, false);
            SettingOps(font.ops, kOpUnderlineWords, false);
            SettingOps(font.ops, kOpDoubleUnderline, false);
        }
        const int32_t size = ReducedWholeSize(font);
        UseFont(SurfaceFontOf(font, size));
        fx_ = EffectsOf(font.ops, font.Color, size, font.ucol, font.scol);
        const int32_t x = b.left + A + U(X), y = b.top + U(D);
        // Text is placed at the uncut position, while fills, pictures and tab leaders use the
        // whole-unit x.
        const double exact = b.left + A + X / g_.unitmm;
        const int32_t h = U(ch.h), w = U(ch.w);
        X += ch.w;
        // The stretch is added before x2 is taken, so the character background also covers the
        // widened blank.
        if (ch.typ == kCharText && ch.c == 32 && i + 1 < line.zeichen.size()) X += extra;
        const int32_t x2 = b.left + A + U(X), y2 = b.top + U(D + line.themaxh);
        if (!font.transp || font.bkcol != kWhite) {
            s_.SetBrush(font.bkcol, false);
            s_.FillRect(x, y, x2, y2);
            s_.SetBrush(kWhite, false);
        }
        if (ch.typ == kCharPicture) {
            if (ch.bildindex < doc_.Bilder.size() && doc_.Bilder[ch.bildindex].poi)
                s_.DrawDIB(x, y + Hl - h, w + 1, h + 1, doc_.Bilder[ch.bildindex]);
            return;
        }
        if (ch.typ == kCharText && ch.c == 9) {
            if (ch.ztabfill == 0) return;
            const std::u16string fill = ch.ztabfill == 1 ? u"-" : (ch.ztabfill == 2 ? u"." : u"_");
            const int32_t tw = s_.TextWidth(fill), th = s_.TextHeight(fill);
            // A fill of width 0 would keep the loop below from ever ending.
            if (tw <= 0) return;
            // Only whole copies are set: a tab 50 units wide with a fill of 8 gets 6 of them and
            // leaves 2 units empty.
            for (int32_t px = x; px + tw <= x + w; px += tw) s_.TextOut(px, y + Hl - th, fill);
            return;
        }
        std::u16string text;
        if (ch.typ == kCharField) text = std::u16string(ch.feldinhalt());
        else if (ch.typ == kCharFootnoteRef || ch.typ == kCharFootnoteNumber) text = Decimal(ch.dispFootNote);
        else text = std::u16string(1, ch.c);
        // The hyphen is added at drawing time to the line's last character and isn't stored in the
        // text.
        if (i + 1 == line.zeichen.size() && line.silbentrennung) text += u'-';
        text = CasedText(std::move(text), font.ops);
        const bool low = (GettingOps(font.ops, kOpSubscript) || GettingOps(font.ops, kOpSmallCaps)) &&
                         !GettingOps(font.ops, kOpSuperscript);
        // h is the full font's height, so a superscript starts at the top of that height.
        // Subscripts and small capitals go by the height of the reduced text and rest on the
        // bottom of the line. Superscript wins if it is combined with either.
        const int32_t yy = low ? y + Hl - s_.TextHeight(text) : y + Hl - h;
        if (ch.typ != kCharField || text.size() < 2) {
            TextWithEffects(exact, yy, text);
            return;
        }
        // A field fills its cell letter by letter.
        const auto n = static_cast<int32_t>(text.size());
        // The layout's width and the surface's own width can differ, and the difference is spread
        // over the letters: 100 against 90 with 5 letters shifts them by 0, 2, 4, 6 and 8 units.
        const int32_t whole = s_.TextWidth(text);
        int32_t before = 0;
        for (int32_t k = 1; k <= n; ++k) {
            const std::u16string letter(1, text[static_cast<size_t>(k - 1)]);
            TextWithEffects(x + before + Trunc(static_cast<double>(w - whole) * (k - 1) / n), yy, letter);
            before += s_.TextWidth(letter);
        }
    }

    // At = the layout's horizontal position (the PDF places it exactly); the lines of underlines and
    // strike-outs stay on whole units.
    void TextWithEffects(double at, int32_t y, std::u16string_view text) {
        const int32_t x = Trunc(at);
        const int32_t u = g_.preview ? std::max(Trunc(g_.pointscale), 1) : 1;
        // Shadow, outline and text must go out in this order, as each covers the one before. With
        // an outline the shadow moves 3 steps away instead of 2, to stay visible beyond it.
        if (fx_.shadow) {
            UseColor(fx_.scol);
            const int32_t off = (fx_.outline ? 3 : 2) * u;
            s_.TextOutAt(at + off, y + off, text);
        }
        if (fx_.outline) {
            UseColor(fx_.ucol);
            s_.TextOutAt(at - u, y - u, text);
            s_.TextOutAt(at - u, y, text);
            s_.TextOutAt(at, y - u, text);
            s_.TextOutAt(at, y, text);
        }
        // Needed even without effects of this call's own: an earlier shadow or outline may have
        // left another colour in font_.
        UseColor(fx_.color);
        s_.TextOutAt(at, y, text);
        if (fx_.underline == 0 && !font_.strike) return;
        const int32_t tw = s_.TextWidth(text), th = s_.TextHeight(text);
        if (fx_.underline > 0) {
            const int32_t t = g_.preview ? Trunc(fx_.size * g_.pointscale / 12) : fx_.size / 12;
            s_.SetPen(fx_.color, t);
            // The preview keeps the lines within the text height, the PDF sets the first one below
            // it. A second line lies 2 * t higher: with t 1 in the PDF they are at y + th + 2 and
            // y + th.
            const int32_t y1 = g_.preview ? y + th - t : y + th + t + 1;
            s_.MoveTo(x - 1, y1), s_.LineTo(x + tw + 1, y1);
            if (fx_.underline == 2) {
                const int32_t y2 = g_.preview ? y + th - 3 * t : y + th - t + 1;
                s_.MoveTo(x - 1, y2), s_.LineTo(x + tw + 1, y2);
            }
            s_.SetPen(0, 1);
        }
        if (font_.strike) {
            const int32_t t = g_.preview ? Trunc(font_.size * g_.pointscale / 12) : font_.size / 12;
            // The strike-out runs a quarter of the font size above the bottom of the text, which
            // is 3 units for size 12 in the PDF.
            const int32_t quarter = g_.preview ? Trunc(font_.size * g_.pointscale / 4) : font_.size / 4;
            s_.SetPen(fx_.color, t);
            s_.MoveTo(x - 1, y + th - quarter), s_.LineTo(x + tw + 1, y + th - quarter);
            s_.SetPen(0, 1);
        }
    }

    void MoveAnchoredFrames(TEinezeile& line, double columnleft, double linetop) {
        // Several frames may carry the same anchor, so the search goes on behind the last hit
        // until it returns a negative index. Clearing ankerid settles the frame even if it isn't
        // moved.
        for (int32_t k = doc_.getfieldWithAnkerID(0, line.Anker); k >= 0; k = doc_.getfieldWithAnkerID(k + 1, line.Anker)) {
            TFeld& frame = doc_.felder[static_cast<size_t>(k)];
            frame.ankerid = 0;
            if (!frame.verankert) continue;
            const double left = frame.boxleft, top = BoxTopMm(frame);
            const double right = frame.rightfromright ? PageWidthMm() - frame.boxright : frame.boxright;
            const double bottom = frame.bottomfrombottom ? PageHeightMm() - frame.boxbottom : frame.boxbottom;
            // An offset counts from the page edge when pagex or pagey is set, otherwise from the
            // left of the column or the top of the line holding the anchor.
            const double nl = (frame.pagex ? 0 : columnleft) + frame.offsetx;
            const double nt = (frame.pagey ? 0 : linetop) + frame.offsety;
            // The small tolerance keeps rounding differences from asking for another layout.
            const bool moved = std::abs(nl - left) > 1e-6 || std::abs(nt - top) > 1e-6 || frame.seite != page_;
            frame.boxleft = nl, frame.boxtop = nt;
            frame.boxright = nl + (right - left), frame.boxbottom = nt + (bottom - top);
            // The new edges all count from the top left. With the flags left on, BoxOf would
            // mirror them to the other side of the page.
            frame.rightfromright = frame.bottomfrombottom = frame.topfrombottom = 0;
            frame.seite = page_;
            if (moved) findings_->relayout = true;
        }
        // With the anchor used up, drawing this line again doesn't move the frames a second time.
        line.Anker = 0;
    }

    WordDocument& doc_;
    WordSurface& s_;
    int32_t page_;
    // Held by reference, so the geometry must outlive the drawer; in DrawPage the drawer lasts for
    // a single call.
    const PageGeometry& g_;
    PreviewFindings* findings_;
    const LineHook* hook_;
    std::vector<int32_t> frames_;  // the frames on the page, for text flow and anchors
    SurfaceFont font_;
    bool fontset_ = false;
    Effects fx_;
};

}  // namespace

PageGeometry PdfGeometry(const WordDocument& doc) {
    PageGeometry g;
    g.unitmm = kMmPerPoint;
    // The printer pixels become whole points, cut once more: 4960 at 600 dpi gives 595.2, so 595.
    // SetPageSize gets the exact paper size instead.
    g.pw = Trunc(static_cast<double>(doc.printerpagewidth) * 72 / doc.printerdpi);
    g.ph = Trunc(static_cast<double>(doc.printerpageheight) * 72 / doc.printerdpi);
    g.pointscale = 1;
    g.dpi = 72;
    return g;
}

PageGeometry PreviewGeometry(const WordDocument& doc, int32_t dpi, double zoom, int32_t mx, int32_t my) {
    PageGeometry g;
    g.unitmm = kMmPerInch / dpi / zoom * 100;
    // Zoom is applied before cutting, so no error is enlarged: 4960 printer pixels at 96 dpi are
    // 793.6, which gives 1587 at 200 percent, not twice 793.
    g.pw = Trunc(zoom * (static_cast<double>(doc.printerpagewidth) * dpi / doc.printerdpi) / 100);
    g.ph = Trunc(zoom * (static_cast<double>(doc.printerpageheight) * dpi / doc.printerdpi) / 100);
    g.pointscale = zoom * (dpi / 72.0) / 100;
    g.ox = mx + 1, g.oy = my + 2;
    g.dpi = dpi;
    g.preview = true;
    return g;
}

// The document isn't const because drawing stores page numbers and table widths even when findings
// is null. A null findings leaves jumps and anchored frames as they are.
void DrawPage(WordDocument& doc, WordSurface& surface, int32_t page, const PageGeometry& g, PreviewFindings* findings,
              const LineHook* hook) {
    PageDrawer(doc, surface, page, g, findings, hook).Draw();
}

}  // namespace halvora::word
