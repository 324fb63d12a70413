// The selection of page objects: which kinds the filter allows, the quadrilateral that marks a
// selected object in the page view, the select commands, and the actions a selection enables.
#pragma once

#include "edit/objects/view_geometry.h"
#include "model/object_edit_state.h"
#include "model/page_object.h"

#include <cstdint>

namespace halvora {

class DocumentState;

bool KindAllowed(SelectFilter filter, uint8_t objtyp);

// How a path's box is taken: "Select all" (end points, a flat box widened by 1 unit), pasted
// objects (line ends widened by half the width, curves by their bounds), recomputed quads (as
// pasted, and a flat box widened by 1 unit).
enum class QuadVariant : uint8_t { SelectAll, Pasted, ReRender };

// The path's box in page units; false when it has no line or curve.
bool PathBounds(const ttext& t, QuadVariant variant, Bounds& b);

// Computes the record's selectedhhrect on view v (text runs get their screenrre first); false
// when the object has no quad (a path without lines, an empty or unmeasured text).
bool ComputeSelectionQuad(DocumentState& doc, ttext& t, const ViewGeometry& v, QuadVariant variant);

// The smallest view rectangle around a record's quad.
TRect QuadBox(const TTextMarkInt& q);

// "Select all" on the current page with the filter: q and Q records too (without quads).
void EditSelectall1Click(DocumentState& doc);
// "Select nothing".
void EditSelectnothing1Click(DocumentState& doc);
// "Invert selection": toggles the annotations of the current page (widgets of parent fields are
// deselected); the last one selected becomes the current annotation. One undo state.
void InvertSelectionExecute(DocumentState& doc);
// Selects the stroked paths of the current page within 10 of the line swatch in each byte.
void SelectLineColorBtnExecute(DocumentState& doc);
// Selects the objects of the current page allowed by the filter whose quad touches the view
// rectangle r, or lies wholly inside it when surround is set; clipping paths only while they can
// be selected. Returns how many were selected.
int32_t SelectInViewRect(DocumentState& doc, const TRect& r, bool surround);

// The edit actions the selection of the current page enables.
void PruefeObObjekteAusgewaehlt(DocumentState& doc);
// The quads of the selected objects of the current page after the view changed.
void ReRenderSelectionHrect(DocumentState& doc);

// The selected, selectable records of the selection's page: globalrrepage, or the current page.
int32_t SelectionPage(const DocumentState& doc);
int32_t CountSelected(const DocumentState& doc, int32_t page);

// Colours within less than 10 in each of red, green and blue.
bool ColoursMatch(uint32_t a, uint32_t b);

}  // namespace halvora
