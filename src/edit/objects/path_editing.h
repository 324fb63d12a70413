// Editing one path at the level of its points (line or curve, break, delete, insert, move a point,
// close, open, fill rule, ungroup, delete) and splitting the selected paths of a page.
//
// A path's points are numbered from 0 as the vertex menu offers them: a curve three (its control
// points and end), a line or move one, a closing element none. The record's rare linenr holds the
// picked point.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;

struct ttext;

// The last byte of the range that a path's rewritten text replaces: the last byte of its painting
// operator, never the byte after it (which may begin the next token, as in "f*[]0 d").
int32_t PathTextLastByte(const ttext& t);

// Whether the path has a closing element ("h" or the close of "s", "b", "f").
bool PathHasClosing(const ttext& t);

// The painting-operator commands.
enum class PaintChange : uint8_t { Close, Open, OddEven, NonZero };

// The new painting operator of a path painted with stroke and fill (0 none, 1 nonzero, 2
// even-odd) that has (or has not) a closing element.
std::string NewPaintOperator(PaintChange change, bool stroke, uint8_t fill, bool hasclosing);

// "Line": the curve holding the picked point becomes a straight line to its end; a picked move
// point passes to the next element. "Spline": the line holding the picked point becomes a curve
// with controls at a third and two thirds of its chord.
bool StraightLineActionExecute(DocumentState& doc, int32_t lineobj);
bool InKurveActionExecute(DocumentState& doc, int32_t lineobj);

// The path written anew with the writer's break, delete or insert at the picked point.
bool BreakPathActionExecute(DocumentState& doc, int32_t lineobj);
bool DeletePointActionExecute(DocumentState& doc, int32_t lineobj);
bool InsertpointActionExecute(DocumentState& doc, int32_t lineobj);

// Only the painting operator is replaced.
bool ChangePaintOperator(DocumentState& doc, int32_t lineobj, PaintChange change);

// "Point position...": ask gets the picked point in inches (x from the left, y from the page
// box's top) and returns the new position, or nothing for Cancel. The path is written anew either
// way. Needs the path selected on the current page.
using AskPointPosition = std::function<std::optional<std::pair<double, double>>(double x, double y)>;
bool Pointposition1Click(DocumentState& doc, int32_t lineobj, const AskPointPosition& ask);

// The context menu's "Ungroup vector object" and "Delete" on object popupobjnr.
bool UngroupOneVektorObjectExecute(DocumentState& doc, int32_t popupobjnr);
bool DeleteOneVektorObjectExecute(DocumentState& doc, int32_t popupobjnr);

// Every selected path (all paths for UngroupAll) of the current page split into its subpaths or
// into single segments; the page is interpreted once.
bool UngroupActionExecute(DocumentState& doc);
bool SplitIntoLinesActionExecute(DocumentState& doc);
bool UngroupAllActionExecute(DocumentState& doc);

}  // namespace halvora
