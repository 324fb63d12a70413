// Whether the forms a group places blend: a blend mode set inside a nested form meets whatever the
// group painted beneath it, so the group must be painted apart as when its own objects blend.
#pragma once

#include "model/page_object.h"

namespace halvora {

struct PaintSession;
struct TBild;

// Whether a form that list places, or a form placed by such a form and so on, names a graphics
// state with a blend mode other than Normal and Compatible among its resources. The forms are read
// from the file (cycles and nesting deeper than painting goes are left out); a form without
// resources of its own uses those of the form that places it, the first placed ones the group's,
// or the page's when the group has none.
bool PlacedFormsBlend(PaintSession& s, const TDynaArray<ttext>& list, const TBild& group);

}  // namespace halvora
