// The page view's commands on one picture (bring to the top or back, save as a file, replace
// from a file) and the commands that put a picture behind many pages or print marks on every
// page. The dialogs' answers arrive as arguments.
#pragma once

#include "model/page_object.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// Draws picture name again with matrix cm in front of (the old content then inside q/Q) or behind
// everything on the current page; setcolor writes color (red in the low byte) as an RGB fill
// first, for an image mask. Interprets, repaints and marks the document modified.
bool AddPicAgain(DocumentState& doc, const std::string& name, const TMatrixx& cm, bool front, bool setcolor,
                 uint32_t color);

// "Bring to the top (remove clipping path)" (front) and "Bring to the back (behind the text)" for
// object popupobjnr: the picture is cut out and drawn again. An inline image gets messages 83/84.
bool BringPictoTopOrBack(DocumentState& doc, int32_t popupobjnr, bool front);

// "Save as...": the picture's pixels written to file in the format of the 1-based filter index
// (its extension appended when file has none). False (nothing written) for a picture without
// pixels or a form, and when the file could not be written.
bool SavePicTo(DocumentState& doc, int32_t popupobjnr, std::string file, int32_t filterindex);

// "Replace picture...": the picture's pixels replaced by those of file. Messages 83/84 for a
// picture that could not be loaded; message 70 for a file that cannot be read. Marks the
// document modified when replaced.
bool ReplacePicFrom(DocumentState& doc, int32_t popupobjnr, const std::string& file);

// Whether picture object popupobjnr may be edited and put back: an inline picture, or a picture
// record in the file or new that is not a form.
bool EditablePicture(DocumentState& doc, int32_t popupobjnr);
// Its pixels (decoded on demand); null when it may not be edited or has none.
const dib* EditablePixels(DocumentState& doc, int32_t popupobjnr);

// The error box for a picture whose data cannot be decoded (a damaged or unknown stream): the
// editors have nothing to show, and the document is left as it is.
void PictureNotDecodedMessage(DocumentState& doc);
// The same box when picture object popupobjnr of the page view is such a picture; true when shown.
bool NotDecodedPictureMessage(DocumentState& doc, int32_t popupobjnr);

// Puts an edited picture back into the document: an inline picture is written anew into its
// page's content and the page interpreted again; a picture record takes the pixels and is marked
// changed (no longer an image mask above 2 bits per pixel; written in full when it was only
// referenced). Marks the document modified. False for a picture without pixels or one that may
// not be edited.
bool PutPictureBack(DocumentState& doc, int32_t popupobjnr, dib edited);
// The pixels of picture record `picture`, decoded on demand; null for a form or no pixels.
const dib* PictureRecordPixels(DocumentState& doc, size_t picture);
// The same for picture record `picture` of the picture list.
bool PutPictureRecordBack(DocumentState& doc, size_t picture, dib edited);

// "Add picture to the background...": the choices of its dialog.
struct BackgroundPicture {
    bool allpages = true;
    int32_t frompage = 1, topage = 1;  // either order
    int32_t opacity = 100;             // fill opacity in percent
    bool inback = true;
    bool keepaspect = true;
};
// Places picture record picture (one record shared by all pages, made by the caller from the
// chosen file) on the pages asked for, covering each page box. False when nothing was placed.
bool AddPicToBack(DocumentState& doc, uint32_t picture, const BackgroundPicture& choice);

// "Add print marks": crop marks 31.5 points long, 4.5 points off each corner of every page box,
// in the given line style.
struct ShapeLineStyle;
bool AddPrintMarksCheckExecute(DocumentState& doc, const ShapeLineStyle& style);

}  // namespace halvora
