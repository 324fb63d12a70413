// Number text of the program: the one formatter for every number written into PDF content and
// DXF files, and the tolerant reading of numbers from PDF tokens. Both are independent of the
// user's locale and use "." as the decimal separator.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace halvora {

// General format with 15 significant digits and no trailing zeros ("0.5", "2",
// "0.100000001490116" for the single 0.1); where that would need an exponent, fixed notation
// with ten decimals ("0.0000100000"); "999999999999999999" for magnitudes of 1E20 and more.
std::string FloatToStrPlain(float value);

// The same text appended to `out`, with no string of its own: writers that put hundreds of
// thousands of coordinates into one text use it.
void AppendFloatPlain(std::string& out, float value);

// General format of a real with 15 significant digits and no trailing zeros ("0.1", "9",
// "-12.5"); magnitudes below 1E-4 or from 1E15 on in exponent form ("1.5E-7", "2E20").
// Non-finite values give "0".
std::string FloatToStrGeneral(double value);

// The fixed number text of restated text state and moved objects: fixed notation with 18
// decimals that carries at most 18 significant digits of the value, the places after them zeros
// ("1.000000000000000000", "0.003906250000000000"). Non-finite values give "0" and a negative
// zero loses its sign.
std::string FloatToStrFixed18(float value);

// Fixed notation with two decimals, rounded ("1.10", "0.91", "-100.00").
std::string FloatToStrFixed2(float value);

// Thrown by StrToFloatChecked; what() is the text shown to the user and written to the log.
class StrToFloatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a decimal number ("1.5", "-.5", "3e2", blanks around it allowed). A text that starts
// with "--" is read without its first character. Throws StrToFloatError with the text
// "StrToFloat error Str to Convert: <text>;<site>" when nothing converts; `site` tells the
// call sites apart in that message. The value 999999999999 itself counts as not convertible.
double StrToFloatChecked(std::string_view text, int site);

}  // namespace halvora
