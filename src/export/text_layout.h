// The plain-text layout of pages: text runs on one height form a line, left to right; horizontal
// gaps and the extra spacing inside runs become blanks measured in the layout font, vertical gaps
// empty lines. The lines are what "Export as text file..." saves and what the text copy command
// puts on the clipboard.
#pragma once

#include "export/text_measure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The laid-out text, one entry per line.
using TextLines = std::vector<std::u16string>;

// One text run as the layout takes it.
struct LayoutRun {
    double xp = 0;    // left
    double yp = 0;    // top
    double hoch = 0;  // height
    std::u16string text;
    // The extra advance after each code of the run, in points (the run's spacing scaled by its
    // matrix), by position of the text.
    std::vector<double> spacing;
    // Whether a move after the character parts two words (WordGapsAfter), by position of the text.
    // A character past the end of the lists has no gap; both are empty when no character has one.
    std::vector<bool> wordgap;
    int32_t line = 0;
    // Where the run's last glyph ends on the page and its font size, in points; 0 when not known
    // (a run joined from several). Two runs of a line closer than a word gap are one word.
    double right = 0;
    double fontsize = 0;
};

struct TextLayoutOptions {
    std::string family = "Arial";  // the layout font
    int32_t dpi = 96;              // of the measuring canvas
    bool exportinvisible = false;  // take text of render mode 3 too
};

// Lays out the runs of pages one after the other into lines.
class TextLayout {
public:
    TextLayout(TextMeasure& measure, int32_t dpi, TextLines& lines) : measure_(measure), dpi_(dpi), lines_(lines) {}

    // One page whose page box top is pagetop. With trailing, empty lines fill the space below the
    // last line.
    void LayoutPage(std::vector<LayoutRun> runs, double pagetop, bool trailing);

private:
    void SetFont(double hoch);
    double Width(std::u16string_view text);
    double BlankWidth() { return Width(u" "); }
    double TextHeight();
    std::u16string SpacedText(const LayoutRun& run);
    std::u16string Blanks(double from, double to);
    void AddEmptyLines(double gap, double unit);

    TextMeasure& measure_;
    int32_t dpi_;
    TextLines& lines_;
    double spacing_ = 0;
};

// The text runs of page (1-based) in doc.texte: text records with codes, without invisible text
// unless invisible is set; with selectedonly only the selected ones.
std::vector<LayoutRun> PageLayoutRuns(DocumentState& doc, int32_t page, bool invisible, bool selectedonly);

// The same runs of page (1-based) interpreted afresh (InterpretPageAfresh), each text record made
// into its run as the interpreter makes it and let go, so that a long page's records are never
// held together with its runs; of the page's other records only the placements of pictures and
// forms are kept in doc.texte (the forms' text is read through them).
std::vector<LayoutRun> InterpretPageLayoutRuns(DocumentState& doc, int32_t page, bool invisible);

// Lays out every page of the document (interpreting each, turning rotated pages physically) into
// lines. Progress per page; stops before the next page when the progress is cancelled, keeping
// what was laid out. False when it was cancelled.
// pagedone, when given, is called after each page with the lines so far; it may take all but the
// last line out of them (the next page looks at the last one), so that a long document's text
// is handed on page by page instead of being held whole.
bool LayoutDocumentText(DocumentState& doc, const TextLayoutOptions& options, TextLines& lines,
                        const std::function<void(TextLines&)>& pagedone = {});

// Lays out the selected, visible text objects of the current page, as they are interpreted now,
// without the empty lines below the last line. Nothing selected gives no lines.
void LayoutSelectedText(DocumentState& doc, const TextLayoutOptions& options, TextLines& lines);

// The lines as one text, joined by line feeds.
std::u16string JoinLines(const TextLines& lines);

}  // namespace halvora
