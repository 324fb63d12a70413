// The rewrite and merge cycles and the commands that are nothing but a cycle.
#include "document/page_cycle.h"

#include "document/temp_document.h"
#include "foundation/temp_files.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/document_save.h"

#include <cmath>
#include <optional>

namespace halvora {

namespace {

// A private temporary file, or nothing (with a message) when none can be made.
std::optional<TempFile> NewTemp(DocumentState& doc, const char* prefix) {
    try {
        return std::optional<TempFile>(std::in_place, prefix, ".pdf");
    } catch (const std::exception& e) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(e.what()));
        return std::nullopt;
    }
}

// Saves to a temporary file and reads it again with the given reader; the name is kept.
template <class Reader>
void SaveAndReopen(DocumentState& doc, const char* prefix, Reader&& reopen) {
    // The name is copied before the cycle and put back on every path, because reading the
    // temporary file would otherwise leave the document under that file's name.
    const std::string name = doc.opening.afilename;
    if (std::optional<TempFile> temp = NewTemp(doc, prefix)) {
        // Only a result of 1 counts as written. With any other result the reader is not called, so
        // the pages in memory are not replaced by an incomplete file. temp lives until the reader
        // has returned.
        if (SavePDFNEW(doc, temp->name()) == 1) reopen(temp->name());
    }
    doc.opening.afilename = name;
}

}  // namespace

void DeleteMarkedPagesExecute(DocumentState& doc) {
    SaveAndReopen(doc, "decrpt", [&doc](const std::string& temp) { ReopenOwnCopy(doc, temp); });
    SetStateToModified(doc);
}

void ReallyDeleteCurrentPage(DocumentState& doc) {
    // pageed is a floating-point page number counted from 1, so it is rounded and checked against
    // the page count before it serves as an index.
    const auto p = static_cast<int64_t>(std::nearbyint(doc.view.pageed));
    if (p < 1 || p > static_cast<int64_t>(doc.pages.count)) return;
    // Every mark is assigned, not just the one wanted: for p = 3 only index 2 ends up marked, and
    // marks set earlier are gone.
    for (uint32_t i = 0; i < doc.pages.count; ++i) doc.pages[i].deleted = static_cast<int64_t>(i) + 1 == p;
    SaveAndReopen(doc, "delpagetemp", [&doc](const std::string& temp) { ReopenOwnCopy(doc, temp); });
    // The page is gone from the document, which no file holds yet: it is modified.
    SetStateToModified(doc);
}

bool DelPageBtnExecute(DocumentState& doc) {
    if (doc.pages.count <= 1) return false;
    const auto b = static_cast<int64_t>(std::nearbyint(doc.view.pageed));
    if (b < 1 || b > static_cast<int64_t>(doc.pages.count)) return false;
    const std::u16string question = doc.translation.LanguageMessage(184) + u" " + FromUtf8(std::to_string(b));
    // The marks are touched only after the answer 1 (Yes), so No and Cancel leave them as they
    // were.
    if (doc.services().prompter.askYesNoCancel(question, doc.translation.LanguageMessage(55)) != 1) return false;
    for (uint32_t i = 0; i < doc.pages.count; ++i) doc.pages[i].deleted = static_cast<int64_t>(i) + 1 == b;
    DeleteMarkedPagesExecute(doc);
    // Set after the cycle, which reads the document anew: deleting page 5 makes page 4 current.
    // For page 1 there is no page before it, so pageed is not set here.
    if (b > 1) doc.view.pageed = static_cast<double>(b - 1);
    return true;
}

bool MergeCycle(DocumentState& doc, const std::vector<std::string>& files, MergeResult* details, int32_t copies) {
    const std::string name = doc.opening.afilename;
    const bool haspages = doc.pages.count > 0;
    bool opened = false;
    // Two files are needed: copy holds the document as it was and is the way back, merged receives
    // the result. If either cannot be made, nothing is written or read.
    std::optional<TempFile> copy = NewTemp(doc, "decrpt");
    std::optional<TempFile> merged = copy ? NewTemp(doc, "decrpt") : std::nullopt;
    if (copy && merged && (!haspages || SavePDFNEW(doc, copy->name()) == 1)) {
        std::vector<std::string> list;
        // With copies = 2 and one added file the list is copy, copy, file. A document without
        // pages was not saved above, so its empty copy is kept out of the list.
        for (int32_t i = 0; i < copies && haspages; ++i) list.push_back(copy->name());
        list.insert(list.end(), files.begin(), files.end());
        if (AddPDFs2One(doc, merged->name(), list, details) == 1) {
            opened = ReopenOwnCopy(doc, merged->name());
            // The failed reading may already have replaced the document's lists, so the untouched
            // copy is read back. opened stays false, and the caller still learns of the failure.
            if (!opened && haspages) ReopenOwnCopy(doc, copy->name());
        }
    }
    doc.opening.afilename = name;
    SetStateToModified(doc);
    return opened;
}

bool AddFileToCurrentFile(DocumentState& doc, const std::string& file) { return MergeCycle(doc, {file}); }

}  // namespace halvora
