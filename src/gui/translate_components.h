// Translation of a window's texts: the object tree below a root is walked breadth-first, the
// children of each object from the last to the first, and the captions, hints, items, column
// titles, filters and lines of each widget kind pass through the dictionary. Texts the
// dictionary does not know are added to it, so every window collects its texts.
#pragma once

#include <functional>

class QObject;

namespace halvora {

class Translation;

// progress, when given, gets the start-up bar's position (0 ... 100) at every component.
void TranslateComponents(QObject* root, Translation& translation, const std::function<void(int)>& progress = {});

// Translates every top-level window of the application (the forms that exist).
void TranslateAllWindows(Translation& translation, const std::function<void(int)>& progress = {});

}  // namespace halvora
