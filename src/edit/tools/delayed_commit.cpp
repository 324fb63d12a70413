/*
 * Copies pending annotation edits into the record once the timer runs out or a caller forces it,
 * then recalculates form fields if needed. Restart postpones the commit, Timer1Timer checks that
 * there is a target, and Commit does the copying.
 */
#include "edit/tools/delayed_commit.h"

#include "annotations/form_calculation.h"
#include "model/document_state.h"
#include "model/undo_ring.h"

namespace halvora {

DelayedCommit::DelayedCommit(DocumentState& doc, QObject* parent) : QObject(parent), doc_(doc) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void DelayedCommit::Restart() {
    timer_.stop();
    timer_.start();
}

void DelayedCommit::Timer1Timer() {
    const bool quiet = doc_.undo.nosaveundo || nexttimer1withnosaveundo;
    // Cleared even if nothing is copied, so the request for silence covers one run only.
    nexttimer1withnosaveundo = false;
    timer_.stop();
    const int32_t n = lastatvicecommentpage;
    if (n >= 1 && static_cast<uint32_t>(n) <= doc_.pages.count) {
        const TPageRec& page = doc_.pages[static_cast<size_t>(n - 1)];
        if (page.acomment >= 1 && static_cast<uint32_t>(page.acomment) <= page.comments.count && copyValues) {
            Commit(n, quiet);
        }
    }
    fontsizehasbeenmodified = false;
    // Changed values feed the calculated fields.
    if (doc_.form.needtocalcformfields) CalculateFormFields(doc_);
}

void DelayedCommit::Commit(int32_t n, bool quiet) {
    // The services that copy the values save no states: the burst gets exactly one.
    const bool old = doc_.undo.nosaveundo;
    if (!quiet) doc_.undo.nosaveundo = true;
    copyValues(n);
    // The earlier setting is restored before SaveForUndo, so the suppression covers the copying
    // alone.
    doc_.undo.nosaveundo = old;
    ++commits_;
    if (!quiet) SaveForUndo(doc_, n);
    if (repaintPage) repaintPage(n);
}

}  // namespace halvora
