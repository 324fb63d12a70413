// The flowing text of an RTF page: text runs put on common base lines, ordered top to bottom and
// left to right, written as paragraphs of one-character groups placed by indents, tab stops and
// paragraph spacing, and stretched by character scaling to the widths of the PDF font.
#pragma once

#include "export/rtf_output.h"
#include "export/rtf_shapes.h"
#include "export/text_measure.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// One text run as the RTF writer takes it (points, y up).
struct RtfRun {
    double xp = 0;
    double yp = 0;     // top
    double hoch = 0;   // height
    double lower = 0;  // yp - hoch: the base line the run stands on
    double left = 0, right = 0, top = 0, bottom = 0;  // its box on the page (the view rectangle)
    double fsize = 0, fsizeTf = 0;
    double raise = 0;  // how far base-line snapping moved it down
    bool bold = false, italic = false;
    uint32_t colour = 0;
    std::u16string text;
    std::vector<float> wids, adds;  // per character
};

// The visible text runs of page (1-based) in doc.texte, with their boxes at the document's zoom
// and screen resolution.
std::vector<RtfRun> PageRtfRuns(DocumentState& doc, int32_t page);

// Orders the runs top to bottom and moves a run whose base line lies within the lower half of
// another onto that one's base line (repeated at most 21 passes and for 4 seconds), then orders
// each base line left to right.
void SnapAndOrderRuns(std::vector<RtfRun>& runs);

// The measuring faces at 1000 pixels: "Times New Roman" regular, bold, italic, bold italic.
class RtfMeasures {
public:
    TextMeasure& For(bool bold, bool italic);

private:
    std::array<std::unique_ptr<TextMeasure>, 4> faces_;
};

// Writes the ordered runs as paragraphs.
void AppendTextFlow(RtfLines& out, RtfColours& colours, RtfMeasures& measures, const std::vector<RtfRun>& runs,
                    const RtfPaper& paper);

}  // namespace halvora
