// New annotation, form field and link records made by the annotation tools at the end of their
// gestures: marker and free highlights, text markups, lines and arrows, polygons, polylines,
// clouds and ink strokes, and the records a click makes (notes with their popups, free text,
// stamps, rectangles, ellipses, the field widgets and links). Each record gets every key and
// default it is written with; each gesture saves one undo state.
#pragma once

#include "model/comment_record.h"
#include "edit/gestures/press_mapping.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Page pixels to the inches of annotation records: p x 100 / (z x s), x also shifted by the page
// box's left edge (points / 72).
struct InchScale {
    double z = 100;
    int32_t s = 96;
    float left = 0;
    float X(double px) const { return static_cast<float>(px * 100.0 / (z * s) + left / 72.0); }
    float Y(double py) const { return static_cast<float>(py * 100.0 / (z * s)); }
};
InchScale InchScaleOf(const DocumentState& doc, int32_t page, double z, int32_t s);

// What the window's controls give new records.
struct NewAnnotationInputs {
    std::u16string author = u" ";  // the caption: the user's name or one space
    float linewidth = 1;            // points
    uint32_t line = 0, fill = 0x00FFFF;
};

// The caption of new records: the user's login name when asked for, else one space.
std::u16string AuthorCaption(bool addauthor);

// The quads of a marker stroke: an 8-pixel square around every pixel of the lines between the
// points (both ends of each segment included).
std::vector<TTextMark> MarkerQuads(std::span<const PixelPoint> points, const InchScale& sc);
// A free highlight between two corners (inches, any order): one quad, or strips of at most 1/20
// inch for the rectangular kind (Trunc(height x 20) + 1 of them).
std::vector<TTextMark> FreeHighlightQuads(float x1, float y1, float x2, float y2, bool rectangular);
// Text marks (inches, from the left of the page box) merged into quads shifted by shift: a mark
// whose left edge is exactly the previous one's right edge extends that quad.
std::vector<TTextMark> MergeTextMarks(std::span<const TTextMark> marks, float shift);

// Each creator returns the 1-based number of the new record in the page's comment list, 0 when
// nothing was made.
int32_t CreateMarkerHighlight(DocumentState& doc, int32_t page, std::span<const PixelPoint> points,
                              const InchScale& sc, const NewAnnotationInputs& in);
int32_t CreateFreeHighlight(DocumentState& doc, int32_t page, PixelPoint start, PixelPoint end, bool rectangular,
                            const InchScale& sc, const NewAnnotationInputs& in);
// kind 5 highlight, 4 strikeout, 6 underline. Without marks nothing is made, but the undo state
// is still saved.
int32_t CreateTextMarkup(DocumentState& doc, int32_t page, std::span<const TTextMark> marks, int32_t kind,
                         PixelPoint release, const InchScale& sc, const NewAnnotationInputs& in);
int32_t CreateLineAnnotation(DocumentState& doc, int32_t page, PixelPoint start, PixelPoint end, bool arrow,
                             const InchScale& sc, const NewAnnotationInputs& in);
// typ 12 polygon (a cloud when cloud), 13 polyline, 16 ink.
int32_t CreatePolyLine(DocumentState& doc, int32_t page, int32_t typ, bool cloud, std::span<const PixelPoint> points,
                       const InchScale& sc, const NewAnnotationInputs& in, std::u16string_view text = {});

// The tools whose record a click makes.
enum class ClickTool : uint8_t {
    Note, FreeText, Stamp, Rectangle, Ellipse, TextField, CheckBox, RadioButton, ListBox, ComboBox, PushButton, Link,
};
std::optional<ClickTool> ClickToolOf(std::string_view action);

// The link dialog's answer.
struct LinkAction {
    int32_t linkmode = 0;  // 0 none, 1 to a page, 2 an action
    int32_t linkpage = 0;
    float linkxp = 0, linkyp = 0;
    std::u16string action;
};
// The action of a web address or a document to open (the file name escaped, never run here).
LinkAction WebLink(std::u16string_view url);
LinkAction LaunchLink(std::u16string_view file);

// The record a click makes at release (start: the press, for rectangles and ellipses dragged
// open). A note gets its popup first, a radio button its parent field; link and push button take
// the link dialog's action.
int32_t CreateAtClick(DocumentState& doc, int32_t page, ClickTool tool, PixelPoint start, PixelPoint release,
                      const InchScale& sc, const NewAnnotationInputs& in, const LinkAction* link = nullptr);

}  // namespace halvora
