// The content text of one path object written anew from its points, optionally changed by one
// path-editing operation; it replaces the object's own bytes (construction to painting operator).
#pragma once

#include <optional>
#include <string>

namespace halvora {

struct ttext;

// At most one flag is set; none reproduces the path.
struct VektorEdit {
    bool ungroup = false;         // every subpath painted by itself
    bool breakpath = false;       // painted and restarted at the selected point
    bool splitintolines = false;  // every segment a stroked path of its own
    bool deletepoint = false;     // the selected point left out
    bool insertpoint = false;     // the selected segment split at its chord's midpoint
};

// The text for path record t (its selected point is RareOf(t).linenr), in the coordinates the path was
// built in (its points mapped back through matrix0); lines end CR LF. Empty for a record without
// points. Nothing when matrix0 cannot be inverted: the path is then left as it is.
std::optional<std::string> DeInterPretVektor(const ttext& t, const VektorEdit& edit = {});

}  // namespace halvora
