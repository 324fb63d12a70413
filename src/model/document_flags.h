// The main window's state flags about the open document and the commands that run on it, and the
// view fields the core reads (zoom, current page, progress position).
#pragma once

#include <cstdint>

namespace halvora {

struct DocumentFlags {
    bool modifieddocument = false;    // the document has unsaved changes
    bool insavedocument = false;      // a save runs; the window refuses to close
    bool SaveWasSuccessful = false;   // result of the last save, read by the close query
    bool inpaint = false;             // a page is being rendered; progress updates are skipped
    bool dontchlang = false;          // the language actions do nothing
    bool breaknow = false;            // long loops stop
    bool escapepressed = false;
    bool isinclosemode = false;       // the window is closing; repaints do nothing
    bool firstshow = false;           // the first showing has run
    bool NOEDITMode = false;          // viewer mode: no editing
    // Commands run from the command line without a user.
    bool donotopeninadobenow = false;
    bool inautosavemode = false;
    bool inparamshrink = false;
    bool autoprintmode = false;
    bool uselcms = false;             // the colour-managed converters are in use
    int32_t apppagenr = -1;           // owner number of new ressapp entries; -1 none
    // The paste actions; emptying the object clipboard disables them.
    bool EditPaste1 = false;
    bool PasteinBackBtn = false;
    bool PasteInPlaceBtn = false;
};

struct ViewState {
    double zoomed = 100;       // zoom in percent, at most kMaxZoom
    double pageed = 1;         // current page number, 1-based
    int32_t viewrotation = 0;
    int32_t StatusPosition = 0;  // progress shown, 0 ... 100
};

inline constexpr double kMaxZoom = 30000;

}  // namespace halvora
