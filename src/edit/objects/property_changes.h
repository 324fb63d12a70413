// How selected objects look: line and fill colour, line width, painting (border, filled, both),
// opacity, the page background, and the document-wide conversions of colours to black and white,
// CMYK or RGB. Each command works on the selected objects of the current page from the last to
// the first (each change lies behind the objects still to visit) and interprets the page once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct ttext;
struct TNotWritten;

// Line colour color1 (set1) and fill colour color2 (set2) of the selected paths; text runs take
// color1 (set1). Colours have red in the low byte; -1 means black. Pictures keep theirs.
bool SetColor1(DocumentState& doc, int64_t color1, int64_t color2, bool set1, bool set2);

// Restates run t (a record of the current page) in fill colour coltoset; does not interpret.
bool SetTextObjectColor(DocumentState& doc, const ttext& t, int64_t coltoset);

// Line width of the selected paths.
bool SetObjectsLineWidth(DocumentState& doc, float linew);

// The painting operator a path gets for fill mode mode (0 only border, 1 filled, 2 filled with
// border); nothing when it is painted that way already.
std::optional<std::string> FillModeOperator(int32_t mode, bool closed, bool stroke, uint8_t fill);
// Fill mode of the selected paths.
bool SetObjectsFillMode(DocumentState& doc, int32_t mode);

// The opacity of new objects (SOpa, FOpa) given to the selected text runs, paths and pictures.
bool SetOpaCity(DocumentState& doc);
// Restates run t with the opacity state; does not interpret.
bool SetTextObjectOpaCity(DocumentState& doc, const ttext& t);
// Wraps bytes from .. to - 1 of the current page in q, the opacity state and Q.
bool SetGraphicsOpaCity(DocumentState& doc, int32_t from, int32_t to, bool interpretandpaint);

// A rectangle over the whole page box in the fill colour, behind everything.
bool SetPageBackgroundExecute(DocumentState& doc);

// Every text run of the document in the line colour.
bool SetForeGroundBtnExecute(DocumentState& doc);

// The colour conversions: every page regenerated with colours written in the new model. Black
// and white by a threshold in percent (1 to 99). The records that could not be written back are
// returned (their pages keep their old content).
std::vector<TNotWritten> ConvertToBlackWhiteExecute(DocumentState& doc, int32_t percent);
std::vector<TNotWritten> ConvertToCMYKExecute(DocumentState& doc);
std::vector<TNotWritten> ConvertToRGBExecute(DocumentState& doc);

}  // namespace halvora
