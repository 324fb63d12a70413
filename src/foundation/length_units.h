// The measuring unit of the dialogs that take lengths, and the one conversion between inches and
// millimetres. Lengths are stored in inches; dialogs show them in the interface's unit.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class Translation;

// Millimetres per inch as the program measures them (not 25.4): stored files and every dialog
// agree on it.
inline constexpr double kMillimetresPerInch = 25.39995;

enum class LengthUnit { Millimetre, Inch };

// Inches only for English (language 0) with "English (inch)" chosen; every other language, and
// "English (mm)", measure in millimetres.
LengthUnit InterfaceLengthUnit(int32_t language, bool englishMillimetres);

double MillimetresFromInches(double inches);
double InchesFromMillimetres(double millimetres);

// A stored length in inches as a dialog shows it, and a shown value back in inches.
double ShownLength(double inches, LengthUnit unit);
double InchesFromShown(double shown, LengthUnit unit);

// The unit label in the current language: message 47 ("mm"), or "inch".
std::u16string LengthUnitLabel(Translation& translation, LengthUnit unit);

}  // namespace halvora
