// Path construction (m l c v y h re), clip requests (W W*) and painting (S s f F f* B B* b b* n
// sh): points are mapped to page space as they are added, and a painting operator turns the
// path into one page object of kind 2.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

struct TInterpState;

void MoveLineToOperator(TInterpState& st);
void CurveToOperator(TInterpState& st);
void CurveToVOperator(TInterpState& st);
void CurveToYOperator(TInterpState& st);
void ClosePathOperator(TInterpState& st);
void RectangleOperator(TInterpState& st);
// W; clipmode 2 and "W*" for W*.
void ClipOperator(TInterpState& st);
void ClipEvenOddOperator(TInterpState& st);
// The painting operator in slot 6 (for sh the shading name is already in pendingtext).
void PaintPathOperator(TInterpState& st);

// Painting operators that close the current subpath first: the recorded path ends with that
// closing segment, which writing the path again must not repeat as an "h".
bool ClosesBeforePainting(std::string_view op);

// Most points that the painted path records of one run may hold together; a path restored by Q
// and painted again and again could otherwise multiply the content's size without bound.
inline constexpr int64_t kMaxRecordedPathPoints = 10'000'000;

}  // namespace halvora
