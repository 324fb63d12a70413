// The operators that refer to resources outside the content or carry data inline: Do (pictures
// and form XObjects), BI ... ID ... EI (inline images), gs (ExtGState) and the marked-content
// operators BMC BDC EMC that switch content visibility by optional content.
#pragma once

#include "model/page_object.h"

namespace halvora {

struct TInterpState;

// The box of a picture whose unit square the matrix maps onto the page: xp, yp, xw, yh.
void SetPictureBox(ttext& t, const TMatrixx& m);
// The state values every picture record carries (colours, patterns, gs, CTM, page).
void FillPictureRecord(TInterpState& st, ttext& t);

void XObjectOperator(TInterpState& st);
void InlineImageOperator(TInterpState& st);
void ExtGStateOperator(TInterpState& st);
void BeginMarkedContentOperator(TInterpState& st);
void BeginPropertiesContentOperator(TInterpState& st);
void EndMarkedContentOperator(TInterpState& st);

}  // namespace halvora
