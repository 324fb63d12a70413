// The colour operators: device colours (g G rg RG k K), colour spaces (cs CS) and colours in the
// selected space (sc SC scn SCN) with tint transforms, Lab and pattern selections. Colours are
// held as 24-bit RGB with red in the low byte from the moment the operator runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

struct TInterpState;

void GrayColorOperator(TInterpState& st);
void RGBColorOperator(TInterpState& st);
void CMYKColorOperator(TInterpState& st);
void FillColorSpaceOperator(TInterpState& st);
void StrokeColorSpaceOperator(TInterpState& st);
void FillPatternColorOperator(TInterpState& st);
void StrokePatternColorOperator(TInterpState& st);
void SetColorOperator(TInterpState& st);

// Index of the last colour-space record known under the name on the run's page, or -1.
int32_t NamedColourSpace(TInterpState& st, const std::string& name);

// A colour component: the number held to 0..1, times 255 to the nearest integer (halves to
// even). Throws StrToFloatError when the text is no number.
uint8_t ColourComponent(std::string_view text, int site);
// red + 256 green + 65536 blue.
inline uint32_t MakeColour(uint8_t r, uint8_t g, uint8_t b) { return r + 256u * g + 65536u * b; }

}  // namespace halvora
