// Copies of annotation objects listed by more than one page.
#include "pdf/writer/annotation_copies.h"

#include "model/document_state.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/save_in_progress.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace halvora {

void CountNewAnnotations(DocumentState& doc, SaveInProgress& save) {
    save.annotationcopies.clear();
    std::set<int32_t> listed;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TPageRec& page = doc.pages[p];
        if (page.deleted) continue;
        for (uint32_t k = 0; k < page.comments.count; ++k) {
            const TComment& c = page.comments[k];
            // A parent field is no annotation of the page: it is not listed in /Annots.
            if (!c.readed || c.fromparent || c.comobj <= 0 || listed.insert(c.comobj).second) continue;
            save.annotationcopies.push_back({p, k, c.comobj, save.Reserve()});
        }
    }
}

void NumberAnnotationCopies(SaveInProgress& save) {
    for (const TAnnotationCopy& copy : save.annotationcopies) {
        if (++save.counter != copy.number) save.failed = true;
    }
}

namespace {

// The copies are listed in page and annotation order: the first at or after (page, comment).
std::vector<TAnnotationCopy>::const_iterator FirstCopy(const SaveInProgress& save, uint32_t page, uint32_t comment) {
    return std::lower_bound(save.annotationcopies.begin(), save.annotationcopies.end(), std::make_pair(page, comment),
                            [](const TAnnotationCopy& c, const std::pair<uint32_t, uint32_t>& at) {
                                return std::make_pair(c.page, c.comment) < at;
                            });
}

}  // namespace

int32_t AnnotationCopyNumber(const SaveInProgress& save, uint32_t page, uint32_t comment) {
    const auto it = FirstCopy(save, page, comment);
    return it != save.annotationcopies.end() && it->page == page && it->comment == comment ? it->number : 0;
}

void WriteAnnotationCopies(DocumentState& doc, SaveInProgress& save, uint32_t page) {
    for (auto it = FirstCopy(save, page, 0); it != save.annotationcopies.end() && it->page == page; ++it) {
        const TAnnotationCopy& copy = *it;
        save.OpenObjectAs(copy.number, 0);
        LoadedObjectExtent x;
        if (FindLoadedObjectExtent(doc, copy.source, x)) {
            const int64_t end = x.terminated ? x.end - 6 : x.end;
            save.Write(std::string_view(reinterpret_cast<const char*>(doc.fb.fi + x.body), static_cast<size_t>(end - x.body)));
            save.WritePDFLine("endobj");
        } else {
            save.WritePDFLine("null");  // the loaded reference named nothing either
            save.WritePDFLine("endobj");
        }
    }
}

}  // namespace halvora
