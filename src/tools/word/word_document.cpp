// The model's primitives: new lines and characters, the font table, measuring characters and
// the printer's page size.
#include "tools/word/word_document.h"

#include "tools/word/word_units.h"

namespace halvora::word {

// Builds the model's characters and measures them in pixels at the printer resolution, then stores
// the results in mm. A character refers to its font by an index into GlobalFonts, and NewChar gets
// that index from the document's current font settings through GetNewFontIndex. RenderChar fills
// in width and height and keeps one measured height for each font index, which LeadingMm later
// reads. The constructor sets the printer's page size first, then creates the areas, marks them
// dirty and runs the layout.
void SetStandardCellDesign(TCellDesign& design) {
    design.linew.fill(0.75);
    design.linec.fill(0);
    design.lineon.fill(true);
    design.bkcolor = 0xFFFFFF;
    design.transpbk = true;
    design.padtop = design.padbottom = 0;
}

// Only the letters A to Z change, so the text keeps its length. Lower case wins when capitals are
// set as well, and small capitals become plain capitals here; ReducedWholeSize makes them smaller.
std::u16string CasedText(std::u16string text, uint16_t ops) {
    if (GettingOps(ops, kOpLowerCase)) {
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    } else if (GettingOps(ops, kOpCapitals) || GettingOps(ops, kOpSmallCaps)) {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return text;
}

// The reductions multiply before the one rounding: size 12 with small capitals and superscript
// gives 12 * 0.75 * 0.6 = 5.4, so 5. The result is at least 1, so that tiny fonts still have a
// size to measure and draw.
int32_t ReducedWholeSize(const TMyFont& font) {
    double size = font.Size;
    if (GettingOps(font.ops, kOpSmallCaps)) size *= 0.75;
    if (GettingOps(font.ops, kOpSuperscript) || GettingOps(font.ops, kOpSubscript)) size *= 0.6;
    const int32_t whole = RoundEven(size);
    return whole <= 0 ? 1 : whole;
}

WordDocument::WordDocument(FontMetrics& metrics, int32_t sdpi) : screendpi(sdpi > 0 ? sdpi : 96), metrics_(&metrics) {
    SetPrinterProps();
    NewPage(true);
    CreateHeaderFooter();
    SetAllDirtyFlags();
    MakeSoftEnters();
}

void WordDocument::SetPrinterProps() {
    // Always the resolution used without a printer, so that layouts repeat on every machine.
    printerdpi = 600;
    // The size is cut to whole printer pixels: 210 mm at 600 dpi is 4960.6, so 4960. Call this
    // again after changing the paper size, as the drawing geometries start from these pixels.
    printerpagewidth = Trunc(pagewidthmm / kMmPerInch * printerdpi);
    printerpageheight = Trunc(pageheightmm / kMmPerInch * printerdpi);
}

void WordDocument::InitNewLine(LineList& zeilen, size_t nr) { zeilen[nr] = TEinezeile{}; }

void WordDocument::InsertNewLine(int32_t f, int32_t z) {
    if (f < 0 || static_cast<size_t>(f) >= felder.size()) return;
    LineList& zeilen = felder[static_cast<size_t>(f)].zeilen;
    if (z < 0 || static_cast<size_t>(z) > zeilen.size()) return;
    zeilen.insert(static_cast<size_t>(z), TEinezeile{});
}

TMyFont WordDocument::DefaultFont() const {
    TMyFont f;
    f.Color = Gfontcolor;
    f.Size = Gfontsize;
    f.Name = Gfontname;
    f.Style = Gfontstyle;
    f.CharSet = GfontCharSet;
    f.bkcol = Gbkcol, f.scol = Gscol, f.ucol = Gucol;
    f.transp = Gtransp;
    f.ops = Gops;
    return f;
}

Teinzeichen* WordDocument::NewChar() {
    if (cfeld < 0 || static_cast<size_t>(cfeld) >= felder.size()) return nullptr;
    LineList& zeilen = felder[static_cast<size_t>(cfeld)].zeilen;
    if (czeile < 0 || static_cast<size_t>(czeile) > zeilen.size()) return nullptr;
    if (cchar < 0) return nullptr;
    // An insertion point just behind the last line opens a new line, but only at character 0;
    // other positions outside the text give null and leave the model unchanged.
    if (static_cast<size_t>(czeile) == zeilen.size()) {
        if (cchar != 0) return nullptr;
        InsertNewLine(cfeld, czeile);
    }
    TEinezeile& line = zeilen[static_cast<size_t>(czeile)];
    if (cchar > line.anz()) return nullptr;
    Teinzeichen ch;
    ch.font = GetNewFontIndex(DefaultFont());
    auto it = line.zeichen.insert(line.zeichen.begin() + cchar, std::move(ch));
    // The pointer leads into the line's own characters, so use it before more are inserted there.
    return &*it;
}

int32_t WordDocument::GetNewFontIndex(const TMyFont& font0) {
    // Equal fonts share the first matching entry. Entries are only appended here, so indices
    // already stored in characters keep their meaning.
    for (size_t i = 0; i < GlobalFonts.size(); ++i)
        if (GlobalFonts[i] == font0) return static_cast<int32_t>(i);
    GlobalFonts.push_back(font0);
    return static_cast<int32_t>(GlobalFonts.size() - 1);
}

FontFace WordDocument::SelFont(const TMyFont& font) const {
    return FontFace{font.Name, (font.Style & kBold) != 0, (font.Style & kItalic) != 0, font.CharSet};
}

int32_t WordDocument::SpaceHeightPx(const TMyFont& font) {
    return metrics_->TextHeight(SelFont(font), EmPixels(printerdpi, font.Size, 100));
}

double WordDocument::LeadingMm(int32_t font) const {
    if (font < 0 || static_cast<size_t>(font) >= heights_.size() || heights_[static_cast<size_t>(font)].px < 0) return 0;
    return heights_[static_cast<size_t>(font)].leading / static_cast<double>(printerdpi) * kMmPerInch;
}

double WordDocument::TextAdvanceMm(const TMyFont& font, std::u16string_view text) {
    // Width is taken from the reduced size and the changed case, as in RenderChar; measuring the
    // plain text would give a different advance for small capitals or superscripts.
    const int32_t wpx =
        metrics_->TextWidth(SelFont(font), EmPixels(printerdpi, ReducedWholeSize(font), 100), CasedText(std::u16string(text), font.ops));
    return wpx / static_cast<double>(printerdpi) * kMmPerInch;
}

void WordDocument::RenderChar(Teinzeichen& zeich, bool hoch, std::u16string_view ss) {
    if (zeich.font < 0 || static_cast<size_t>(zeich.font) >= GlobalFonts.size()) {
        zeich.w = zeich.h = 0;
        return;
    }
    TMyFont& font = GlobalFonts[static_cast<size_t>(zeich.font)];
    if (hoch) SettingOps(font.ops, kOpSuperscript, true);
    const std::u16string text = CasedText(std::u16string(ss), font.ops);
    const FontFace face = SelFont(font);
    const auto index = static_cast<size_t>(zeich.font);
    if (heights_.size() <= index) heights_.resize(GlobalFonts.size());
    MeasuredHeight& m = heights_[index];
    // A new entry has px -1 and is therefore measured at once. Later calls measure again only
    // after the name, size or style at this index has changed.
    if (m.px < 0 || m.size != font.Size || m.style != font.Style || m.name != font.Name) {
        const int32_t em = EmPixels(printerdpi, font.Size, 100);
        m = {font.Name, font.Size, font.Style, metrics_->TextHeight(face, em), metrics_->ExternalLeading(face, em)};
    }
    const int32_t hpx = m.px;
    zeich.h = hpx / static_cast<double>(printerdpi) * kMmPerInch;
    // The height above comes from the full size, the width from the reduced one: a superscript
    // advances less but keeps the height of its normal font.
    const int32_t wpx = metrics_->TextWidth(face, EmPixels(printerdpi, ReducedWholeSize(font), 100), text);
    zeich.w = wpx / static_cast<double>(printerdpi) * kMmPerInch;
}

}  // namespace halvora::word
