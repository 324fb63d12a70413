// Writing parts of the document through the deleted marks and the reachable-object list.
#include "document/page_extract.h"

#include "document/part_bookmarks.h"
#include "document/reachable_objects.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/save_commands.h"

#include <algorithm>
#include <filesystem>

namespace halvora {

namespace {

std::vector<bool> SaveMarks(const DocumentState& doc) {
    std::vector<bool> marks;
    for (const TPageRec& p : doc.pages) marks.push_back(p.deleted);
    return marks;
}

void RestoreMarks(DocumentState& doc, const std::vector<bool>& marks) {
    for (size_t i = 0; i < marks.size() && i < doc.pages.count; ++i) doc.pages[i].deleted = marks[i];
}

}  // namespace

// The number goes between stem and extension: "out/book.pdf" with 3 gives "out/book3.pdf", and
// "book" gives "book3". The stem is cut from base itself, which keeps the folder part.
std::string PartFileName(const std::string& base, int32_t number) {
    const std::filesystem::path path(base);
    const std::string ext = path.extension().string();
    const std::string stem = ext.empty() ? base : base.substr(0, base.size() - ext.size());
    return stem + std::to_string(number) + ext;
}

namespace {

// Writes the parts of one command. The bookmark targets are resolved once; each part's file gets
// the bookmarks that lead into it, and the document's tree is put back after every part.
class PartWriter {
public:
    // keepunfound: the parts keep the bookmarks whose target is not found.
    PartWriter(DocumentState& doc, bool keepunfound)
        : doc_(doc), keepunfound_(keepunfound), targets_(BookmarkTargetPages(doc)), walk_(doc) {
        // tree_ keeps the full bookmarks, since Write replaces the document's own tree with a
        // part's selection. The targets are resolved before that, while every page and bookmark is
        // still in place.
        CopyBookmarks(doc.outlines.bookmarks, tree_);
    }

    // Writes the pages whose entry in keep is true, where keep[0] stands for page 1 and pages
    // beyond its end are left out. The marks, name and modified state are borrowed for the save
    // and put back afterwards, so that the next part starts from the same document. With no page
    // kept, no file is written and the result is false.
    bool Write(const std::vector<bool>& keep, const std::string& file) {
        const std::vector<bool> marks = SaveMarks(doc_);
        const std::string name = doc_.opening.afilename;
        const bool modified = doc_.flags.modifieddocument;
        bool any = false;
        for (size_t i = 0; i < doc_.pages.count; ++i) {
            doc_.pages[i].deleted = i >= keep.size() || !keep[i];
            any |= !doc_.pages[i].deleted;
        }
        bool written = false;
        if (any) {
            CopyBookmarksOfPart(tree_, doc_.outlines.bookmarks, targets_, keep, keepunfound_);
            // Must follow the setting of the marks, which tell the part's pages from the others.
            // The list is cleared after the save, or a later save of the whole document would
            // still be given this part's objects.
            doc_.saveinputs.parsed = PartObjects(doc_, walk_);
            if (doc_.saveoptions.EncryptCheck) {
                written = SaveEncrypted(doc_, file, name, false);
            } else {
                // The earlier value is put back instead of a fixed 0, so a setting made by the
                // caller survives.
                const int32_t notrealsave = doc_.saveinputs.notrealsave;
                doc_.saveinputs.notrealsave = 1;
                written = SavePDFNEW(doc_, file) == 1;
                doc_.saveinputs.notrealsave = notrealsave;
            }
            doc_.saveinputs.parsed.clear();
            // Filled again from the full tree, not from the part's, which has already lost the
            // bookmarks of other pages.
            CopyBookmarks(tree_, doc_.outlines.bookmarks);
        }
        RestoreMarks(doc_, marks);
        doc_.opening.afilename = name;
        if (modified)
            SetStateToModified(doc_);
        else
            SetStateToNotModified(doc_);
        return written;
    }

    const BookmarkTree& tree() const { return tree_; }
    const std::vector<int32_t>& targets() const { return targets_; }

private:
    DocumentState& doc_;
    bool keepunfound_;
    std::vector<int32_t> targets_;
    BookmarkTree tree_;
    ReferenceWalk walk_;
};

// Parts from each first page up to the page before the next one, numbered from 1.
std::vector<std::string> WriteRuns(DocumentState& doc, PartWriter& writer, const std::vector<int32_t>& starts,
                                   const std::string& base) {
    std::vector<std::string> files;
    const auto count = static_cast<int32_t>(doc.pages.count);
    int32_t number = 0;
    // With 10 pages and starts 4 and 8 the runs are 1-3, 4-7 and 8-10. Pages before the first
    // start form a part of their own, and without any start the whole document is one part.
    for (int32_t start = 1; start <= count;) {
        int32_t end = count;
        for (const int32_t s : starts) {
            // The first start in list order that lies past the current one ends the run, so starts
            // must ascend: with 8 before 4, page 4 would begin no part. Duplicates and numbers
            // outside the document do no harm.
            if (s > start && s <= count) {
                end = s - 1;
                break;
            }
        }
        std::vector<bool> keep(doc.pages.count, false);
        for (int32_t p = start; p <= end; ++p) keep[static_cast<size_t>(p - 1)] = true;
        // The number advances even when the write fails, so a file's number always tells its run.
        // Failed parts are just absent from the returned list.
        const std::string file = PartFileName(base, ++number);
        if (writer.Write(keep, file)) files.push_back(file);
        start = end + 1;
    }
    SetStateToModified(doc);
    return files;
}

}  // namespace

bool WritePart(DocumentState& doc, const std::vector<bool>& keep, const std::string& file) {
    PartWriter writer(doc, false);
    return writer.Write(keep, file);
}

bool ExtractPages(DocumentState& doc, const std::vector<int32_t>& pages, const std::string& file) {
    std::vector<bool> keep(doc.pages.count, false);
    for (const int32_t p : pages) {
        // Numbers outside the document are ignored, and repeated ones only set the same mark
        // again. The order of the list has no effect: 5, 2 gives the same file as 2, 5.
        if (p >= 1 && p <= static_cast<int32_t>(keep.size())) keep[static_cast<size_t>(p - 1)] = true;
    }
    return WritePart(doc, keep, file);
}

std::vector<std::string> SplitPDFBtnClick(DocumentState& doc, const std::vector<int32_t>& pages, const std::string& base) {
    std::vector<std::string> files;
    PartWriter writer(doc, false);
    for (const int32_t p : pages) {
        if (p < 1 || p > static_cast<int32_t>(doc.pages.count)) continue;
        std::vector<bool> keep(doc.pages.count, false);
        keep[static_cast<size_t>(p - 1)] = true;
        // Named after the page, not a running count: pages 3 and 7 of "book.pdf" become
        // "book3.pdf" and "book7.pdf".
        const std::string file = PartFileName(base, p);
        if (writer.Write(keep, file)) files.push_back(file);
    }
    SetStateToModified(doc);
    return files;
}

std::vector<std::string> SplitAtPages(DocumentState& doc, const std::vector<int32_t>& starts, const std::string& base) {
    PartWriter writer(doc, false);
    return WriteRuns(doc, writer, starts, base);
}

std::vector<std::string> SplitFavBtnExecute(DocumentState& doc, int32_t level, const std::string& base) {
    if (doc.pages.count == 0) return {};
    // Unlike the other commands, this one keeps bookmarks whose target is not found. The writer is
    // built first because its tree and targets, which belong together, also supply the starts.
    PartWriter writer(doc, true);
    const std::vector<int32_t> starts =
        BookmarkLevelStarts(writer.tree(), writer.targets(), level, static_cast<int32_t>(doc.pages.count));
    return WriteRuns(doc, writer, starts, base);
}

}  // namespace halvora
