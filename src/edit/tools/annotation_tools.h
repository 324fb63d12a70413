// The annotation tools at the release of their gestures: the flag a press set decides which
// record is made (marker, free highlight, line, arrow, polygon, cloud, polyline, ink, the records
// of a click); the window gives the inputs, the link dialog's answer and picks the Pointer again
// after a click-made record.
#pragma once

#include "edit/tools/annotation_creation.h"
#include "edit/tools/page_gestures.h"

#include <functional>
#include <optional>
#include <vector>

namespace halvora {

class AnnotationTools {
public:
    AnnotationTools(DocumentState& doc, PageGestures& gestures, ToolView& view)
        : doc_(doc), gestures_(gestures), view_(view) {}

    std::function<NewAnnotationInputs()> inputs;
    // The link dialog for links and push buttons; nullopt when it was cancelled.
    std::function<std::optional<LinkAction>()> askLink;
    // The text marks of a markup tool's marking (inches), taken once.
    std::function<std::vector<TTextMark>()> takeTextMarks;
    // After a record made by a click the Pointer is the tool again.
    std::function<void()> pickPointer;

    // The release of the annotation tools; true when it made (or ended) something.
    bool Release(const PressValues& p);

    // The window's controls for new records, and what follows a record made (selection, repaint);
    // also used by the measure window's comment.
    NewAnnotationInputs Inputs() const { return inputs ? inputs() : NewAnnotationInputs{}; }
    void Done(int32_t made);

private:

    DocumentState& doc_;
    PageGestures& gestures_;
    ToolView& view_;
};

}  // namespace halvora
