/*
 * Runs the text search and the replacement over many PDF files, using one DocumentState into which
 * each file is opened in turn. The folder is listed first, flat for replacing and as a tree for
 * searching, and the fixed list is then worked through. Both runs clear the Escape flag at their
 * start and test it before each file, so a file already begun is finished. Replacing writes files
 * back, so its list leaves out symbolic links; searching only reads and accepts linked files.
 */
#include "edit/text/folder_search.h"

#include "edit/text/search_replace.h"
#include "edit/text/text_unicode.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace halvora {

namespace {

// Raises only the letters a to z, so ".pdf" and ".Pdf" both match.
bool IsPdfName(const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    return ext == ".PDF";
}

// The entries of one folder by name; nothing when it cannot be listed.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // The error_code forms keep a folder that cannot be read from throwing; an error ends the
    // loop, and the entries read up to then stay.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
    // Directory iteration has no guaranteed order; sorting makes the runs repeatable.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return out;
}

// The start folder has depth 0, so maxdepth 1 enters its direct sub-folders and none below them.
void Walk(const fs::path& folder, int32_t depth, int32_t maxdepth, std::vector<fs::path>& files) {
    for (const fs::directory_entry& e : Entries(folder)) {
        std::error_code ec;
        // Has to be asked first, because is_directory and is_regular_file follow a link and answer
        // for its target.
        if (e.is_symlink(ec)) {
            // A linked file is only read; a linked folder is never entered.
            if (!e.is_directory(ec) && e.is_regular_file(ec) && IsPdfName(e.path())) files.push_back(e.path());
            continue;
        }
        if (e.is_directory(ec)) {
            if (depth < maxdepth) Walk(e.path(), depth + 1, maxdepth, files);
        } else if (e.is_regular_file(ec) && IsPdfName(e.path())) {
            files.push_back(e.path());
        }
    }
}

std::u16string Quoted(const fs::path& file) { return u"\"" + FromUtf8(file.string()) + u"\""; }

}  // namespace

std::vector<fs::path> PdfFilesOfFolder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : Entries(folder)) {
        std::error_code ec;
        if (!e.is_symlink(ec) && e.is_regular_file(ec) && IsPdfName(e.path())) files.push_back(e.path());
    }
    return files;
}

std::vector<fs::path> PdfFilesOfTree(const fs::path& folder, int32_t maxdepth) {
    std::vector<fs::path> files;
    Walk(folder, 0, maxdepth, files);
    return files;
}

FolderReplaceResult SearchandReplaceWithinFolder(DocumentState& doc, const fs::path& folder,
                                                 const std::vector<std::pair<std::u16string, std::u16string>>& pairs,
                                                 bool onlyselected) {
    FolderReplaceResult result;
    const std::vector<fs::path> files = PdfFilesOfFolder(folder);
    // An Escape pressed before this run would otherwise cancel it at the first file.
    doc.flags.escapepressed = false;
    for (size_t k = 0; k < files.size(); ++k) {
        if (SearchCancelled(doc)) {
            result.cancelled = true;
            break;
        }
        const fs::path& file = files[k];
        doc.services().progress.status(FromUtf8(file.filename().string()));
        // Shows the files already done: before the third of 4 files, k is 2 and the step 50.
        doc.services().progress.step(static_cast<int>(100 * k / files.size()));
        if (!openthePDFnow(doc, file.string()) || doc.pages.count == 0) {
            doc.services().messages.show(MessageKind::Error, Quoted(file) + u" could not be opened");
            result.failed.push_back(file);
            continue;
        }
        int32_t replaced = 0;
        // The pairs work on the same open document one after another, so a later pair also finds
        // what an earlier one put in: a to b, then b to c, turns a into c.
        for (const auto& [search, replacement] : pairs) {
            if (search.empty()) continue;
            ReplaceSettings settings;
            settings.search = search;
            settings.replacement = replacement;
            settings.onlyselected = onlyselected;
            replaced += SearchandReplacewithinTextObjects(doc, settings);
        }
        if (replaced == 0) {
            result.unchanged.push_back(file);
        } else if (SavePDFNEW(doc, file.string()) == 1) {
            result.written.push_back(file);
        } else {
            doc.services().messages.show(MessageKind::Error, Quoted(file) + u" could not be saved");
            result.failed.push_back(file);
        }
    }
    doc.services().progress.step(100);
    return result;
}

int32_t SearchInAllFiles(DocumentState& doc, const fs::path& folder, std::u16string_view search,
                         const FolderSearchCallbacks& callbacks) {
    const std::vector<fs::path> files = PdfFilesOfTree(folder);
    const auto total = static_cast<int32_t>(files.size());
    doc.flags.escapepressed = false;
    // The pages searched keep no undo states: nobody goes back in a file that was only read.
    const bool undo = doc.interp.donotsaveundointerpret;
    doc.interp.donotsaveundointerpret = true;
    int32_t searched = 0;
    // The search can throw WildcardError; the caller's undo setting has to be put back on that way
    // too.
    try {
        for (int32_t k = 1; k <= total; ++k) {
            if (callbacks.file) callbacks.file(k, total);
            if (SearchCancelled(doc)) break;
            const fs::path& file = files[static_cast<size_t>(k - 1)];
            // Counted before opening, so a file that fails to open is part of the returned number.
            ++searched;
            if (!openthePDFnow(doc, file.string())) continue;
            // Page 0 means no hit. Otherwise only the page returned is read for the row, through
            // the text records selected on it.
            const int32_t page = SearchwithTextFlow(doc, search, 1);
            if (page == 0) continue;
            FolderSearchHit hit{file, {}};
            for (const ttext& t : doc.texte) {
                if (t.page != page || !t.selected || t.objtyp != kObjText || !t.textobj) continue;
                hit.findspot += MakeUpStr2tt2W(doc, t, false) + u" ";
            }
            if (!hit.findspot.empty() && callbacks.hit) callbacks.hit(hit);
        }
    } catch (...) {
        doc.interp.donotsaveundointerpret = undo;
        throw;
    }
    doc.interp.donotsaveundointerpret = undo;
    return searched;
}

}  // namespace halvora
