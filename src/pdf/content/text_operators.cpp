// The text operators. They arrive with text objects and text showing; until then the interpreter
// passes over them, so content with text still yields its paths, pictures and markers.
#include "pdf/content/text_operators.h"

#include "pdf/content/interpreter_state.h"

namespace halvora {

void BeginTextOperator(TInterpState&) {}
void EndTextOperator(TInterpState&) {}
void TextStateOperator(TInterpState&) {}
void ShowTextOperator(TInterpState&) {}
void SelectFontOperator(TInterpState&) {}

}  // namespace halvora
