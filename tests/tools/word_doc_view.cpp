/*
 * Flattens a document's model lines into UTF-8 text per area, dropping characters that are not
 * text, and lists the cell counts of the body's table rows.
 */
#include "word_doc_view.h"

#include "foundation/utf.h"

namespace halvora::word {

ReadView CaptureReadView(const WordDocument& doc) {
    ReadView view;
    for (size_t f = 0; f < view.text.size() && f < doc.felder.size(); ++f) {
        const LineList& lines = doc.felder[f].zeilen;
        std::u16string text;
        for (size_t z = 0; z < lines.size(); ++z) {
            if (z) text += u'\n';
            for (const Teinzeichen& ch : lines[z].zeichen) {
                if (ch.typ != kCharText) continue;
                text += ch.c == 13 || ch.c == 14 || ch.c == 15 ? u' ' : ch.c;
            }
        }
        view.text[f] = ToUtf8(text);
    }
    const LineList& body = doc.felder[0].zeilen;
    // Only column 0 counts, so a row of three cells adds a single 3.
    for (size_t z = 0; z < body.size(); ++z)
        if (body[z].tabletop && body[z].Tablecol == 0) view.rows.push_back(body[z].tablecols);
    return view;
}

}  // namespace halvora::word
