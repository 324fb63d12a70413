// Each character read becomes part of the model: text with its font and paragraph, line and page
// breaks, table cells and rows, and pictures.
#include "tools/word/word_doc_reader.h"

#include "tools/word/word_units.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace halvora::word::doc {

uint32_t IcoToColor(int index, uint32_t fallback) {
    static constexpr std::array<uint32_t, 16> colours{0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                                      0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                                      0x000080, 0x008080, 0x808080, 0xC0C0C0};
    return index >= 1 && index <= 16 ? colours[static_cast<size_t>(index - 1)] : fallback;
}

double ShadingPercent(int pattern) {
    static constexpr std::array<double, 12> solid{5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    static constexpr std::array<double, 28> shades{2.5,  7.5,  12.5, 15,   17.5, 22.5, 27.5, 32.5, 35,   37.5,
                                                   42.5, 45,   47.5, 52.5, 55,   57.5, 62.5, 65,   67.5, 72.5,
                                                   77.5, 82.5, 85,   87.5, 92.5, 95,   97.5, 97};
    if (pattern == 1) return 100;
    if (pattern >= 2 && pattern <= 13) return solid[static_cast<size_t>(pattern - 2)];
    if (pattern >= 14 && pattern <= 25) return 50;
    if (pattern >= 35 && pattern <= 62) return shades[static_cast<size_t>(pattern - 35)];
    return 0;
}

uint32_t MixShadingColor(int foreground, int background, int pattern) {
    const double p = ShadingPercent(pattern);
    // Automatic (0) is black ink on white paper.
    const uint32_t fore = IcoToColor(foreground, 0x000000), back = IcoToColor(background, 0xFFFFFF);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double f = fore >> shift & 0xFF, b = back >> shift & 0xFF;
        out |= static_cast<uint32_t>(Trunc((b * (100 - p) + f * p) / 100)) << shift;
    }
    return out;
}

// The room from a paragraph's first-line start to its text when it opens with a label of the
// given width: the label alone, the label and a space, or up to the next tab stop behind the
// label (the paragraph's own stops, the hanging indent, then the default stops).
double LabelRoom(const TAbsatz& a, double width, double space, uint8_t follow) {
    if (follow == 2) return width;
    if (follow == 1) return width + space;
    const double start = a.ezlinks + a.ezlinksfl, end = start + width;
    std::optional<double> stop;
    for (const TTab& t : a.tabs)
        if (t.tabpos > end && (!stop || t.tabpos < *stop)) stop = t.tabpos;
    if (a.ezlinksfl < 0 && a.ezlinks > end && (!stop || a.ezlinks < *stop)) stop = a.ezlinks;
    if (!stop) {
        const double step = a.sttab > 0 ? a.sttab : 12.5;
        stop = (std::floor(end / step) + 1) * step;
    }
    return *stop - start;
}

namespace {

// The distance of a cell's text from its sides where the row sets none, mm.
constexpr double kCellIndentMm = 2.5;

bool Shaded(uint16_t shd) { return (shd & 0x1F) != 0 || (shd >> 5 & 0x1F) != 0; }
uint32_t ShadeColour(uint16_t shd) { return MixShadingColor(shd & 0x1F, shd >> 5 & 0x1F, shd >> 10); }

}  // namespace

TEinezeile& Reader::CurrentLine() {
    WordDocument& doc = doc_;
    LineList& lines = doc.felder[static_cast<size_t>(doc.cfeld)].zeilen;
    if (doc.czeile < 0 || static_cast<size_t>(doc.czeile) > lines.size()) doc.czeile = static_cast<int32_t>(lines.size());
    if (static_cast<size_t>(doc.czeile) == lines.size()) lines.push_back(TEinezeile{});
    TEinezeile& line = lines[static_cast<size_t>(doc.czeile)];
    doc.cchar = std::clamp(doc.cchar, 0, line.anz());
    return line;
}

void Reader::ResetTableState() {
    fields_.clear();
    row_ = Row{};
    cellPara_.reset();
}

void Reader::FillParagraph(TAbsatz& a) {
    const double cell = pap.fInTable ? kCellIndentMm : 0;
    a.format = pap.jc <= 3 ? pap.jc : 0;
    a.ezlinks = TwipsToMm(pap.dxaLeft) + cell;
    a.ezrechts = TwipsToMm(pap.dxaRight) + cell;
    a.ezlinksfl = TwipsToMm(pap.dxaLeft1);
    a.abvor = TwipsToMm(pap.dyaBefore);
    a.abnach = TwipsToMm(pap.dyaAfter);
    if (pap.fMultLinespace == 0 && pap.dyaLine != 0) {
        a.zeilenabtyp = pap.dyaLine > 0 ? 1 : 2;
        a.zeilenab = TwipsToMm(std::abs(static_cast<int32_t>(pap.dyaLine)));
    } else if (pap.fMultLinespace == 1) {
        a.zeilenab = pap.dyaLine / 240.0;
        a.zeilenabtyp = 0;
    }
    a.tabs.clear();
    for (const TabStop& t : pap.tabs) {
        if (a.tabs.size() >= kMaxTabs) break;
        const int kind = t.tbd & 7, leader = t.tbd >> 3 & 7;
        TTab tab;
        tab.tabpos = TwipsToMm(t.pos);
        tab.tabtyp = kind >= 1 && kind <= 3 ? kind : 0;
        tab.tabfill = leader == 1 ? 2 : leader == 2 ? 1 : leader == 3 || leader == 4 ? 3 : 0;
        a.tabs.push_back(tab);
    }
    a.sttab = TwipsToMm(dxaTab);
    // Without list tables every list paragraph counts; with them the list's level decides
    // whether the paragraph shows a bullet, a label or nothing.
    a.aufztext.clear();
    if (lists_.empty()) {
        a.aufztyp = pap.ilfo != 0 && !pap.fNoLnn ? 2 : 0;
    } else if (!paraLabel_) {
        a.aufztyp = 0;
    } else if (paraBullet_) {
        a.aufztyp = 1;
    } else {
        a.aufztyp = 2;
        a.aufztext = *paraLabel_;
        // Measured once per paragraph, in the font of its first character.
        if (!paraLabelRoom_) {
            const TMyFont font = FontOfChp();
            paraLabelRoom_ = LabelRoom(a, doc_.TextAdvanceMm(font, a.aufztext), doc_.TextAdvanceMm(font, u" "), paraFollow_);
        }
        a.aufzez = *paraLabelRoom_;
    }
}

void Reader::StartParagraph() {
    if (!paraStart_) return;
    paraStart_ = false;
    // A page break before the paragraph ends the body's page at the paragraph before it.
    if (pap.fPageBreakBefore && !pap.fInTable && doc_.cfeld == 0 && doc_.czeile > 0) {
        TEinezeile& before = doc_.felder[0].zeilen[static_cast<size_t>(doc_.czeile - 1)];
        if (before.breakkind == 1) before.breakkind = 3;
    }
    paraLabel_.reset();
    paraBullet_ = false;
    paraLabelRoom_.reset();
    if (pap.ilfo != 0 && !pap.fNoLnn) paraLabel_ = lists_.NextLabel(pap.ilfo, pap.ilvl, paraBullet_, paraFollow_);
}

TMyFont Reader::FontOfChp() const {
    TMyFont f = doc_.DefaultFont();
    f.Size = std::clamp(chp.hps / 2.0, 1.0, 1000.0);
    if (chp.ftc < fonts.size() && !fonts[chp.ftc].empty()) f.Name = fonts[chp.ftc];
    f.Style = 0;
    if (chp.fBold) f.Style |= kBold;
    if (chp.fItalic) f.Style |= kItalic;
    if (chp.fStrike) f.Style |= kStrikeOut;
    if (chp.kul != 0) f.Style |= kUnderline;
    f.ops = 0;
    SettingOps(f.ops, kOpSuperscript, chp.iss == 1);
    SettingOps(f.ops, kOpSubscript, chp.iss == 2);
    SettingOps(f.ops, kOpUnderline, chp.kul != 0);
    SettingOps(f.ops, kOpUnderlineWords, chp.kul == 2);
    SettingOps(f.ops, kOpDoubleUnderline, chp.kul == 3);
    SettingOps(f.ops, kOpShadow, chp.fShadow);
    SettingOps(f.ops, kOpSmallCaps, chp.fSmallCaps);
    SettingOps(f.ops, kOpCapitals, chp.fCaps);
    f.Color = IcoToColor(chp.ico, 0x000000);
    if (chp.fHighlight) {
        f.bkcol = IcoToColor(chp.icoHighlight, 0xFFFFFF);
        f.transp = false;
    } else if (Shaded(chp.shd)) {
        f.bkcol = ShadeColour(chp.shd);
        f.transp = false;
    } else {
        f.bkcol = 0xFFFFFF;
        f.transp = true;
    }
    return f;
}

int32_t Reader::FontIndex() {
    TMyFont font = FontOfChp();
    if (!lastFont_ || !(lastFont_->first == font)) lastFont_.emplace(font, doc_.GetNewFontIndex(font));
    return lastFont_->second;
}

void Reader::AddTextChar(char16_t c) {
    StartParagraph();
    if (chp.hpsPos != 0) NotRead(Unread::RaisedText);
    TEinezeile& line = CurrentLine();
    TAbsatz* para = &line.Absatz;
    if (cellPara_ && cellPara_->first == doc_.czeile && cellPara_->second < line.anz())
        if (TAbsatz* temp = line.zeichen[static_cast<size_t>(cellPara_->second)].TempAbsatz.get()) para = temp;
    FillParagraph(*para);
    line.anzspalten = sep.ccolM1 + 1;
    line.spaltenabst = TwipsToMm(sep.dxaColumns);
    line.spaltenprop = sep.fLBetween ? 1 : 0;
    const int32_t font = FontIndex();
    Teinzeichen* ch = doc_.NewChar();
    if (!ch) return;
    ch->c = c;
    ch->font = font;
    doc_.RenderChar(*ch, false, std::u16string(1, c));
    ++doc_.cchar;
}

void Reader::AddFieldChar(const std::u16string& formula) {
    CurrentLine();
    const int32_t font = FontIndex();
    Teinzeichen* ch = doc_.NewChar();
    if (!ch) return;
    ch->typ = kCharField;
    ch->c = u' ';
    ch->font = font;
    ch->field.emplace(FieldTexts{u"", formula});
    doc_.RenderChar(*ch, false, u" ");
    ++doc_.cchar;
}

// The code of the innermost field is complete: page numbers become fields the layout numbers
// on each page (their stored result is the number of the page they were saved on); every other
// field keeps its result text.
void Reader::EndFieldCode() {
    Field& f = fields_.back();
    if (!f.inCode) return;
    f.inCode = false;
    size_t a = f.code.find_first_not_of(u' ');
    const size_t b = f.code.find_first_of(u" \\", a == std::u16string::npos ? 0 : a);
    std::u16string word = a == std::u16string::npos ? u"" : f.code.substr(a, b == std::u16string::npos ? std::u16string::npos : b - a);
    for (char16_t& c : word)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (word == u"PAGE") f.formula = u"page";
    else if (word == u"NUMPAGES") f.formula = u"pagecount";
    if (!f.formula.empty()) AddFieldChar(f.formula);
}

void Reader::AddBreak(int32_t breakkind) {
    TEinezeile& line = CurrentLine();
    line.breakkind = breakkind;
    TFeld& area = doc_.felder[static_cast<size_t>(doc_.cfeld)];
    area.zeilen.push_back(TEinezeile{});
    doc_.czeile = area.anzzeilen() - 1;
    doc_.cchar = 0;
}

void Reader::AddTableMark(char16_t c) {
    TEinezeile& line = CurrentLine();
    const TAbsatz base = line.Absatz;
    const int32_t font = FontIndex();
    Teinzeichen* ch = doc_.NewChar();
    if (!ch) return;
    ch->c = c;
    ch->font = font;
    ch->w = ch->h = 0;
    if (c == 13) {
        TAbsatz& a = ch->TempAbsatz.emplace(base);
        a.ezlinks = a.ezrechts = kCellIndentMm;
        a.abvor = a.abnach = 0;
        a.zeilenab = 1;
        a.zeilenabtyp = 0;
        a.tabs.clear();
        a.aufzFontName.clear();
        cellPara_ = std::make_pair(doc_.czeile, doc_.cchar);
    }
    ++doc_.cchar;
}

void Reader::EndTableCell() {
    AddBreak(1);
    ++row_.ended;
    cellPara_.reset();
}

void Reader::EndTableRow() {
    const int32_t n = row_.ended;
    LineList& lines = doc_.felder[static_cast<size_t>(doc_.cfeld)].zeilen;
    if (n >= 1 && n <= 64 && n == row_.defined && doc_.czeile >= n && static_cast<size_t>(doc_.czeile) <= lines.size()) {
        const Cell* cells = row_.cells.data();
        const bool placed = cells[0].boundary != -1;
        const TFeld& body = doc_.felder[0];
        for (int32_t k = 0; k < n; ++k) {
            TEinezeile& line = lines[static_cast<size_t>(doc_.czeile - n + k)];
            line.tabletop = line.tablebottom = line.tablemiddle = true;
            line.tablecols = n;
            line.Tablecol = k;
            line.breakkind = 1;
            line.tablewidthpro = 1.0;
            line.tablestartmm = line.tableendmm = 0;
            SetStandardCellDesign(line.design);
            for (size_t side = 0; side < 4; ++side) {
                const CellBorder& border = cells[k].borders[side];
                line.design.lineon[side] = border.on;
                line.design.linew[side] = border.width;
                line.design.linec[side] = border.color;
            }
            if (placed) {
                // An offset left of the text column starts the row at the column's edge. A row
                // wider than the column keeps its cells' widths and runs past the right edge, as
                // word processors lay it out, rather than squeezing every cell's text.
                const double start = TwipsToMm(cells[0].boundary);
                const double width = TwipsToMm(cells[n].boundary - cells[0].boundary);
                line.tablestartmm = std::max(0.0, start);
                if (line.anzspalten > 0)
                    line.tableendmm = (doc_.pagewidthmm - body.randlinks - body.randrechts) / line.anzspalten -
                                      line.tablestartmm - width;
                line.tablewidthpro = std::max(0.1, TwipsToMm(cells[k + 1].boundary - cells[k].boundary));
            }
            const CellPadding& own = cells[k].padding;
            line.design.padtop = TwipsToMm(std::max(0, own.top >= 0 ? own.top : row_.padding.top));
            line.design.padbottom = TwipsToMm(std::max(0, own.bottom >= 0 ? own.bottom : row_.padding.bottom));
            // The cell's text keeps the distance from its sides that the document gives, in place
            // of the standard one its paragraphs were read with: a narrow column whose text fits
            // the document's padding would otherwise wrap where its author's does not.
            const int32_t left = own.left >= 0 ? own.left : row_.padding.left;
            const int32_t right = own.right >= 0 ? own.right : row_.padding.right;
            const double dl = left >= 0 ? TwipsToMm(left) - kCellIndentMm : 0;
            const double dr = right >= 0 ? TwipsToMm(right) - kCellIndentMm : 0;
            const auto pad = [&](TAbsatz& a) { a.ezlinks += dl, a.ezrechts += dr; };
            pad(line.Absatz);
            for (Teinzeichen& ch : line.zeichen)
                if (ch.TempAbsatz) pad(*ch.TempAbsatz);
            if (Shaded(cells[k].shd)) {
                line.design.bkcolor = ShadeColour(cells[k].shd);
                line.design.transpbk = false;
            }
        }
    }
    if (row_.aligned) NotRead(Unread::CellAlignment);
    // Also after a row that stays plain lines, so that the next row counts its own cells.
    row_ = Row{};
    cellPara_.reset();
}

void Reader::HandleDocChar(uint16_t c, int32_t cp) {
    // Field codes are dropped and field results remain.
    const bool inCode = !fields_.empty() && fields_.back().inCode;
    const bool dropResult = std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return !f.inCode && !f.formula.empty(); });
    switch (c) {
        case 19:
            if (fields_.size() < 64) fields_.emplace_back();
            return;
        case 20:
            if (!fields_.empty()) EndFieldCode();
            return;
        case 21:
            if (!fields_.empty()) {
                EndFieldCode();
                fields_.pop_back();
            }
            return;
        case 12:
            // A section mark ends its section and its paragraph; the section after it says
            // whether a new page starts.
            if (ApplySectionAt(cp + 1) && sep.bkc == 0) {
                StartParagraph();
                if (pap.fInTable) AddTableMark(13);
                else AddBreak(1);
                paraStart_ = true;
                return;
            }
            [[fallthrough]];
        case 11:
        case 13:
            if (c != 11) StartParagraph();
            if (pap.fInTable) AddTableMark(c == 11 ? 14 : c == 12 ? 15 : 13);
            else AddBreak(c == 11 ? 2 : c == 12 ? 3 : 1);
            if (c != 11) paraStart_ = true;
            return;
        case 1:
            StartParagraph();
            if (data_ && chp.fSpec && !dropResult) ReadPicture();
            return;
        case 8:
            // A drawn shape anchored here (a floating picture).
            if (!chp.fSpec || dropResult) return;
            StartParagraph();
            ReadFloatingPicture(cp);
            return;
        case 7:
            if (pap.fInTable) {
                if (pap.fTtp) EndTableRow();
                else EndTableCell();
            }
            paraStart_ = true;
            return;
        default: break;
    }
    if (inCode && c >= 32) fields_.back().code += static_cast<char16_t>(c);
    if (dropResult) return;
    if (c == 9 || (c >= 30 && !inCode)) {
        // Hidden field results (a field's own instructions kept as text) are dropped.
        if (chp.fFldVanish) return;
        AddTextChar(c == 30 || c == 31 ? u'-' : static_cast<char16_t>(c));
    }
}

}  // namespace halvora::word::doc
