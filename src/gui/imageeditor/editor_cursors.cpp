/*
 * Draws the tool cursors on 32 x 32 pixmaps and hands them out by number. The first request draws
 * the whole set and keeps it for the rest of the run, so later requests are plain lookups. The
 * position in the name table, the case in the drawing switch and the cursor number minus 1001 are
 * the same index, and a change to one of them has to be made in the other two. A pixmap needs a
 * running GUI application, so no cursor may be asked for before that.
 */
#include "gui/imageeditor/editor_cursors.h"

#include <QPainter>
#include <QPixmap>

#include <array>
#include <vector>

namespace halvora {

namespace {

// The order is fixed: entry i names what Draw(i) paints and belongs to number 1001 + i, for
// example "MAGICWAND" at index 10 to 1011.
constexpr std::array<const char*, 18> kNames = {
    "MYSB_DRAGC", "MYSB_LUPE",  "MYSB_BRUSHC", "MYKREUZ",    "LINECURS",   "SHAPECURS",
    "GEOSELC",    "FREESELC",   "DROPCURS",    "TXTCURS",    "MAGICWAND",  "FLOODFILLC",
    "MAGICWANDP", "MAGICWANDM", "GEOSELCP",    "GEOSELCM",   "FREESELCP",  "FREESELCM"};

// The sign in the lower right corner that tells the plus and minus variants of the selection tools
// from the plain ones.
enum class Mark { None, Plus, Minus };

// A small cross hair with the hot spot in its middle, the base of most tool cursors.
void Cross(QPainter& p) {
    p.drawLine(1, 8, 15, 8);
    p.drawLine(8, 1, 8, 15);
}

void Sign(QPainter& p, Mark mark) {
    if (mark == Mark::None) return;
    p.drawLine(20, 26, 28, 26);
    if (mark == Mark::Plus) p.drawLine(24, 22, 24, 30);
}

// Paints the same figure twice, first with a white pen of width 3, then with a black pen of width
// 1 on top, which leaves a white edge of one pixel on both sides of a line. The hot spot is (8,
// 8), the middle of the cross hair, unless a case sets its own.
QCursor Draw(int index) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Black lines with a white rim so the cursor shows on every picture.
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3 : 1));
        p.setBrush(Qt::NoBrush);
        int hotx = 8, hoty = 8;
        Mark mark = Mark::None;
        switch (index) {
            case 0:  // the hand that drags
                p.drawRoundedRect(6, 10, 14, 14, 4, 4);
                for (int f = 0; f < 4; ++f) p.drawLine(8 + 3 * f, 10, 8 + 3 * f, 4);
                hotx = 13, hoty = 16;
                break;
            case 1:  // the magnifier
                p.drawEllipse(2, 2, 14, 14);
                p.drawLine(14, 14, 24, 24);
                hotx = 9, hoty = 9;
                break;
            case 2:  // the brush
                Cross(p);
                p.drawEllipse(18, 18, 8, 8);
                break;
            case 3:
                Cross(p);
                break;
            case 4:  // line
                Cross(p);
                p.drawLine(16, 28, 28, 16);
                break;
            case 5:  // shape
                Cross(p);
                p.drawRect(17, 17, 11, 8);
                break;
            case 6: case 14: case 15:  // rectangle selection
                Cross(p);
                // Keeps the colour and width of the current pass and changes the line style alone;
                // the next pass sets a fresh solid pen.
                p.setPen(QPen(p.pen().color(), p.pen().width(), Qt::DotLine));
                p.drawRect(12, 12, 10, 8);
                mark = index == 14 ? Mark::Plus : index == 15 ? Mark::Minus : Mark::None;
                break;
            case 7: case 16: case 17:  // lasso
                Cross(p);
                // Qt counts arc angles in sixteenths of a degree, so 300 * 16 spans 300 degrees
                // and leaves the lasso open by 60.
                p.drawArc(10, 10, 14, 10, 0, 300 * 16);
                mark = index == 16 ? Mark::Plus : index == 17 ? Mark::Minus : Mark::None;
                break;
            case 8:  // pipette
                p.drawLine(1, 30, 12, 19);
                p.drawRect(12, 12, 6, 6);
                p.drawLine(18, 12, 26, 4);
                hotx = 1, hoty = 30;
                break;
            case 9:  // text
                p.drawLine(8, 2, 8, 20);
                p.drawLine(4, 2, 12, 2);
                p.drawLine(4, 20, 12, 20);
                hotx = 8, hoty = 11;
                break;
            case 10: case 12: case 13:  // magic wand
                p.drawLine(2, 2, 18, 18);
                p.drawLine(0, 6, 6, 0);
                mark = index == 12 ? Mark::Plus : index == 13 ? Mark::Minus : Mark::None;
                hotx = 2, hoty = 2;
                break;
            case 11:  // flood fill
                p.drawPolygon(QPolygon({QPoint(6, 10), QPoint(14, 2), QPoint(22, 10), QPoint(14, 18)}));
                p.drawLine(22, 10, 24, 20);
                hotx = 24, hoty = 20;
                break;
            default: break;
        }
        Sign(p, mark);
        if (pass == 1) {
            // The painter has to let go of the pixmap before the cursor takes its copy.
            p.end();
            return QCursor(pixmap, hotx, hoty);
        }
    }
    return QCursor(pixmap);
}

}  // namespace

const QCursor& EditorCursor(int number) {
    static const std::vector<QCursor> cursors = [] {
        std::vector<QCursor> all;
        for (int i = 0; i < static_cast<int>(kNames.size()); ++i) all.push_back(Draw(i));
        return all;
    }();
    static const QCursor arrow(Qt::ArrowCursor);
    // Tested before the subtraction below, since a number under 1001 would turn into a huge index
    // once cast to size_t.
    if (number < kFirstEditorCursor || number > kLastEditorCursor) return arrow;
    return cursors[static_cast<size_t>(number - kFirstEditorCursor)];
}

const char* EditorCursorName(int number) {
    if (number < kFirstEditorCursor || number > kLastEditorCursor) return "";
    return kNames[static_cast<size_t>(number - kFirstEditorCursor)];
}

}  // namespace halvora
