// The Unicode text of a text object, from its character codes through its font.
#pragma once

#include "pdf/content/page_object.h"

#include <string>

namespace halvora {

class DocumentState;

// The codes of text record t in Unicode; with escapes clear no "#" escapes are produced.
std::u16string MakeUpStr2tt2W(DocumentState& doc, const ttext& t, bool escapes);

}  // namespace halvora
