/*
 * Turns a text run into Unicode, cuts it into words at separators and draws a red line under those
 * the spelling check rejects. RunUnicodeText supplies the text, and PaintSpellMarks walks it
 * beside the pens, keeping the pixels where the current word starts and ends. The spelling index
 * lives in the session: the first run that needs it builds it and later runs reuse it.
 */
#include "render/spell_marks.h"

#include "model/document_state.h"
#include "model/spell_check.h"
#include "pdf/content/char_code.h"
#include "render/paint_session.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace halvora {

std::u16string RunUnicodeText(DocumentState& doc, const ttext& t) {
    if (!t.textobj) return {};
    const TPDFFont* font = t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count
                               ? &doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)]
                               : nullptr;
    // A two-byte font's codes may stand for CIDs of any CMap: what was shown is its best text.
    if (font != nullptr && font->cidfont) return ShownTextUnicode(font, *t.textobj);
    return CodesToUnicode(font, t.textobj->codetext);
}

void PaintSpellMarks(QPainter& p, PaintSession& s, const ttext& t, const std::vector<QPoint>& pens) {
    if (pens.empty()) return;
    DocumentState& doc = s.doc;
    const std::u16string text = RunUnicodeText(doc, t);
    if (!s.spellindex) s.spellindex = MakeSpellIndex(doc.program.wortliste);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    std::u16string word;
    QPoint start = pens.front(), end = start;
    const auto check = [&] {
        if (!word.empty() && istrechtschreibfehler(doc.program, *s.spellindex, word))
            p.drawLine(start.x(), start.y() + 1, end.x(), end.y() + 1);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Character i ends where the next glyph starts; with 4 pens, characters 2 and later all
        // end at pens[3].
        const QPoint pen = pens[std::min(i + 1, pens.size() - 1)];
        if (IsWordSeparator(text[i])) {
            check();
            start = pen;
        } else {
            word += text[i];
            end = pen;
        }
    }
    // The last word may have no separator after it to trigger its check.
    check();
    p.restore();
}

}  // namespace halvora
