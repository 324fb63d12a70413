// The font of a text watermark as a new font resource of the open document: the font dialog's
// face and style matched to an installed font file, measured and embedded as the add-text
// dialog's own new fonts are.
#pragma once

#include "tools/watermark/watermark_settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// Appends the font record (the list's last entry) and returns its number. A resource name the
// document has already gets random digits from the document's seedable source.
int32_t AddWatermarkFont(DocumentState& doc, const WatermarkFont& font, bool embed, bool unicode);

// The first installed family, in case-blind order, that has `length` characters and starts with
// the stored ones (the last one compared by its low byte when halfcharacter); empty when none.
std::u16string InstalledFamilyStartingWith(std::u16string_view stored, bool halfcharacter, size_t length);

}  // namespace halvora
