// The /Names key scan shared by the three name-tree readers, and the walk of the destination
// tree through its /Kids, which reads every node position once.
#include "pdf/file/name_tree.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

#include <unordered_set>

namespace halvora {

namespace {

// Index just after the array or dictionary that opens at tokens[i].
size_t SkipValue(const std::vector<std::string>& tokens, size_t i) {
    int64_t depth = 0;
    for (; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "[" || t == "<<") ++depth;
        if (t == "]" || t == ">>") --depth;
        if (depth <= 0) return i + 1;
    }
    return i;
}

// The work list of one destination-tree walk: node positions in the order they were met.
class KidSearchList {
public:
    void Add(int32_t pos) {
        if (!known_.insert(pos).second) return;  // a node is read once, however often it is named
        list_.Add()->pos = pos;
    }

    // The next node not yet read, marked as read; nullopt when every node was read.
    std::optional<int32_t> NextUnvisited() {
        for (; next_ < list_.count; ++next_) {
            TKidSearch& k = list_[next_];
            if (k.visited) continue;
            k.visited = true;
            return k.pos;
        }
        return std::nullopt;
    }

private:
    TKidSearch* akidsearch_ = nullptr;
    TDynaArray<TKidSearch> list_{&akidsearch_};
    std::unordered_set<int32_t> known_;
    uint32_t next_ = 0;
};

void AddKid(DocumentState& doc, KidSearchList& kids, const std::string& objtoken, const std::string& gentoken) {
    if (const auto pos = ObjectPosition(doc, objtoken, gentoken)) kids.Add(*pos);
}

// /Kids [n g R ...] written in the node.
void ReadInlineKids(DocumentState& doc, KidSearchList& kids, const TDirEntry& e) {
    const size_t count = e.tokens.size();
    for (size_t k = 0; k < (count - 3) / 3; ++k) {
        if (e.tokens[3 * k + 4] == "R") AddKid(doc, kids, e.tokens[3 * k + 2], e.tokens[3 * k + 3]);
    }
}

// /Kids n g R: the array is an object of its own.
void ReadReferencedKids(DocumentState& doc, KidSearchList& kids, const TDirEntry& e) {
    FileBuffer& fb = doc.fb;
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    if (fb.ReadToken() == "[") {
        std::string triple[3];
        size_t n = 0;
        while (fb.GetLexPos() <= fb.flen) {
            std::string t = fb.ReadToken();
            if (t == "]") break;
            triple[n % 3] = std::move(t);
            if (n % 3 == 2 && triple[2] == "R") AddKid(doc, kids, triple[0], triple[1]);
            ++n;
        }
    }
    fb.SetLexPos(saved);
}

void ReadDestNode(DocumentState& doc, KidSearchList& kids, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/Names" && e.tokens.size() > 2) {
        for (const TNameTreeKey& k : ScanNamesArray(e.tokens)) {
            TDestName* d = doc.nametrees.DestNames.Add();
            d->name = Latin1ToUtf16(k.key);
            d->obj = k.obj;
            d->gen = k.gen;
        }
    } else if (key == "/Kids") {
        if (e.tokens.size() >= 3 && e.tokens[1] == "[") {
            ReadInlineKids(doc, kids, e);
        } else if (IsReferenceEntry(e)) {
            ReadReferencedKids(doc, kids, e);
        }
    }
}

}  // namespace

std::vector<TNameTreeKey> ScanNamesArray(const std::vector<std::string>& tokens) {
    std::vector<TNameTreeKey> keys;
    const size_t count = tokens.size();
    size_t i = 2;
    while (count >= 2 && i <= count - 2) {
        const std::string& value = tokens[i + 1];
        if (value == "null") {
            i += 2;
        } else if (value == "[" || value == "<<") {
            // A destination or a dictionary written in place is passed over whole, so that
            // nothing inside it is taken for a key.
            i = SkipValue(tokens, i + 1);
        } else if (count >= 4 && i <= count - 4 && tokens[i + 3] == "R") {
            TNameTreeKey k{tokens[i], 0, 0};
            if (TokenToInt(tokens[i + 1], k.obj) && TokenToInt(tokens[i + 2], k.gen)) keys.push_back(std::move(k));
            i += 4;
        } else {
            ++i;
        }
    }
    return keys;
}

void ReadDestNameTree(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    KidSearchList kids;
    kids.Add(doc.catalog.destsettedpos);
    while (const auto pos = kids.NextUnvisited()) {
        fb.SetLexPos(*pos);
        VisitDictionaryEntries(ps, fb, [&](const TDirEntry& e) { ReadDestNode(doc, kids, e); });
    }
}

void ClearDestNames(DocumentState& doc) { doc.nametrees.DestNames.Clear(); }
void ClearEmbeddedFiles(DocumentState& doc) { doc.nametrees.EmbeddedFiles.Clear(); }
void ClearJava(DocumentState& doc) { doc.nametrees.java.Clear(); }

}  // namespace halvora
