// The /Annots list of a page and the reading of annotations on a page's first use.
#include "pdf/file/page_annotations.h"

#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/file/annotation_reader_hook.h"
#include "pdf/file/appended_resources.h"
#include "pdf/file/file_view.h"
#include "pdf/file/page_cursor.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/pattern_reader.h"
#include "pdf/resources/shading_reader.h"
#include "pdf/resources/xobject_directory.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

namespace {

struct ListedAnnotation {
    int32_t pos = 0;  // an inline dictionary's "<<", or 0 for a reference
    int32_t obj = 0, gen = 0;
};

// The entries of the array at the lexer, after its "[", up to its "]". Read before any record is
// made, so that a page's list grows once: a record is large, and a page may list tens of
// thousands of annotations.
std::vector<ListedAnnotation> ListedAnnotations(FileBuffer& fb) {
    std::vector<ListedAnnotation> listed;
    std::string before2, before1;
    while (fb.GetLexPos() <= fb.flen) {
        const int32_t at = fb.GetLexPos();
        const std::string token = fb.ReadToken();
        if (token == "]") break;
        if (token == "<<") {
            listed.push_back({at, 0, 0});
            // Skip the inline dictionary, nested ones included.
            int depth = 1;
            while (depth > 0 && fb.GetLexPos() <= fb.flen) {
                const std::string inner = fb.ReadToken();
                if (inner == "<<") ++depth;
                if (inner == ">>") --depth;
            }
        } else if (token == "R") {
            int32_t obj = 0;
            int32_t gen = 0;
            if (TokenToInt(before2, obj) && TokenToInt(before1, gen)) listed.push_back({0, obj, gen});
        }
        before2 = std::move(before1);
        before1 = token;
    }
    return listed;
}

// The first tokens of an /Annots value: "[" for a direct array, or the object and generation of a
// referenced one (with "R" after them).
struct AnnotsValue {
    bool direct = false;
    std::string obj, gen;
};

std::optional<AnnotsValue> ReadAnnotsValue(FileBuffer& fb, int32_t valuepos) {
    if (valuepos < 0 || valuepos >= fb.flen) return std::nullopt;
    fb.SetLexPos(valuepos);
    AnnotsValue v;
    v.obj = fb.ReadToken();
    if (v.obj == "[") {
        v.direct = true;
        return v;
    }
    v.gen = fb.ReadToken();
    if (fb.ReadToken() != "R") return std::nullopt;
    return v;
}

bool HeldByTable(const XRefState& x, int32_t obj) {
    if (obj < 1 || obj >= x.aobs()) return false;
    const TXRefEntry& e = x.objs[static_cast<size_t>(obj)];
    return e.inuse || e.freed;
}

}  // namespace

void ReadAnnotsListAt(DocumentState& doc, TPageRec& page, int32_t valuepos) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    std::vector<ListedAnnotation> listed;
    if (const std::optional<AnnotsValue> v = ReadAnnotsValue(fb, valuepos)) {
        if (v->direct || (FindReferencedObject(doc, v->obj, v->gen) && fb.ReadToken() == "[")) {
            listed = ListedAnnotations(fb);
        }
    }
    TDynaArray<TComment>& comments = page.comments;
    comments.Reserve(comments.count + listed.size());
    // A new record as AddNewComment makes it, with the clock read once for all.
    const double now = NowAsDateTime();
    for (const ListedAnnotation& l : listed) {
        TComment* c = comments.Add();
        c->date = now;
        if (l.pos != 0) {
            c->compos = l.pos;
            c->compossetted = true;
        } else {
            c->comobj = l.obj;
            c->comgen = l.gen;
            c->readed = true;
            c->comsetted = true;
        }
    }
    fb.SetLexPos(saved);
}

void LookUpAnnotationsMissingFromTable(DocumentState& doc, const TPageRec& page) {
    if (!page.commentspending) return;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    const XRefState& x = doc.xref;
    auto lookUpWhenMissing = [&doc, &x](int32_t obj, int32_t gen) {
        if (obj >= 1 && !HeldByTable(x, obj)) findobjstart(doc, obj, gen);
    };
    if (const std::optional<AnnotsValue> v = ReadAnnotsValue(fb, page.annotspos)) {
        if (v->direct) {
            // The references only: objects the table holds stay untouched (their object streams
            // are not decoded for it).
            for (const ListedAnnotation& l : ListedAnnotations(fb)) {
                if (l.pos == 0) lookUpWhenMissing(l.obj, l.gen);
            }
        } else {
            int32_t obj = 0;
            int32_t gen = 0;
            if (TokenToInt(v->obj, obj) && TokenToInt(v->gen, gen)) lookUpWhenMissing(obj, gen);
        }
    }
    fb.SetLexPos(saved);
}

void ReadPendingPageAnnotations(DocumentState& doc, TPageRec& page) {
    const AnnotationReaders& readers = InstalledAnnotationReaders();
    const FileView view(doc.fb);
    const bool er = doc.parse.er;
    const PageCursor cursor(doc);
    if (doc.pages.count == 0 || &page < &doc.pages[0] || &page > &doc.pages[doc.pages.count - 1]) return;
    const auto index = static_cast<uint32_t>(&page - &doc.pages[0]);
    doc.pages.GetObject(index);
    ReadAnnotsListAt(doc, page, page.annotspos);
    const std::array<uint32_t, 7> before = ResourceCounts(doc);
    readers.readpageannotations(doc);
    readers.readappearances(doc);
    if (ResourceCounts(doc) != before) ReadAppendedResources(doc, before[6]);
    readers.setpagecheckedstates(doc, index);
    readers.interpretpageappearances(doc, page);
    doc.parse.er = er;
}

}  // namespace halvora
