// "Show spell errors": the words of a text run that the word lists do not hold get a red line
// under them, one pixel below the glyphs' base line.
#pragma once

#include "model/page_object.h"

#include <QPoint>

#include <vector>

class QPainter;

namespace halvora {

class DocumentState;
struct PaintSession;

// The run's text in Unicode, one unit per code where the font allows.
std::u16string RunUnicodeText(DocumentState& doc, const ttext& t);

// Underlines the misspelt words of run t. pens[i] is the pixel where glyph i starts and
// pens[size] where the last one ends; characters of the text beyond the glyphs keep the last pen.
void PaintSpellMarks(QPainter& p, PaintSession& s, const ttext& t, const std::vector<QPoint>& pens);

}  // namespace halvora
