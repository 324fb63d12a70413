// The program's mouse cursors by their numbers: Qt's shapes for the system cursors and pictures
// of our own (magnifying glass, pen, notes, drop, rotate) for the rest.
#pragma once

#include <QCursor>

namespace halvora {

// Numbers 1 ... 14, 1009 and 1110; any other number gives the arrow.
QCursor ProgramCursor(int number);

}  // namespace halvora
