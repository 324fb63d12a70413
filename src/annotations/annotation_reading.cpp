// Reading annotation dictionaries and the form dictionary while a document opens.
#include "annotations/annotation_reading.h"

#include "annotations/annotation_values.h"
#include "annotations/appearance_choice.h"
#include "annotations/appearance_reading.h"
#include "annotations/comment_entries.h"
#include "annotations/comment_links.h"
#include "annotations/field_tree.h"
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

#include <optional>
#include <string>
#include <vector>

namespace halvora {

namespace {

// The y origin of record geometry on a page: the crop box's top unless it lies above the media
// box's.
float PageTop(const TPageRec& page) {
    return CommentPageTop(page.croppresent, std::max(page.cropbox.y1, page.cropbox.y2),
                          std::max(page.mediabox.y1, page.mediabox.y2));
}

void BuildKnownObjects(DocumentState& doc) {
    FormState& form = doc.form;
    form.knownobjects.clear();
    for (const TPageRec& page : doc.pages) {
        for (const TComment& c : page.comments) {
            if (c.comsetted) form.knownobjects.insert({c.comobj, c.comgen});
        }
    }
    form.knownobjectsbuilt = true;
}

// Where a record's dictionary starts; nothing when its object cannot be found.
std::optional<int32_t> DictionaryPosition(DocumentState& doc, const TComment& c) {
    if (c.compossetted) return c.compos;
    if (c.comsetted) return ObjectPosition(doc, c.comobj, c.comgen);
    return std::nullopt;
}

void ResetForReading(TComment& c) {
    c.kind = 0;
    c.ReadInWasActive = true;
    c.text.clear();
    c.openit = false;
    c.name = kNameNote;
}

// Reads record `index` of the page; returns the parent reference it names, if any.
std::optional<std::pair<int32_t, int32_t>> ReadOneComment(DocumentState& doc, TPageRec& page, uint32_t index) {
    TComment& c = page.comments[index];
    ResetForReading(c);
    CommentReadContext ctx{doc, c, PageTop(page), {}, {}, {}};
    if (const std::optional<int32_t> at = DictionaryPosition(doc, c)) {
        ParsedObjectStack ps;
        const std::vector<TDirEntry> entries = ParseDictionaryEntriesAt(ps, doc.fb, *at);
        // The entries' text in one block: a page may hold tens of thousands of annotations.
        size_t text = 0;
        for (const TDirEntry& e : entries) {
            for (const std::string& t : e.tokens) text += t.size() + 2;
        }
        ctx.withoutkids.reserve(text);
        for (const TDirEntry& e : entries) ReadCommentEntry(ctx, e);
        c.dirwokids = std::move(ctx.withoutkids);
        c.dirrest = std::move(ctx.rest);
    }
    if (c.kind == kAnnotWidget && !c.parentsetted && c.comsetted) {
        // A widget without /Parent is no field of its own: it belongs to the field whose /Kids
        // names it, and a /T of its own names no field.
        if (const auto field = FieldOfKid(doc, {c.comobj, c.comgen})) {
            c.parentobj = field->first;
            c.parentgen = field->second;
            c.parentsetted = true;
            c.captionsetted = false;
            c.caption.clear();
            ctx.parent = field;
        }
    }
    const std::u16string& da = !c.texts->dastring.empty() ? c.texts->dastring : doc.form.globalda;
    if (!da.empty()) c.textcolor = DefaultAppearanceColour(doc, da);
    // Points of lines and ink are kept relative to the rectangle's top-left corner.
    c.lline[0] -= c.x1;
    c.lline[1] -= c.y1;
    c.lline[2] -= c.x1;
    c.lline[3] -= c.y1;
    if (c.lists) {
        for (TInkPoint& p : c.lists->ink) {
            p.x -= c.x1;
            p.y -= c.y1;
        }
    }
    return ctx.parent;
}

// The record of a parent field that no page lists yet: made on this page and read in the same
// walk, so that the field tree is rebuilt from its widgets upwards.
void AddParentRecord(DocumentState& doc, TPageRec& page, std::pair<int32_t, int32_t> parent) {
    if (!doc.form.knownobjects.insert(parent).second) return;
    TComment* p = AddNewComment(page.comments);
    p->readed = true;
    p->comobj = parent.first;
    p->comgen = parent.second;
    p->comsetted = true;
    p->fromparent = true;
}

}  // namespace

void ReadPageAnnotations(DocumentState& doc) {
    if (!doc.form.readformfields || doc.apage == nullptr) return;
    if (!doc.form.knownobjectsbuilt) BuildKnownObjects(doc);
    TPageRec& page = *doc.apage;
    const bool er = doc.parse.er;
    // Records appended during the walk (parent fields) are read too. Only widgets and fields have
    // a field above them (a popup's /Parent is its markup annotation), and only an object that
    // exists becomes a record: a save writes every record, so a record of a missing object or of
    // another page's annotation took an object number twice.
    for (uint32_t i = 0; i < page.comments.count; ++i) {
        const auto parent = ReadOneComment(doc, page, i);
        if (!parent) continue;
        const TComment& c = page.comments[i];
        if (c.kind != kAnnotWidget && !c.fromparent) continue;
        if (!ObjectPosition(doc, parent->first, parent->second)) continue;
        AddParentRecord(doc, page, *parent);
    }
    doc.parse.er = er;
}

void ReadAnnotationAppearances(DocumentState& doc) {
    if (!doc.form.readformfields || doc.apage == nullptr) return;
    const bool er = doc.parse.er;
    ReadAppearanceStreams(doc, *doc.apage);
    doc.parse.er = er;
}

void ReadAcroForm(DocumentState& doc) {
    FormState& form = doc.form;
    form.globalda.clear();
    form.globaldr.clear();
    form.acroformrest.clear();
    form.bestehendeAcroform.clear();
    form.bestehendeAcroformCO.clear();
    form.knownobjects.clear();
    form.knownobjectsbuilt = false;
    form.fieldsentry.clear();
    form.kidparents.clear();
    form.kidparentsbuilt = false;
    const CatalogState& cat = doc.catalog;
    std::optional<int32_t> at;
    if (cat.acroformsetted) {
        at = ObjectPosition(doc, cat.acroformobj, cat.acroformgen);
    } else if (cat.acroformoverwritepossetted) {
        at = cat.acroformoverwritepos;
    }
    if (!at) return;
    ParsedObjectStack ps;
    const bool er = doc.parse.er;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(ps, doc.fb, *at)) {
        if (e.tokens.empty()) continue;
        const std::string& key = e.tokens[0];
        auto elements = [&e]() {
            std::string s;
            for (size_t i = 2; i + 1 < e.tokens.size(); ++i) s += " " + e.tokens[i];
            return s;
        };
        const bool isarray = e.tokens.size() >= 3 && e.tokens[1] == "[" && e.tokens.back() == "]";
        if (key == "/DA") {
            form.globalda = EntryText(e);
        } else if (key == "/DR") {
            form.globaldr = EntryText(e);
        } else if (key == "/Fields") {
            if (!form.readformfields && isarray) form.bestehendeAcroform = elements();
            form.fieldsentry = e.tokens;
        } else if (key != "/Fields" && key != "/CO") {
            form.acroformrest += EntryText(e);
        }
        if (key == "/CO" && isarray && e.tokens.size() > 3) {
            if (!form.readformfields) {
                form.bestehendeAcroformCO = elements();
                continue;
            }
            for (size_t i = 2; i + 2 < e.tokens.size(); ++i) {
                if (e.tokens[i + 2] != "R") continue;
                const auto obj = IntegerOf(e.tokens[i]);
                const auto gen = IntegerOf(e.tokens[i + 1]);
                if (obj && gen) doc.opening.calcorders.emplace_back(*obj, *gen);
                i += 2;
            }
        }
    }
    doc.parse.er = er;
}

namespace {

// A check box or radio button without appearance states (a damaged file) is on when its state
// names an on state that its field's value agrees with, or, without a state, when the value of a
// check box is not /Off; that state is then its on state.
void SetCheckedWithoutAppearance(DocumentState& doc, const CommentLocator& locator, const ListParents& parents,
                                 CommentPos at) {
    TComment& c = doc.pages[at.page].comments[at.index];
    const int32_t button = GetBtnType(doc.pages[at.page].comments, parents, at.index);
    if (button != kCheckBox && button != kRadioButton && button != kRadioNoToggleOff) return;
    const std::optional<std::u16string> value = InheritedValue(doc, locator, at);
    std::u16string on = AppearanceStateName(c);
    if (on.empty() && button == kCheckBox && value) on = *value;
    if (on.size() < 2 || on[0] != u'/' || on == u"/Off") return;
    if (value && *value != on) return;
    c.ischecked = true;
    c.checkedstate = on;
}

}  // namespace

namespace {

void SetCheckedStatesOf(DocumentState& doc, const CommentLocator& locator, uint32_t p) {
    TPageRec& page = doc.pages[p];
    const ListParents parents(page.comments);
    for (uint32_t k = 0; k < page.comments.count; ++k) {
        TComment& c = page.comments[k];
        c.ischecked = false;
        if (c.apps.count == 0) {
            SetCheckedWithoutAppearance(doc, locator, parents, {p, k});
            continue;
        }
        // The value of the field, which a radio group keeps on its parent; without one the
        // state the widget shows.
        std::u16string value;
        if (const auto v = InheritedValue(doc, locator, {p, k})) {
            value = *v;
        } else {
            value = AppearanceStateName(c);
        }
        if (value == u"/Off") continue;
        for (const TComAppearance& a : c.apps) {
            if (a.statename == value) c.ischecked = true;
        }
    }
}

}  // namespace

void SetCheckedStates(DocumentState& doc) {
    const CommentLocator locator(doc);
    for (uint32_t p = 0; p < doc.pages.count; ++p) SetCheckedStatesOf(doc, locator, p);
}

void SetPageCheckedStates(DocumentState& doc, uint32_t page) {
    if (page >= doc.pages.count || doc.pages[page].comments.count == 0) return;
    SetCheckedStatesOf(doc, CommentLocator(doc), page);
}

void InterPretAllComAppearances(DocumentState& doc) {
    for (TPageRec& page : doc.pages) InterPretComAppearances(doc, page);
}

bool LoadedDictionaryHas(DocumentState& doc, const TComment& c, std::string_view key) {
    if (!c.readed) return false;
    const std::optional<int32_t> at = DictionaryPosition(doc, c);
    if (!at) return false;
    ParsedObjectStack ps;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(ps, doc.fb, *at)) {
        if (!e.tokens.empty() && e.tokens[0] == key) return true;
    }
    return false;
}

}  // namespace halvora
