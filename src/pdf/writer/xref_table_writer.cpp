// The cross-reference table of the save.
#include "pdf/writer/xref_table_writer.h"

#include "model/document_state.h"
#include "pdf/writer/object_streams_writer.h"
#include "pdf/writer/save_inputs.h"

#include <optional>

namespace halvora {

namespace {

constexpr int32_t kFreeGeneration = 65535;
constexpr int64_t kMaxTableOffset = 9999999999;

// Moves along the free-number list the way the deleted pages consume it.
struct FreeCursor {
    const std::vector<int32_t>& list;
    size_t at = 0;
    int32_t Current() const { return at < list.size() ? list[at] : 0; }
    void Next() { ++at; }
};

bool ListsNumber(const SaveInProgress& save, int32_t objnr) {
    for (const TNewXRefEntry& e : save.xrefs) {
        if (e.objnr == objnr) return true;
    }
    return false;
}

}  // namespace

std::string PadLeftZeros(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::vector<TNewXRefEntry> CompleteXRefEntries(const std::vector<TNewXRefEntry>& list, int32_t& conflicts) {
    conflicts = 0;
    int32_t highest = 0;
    for (const TNewXRefEntry& e : list) {
        if (e.objnr > highest) highest = e.objnr;
    }
    std::vector<std::optional<TNewXRefEntry>> slots(static_cast<size_t>(highest) + 1);
    for (const TNewXRefEntry& e : list) {
        if (e.objnr < 0) continue;
        std::optional<TNewXRefEntry>& slot = slots[static_cast<size_t>(e.objnr)];
        if (!slot) {
            slot = e;
        } else if (!slot->inuse && e.inuse) {
            slot = e;
        } else if (slot->inuse && e.inuse) {
            ++conflicts;  // the first object written under the number stays listed
        }
    }
    // Fill the gaps, then chain the free entries from the end so each names the next one.
    for (size_t n = 0; n < slots.size(); ++n) {
        if (!slots[n]) slots[n] = TNewXRefEntry{static_cast<int32_t>(n), 0, kFreeGeneration, false};
    }
    slots[0]->inuse = false;
    slots[0]->gen = kFreeGeneration;
    int32_t nextfree = 0;
    for (size_t n = slots.size(); n-- > 0;) {
        if (slots[n]->inuse) continue;
        slots[n]->offset = nextfree;
        nextfree = static_cast<int32_t>(n);
    }
    std::vector<TNewXRefEntry> table;
    table.reserve(slots.size());
    for (size_t n = 0; n < slots.size(); ++n) {
        if (n == 0 || slots[n]->inuse) table.push_back(*slots[n]);
    }
    return table;
}

bool FormatXRefTable(const std::vector<TNewXRefEntry>& table, std::string& text) {
    text = "xref\r";
    size_t i = 0;
    while (i < table.size()) {
        size_t run = 1;
        while (i + run < table.size() && table[i + run].objnr == table[i + run - 1].objnr + 1) ++run;
        text += std::to_string(table[i].objnr) + " " + std::to_string(run) + "\r";
        for (size_t k = i; k < i + run; ++k) {
            const TNewXRefEntry& e = table[k];
            if (e.offset < 0 || e.offset > kMaxTableOffset) return false;
            text += PadLeftZeros(std::to_string(e.offset), 10) + " " + PadLeftZeros(std::to_string(e.gen), 5) +
                    (e.inuse ? " n" : " f") + "\r\n";
        }
        i += run;
    }
    return true;
}

void AddPageXRefEntries(DocumentState& doc, SaveInProgress& save) {
    FreeCursor cursor{save.freenumbers};
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        const TPageSaveFields& f = save.pagefields[i];
        if (!page.deleted) {
            save.xrefs.push_back({page.obj, f.pagepos, page.gen, true});
            if (f.contentpos >= 0) {
                if (f.sharedcontentnew) {
                    save.xrefs.push_back({f.newcontentobj, f.contentpos, 0, true});
                } else if (page.contents.count > 0) {
                    save.xrefs.push_back({page.contents[0].obj, f.contentpos, page.contents[0].gen, true});
                }
            }
            continue;
        }
        cursor.Next();
        save.xrefs.push_back({page.obj, cursor.Current(), kFreeGeneration, false});
        for (const TContentRef& c : page.contents) {
            if (!c.valid || save.sharedcontents.count(c.obj) || ListsNumber(save, c.obj)) continue;
            cursor.Next();
            save.xrefs.push_back({c.obj, cursor.Current(), kFreeGeneration, false});
        }
    }
}

void WriteXRefTable(DocumentState& doc, SaveInProgress& save) {
    const SaveInputs& inputs = doc.saveinputs;
    for (const int32_t n : inputs.todellist) save.freenumbers.push_back(n);
    for (const int32_t n : inputs.dels) save.freenumbers.push_back(n);
    save.freenumbers.push_back(0);
    save.xrefs.push_back({0, save.freenumbers.front(), kFreeGeneration, false});
    if (save.pagesrootpos >= 0) save.xrefs.push_back({doc.catalog.pagesobj, save.pagesrootpos, doc.catalog.pagesgen, true});
    if (save.infopos >= 0) save.xrefs.push_back({doc.xref.infoobj, save.infopos, doc.xref.infogen, true});
    AddPageXRefEntries(doc, save);
    if (save.packing) {
        WriteObjectStreams(save);
        WriteXRefStream(save, save.xrefs, TrailerEntries(doc, save));
        return;
    }
    save.startxrefpos = save.Position();
    int32_t conflicts = 0;
    const std::vector<TNewXRefEntry> table = CompleteXRefEntries(save.xrefs, conflicts);
    std::string text;
    if (conflicts > 0 || !FormatXRefTable(table, text)) {
        save.failed = true;
        save.failure = conflicts > 0 ? u"two objects were written under one object number"
                                     : u"the file is too large for a cross-reference table";
        return;
    }
    save.Write(text);
}

std::vector<std::string> TrailerEntries(const DocumentState& doc, const SaveInProgress& save) {
    const XRefState& x = doc.xref;
    std::vector<std::string> lines;
    if (x.infosetted) lines.push_back("/Info " + std::to_string(x.infoobj) + " " + std::to_string(x.infogen) + " R");
    if (x.rootsetted) lines.push_back("/Root " + std::to_string(x.rootobj) + " " + std::to_string(x.rootgen) + " R");
    lines.push_back("/ID [ <" + save.documentid + "><" + save.documentid + "> ]");
    return lines;
}

}  // namespace halvora
