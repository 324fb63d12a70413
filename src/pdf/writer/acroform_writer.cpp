// The form dictionary and the numbering of annotation records in the save.
#include "pdf/writer/acroform_writer.h"

#include "model/document_state.h"
#include "pdf/writer/annotation_objects_writer.h"
#include "pdf/writer/annotation_save_state.h"
#include "pdf/writer/save_in_progress.h"

#include <algorithm>
#include <set>
#include <vector>

namespace halvora {

namespace {

struct FieldEntry {
    int32_t calcorder = 0, obj = 0, gen = 0;
};

bool HasWidgets(const DocumentState& doc) {
    for (const TPageRec& page : doc.pages) {
        if (page.deleted) continue;
        for (const TComment& c : page.comments) {
            if (c.kind == kAnnotWidget) return true;
        }
    }
    return false;
}

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

void Mark(SaveInProgress& save, int32_t objnr) {
    if (objnr > 0 && static_cast<size_t>(objnr) < save.replaced.size()) save.replaced[static_cast<size_t>(objnr)] = 1;
}

// The root fields of the widgets in page and list order, each once.
std::vector<FieldEntry> RootFields(const DocumentState& doc, const AnnotationSaveState& state) {
    std::vector<FieldEntry> fields;
    std::set<std::pair<int32_t, int32_t>> listed;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TPageRec& page = doc.pages[p];
        if (page.deleted) continue;
        for (uint32_t k = 0; k < page.comments.count; ++k) {
            const TComment& w = page.comments[k];
            if (w.kind != kAnnotWidget) continue;
            const TComment* field = &w;
            if (w.parentsetted) {
                const auto root = FindParent(doc, state.Locator(), {p, k}, false);
                if (!root) continue;
                field = &CommentAt(doc, *root);
            }
            if (field->comobj <= 0 || !listed.insert({field->comobj, field->comgen}).second) continue;
            fields.push_back({field->calcorder, field->comobj, field->comgen});
        }
    }
    return fields;
}

}  // namespace

bool FormDictionaryWritten(const DocumentState& doc) {
    const CatalogState& cat = doc.catalog;
    return cat.pagessetted && (cat.acroformsetted || cat.acroformoverwritepossetted || HasWidgets(doc));
}

void ReserveFormAndAnnotationNumbers(DocumentState& doc, SaveInProgress& save) {
    AnnotationSaveState& state = AnnotationSaveStateOf(doc, save);
    const CatalogState& cat = doc.catalog;
    state.formwritten = FormDictionaryWritten(doc);
    state.acroformobj = 0;
    if (state.formwritten && !cat.acroformsetted) {
        state.acroformobj = save.Reserve();
        save.acroformentry = "/AcroForm " + Ref(state.acroformobj, 0) + "\r\n";
    }
    state.newrecords.clear();
    for (TPageRec& page : doc.pages) {
        if (page.deleted) continue;
        for (TComment& c : page.comments) {
            if (c.readed || !WrittenFromRecord(c)) continue;
            c.comobj = save.Reserve();
            c.comgen = 0;
            state.newrecords.push_back(c.comobj);
        }
    }
}

void MarkAnnotationsWrittenAnew(DocumentState& doc, SaveInProgress& save) {
    const AnnotationSaveState& state = AnnotationSaveStateOf(doc, save);
    if (state.formwritten && doc.catalog.acroformsetted) Mark(save, doc.catalog.acroformobj);
    for (const TPageRec& page : doc.pages) {
        if (page.deleted) continue;
        for (const TComment& c : page.comments) {
            if (c.readed && WrittenFromRecord(c)) Mark(save, c.comobj);
        }
    }
    if (doc.form.droppedappearances.empty()) return;
    std::set<int32_t> kept;
    for (const TPageRec& page : doc.pages) {
        for (const TComment& c : page.comments) {
            for (const TComAppearance& a : c.apps) {
                if (!a.rebuilt) kept.insert(a.obj);
            }
        }
    }
    for (const int32_t n : doc.form.droppedappearances) {
        if (!kept.count(n)) Mark(save, n);
    }
}

void WriteFormDictionary(DocumentState& doc, SaveInProgress& save) {
    AnnotationSaveState& state = AnnotationSaveStateOf(doc, save);
    if (state.formwritten) {
        const CatalogState& cat = doc.catalog;
        if (cat.acroformsetted) {
            save.OpenObjectAs(cat.acroformobj, cat.acroformgen);
        } else if (save.OpenObject() != state.acroformobj) {
            save.failed = true;
            save.failure = u"the form dictionary was written under another number than reserved";
        }
        std::vector<FieldEntry> fields = RootFields(doc, state);
        std::string list;
        for (const FieldEntry& f : fields) list += Ref(f.obj, f.gen) + " ";
        std::stable_sort(fields.begin(), fields.end(), [](const FieldEntry& a, const FieldEntry& b) { return a.calcorder < b.calcorder; });
        std::string co;
        for (const FieldEntry& f : fields) {
            if (f.calcorder > 0) co += Ref(f.obj, f.gen) + " ";
        }
        save.WritePDFLine("<<");
        save.WritePDFLine("/Fields [ " + doc.form.bestehendeAcroform + " " + list + " ]");
        save.WritePDFLine("/CO [ " + doc.form.bestehendeAcroformCO + " " + co + " ]");
        save.WritePDFLine(doc.form.globalda);
        save.WritePDFLine(doc.form.globaldr);
        save.WritePDFLine(doc.form.acroformrest);
        save.WritePDFLine(">>");
        save.WritePDFLine("endobj");
    }
    for (const int32_t n : state.newrecords) {
        if (++save.counter != n) save.failed = true;
    }
}

void ResolveRecordLinks(DocumentState& doc) {
    for (TPageRec& page : doc.pages) {
        // A page the save leaves out is resolved by the save that writes it.
        if (page.deleted) continue;
        auto& coms = page.comments;
        // The last record of the page with the id gives the number.
        auto byflex = [&coms](int32_t flex) -> const TComment* {
            const TComment* found = nullptr;
            for (const TComment& c : coms) {
                if (c.flex == flex) found = &c;
            }
            return found;
        };
        for (TComment& c : coms) {
            if (c.parentsetted && c.parentflex) {
                if (const TComment* p = byflex(c.linkflex)) c.parentobj = p->comobj, c.parentgen = p->comgen;
            }
            if (c.popupsetted && c.popupflex) {
                if (const TComment* p = byflex(c.popflex)) c.popupobj = p->comobj, c.popupgen = p->comgen;
            }
            if (!c.lists) continue;
            for (TComKid& k : c.lists->ckids) {
                if (!k.byflex) continue;
                if (const TComment* kid = byflex(k.flex)) k.obj = kid->comobj, k.gen = kid->comgen;
            }
        }
    }
}

}  // namespace halvora
