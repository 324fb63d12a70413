// The probe's "text" and "runs" section: the page is interpreted and each text object (one show)
// reported in content order with its font, size, start, advance and Unicode text in page space.
// The Unicode text is the codes through the font's ToUnicode map where it covers them, else the
// text of their CIDs or the displayed text; the /ActualText of marked content around shows stands
// for them. A text object's end (ET) ends a line of "text".
// Glyphs beyond the edge of the page's crop box are not on the page and are left out, as text
// extraction takes them. "fonts" lists the font records of the page's /Font resources
// (object, name, subtype, embedded, ToUnicode).
// Form XObjects are split into the page content for this section, as the editor does when
// "Split form XObjects" and "Also split grouped XObjects" are checked: their text objects then
// count as the page's own.
#include "probe_sections.h"

#include "model/document_state.h"
#include "export/export_pages.h"
#include "foundation/utf.h"
#include "pdf/content/char_code.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/word_gaps.h"
#include "pdf/file/page_content.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace probe {

namespace {

using namespace halvora;

// The start of the text object on the page, as its run reports it.
double RunY(const ttext& t) {
    const TMatrixx& m = t.textobj->matrix2;
    const TMatrixx& l = t.matrix0;
    const double rise = t.textobj->textrise;
    return (l[2] * rise + t.textobj->xoffset) * m[1] + l[3] * rise * m[3] + m[5];
}

std::u16string ObjectUnicode(DocumentState& doc, const ttext& t, const TPageBox& box) {
    const ttextobj& o = *t.textobj;
    // A span's /ActualText stands for its shows, as text extraction takes it, when some of its
    // glyphs are on the page.
    if (const std::optional<std::u16string>& actual = RareOf(t).actualtext) {
        const std::vector<bool> on = GlyphsOnPage(t, box);
        if (std::find(on.begin(), on.end(), true) == on.end()) return {};
        std::u16string out;
        for (const char16_t c : *actual) {
            if (c != 0xFFFF && c != 0) out += c;
        }
        return out;
    }
    const TPDFFont* font = nullptr;
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
        font = &doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    }
    std::vector<size_t> starts;
    const std::u16string text = ShownTextUnicode(font, o, &starts);
    std::vector<bool> keep(text.size(), true);
    if (!starts.empty()) {
        const std::vector<bool> on = GlyphsOnPage(t, box);
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            for (size_t k = starts[i]; k < end; ++k) keep[k] = on[i];
        }
    }
    // Words parted by a move rather than a space glyph get their blank, as text extraction reads them.
    const std::vector<bool> gaps = WordGapsAfter(t);
    std::u16string out;
    for (size_t i = 0, k = 0; k < text.size(); ++k) {
        while (i + 1 < starts.size() && starts[i + 1] <= k) {
            if (gaps[i] && !out.empty() && out.back() != u' ') out += u' ';
            ++i;
        }
        if (keep[k] && text[k] != 0xFFFF && text[k] != 0) out += text[k];
    }
    return out;
}

std::string RunJson(DocumentState& doc, const ttext& t, const std::u16string& text) {
    std::string font = "null";
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
        font = JsonString(ToUtf8(doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)].basefont));
    }
    const TMatrixx& m = t.textobj->matrix2;
    const double x = t.xp;
    const double y = RunY(t);
    const double size = t.textobj->fsizeTf * std::hypot(m[2], m[3]);
    const double advance = t.textobj->wid * std::hypot(m[0], m[1]);
    return "{\"font\": " + font + ", \"size\": " + JsonNumber(size) + ", \"x\": " + JsonNumber(x) +
           ", \"y\": " + JsonNumber(y) + ", \"advance\": " + JsonNumber(advance) +
           ", \"text\": " + JsonString(ToUtf8(text)) + "}";
}

}  // namespace

std::string PageTextJson(DocumentState& doc, int32_t pageIndex) {
    if (pageIndex < 0 || static_cast<uint32_t>(pageIndex) >= doc.pages.count) return {};
    TPageRec& page = doc.pages[static_cast<size_t>(pageIndex)];
    doc.interp.donotsaveundointerpret = true;
    doc.interp.DivideFormsCheck = true;
    doc.interp.SplitGroupedXObjects = true;
    LoadPageContent(doc, page);
    // The probe only reads: forms are split into a copy of the content, and the page is not left
    // changed, so that its decoded content can be given back after it.
    std::vector<uint8_t> content = page.content;
    int32_t length = page.contentlen;
    const bool changed = page.contentchanged;
    InterPretPage(doc, content, length, pageIndex + 1, false, false, nullptr, doc.texte, doc.Ltexte, false, false, 0,
                  0);
    page.contentchanged = changed;
    const TPageBox& box = page.croppresent ? page.cropbox : page.mediabox;
    std::u16string all;
    std::string runs;
    for (const ttext& t : doc.texte) {
        if (t.page != pageIndex + 1) continue;
        if (t.objtyp == kObjEndText) {
            if (!all.empty() && all.back() != u'\n') all += u'\n';
            continue;
        }
        if (t.objtyp != kObjText || !t.textobj) continue;
        const std::u16string text = ObjectUnicode(doc, t, box);
        all += text;
        if (!runs.empty()) runs += ", ";
        runs += RunJson(doc, t, text);
    }
    // Only one page's records are kept at a time: large documents stay small in memory.
    ClearTextList(doc.texte);
    return "\"text\": " + JsonString(ToUtf8(all)) + ", \"runs\": [" + runs + "], \"fonts\": " +
           PageFontsJson(doc, pageIndex);
}

}  // namespace probe
