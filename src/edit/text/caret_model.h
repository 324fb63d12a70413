// The caret of direct typing: which record and character it stands after, the marking anchor, the
// text-flow area and the part of the page a keystroke repaints, with the caret's place in pixels
// of the upright page picture. Headless: the window only shows what this computes.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace halvora {

class DocumentState;

// Orientation classes of a run by its text angle (exact equality; every other angle is upright).
enum class TextClass : uint8_t { Upright, Down180, Up90, Down90 };
TextClass ClassOfAngle(float degrees);
// The angle of a run's text matrix times the CTM in degrees (0 without a text record).
float RunAngle(const ttext& t);

// The caret model. Ordinals count every record of the caret page (text, paths, markers).
struct CaretModel {
    int32_t cursorpage = -1;  // 1-based, -1 none
    int32_t cursorObj = -1;   // ordinal on the page, -1 none
    int32_t cursorPos = -1;   // the caret stands after this character; -1 before the first
    int32_t cursorobj2 = -1, cursorpos2 = -1;  // the marking anchor
    int32_t caretrot = 0;                      // 0, 90, 180, 270; -1 when no caret can be shown
    bool caretrotpageneedstocorrect = false;   // the page is shown turned by a quarter
    int32_t lastcarethei = 0;
    // The flow area in points from the page picture's left and top edges (y down).
    float maxflowx = 0, maxflowy = 0, maxflowx2 = 0, maxflowy2 = 0;
    bool wasmaximum = false;
    // Shift held by the key being handled; select-all running: the anchor stays.
    bool shift = false, inselectall = false;
    // How the drawn marking ran: caret and anchor on one line; the caret is the earlier end.
    bool oneline = false, exchanged = false;
    // The options "Try to reflow old text" and "Save undo information after every typed character".
    bool reflow = false, undoeverychar = false;
    // The user was told that typing went on in another font.
    bool fallbacktold = false;
    // The part of the caret page a keystroke repaints, in pixels of the upright page picture.
    bool indrawonlyvisible = false;
    int32_t visiblestartx = 0, visiblestarty = 0, visibleendx = 0, visibleendy = 0;

    bool HasCaret() const { return cursorpage >= 1 && cursorObj >= 0; }
    bool HasMarking() const { return cursorObj != cursorobj2 || cursorPos != cursorpos2; }
};

// The index in texte of record `ordinal` of page `page`; nullopt when the page has fewer.
std::optional<int32_t> RecordOfOrdinal(const DocumentState& doc, int32_t page, int32_t ordinal);
// gotocursorobj and gotocursorobj2: the caret's (anchor's) record, nullopt when there is none.
std::optional<int32_t> CaretRecord(const DocumentState& doc, const CaretModel& c);
std::optional<int32_t> AnchorRecord(const DocumentState& doc, const CaretModel& c);
// The ordinal of record `index` among the caret page's records: -1 for -1, 0 when not on it.
int32_t TellMeCursorObjNr(const DocumentState& doc, const CaretModel& c, int32_t index);
// The ordinal of the caret page's last record, 0 without records.
int32_t LastPossibleObject(const DocumentState& doc, const CaretModel& c);
// The caret page exists.
bool CaretPageValid(const DocumentState& doc, const CaretModel& c);

// The caret moves; unless Shift is held or select-all runs, the anchor follows.
void SetCursorobj(CaretModel& c, int32_t ordinal);
void SetCursorpos(CaretModel& c, int32_t pos);
// A new caret page: the anchor joins the caret first.
void SetCursorpage(CaretModel& c, int32_t page);
// Caret and anchor at one place.
void PlaceCaret(CaretModel& c, int32_t ordinal, int32_t pos);

// A run's rectangle in pixels of the upright page picture.
TRect RunRectOf(DocumentState& doc, int32_t index);

// The caret in pixels of the upright page picture: a 2-pixel bar across the line (2 x height for
// upright and 180-degree text, height x 2 for vertical text), and its rotation on the page as
// shown (the text angle less the page's rotation).
struct CaretGeometry {
    int32_t x = 0, y = 0;           // the point on the baseline where the caret stands
    int32_t height = 0;             // positive
    TRect rect;                     // the bar
    int32_t caretrot = 0;           // 0, 90, 180, 270; -1: the caret is not shown
    bool pageturnedquarter = false;
};
// The caret of record `index` after character pos (-1: before the first). The caret after the
// last character stands at its width and leaves out its extra spacing.
std::optional<CaretGeometry> CaretAt(DocumentState& doc, int32_t index, int32_t pos);
// CalcNewCursorPos: the caret's geometry; also sets caretrot, the quarter-turn flag and
// lastcarethei. Nothing when the caret names no text record.
std::optional<CaretGeometry> CalcNewCursorPos(DocumentState& doc, CaretModel& c);

// The text run of page `page` under a point of the upright page picture and the caret position
// nearest the point along its line: (index in texte, position). Nothing when no run lies there.
std::optional<std::pair<int32_t, int32_t>> CaretAtPoint(DocumentState& doc, int32_t page, int32_t x, int32_t y);

// A rectangle of the upright w x h page picture on the page shown turned to rotation code
// state (0 upright, 2 by +90 degrees, 3 by 180, 1 by 270).
TRect TurnRectForShow(const TRect& r, int32_t w, int32_t h, int32_t state);

// Adds rre and rre moved by (movex, movey) (right and up) to the repaint rectangle, widened by a
// third of the rectangle's smaller side; initit starts the rectangle anew.
void UpdateIndrawOnlyVisible(CaretModel& c, TRect rre, int32_t movex, int32_t movey, bool initit);

}  // namespace halvora
