// Page painting: one page of the open document drawn into a work bitmap at a zoom and a
// resolution (interpreting it on first use), then turned for its output, or sent to any paint
// device such as a printer.
#pragma once

#include "model/text_marking_state.h"
#include "model/page_record.h"
#include "render/bitmap_part.h"
#include "render/view_host.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

class QPaintDevice;

namespace halvora {

class DocumentState;

// The page box: the crop box clipped to the media box when there is one, else the media box.
TPageBox PageBoxOf(const TPageRec& page);

// Pixels of a length at scale: nearest integer, halves to even.
int32_t PagePixels(double length, double scale);

// The rotation state for printing and picture output from /Rotate: 0 upright, 2 turned 90
// degrees clockwise, 3 by 180, 1 by 270.
int32_t RotationState(int32_t rotate);

// The sheet of an invalid page number: A4 in points cut to whole points.
inline constexpr int32_t kInvalidPageWidth = 595, kInvalidPageHeight = 841;

struct PaintPageArgs {
    int32_t page = 1;     // 1-based
    double zoom = 100;    // percent
    double dpi = 96;      // pixels per inch of the output
    // Only this part of the page, in pixels of the whole page; the whole page when absent.
    std::optional<QRect> window;
    // Visible-part mode: only this rectangle (inclusive, pixels of the whole page as shown in
    // rotation code `rotation`) is painted; ignored when window is given.
    std::optional<QRect> visible;
    int32_t rotation = 0;
    // Text marking, caret and reflow guides drawn over the page, reported into marked.
    const TextMarkingState* marking = nullptr;
    TextMarkingResult* marked = nullptr;
    // Annotations and form fields are painted over the page.
    bool annotations = true;
    // The page's decoded content, and the pages of the file that reading it took, are given back
    // once it is interpreted, before the picture is made: for a painting that is the page's last
    // use (the records stay valid, and a later use decodes the content again).
    bool releasecontent = false;
};

struct PaintPageResult {
    bool painted = false;     // false: invalid page or re-entered; bit holds a white sheet at most
    bool paintagain = false;  // the interpretation asks for another call
    int32_t width = 0, height = 0;  // the upright page in pixels
};

// Paints the page upright into bit (sized here). A page number outside the document gives a
// white 595 x 841 sheet and painted false.
PaintPageResult PaintPage(DocumentState& doc, ViewHost& host, const PaintPageArgs& args, TBitmapPart& bit);

// The work bitmap turned for output in rotation state 0 to 3, pixel by pixel: state 1 moves
// (x, y) to (y, w - 1 - x), state 2 to (h - 1 - y, x), state 3 to (w - 1 - x, h - 1 - y).
QImage TurnForOutput(const QImage& upright, int32_t state);

// Paints the page for printing: upright into a bitmap at the device's resolution, turned by
// /Rotate, and drawn on device at (x, y) scaled by printzoom.
bool PrintPage(DocumentState& doc, ViewHost& host, int32_t page, QPaintDevice& device, int32_t x, int32_t y,
               double printzoom);

// The part of a large page (q x s pixels, shown turned by rotation code state) that a paint box
// of pw x ph shows with the page's corner at (x0, y0): the work bitmap's start and size.
QRect PlaceLargePageWindow(int32_t q, int32_t s, int32_t pw, int32_t ph, int32_t x0, int32_t y0, int32_t state);

}  // namespace halvora
