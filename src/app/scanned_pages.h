// Pictures from outside the document as pages: scanned sheets, picture files and pasted
// clipboard pictures. A picture becomes a new page that it fills with its aspect ratio kept, at
// the end of the document or at the position of the current page.
#pragma once

#include "foundation/picture_rect.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The rectangle in page points that a picture of w x h pixels fills in the box left, bottom,
// right, top: the full width or the full height, from the top left.
PictureRect FitPictureInBox(int32_t w, int32_t h, float left, float bottom, float right, float top);

// Places picture (taken over) on a new page: appended at the end when addPages is set or no page
// of the document is current, else put at the current page's position (the page there and the
// ones after it move one place back). A document without pages gets its first page. The new page
// becomes current. False when nothing was added (no pixels, or the page could not be made).
bool UseScannedDib(DocumentState& doc, dib picture, bool addPages);

// "Import pictures...": each file as a new page at the end, in the order given. The files that
// could not be read are returned (message 27 was shown for each); the others are still added.
std::vector<std::string> ImportPicturesExecute(DocumentState& doc, const std::vector<std::string>& files);

// A clipboard picture (a BMP file's bytes, as image/bmp offers it) read through the BMP reader
// with every size checked; 16- and 32-bit pictures become 24-bit. Empty when it is no picture.
dib ClipboardPicture(std::span<const uint8_t> bmp);

// "Paste picture from other program" and the web capture: the picture (16- and 32-bit raised to
// 24) becomes a picture object on the current page, in a square of six inches whose top left lies
// 10 view pixels in from the view's left edge and at half the view's height (paintboxheight view
// pixels at zoom per cent and dpi), with its aspect ratio kept, turned with the page. A document
// without pages gets an empty A4 page first. False when nothing was placed.
bool InsertDibIntoPDF(DocumentState& doc, dib picture, double zoom, double dpi, int32_t paintboxheight);

// The square of InsertDibIntoPDF before the aspect ratio and the page box: left, bottom, right, top.
PictureRect PastedPictureSquare(double zoom, double dpi, int32_t paintboxheight);

// Centring a scanned page picture: the move in view pixels (right, down) that puts the centre of
// the picture's dark area at the page's centre. picture is the 24-bit picture; x0..x1, y0..y1 its
// box on the page in view pixels (y downwards); the page's size in view pixels. Dark: grey below
// threshold. ignoreThin counts only columns with more than H / 20 dark pixels; noVertical gives
// no move down. Nothing when the picture has no dark pixel.
struct CentreMove {
    int32_t right = 0, down = 0;
};
std::optional<CentreMove> CentreOfDarkArea(const dib& picture, int32_t threshold, bool ignoreThin, bool noVertical,
                                           int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t pageWidth,
                                           int32_t pageHeight);

// "Center scanned pictures": the first picture with pixels of every page moved so that its dark
// area (grey below percent of 255) sits at the page's centre. Pictures without a dark pixel stay.
// Stops between pages when the progress is cancelled. The number of pictures moved.
struct CentreOptions {
    int32_t percent = 50;     // "Treshold for black/white separation in %:", 1 to 99
    bool ignoreThin = false;  // columns with few dark pixels (lines) do not count
    bool noVertical = false;  // "Do not center vertically "
};
int32_t CenterScannedBtnExecute(DocumentState& doc, const CentreOptions& options);

}  // namespace halvora
