#include "export/page_interpretation.h"

#include "model/document_state.h"
#include "foundation/string_routines.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"

#include <cmath>

namespace halvora {

int32_t ExportPageNumber(const DocumentState& doc) {
    const double pageed = doc.view.pageed;
    if (!std::isfinite(pageed)) return 0;
    const double p = std::trunc(pageed);
    return p >= 1 && p <= static_cast<double>(doc.pages.count) ? static_cast<int32_t>(p) : 0;
}

namespace {

// Switches the interpreter's undo recording off for its lifetime and back to what it was.
class NoUndoInterpretation {
public:
    explicit NoUndoInterpretation(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~NoUndoInterpretation() { flag_ = old_; }
    NoUndoInterpretation(const NoUndoInterpretation&) = delete;
    NoUndoInterpretation& operator=(const NoUndoInterpretation&) = delete;
    bool was() const { return old_; }

private:
    bool& flag_;
    bool old_;
};

}  // namespace

bool InterpretPageForExport(DocumentState& doc, int32_t page) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return false;
    TPageRec& rec = doc.pages[static_cast<size_t>(page - 1)];
    if (!rec.interpreted && LoadPageContent(doc, rec)) {
        // Writing a page changes nothing on it, so its interpretation records no undo state: an
        // export of a long document kept a compressed copy of every page and of its annotations,
        // and a page interpreted again got an Undo step that changed nothing.
        const NoUndoInterpretation noundo(doc.interp.donotsaveundointerpret);
        InterPretPage(doc, rec.content, rec.contentlen, page, true, false, nullptr, doc.texte, doc.Ltexte, false, false,
                      0, 0);
        // A page without its first state yet stays unmarked, so that the view's interpretation
        // records the state the first edit goes back to.
        TPageRec& after = doc.pages[static_cast<size_t>(page - 1)];
        if (after.undocount > 0 || noundo.was()) after.interpreted = true;
    }
    return true;
}

std::string NumberedFileName(const std::string& name, int32_t page) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const size_t cut = hasExtension ? dot : name.size();
    return name.substr(0, cut) + PadToFourDigits(std::to_string(page)) + name.substr(cut);
}

}  // namespace halvora
