// Marks the resource names that a form XObject's content really uses, so the shared page
// resources of the save carry them.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace halvora {

class DocumentState;

// s: the form's content, len bytes. Sets usedforsaving on the ress entries named by a colour
// space operand or entry, a Tf font, or the operand of Do, gs, sh, scn, SCN, cs and CS. Inline
// image data is skipped, not tokenised.
void ActivateRessourcenForSaveing(DocumentState& doc, const uint8_t* s, int32_t len);

// The resource names content uses by those rules (names with their slash, as written).
std::set<std::string> ResourceNamesUsed(const uint8_t* s, int32_t len);

}  // namespace halvora
