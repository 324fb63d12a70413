// Page size and content placement: new boxes, and content scaled or moved by one "cm" line put in
// front of the page's decoded content. A page whose content is not decoded is left wholly as it
// was (message 53); every change marks the document modified.
#pragma once

#include "model/page_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Millimetres per inch of "Move..." and "Add additional crop margin..."; "Change size..." uses
// the program's 25.39995.
inline constexpr double kMoveMillimetresPerInch = 25.4;

// The "cm" lines the commands prefix (with CR LF): fixed-point numbers with 20 decimals.
std::string ScalePrefix(double f);
std::string MovePrefix(double dx, double dy);

// Puts line in front of page apag's (1-based) decoded content, marks it changed and interprets it
// again. False (message 53, nothing changed) when its content is not decoded.
bool PrefixPageContent(DocumentState& doc, int32_t apag, const std::string& line);

// "Scale...": boxes and content of page apag by percent p (1 ... 1000).
bool PageScale(DocumentState& doc, int32_t apag, double percent);

// "Move...": the content of page apag by (x, y) in inches or millimetres; positive y moves down.
bool PageMove(DocumentState& doc, int32_t apag, double x, double y, bool inches);

// "Add additional crop margin...": every page gets the margin (x, y) at its lower left, its media
// box grows by twice the margin and its content moves with it. Pages whose content is not
// decoded are skipped. The number of pages changed.
int32_t AddCropMargin(DocumentState& doc, double x, double y, bool inches);

// "Center content of all pages...": each page's content moved so that the box around its objects
// stands in the middle of the page box. Pages without objects stay; pages whose content is not
// decoded stay as they were. The number of pages moved.
int32_t CenterAllActionExecute(DocumentState& doc);

// The values of the page size dialog, lengths in its unit (k points per unit).
struct PageResizeValues {
    double width = 0, height = 0, left = 0, bottom = 0;
    bool usecrop = false;
    double cropwidth = 0, cropheight = 0, cropleft = 0, cropbottom = 0;
    double zoom = 100;            // "Zoom content:" in percent
    bool proportional = false;    // "Zoom content proportional to page width"
};

// The dialog filled from a page (k = 72 / 25.39995 for millimetres, 72 for inches).
PageResizeValues PageSizeValuesOf(const TPageRec& page, double k);

// "Change size...": the boxes of the values (filled from the page with 0-based index `filled`,
// whose shown crop width is w0) on every listed page, and the content zoomed when the zoom is not
// 100. Pages whose content is not decoded keep everything.
void ChangeSize(DocumentState& doc, const std::vector<int32_t>& pages, PageResizeValues v, double k, double w0);

}  // namespace halvora
