// The probe's "text" and "runs" section: the page is interpreted and each text object (one show)
// reported in content order with its font, size, start, advance and Unicode text in page space.
// The Unicode text is the codes through the font's ToUnicode map when it has one, else the
// displayed text; a text object's end (ET) ends a line of "text". "fonts" lists the font records
// of the page's /Font resources (object, name, subtype, embedded, ToUnicode).
// Form XObjects are split into the page content for this section, as the editor does when
// "Split form XObjects" and "Also split grouped XObjects" are checked: their text objects then
// count as the page's own.
#include "probe_sections.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/char_code.h"
#include "pdf/content/interpreter.h"

#include <algorithm>
#include <cmath>

namespace probe {

namespace {

using namespace halvora;

std::u16string ObjectUnicode(DocumentState& doc, const ttext& t) {
    const ttextobj& o = *t.textobj;
    const TPDFFont* font = nullptr;
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
        font = &doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    }
    std::u16string text = font && font->unicoderanges.count > 0 ? ProcessToUnicode(font, o.codetext) : o.disptext;
    std::u16string out;
    for (const char16_t c : text) {
        if (c != 0xFFFF && c != 0) out += c;
    }
    return out;
}

std::string RunJson(DocumentState& doc, const ttext& t, const std::u16string& text) {
    std::string font = "null";
    if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
        font = JsonString(ToUtf8(doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)].basefont));
    }
    const TMatrixx& m = t.textobj->matrix2;
    const TMatrixx& l = t.matrix0;
    const double rise = t.textobj->textrise;
    const double x = t.xp;
    const double y = (l[2] * rise + t.textobj->xoffset) * m[1] + l[3] * rise * m[3] + m[5];
    const double size = t.fsizeTf * std::hypot(m[2], m[3]);
    const double advance = t.wid * std::hypot(m[0], m[1]);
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
    InterPretPage(doc, page.content, page.contentlen, pageIndex + 1, false, false, nullptr, doc.texte, doc.Ltexte,
                  false, false, 0, 0);
    std::u16string all;
    std::string runs;
    for (const ttext& t : doc.texte) {
        if (t.page != pageIndex + 1) continue;
        if (t.objtyp == kObjEndText) {
            if (!all.empty() && all.back() != u'\n') all += u'\n';
            continue;
        }
        if (t.objtyp != kObjText || !t.textobj) continue;
        const std::u16string text = ObjectUnicode(doc, t);
        all += text;
        if (!runs.empty()) runs += ", ";
        runs += RunJson(doc, t, text);
    }
    return "\"text\": " + JsonString(ToUtf8(all)) + ", \"runs\": [" + runs + "], \"fonts\": " +
           PageFontsJson(doc, pageIndex);
}

}  // namespace probe
