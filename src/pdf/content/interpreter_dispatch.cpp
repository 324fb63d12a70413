// The operator dispatch: one-character operators by a switch on the character, longer ones by
// their first character folded to upper case and then by exact, case-sensitive comparison.
// Anything else (numbers, names, strings, arrays, unknown operators) does nothing.
#include "pdf/content/colour_operators.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/interpreter_graphics_state.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/path_operators.h"
#include "pdf/content/text_operators.h"
#include "pdf/content/xobject_operators.h"

#include <string>

namespace halvora {

namespace {

void DispatchOneCharacter(TInterpState& st, char c) {
    switch (c) {
        case 'q': SaveStateOperator(st); break;
        case 'Q': RestoreStateOperator(st); break;
        case 'w': LineWidthOperator(st); break;
        case 'J': LineCapOperator(st); break;
        case 'j': LineJoinOperator(st); break;
        case 'd': DashOperator(st); break;
        case 'm':
        case 'l': MoveLineToOperator(st); break;
        case 'c': CurveToOperator(st); break;
        case 'v': CurveToVOperator(st); break;
        case 'y': CurveToYOperator(st); break;
        case 'h': ClosePathOperator(st); break;
        case 'W': ClipOperator(st); break;
        case 'S':
        case 's':
        case 'f':
        case 'F':
        case 'B':
        case 'b':
        case 'n': PaintPathOperator(st); break;
        case 'g':
        case 'G': GrayColorOperator(st); break;
        case 'k':
        case 'K': CMYKColorOperator(st); break;
        case '\'':
        case '"': ShowTextOperator(st); break;
        default: break;
    }
}

void DispatchSetColour(TInterpState& st, bool patternSide, void (*patternHandler)(TInterpState&)) {
    if (patternSide) {
        patternHandler(st);
    } else {
        SetColorOperator(st);
    }
}

void DispatchLonger(TInterpState& st, const std::string& op) {
    char first = op[0];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    switch (first) {
        case 'B':
            if (op == "B*" || op == "b*") PaintPathOperator(st);
            else if (op == "BI") InlineImageOperator(st);
            else if (op == "BMC") BeginMarkedContentOperator(st);
            else if (op == "BDC") BeginPropertiesContentOperator(st);
            else if (op == "BT") BeginTextOperator(st);
            break;
        case 'C':
            if (op == "cm") ConcatMatrixOperator(st);
            else if (op == "CS") StrokeColorSpaceOperator(st);
            else if (op == "cs") FillColorSpaceOperator(st);
            break;
        case 'D':
            if (op == "Do") XObjectOperator(st);
            break;
        case 'E':
            if (op == "EMC") EndMarkedContentOperator(st);
            else if (op == "ET") EndTextOperator(st);
            break;
        case 'F':
            if (op == "f*") PaintPathOperator(st);
            break;
        case 'G':
            if (op == "gs") ExtGStateOperator(st);
            break;
        case 'R':
            if (op == "re") RectangleOperator(st);
            else if (op == "rg" || op == "RG") RGBColorOperator(st);
            break;
        case 'S':
            if (op == "sh") {
                st.pendingtext = st.window.slot(5);
                PaintPathOperator(st);
            } else if (op == "SCN") {
                DispatchSetColour(st, st.strokeispattern, StrokePatternColorOperator);
            } else if (op == "scn") {
                DispatchSetColour(st, st.fillispattern, FillPatternColorOperator);
            } else if (op == "sc" || op == "SC") {
                SetColorOperator(st);
            }
            break;
        case 'T': TextStateOperator(st); break;
        case 'W':
            if (op == "W*") ClipEvenOddOperator(st);
            break;
        case '\'':
            if (op == "''") ShowTextOperator(st);
            break;
        case '>':
            // Show operators glued to the closing bracket of a hex string or inline dictionary.
            if (op == ">Tj" || op == ">TJ" || op == ">'" || op == ">''" || op == ">\"") ShowTextOperator(st);
            break;
        default: break;
    }
}

}  // namespace

void DispatchOperator(TInterpState& st) {
    const std::string& op = st.window.op();
    if (op.empty() || static_cast<uint8_t>(op[0]) < 0x22) return;
    if (op.size() == 1) {
        DispatchOneCharacter(st, op[0]);
    } else {
        DispatchLonger(st, op);
    }
}

}  // namespace halvora
