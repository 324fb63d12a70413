// The graphics-state operators of the interpreter: the q/Q stack with its markers, the matrix
// operator cm and the line style (w J j d).
#pragma once

namespace halvora {

struct TInterpState;

void SaveStateOperator(TInterpState& st);
void RestoreStateOperator(TInterpState& st);
void ConcatMatrixOperator(TInterpState& st);
void LineWidthOperator(TInterpState& st);
void LineCapOperator(TInterpState& st);
void LineJoinOperator(TInterpState& st);
void DashOperator(TInterpState& st);

// Rotation of the CTM in degrees from its a and b.
float CtmAngle(float a, float b);

}  // namespace halvora
