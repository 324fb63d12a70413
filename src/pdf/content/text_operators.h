// The text operators of the interpreter: text objects (BT ET), text state and positioning (every
// longer operator beginning with T or t), showing (Tj TJ ' '' " and their forms glued to a hex
// string's closing bracket) and the font selection that Tf and Q run.
#pragma once

#include <cstdint>

namespace halvora {

struct TInterpState;

void BeginTextOperator(TInterpState& st);
void EndTextOperator(TInterpState& st);
void TextStateOperator(TInterpState& st);
void ShowTextOperator(TInterpState& st);
void SelectFontOperator(TInterpState& st);
// The font an ExtGState's /Font entry names (by its object), at the size it gives.
void SelectFontObject(TInterpState& st, int32_t obj, int32_t gen, float size);

}  // namespace halvora
