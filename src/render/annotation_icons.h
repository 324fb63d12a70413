// The icons of text notes: Comment, Insert, Note, Paragraph, NewParagraph, Key and Help, drawn
// into a rectangle with the painter's pen and brush.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

#include <cstdint>

namespace halvora {

// Draws the icon of name number kind (0 to 6) into rre (edges: right and bottom are the last
// pixels' neighbours); textcolour is the colour of the letters of NewParagraph and Help. Other
// numbers draw nothing.
void DrawIcon(QPainter& p, const QRect& rre, int32_t kind, const QColor& textcolour);

}  // namespace halvora
