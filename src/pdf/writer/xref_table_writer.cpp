// The cross-reference table of the save.
#include "pdf/writer/xref_table_writer.h"

#include "model/document_state.h"
#include "pdf/writer/object_streams_writer.h"
#include "model/save_inputs.h"

#include <algorithm>
#include <unordered_set>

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

// The numbers the list holds, kept up to date as entries are added: a part of a large document
// frees thousands of pages, each looked up.
class ListedNumbers {
public:
    explicit ListedNumbers(std::vector<TNewXRefEntry>& list) : list_(list) {
        for (const TNewXRefEntry& e : list) numbers_.insert(e.objnr);
    }
    bool Lists(int32_t objnr) const { return numbers_.count(objnr) > 0; }
    void Add(const TNewXRefEntry& e) {
        list_.push_back(e);
        numbers_.insert(e.objnr);
    }

private:
    std::vector<TNewXRefEntry>& list_;
    std::unordered_set<int32_t> numbers_;
};

}  // namespace

std::string PadLeftZeros(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::vector<TNewXRefEntry> CompleteXRefEntries(const std::vector<TNewXRefEntry>& list, int32_t& conflicts) {
    conflicts = 0;
    // Sorted by number, keeping the list's order within a number; the work follows the entries
    // listed, not the highest number (a file may name one object near the number cap).
    std::vector<TNewXRefEntry> sorted;
    sorted.reserve(list.size());
    for (const TNewXRefEntry& e : list) {
        if (e.objnr >= 0) sorted.push_back(e);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TNewXRefEntry& a, const TNewXRefEntry& b) { return a.objnr < b.objnr; });
    std::vector<TNewXRefEntry> table;
    table.push_back(TNewXRefEntry{0, 0, kFreeGeneration, false});
    int32_t expected = 1;  // the next number when the numbers in use run on without a gap
    int32_t firstfree = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        const TNewXRefEntry* inuse = nullptr;
        for (; end < sorted.size() && sorted[end].objnr == sorted[i].objnr; ++end) {
            if (!sorted[end].inuse) continue;
            if (inuse == nullptr) {
                inuse = &sorted[end];
            } else {
                ++conflicts;  // the first object written under the number stays listed
            }
        }
        const int32_t n = sorted[i].objnr;
        i = end;
        if (n == 0) continue;
        // A number below this one that nothing uses, or this one listed free: the first free one.
        if (firstfree == 0 && (n > expected || inuse == nullptr)) firstfree = n > expected ? expected : n;
        expected = n + 1;
        if (inuse != nullptr) table.push_back(*inuse);
    }
    // Entry 0 heads the chain of free numbers; only its first link is written.
    table[0].offset = firstfree;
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
    ListedNumbers listed(save.xrefs);
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        const TPageSaveFields& f = save.pagefields[i];
        if (!page.deleted) {
            listed.Add({f.pageobj, f.pagepos, f.pagegen, true});
            if (f.contentpos >= 0) {
                if (f.sharedcontentnew) {
                    listed.Add({f.newcontentobj, f.contentpos, 0, true});
                } else if (!page.contents.empty()) {
                    listed.Add({page.contents[0].obj, f.contentpos, page.contents[0].gen, true});
                }
            }
            continue;
        }
        if (f.pageobj > 0) {
            cursor.Next();
            listed.Add({page.obj, cursor.Current(), kFreeGeneration, false});
        }
        for (const TContentRef& c : page.contents) {
            if (!c.valid || save.sharedcontents.count(c.obj) || listed.Lists(c.obj)) continue;
            cursor.Next();
            listed.Add({c.obj, cursor.Current(), kFreeGeneration, false});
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
