// Text that is not a page object: field values and annotation texts, drawn and measured in one of
// the document's fonts (its Type3 procedures, its FreeType face or the installed family of its
// name) or, without a font record, in a window-system font that fontconfig matches.
#pragma once

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

struct PaintSession;
struct TBitmapPart;

// The width of txt in points at size fsize in document font fontnr: the font's own widths where
// it has them, else the installed face's (Courier faces 0.6 em). 0 for an unknown font number.
float OutTextSimpleTextWidth(const PaintSession& s, int32_t fontnr, double fsize, std::u16string_view txt);

// Draws txt in document font fontnr at fsize pixels with its cell's top-left corner at (xp, yp)
// (whole-page pixels), running along rotation degrees counter-clockwise, in colour fcolor
// (0x00BBGGRR). False when fontnr names no font (nothing drawn).
bool OutTextSimple(PaintSession& s, QPainter& p, TBitmapPart& bit, int32_t fontnr, double xp, double yp, double fsize,
                   double rotation, std::u16string_view txt, uint32_t fcolor);

// A window-system font for a face name with a cell height in pixels: "Courier" becomes
// "Courier New" and "ZapfDingbats" the dingbats face of the installed base-35 fonts; every
// other name is given to fontconfig as it is.
QFont FormFont(std::u16string_view face, double cellheight);

// The dingbats characters the field painter uses ("4" check, "5" cross, "l" disc) as the
// Unicode characters the installed dingbats face maps them to; other text unchanged.
std::u16string DingbatsText(std::u16string_view text);

// Draws text in font f with its cell's top-left corner at (x, y), turned rotation degrees
// counter-clockwise about that corner.
void DrawCellText(QPainter& p, const QFont& f, double x, double y, double rotation, const QString& text,
                  const QColor& colour);

}  // namespace halvora
