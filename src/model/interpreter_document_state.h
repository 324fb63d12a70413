// What the document keeps for the content interpreter between runs: the options that steer it,
// the selection carried over a re-interpretation, the form-splitting answer, and the screen
// resolution the text handlers measure with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace halvora {

struct InterpreterDocState {
    // "Show error message window": error lines of the interpreter reach the log only while set.
    bool ShowErrorMessagesCheck = false;
    // "Only hold objects of one page in memory": every run first drops all interpreted pages.
    bool OnlyHoldOneCopyCheck = false;
    // While set, OnlyHoldOneCopyCheck does not drop anything (callers interpreting several pages).
    bool donotfreeobjects = false;
    // While set, interpreting a page records no undo state.
    bool donotsaveundointerpret = false;
    // While set, inline pictures are not decoded and give no record: a run whose output draws no
    // pictures (a command-line DXF export) skips the work and the memory.
    bool nopictures = false;

    // Keep the selected objects of a page selected across its re-interpretation (set by the
    // caller for one run), with the ordinals collected in that run.
    bool maintainselection = false;
    std::vector<int32_t> wasselected;
    int32_t globalrrepage = 0;
    bool needtorepainttoreselect = false;
    bool donotpaintthenext = false;
    // The page view's routines a restored selection needs (none without a view): recompute the
    // screen quadrilaterals of the selected objects, and repaint the page view.
    std::function<void()> ReRenderSelectionHrect;
    std::function<void()> PaintBox1Paint;

    // Splitting form XObjects into the page content: the options, whether the question is still
    // due for this document, this document's answer, and what a split asks of the caller.
    bool DivideFormsCheck = false;          // "Split form XObjects"
    bool HintToDivideFormXobjects = true;   // "Ask if form XObjects should be splitted"
    bool SplitGroupedXObjects = false;      // "Also split grouped XObjects, even if transparency will be lost"
    bool firsthint = false;
    bool DivideThisTime = false;
    bool needloading = false;
    bool picwasreadedin = false;

    // Horizontal pixels per inch of the page view; 96 without a screen.
    int32_t screendpi = 96;
};

}  // namespace halvora
