// The program's mouse cursors by their numbers: Qt's shapes for the system cursors and pictures
// of our own (magnifying glass, pen, notes, drop, rotate) for the rest.
#pragma once

#include <QCursor>

namespace halvora {

// Numbers 1 ... 14, 1009 and 1110, and the built-in shapes -3 (cross), -4 (text beam), -7 and -9
// (vertical and horizontal sizing), -12 (drag), -14 and -15 (split); any other number gives the
// arrow.
QCursor ProgramCursor(int number);

}  // namespace halvora
