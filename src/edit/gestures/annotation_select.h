// Selecting an annotation or form field of a page by its number: the selection marks, the
// page's current annotation, the field order when a click reorders fields, a popup's close box,
// and the check box or radio button a click on a button widget switches. Loading the record into
// the annotation window is the window's part: it follows a result of Selected.
#pragma once

#include "edit/gestures/handle_zones.h"

#include <cstdint>

namespace halvora {

class DocumentState;

struct AnnotationSelectOptions {
    bool ctrl = false;             // add to the selection
    bool reorder = false;          // "Click on field changes order of the fields"
    bool nocheckcheckbox = false;  // leave check boxes and radio buttons as they are
};

enum class AnnotationSelection : uint8_t {
    None,          // no such page or annotation
    Selected,      // selected and current: the window shows it
    PopupToggled,  // the click hit a popup's close box: its open state switched, nothing selected
};

// Text markup (strikeout, highlight, underline): annotation xx (0-based) of page pagenr.
AnnotationSelection SelectAnnot(DocumentState& doc, int32_t pagenr, int32_t xx, const AnnotationSelectOptions& o);

// Every other kind, clicked at (x, y) page pixels of view v.
AnnotationSelection SelectComment(DocumentState& doc, int32_t pagenr, int32_t xx, int32_t x, int32_t y,
                                  const AnnotationSelectOptions& o, const HandleView& v);

// Without a click: the Tab key of the annotation window, and undo.
AnnotationSelection SelectFieldnr(DocumentState& doc, int32_t pagenr, int32_t xx, bool nocheckcheckbox,
                                  bool reorder = false);

// Lets undo select the annotation it restores the way SelectFieldnr does, without switching a
// button or reordering fields (undo gives the page back as it was).
void InstallUndoFieldSelection(DocumentState& doc);

}  // namespace halvora
