// Reading /OCProperties: the group list with the groups' names, the default configuration with
// its /ON, /OFF and /Order arrays, and the visibility each group starts with.
#include "pdf/file/catalog_optional_content.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <vector>

namespace halvora {

void setocgvisible(DocumentState& doc, int32_t tobj, int32_t tgen, bool vis) {
    for (TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.obj == tobj && g.gen == tgen) {
            g.visible = vis;
            return;
        }
    }
}

namespace {

// The reference triples of an array entry (/OCGs, /ON, /OFF): "key [ n g R n g R ... ]".
// A triple whose numbers do not convert keeps what converted and ends the list.
void ReadReferenceTriples(const TDirEntry& e, TDynaArray<TOCGEntry>& list) {
    const size_t count = e.tokens.size();
    if (count <= 5 || e.tokens[1] != "[") return;
    for (size_t i = 2; i + 2 <= count - 1; i += 3) {
        if (e.tokens[i + 2] != "R") continue;
        TOCGEntry* g = list.Add();
        if (!TokenToInt(e.tokens[i], g->obj) || !TokenToInt(e.tokens[i + 1], g->gen)) return;
    }
}

// /ON and /OFF may name an array object instead of holding the array: "key n g R". Its tokens
// up to the closing bracket take the place of the reference.
TDirEntry ResolveReferencedArray(DocumentState& doc, const TDirEntry& e) {
    if (e.tokens.size() != 4 || e.tokens[3] != "R") return e;
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return e;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    TDirEntry resolved;
    resolved.tokens.push_back(e.tokens[0]);
    if (fb.ReadToken() == "[") {
        resolved.tokens.push_back("[");
        while (fb.GetLexPos() < fb.flen) {
            std::string t = fb.ReadToken();
            if (t.empty() || t == "endobj") break;
            resolved.tokens.push_back(std::move(t));
            if (resolved.tokens.back() == "]") break;
        }
    }
    fb.SetLexPos(saved);
    return resolved;
}

void ReadGroupNames(DocumentState& doc) {
    for (TOCGEntry& g : doc.ocprops.ocgs) {
        const auto pos = ObjectPosition(doc, g.obj, g.gen);
        if (!pos) continue;
        VisitDictionaryEntriesAt(doc.parse, doc.fb, *pos, [&](const TDirEntry& e) {
            if (EntryToken(e, 0) == "/Name" && e.tokens.size() >= 2) g.name = InterPretString(e.tokens[1]);
        });
    }
}

void VisitPropertiesEntry(DocumentState& doc, const TDirEntry& e) {
    OptionalContentState& oc = doc.ocprops;
    const std::string& key = EntryToken(e, 0);
    if (key == "/OCGs") {
        ReadReferenceTriples(e, oc.ocgs);
    } else if (key == "/D") {
        if (IsReferenceEntry(e)) {
            const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
            if (!pos) return;
            oc.OCDproppos = *pos;
        } else {
            oc.OCDproppos = e.valuepos;
        }
        oc.OCDpropsetted = true;
    }
}

// Walks the tokens of an /Order array (without its outer brackets) into the order tree.
class OrderReader {
public:
    explicit OrderReader(OptionalContentState& oc) : oc_(oc) { stack_.push_back(&oc.ocddir.order); }

    void Read(const TDirEntry& e) {
        const size_t last = e.tokens.size() - 1;  // the closing bracket of the whole array
        size_t i = 2;
        while (i < last) {
            const std::string& t = e.tokens[i];
            if (t == "[") {
                Open();
                ++i;
            } else if (t == "]") {
                Close();
                ++i;
            } else if (!t.empty() && (t[0] == '(' || t[0] == '<')) {
                stack_.back()->name = InterPretString(t);
                ++i;
            } else {
                if (!AddReference(t, EntryToken(e, i + 1))) return;
                i += 3;
            }
        }
    }

private:
    void Open() {
        if (static_cast<int32_t>(stack_.size()) > kMaxOrderDepth) {
            ++flattened_;
            return;
        }
        TOrderElement* element = stack_.back()->elements.Add();
        element->kind = 1;
        element->sub = std::make_unique<Torder>();
        element->sub->elements.SetOwnerCursor(&oc_.aelement);
        stack_.push_back(element->sub.get());
    }

    void Close() {
        if (flattened_ > 0) {
            --flattened_;
        } else if (stack_.size() > 1) {
            stack_.pop_back();
        }
    }

    // False when a number does not convert, which ends the walk.
    bool AddReference(const std::string& objtoken, const std::string& gentoken) {
        TOrderElement* element = stack_.back()->elements.Add();
        element->kind = 0;
        return TokenToInt(objtoken, element->obj) && TokenToInt(gentoken, element->gen);
    }

    OptionalContentState& oc_;
    std::vector<Torder*> stack_;
    int32_t flattened_ = 0;  // brackets opened beyond kMaxOrderDepth and not yet closed
};

void VisitConfigurationEntry(DocumentState& doc, const TDirEntry& e) {
    Tocddir& d = doc.ocprops.ocddir;
    const std::string& key = EntryToken(e, 0);
    const std::string& value = EntryToken(e, 1);
    if (key == "/Name" && e.tokens.size() >= 2) {
        d.name = InterPretString(value);
    } else if (key == "/Creator" && e.tokens.size() >= 2) {
        d.creator = InterPretString(value);
    } else if (key == "/BaseState") {
        if (value == "/ON") d.basestate = 0;
        if (value == "/OFF") d.basestate = 1;
        if (value == "/Unchanged") d.basestate = 2;
    } else if (key == "/ListMode") {
        if (value == "/AllPages") d.listmode = 0;
        if (value == "/VisiblePages") d.listmode = 1;
    } else if (key == "/ON") {
        ReadReferenceTriples(ResolveReferencedArray(doc, e), d.son);
    } else if (key == "/OFF") {
        ReadReferenceTriples(ResolveReferencedArray(doc, e), d.soff);
    } else if (key == "/Order" && e.tokens.size() >= 3 && value == "[") {
        OrderReader(doc.ocprops).Read(e);
    }
}

void ReadDefaultConfiguration(DocumentState& doc) {
    VisitDictionaryEntriesAt(doc.parse, doc.fb, doc.ocprops.OCDproppos,
                             [&](const TDirEntry& e) { VisitConfigurationEntry(doc, e); });
}

void ApplyVisibility(DocumentState& doc) {
    OptionalContentState& oc = doc.ocprops;
    if (oc.ocddir.basestate == 0 || oc.ocddir.basestate == 1) {
        for (TOCGEntry& g : oc.ocgs) g.visible = oc.ocddir.basestate == 0;
    }
    for (const TOCGEntry& g : oc.ocddir.son) setocgvisible(doc, g.obj, g.gen, true);
    for (const TOCGEntry& g : oc.ocddir.soff) setocgvisible(doc, g.obj, g.gen, false);
}

}  // namespace

void ReadOptionalContentProperties(DocumentState& doc) {
    VisitDictionaryEntriesAt(doc.parse, doc.fb, doc.catalog.OCPropertiespos,
                             [&](const TDirEntry& e) { VisitPropertiesEntry(doc, e); });
    ReadGroupNames(doc);

    if (doc.ocprops.OCDpropsetted) ReadDefaultConfiguration(doc);
    ApplyVisibility(doc);
}

}  // namespace halvora
