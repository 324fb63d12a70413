// The operators that refer to resources outside the content or carry data inline: Do (pictures
// and form XObjects), BI ... ID ... EI (inline images), gs (ExtGState) and the marked-content
// operators BMC BDC EMC that switch content visibility by optional content.
#pragma once

namespace halvora {

struct TInterpState;

void XObjectOperator(TInterpState& st);
void InlineImageOperator(TInterpState& st);
void ExtGStateOperator(TInterpState& st);
void BeginMarkedContentOperator(TInterpState& st);
void BeginPropertiesContentOperator(TInterpState& st);
void EndMarkedContentOperator(TInterpState& st);

}  // namespace halvora
