// Whether optional content is shown: the state of a group in the document's group list and the
// visibility of a property (a group, or a membership dictionary by its policy over its groups).
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;
struct TOCGEntry;
struct TProperty;

// The state of the group in the document's group list; a group the list does not know is
// visible.
bool getocgvisible(const DocumentState& doc, int32_t tobj, int32_t tgen);
// The name of the first such group; empty when there is none (or it has no name).
std::u16string getocgname(const DocumentState& doc, int32_t tobj, int32_t tgen);
// The first such group entry; null when there is none.
TOCGEntry* getocgpointer(DocumentState& doc, int32_t tobj, int32_t tgen);
const TOCGEntry* getocgpointer(const DocumentState& doc, int32_t tobj, int32_t tgen);

// A plain group by its state; a membership dictionary by its visibility expression (/VE) when
// that is well formed, else by its policy (AnyOn, AllOn, AnyOff,
// AllOff) over its groups; one without groups or with another policy is hidden. No property
// (null) hides nothing.
bool GetVisibleFormProp(const DocumentState& doc, const TProperty* aprop);

}  // namespace halvora
