// The lines that annotation and form-field objects of a save share: numbers, rectangles, colours,
// border style, popup, date and appearance dictionary, and the appearance stream objects.
#pragma once

#include "model/comment_record.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;

// The number text of annotation dictionaries: the shortest text of the single-precision value.
std::string AnnotNumber(double value);

// "/Rect [ a b c d ]" (or another key): a zero width or height grows by one unit.
std::string RectEntry(std::string_view key, double llx, double lly, double urx, double ury);
// "/L [ x1 y1 x2 y2 ]": the ends as they are; a level or upright line stays so.
std::string LineEntry(double x1, double y1, double x2, double y2);
// The rectangle of a record on a page whose top is top (points).
std::string RecordRect(const TComment& c, float top);

// "/C [ r g b ]" of a 0x00BBGGRR colour (or /IC, /BC, /BG).
std::string ColourEntry(std::string_view key, uint32_t colour);
std::string InteriorColourLine(const TComment& c);  // empty without /IC
std::string BorderStyleLine(const TComment& c);     // empty without /BS
std::string PopupLine(const TComment& c);           // empty without popup

// "/M (D:YYYYMMDDHHmmSS+HH'mm')" of a TDateTime and a bias in minutes (UTC minus local time).
std::string DateLine(double date, int32_t bias);

// The /AP line of the record's appearance entries (numbers as in the entries).
std::string AppearanceLine(const TComment& c);

// The text of a record's field written as a line (empty texts give an empty line).
void WriteTextLine(SaveInProgress& save, std::u16string_view text);

// Gives the record's new and rebuilt appearance entries numbers above the reserved ones; loaded
// entries keep the objects they name.
void NumberAppearanceEntries(SaveInProgress& save, TComment& c);

// Writes the new and rebuilt appearance streams of the record. widget: the merged resources take
// only the /Font entry of the record's /DR.
void WriteAppearanceObjects(SaveInProgress& save, TComment& c, bool widget);

// The resources of an appearance with the fonts of the record's /DR merged in (kept in the entry).
void MergeDefaultResources(TComment& c, TComAppearance& a, bool widget);

}  // namespace halvora
