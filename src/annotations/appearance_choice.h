// Which appearance of an annotation the page shows, and whether the page shows the file's
// appearance, the program's own drawing of the annotation, or nothing.
#pragma once

#include "model/comment_record.h"

#include <string>

namespace halvora {

class ListParents;

// The state name an /AS entry text names; empty without one.
std::u16string AppearanceStateName(const TComment& c);

// The normal appearance of the current state: the /AS state, the on state of a checked button,
// or the one appearance without states. Null when there is none.
const TComAppearance* NormalAppearanceToPaint(const TComment& c);

enum class PaintSource { Appearance, Own, None };

// How record `index` of the page's list is painted.
PaintSource AnnotationPaintSource(const TDynaArray<TComment>& coms, uint32_t index);
// The same with the list's parents found once (see ListParents).
PaintSource AnnotationPaintSource(const TDynaArray<TComment>& coms, const ListParents& parents, uint32_t index);

}  // namespace halvora
