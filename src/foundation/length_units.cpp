// The interface's length unit and the inch-millimetre conversion.
#include "foundation/length_units.h"

#include "foundation/translation.h"

namespace halvora {

LengthUnit InterfaceLengthUnit(int32_t language, bool englishMillimetres) {
    return language == 0 && !englishMillimetres ? LengthUnit::Inch : LengthUnit::Millimetre;
}

double MillimetresFromInches(double inches) { return inches * kMillimetresPerInch; }
double InchesFromMillimetres(double millimetres) { return millimetres / kMillimetresPerInch; }

double ShownLength(double inches, LengthUnit unit) {
    return unit == LengthUnit::Inch ? inches : MillimetresFromInches(inches);
}

double InchesFromShown(double shown, LengthUnit unit) {
    return unit == LengthUnit::Inch ? shown : InchesFromMillimetres(shown);
}

std::u16string LengthUnitLabel(Translation& translation, LengthUnit unit) {
    return unit == LengthUnit::Inch ? u"inch" : translation.LanguageMessage(47);
}

}  // namespace halvora
