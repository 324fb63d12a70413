// "Export as Excel/CSV file...": the text of every page as a table. Each line of text becomes a
// row; runs that stand apart by more than a run's height, and the parts of a run split by a wide
// extra spacing, become cells of their own, while runs closer together share a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// One text run as the table takes it.
struct TableRun {
    double xp = 0;    // left, points
    double yp = 0;    // top, points
    double hoch = 0;  // height, points
    int32_t left = 0, right = 0, height = 0;  // the run's view rectangle: left and right, height (pixels)
    std::u16string text;
    std::vector<float> adds;  // the extra advance after each code, text space units
    int32_t line = 0;
};

// The rows of one page's runs (ordered here into lines).
std::vector<std::u16string> TableRows(std::vector<TableRun> runs);

// The runs of page (1-based) in doc.texte: visible text with codes, rectangles at the document's
// zoom and screen resolution.
std::vector<TableRun> PageTableRuns(DocumentState& doc, int32_t page);

// The same runs of page (1-based) interpreted afresh (InterpretPageAfresh), each text record made
// into its run as the interpreter makes it and let go: none of the page's records is kept.
std::vector<TableRun> InterpretPageTableRuns(DocumentState& doc, int32_t page);

// Interprets every page and writes its rows into fname (replaced only when complete). Escape
// stops before the next page; the rows made so far are written. False, with message 5, when the
// file cannot be written; false without a message for a document without pages.
bool ExportCsvTable(DocumentState& doc, const std::string& fname);

}  // namespace halvora
