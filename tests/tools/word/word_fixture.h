// A document on the fixed test metrics with helpers that put lines of characters of chosen
// sizes straight into the body, so that layout cases state exact millimetres.
#pragma once

#include "tools/word/word_document.h"

#include <string>

namespace halvora::word::testing {

struct WordFixture {
    FixedFontMetrics metrics;
    WordDocument doc{metrics};

    // A body whose text width is exactly 160 mm and whose page holds `height` mm of lines.
    void ExactBody(double height = 247) {
        TFeld& body = doc.felder[0];
        body.rightfromright = 0, body.boxright = 200, body.boxleft = 0;
        body.randlinks = 20, body.randrechts = 20;
        body.bottomfrombottom = 0, body.boxtop = 0, body.boxbottom = height;
        body.randoben = 0, body.randunten = 0;
        body.zeilen.clear();
    }

    TEinezeile& AddLine(std::u16string_view text, double w = 4, double h = 5, int32_t breakkind = 1, int32_t f = 0) {
        TEinezeile line;
        line.breakkind = breakkind;
        const int32_t font = doc.GetNewFontIndex(doc.DefaultFont());
        for (const char16_t c : text) {
            Teinzeichen ch;
            ch.c = c;
            ch.font = font;
            ch.w = c == u' ' ? 1 : w;
            ch.h = h;
            line.zeichen.push_back(ch);
        }
        doc.felder[static_cast<size_t>(f)].zeilen.push_back(std::move(line));
        return doc.felder[static_cast<size_t>(f)].zeilen.back();
    }

    // The text of every display line of the body chain, in order.
    std::vector<std::u16string> BodyLines() const {
        std::vector<std::u16string> out;
        for (int32_t f = 0; f >= 0; f = doc.felder[static_cast<size_t>(f)].nachfolger) {
            const LineList& lines = doc.felder[static_cast<size_t>(f)].zeilen;
            for (size_t z = 0; z < lines.size(); ++z) {
                std::u16string text;
                for (const Teinzeichen& ch : lines[z].zeichen) text += ch.c;
                out.push_back(text);
            }
        }
        return out;
    }
};

inline std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

}  // namespace halvora::word::testing
