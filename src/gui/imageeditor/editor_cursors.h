// The raster editor's eighteen tool cursors, numbered 1001 to 1018 in the order of their names
// ("MYSB_DRAGC", "MYSB_LUPE", ..., "FREESELCM"), drawn by the program itself.
#pragma once

#include <QCursor>

namespace halvora {

inline constexpr int kFirstEditorCursor = 1001, kLastEditorCursor = 1018;

// The cursor registered under number (1001..1018); the arrow for any other number.
const QCursor& EditorCursor(int number);
// The resource name of a cursor number; empty outside 1001..1018.
const char* EditorCursorName(int number);

}  // namespace halvora
