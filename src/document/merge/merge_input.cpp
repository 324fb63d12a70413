// The merger's reading pass over one input: end marker, startxref, the classic sections along
// /Prev, the table check with its rescan, the catalog, the root's page box and the page count.
#include "document/merge/merge_input.h"

#include "foundation/number_text.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace halvora {

namespace {

// Tries to match the marker at every position from the back, `stride` bytes per try; on a match
// the lexer stands after the marker.
bool FindEndMarker(FileBuffer& fb, std::string_view marker, int32_t stride) {
    fb.SetLexPos(fb.flen);
    fb.StepBackToken();
    for (int32_t p = fb.GetLexPos(); p >= 0; p -= stride) {
        fb.SetLexPos(p);
        if (fb.MatchLexString(marker)) return true;
    }
    return false;
}

// The offset that "startxref" before the end marker gives; nothing when there is no marker.
std::optional<int32_t> StartXref(FileBuffer& fb) {
    if (!FindEndMarker(fb, "%%EOF", 1) && !FindEndMarker(fb, "%%EO", 1) && !FindEndMarker(fb, "%%E", 2))
        return std::nullopt;
    for (int i = 0; i < 3; ++i) fb.StepBackToken();
    // Read as a token, so that the white space after the keyword is consumed and the offset
    // follows; a bare match would leave the lexer on the line end and give offset 0, the oldest
    // section of an updated file.
    if (fb.ReadToken() != "startxref") return std::nullopt;
    return TokenAsInt(fb.ReadToken()).value_or(0);
}

// Positions of every word "xref" in the file, found once per input for sections whose offset
// misses.
class XrefWords {
public:
    std::optional<int32_t> Nearest(FileBuffer& fb, int32_t wanted) {
        if (!scanned_) Scan(fb);
        std::optional<int32_t> best;
        int64_t bestdistance = 0;
        for (const int32_t p : positions_) {
            const int64_t d = p > wanted ? int64_t{p} - wanted : int64_t{wanted} - p;
            if (!best || d < bestdistance) best = p, bestdistance = d;
        }
        return best;
    }

private:
    void Scan(FileBuffer& fb) {
        scanned_ = true;
        fb.SetLexPos(0);
        while (fb.GetLexPos() < fb.flen) {
            const int32_t start = fb.GetLexPos();
            const std::string w = fb.ReadRawWord();
            if (w == "xref") positions_.push_back(start);
            if (fb.GetLexPos() <= start) fb.SetLexPos(start + 1);
        }
    }
    bool scanned_ = false;
    std::vector<int32_t> positions_;
};

void Grow(MergeInput& in, int64_t entries) {
    entries = std::min<int64_t>(entries, int64_t{kMaxObjectNumber} + 1);
    if (entries > in.count()) in.objs.resize(static_cast<size_t>(entries));
}

// Reads the subsections of one section, the lexer after "xref"; false when no "trailer" ends it.
bool ReadSectionEntries(MergeInput& in) {
    FileBuffer& fb = in.fb;
    int64_t start = fb.ReadIntToken();
    int64_t count = fb.ReadIntToken();
    while (fb.GetLexPos() < fb.flen) {
        // Each entry takes at least a few bytes: a count beyond what is left is damage.
        const int64_t room = (int64_t{fb.flen} - fb.GetLexPos()) / 4 + 1;
        count = std::clamp<int64_t>(count, 0, room);
        if (start < 0) start = 0;
        Grow(in, start + count);
        for (int64_t i = 0; i < count && fb.GetLexPos() < fb.flen; ++i) {
            const std::string offset = fb.ReadToken();
            const std::string gen = fb.ReadToken();
            const std::string keyword = fb.ReadToken();
            const int64_t n = start + i;
            if (n >= in.count()) continue;
            MergeEntry& e = in.objs[static_cast<size_t>(n)];
            if (e.defined) continue;
            e.defined = true;
            e.inuse = keyword != "f";
            e.offset = TokenAsInt(offset).value_or(0);
            e.gen = TokenAsInt(gen).value_or(0);
        }
        const std::string next = fb.ReadToken();
        if (next == "trailer") return true;
        if (const auto s = TokenAsInt(next)) {
            start = *s;
            if (const auto c = TokenAsInt(fb.ReadToken())) count = *c;
        } else {
            count = 0;
        }
    }
    return false;
}

// The trailer after "trailer"; the offset of the next older section, if any.
std::optional<int32_t> ReadMergeTrailer(MergeInput& in) {
    std::optional<int32_t> prev;
    for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/Root" && IsReferenceEntry(e) && !in.rootfound) {
            in.rootobj = TokenAsInt(EntryToken(e, 1)).value_or(0);
            in.rootgen = TokenAsInt(EntryToken(e, 2)).value_or(0);
            in.rootfound = true;
        } else if (key == "/Encrypt") {
            in.encryptsetted = true;
        } else if (key == "/XRefStm") {
            in.xrefstream = true;
        } else if (key == "/Prev" && e.tokens.size() >= 2) {
            prev = TokenAsInt(EntryToken(e, 1));
        }
    }
    return prev;
}

// The sections from the newest along /Prev; false when one cannot be read. Every section is
// read once, so a looping /Prev chain ends.
bool ReadMergeSections(MergeInput& in, int32_t offset) {
    FileBuffer& fb = in.fb;
    XrefWords words;
    std::set<int32_t> visited;
    while (visited.insert(offset).second) {
        fb.SetLexPos(offset);
        bool found = false;
        for (int i = 0; i < 4 && !found && fb.GetLexPos() < fb.flen; ++i) found = fb.ReadToken() == "xref";
        if (!found) {
            const auto p = words.Nearest(fb, offset);
            if (!p) return false;
            fb.SetLexPos(*p);
            fb.ReadToken();
        }
        if (!ReadSectionEntries(in)) return false;
        const std::optional<int32_t> prev = ReadMergeTrailer(in);
        if (!prev || *prev == offset) break;
        offset = *prev;
    }
    return true;
}

bool PointsAtOwnHeader(MergeInput& in, int32_t n) {
    const MergeEntry& e = in.objs[static_cast<size_t>(n)];
    if (e.offset < 0 || e.offset >= in.fb.flen) return false;
    in.fb.SetLexPos(e.offset);
    const auto v = TokenAsInt(in.fb.ReadToken());
    return v && *v == n;
}

// Rebuilds the table from the object headers of the whole file ("n g obj"); a later header of an
// object overrides an earlier one.
void RescanMergeFile(MergeInput& in) {
    FileBuffer& fb = in.fb;
    std::string w1, w2;  // the two words before the current one (w2 the older)
    int32_t p2 = 0, p1 = 0;
    fb.SetLexPos(0);
    while (fb.GetLexPos() < fb.flen) {
        const int32_t start = fb.GetLexPos();
        std::string w = fb.ReadRawWord();
        if (w == "obj") {
            const auto n = TokenAsInt(w2);
            // Numbers far beyond what the file can hold are damage, not objects.
            if (n && *n >= 1 && *n <= kMaxObjectNumber && *n <= int64_t{fb.flen}) {
                Grow(in, int64_t{*n} + 1);
                MergeEntry& e = in.objs[static_cast<size_t>(*n)];
                e.offset = p2;
                e.gen = TokenAsInt(w1).value_or(0);
                e.inuse = true;
            }
        }
        if (fb.GetLexPos() <= start) fb.SetLexPos(start + 1);
        if (w.empty()) continue;
        w2 = std::move(w1);
        p2 = p1;
        w1 = std::move(w);
        p1 = start;
    }
}

// Every in-use entry must point at its own header; otherwise the table is rebuilt by scanning,
// and entries that still miss are dropped.
void CheckMergeTable(MergeInput& in) {
    bool bad = false;
    for (int32_t n = 1; n < in.count() && !bad; ++n) bad = in.objs[static_cast<size_t>(n)].inuse && !PointsAtOwnHeader(in, n);
    if (!bad) return;
    RescanMergeFile(in);
    for (int32_t n = 1; n < in.count(); ++n) {
        MergeEntry& e = in.objs[static_cast<size_t>(n)];
        if (e.inuse && !PointsAtOwnHeader(in, n)) e.inuse = false;
    }
}

std::optional<float> ToFloat(const std::string& token) {
    try {
        return static_cast<float>(StrToFloatChecked(token, 0));
    } catch (...) {
        return std::nullopt;
    }
}

bool ReadBoxTokens(const std::vector<std::string>& t, size_t first, MergeInput& in) {
    if (t.size() < first + 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!ToFloat(t[first + i])) return false;
        in.mediabox[i] = t[first + i];
    }
    return true;
}

// The page-tree root's /MediaBox, direct or as a reference to an array.
void ReadRootMediaBox(MergeInput& in) {
    if (!GotoMergeObject(in, in.pagesobj)) return;
    for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
        if (EntryToken(e, 0) != "/MediaBox") continue;
        if (IsReferenceEntry(e)) {
            const auto n = TokenAsInt(EntryToken(e, 1));
            if (!n || !GotoMergeObject(in, *n) || in.fb.ReadToken() != "[") return;
            std::vector<std::string> t{""};
            for (int i = 0; i < 4; ++i) t.push_back(in.fb.ReadToken());
            in.mediaboxfound = ReadBoxTokens(t, 1, in);
        } else if (EntryToken(e, 1) == "[") {
            in.mediaboxfound = ReadBoxTokens(e.tokens, 2, in);
        }
        return;
    }
}

bool ReadMergeCatalog(MergeInput& in) {
    if (!GotoMergeObject(in, in.rootobj)) return false;
    for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
        const std::string& key = EntryToken(e, 0);
        if (!IsReferenceEntry(e)) continue;
        if (key == "/Pages" && !in.pagesfound) {
            in.pagesobj = TokenAsInt(EntryToken(e, 1)).value_or(0);
            in.pagesgen = TokenAsInt(EntryToken(e, 2)).value_or(0);
            in.pagesfound = true;
        } else if (key == "/Outlines" && !in.outsetted) {
            in.outobj = TokenAsInt(EntryToken(e, 1)).value_or(0);
            in.outgen = TokenAsInt(EntryToken(e, 2)).value_or(0);
            in.outsetted = true;
        }
    }
    return in.pagesfound;
}

struct PageNode {
    int32_t obj = 0, gen = 0;
    bool underownbox = false;  // an inner node below the root gives it a /MediaBox
};

// What one node of the page tree holds: its kids, and whether it is an inner node and brings a
// page box of its own.
struct NodeKids {
    std::vector<std::pair<int32_t, int32_t>> kids;
    bool inner = false;
    bool mediabox = false;
};

void AddTriples(const std::vector<std::string>& t, size_t first, NodeKids& out) {
    for (size_t i = first; i + 2 < t.size() && t[i] != "]"; i += 3) {
        const auto n = TokenAsInt(t[i]);
        const auto g = TokenAsInt(t[i + 1]);
        if (n && g && t[i + 2] == "R") out.kids.emplace_back(*n, *g);
    }
}

NodeKids CollectKids(MergeInput& in) {
    NodeKids out;
    for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/Type" && EntryToken(e, 1) == "/Pages") out.inner = true;
        if (key == "/MediaBox") out.mediabox = true;
        if (key != "/Kids" || e.tokens.size() < 3) continue;
        out.inner = true;
        if (EntryToken(e, 1) == "[") {
            AddTriples(e.tokens, 2, out);
        } else if (const auto n = TokenAsInt(EntryToken(e, 1)); n && IsReferenceEntry(e)) {
            const int32_t saved = in.fb.GetLexPos();
            if (GotoMergeObject(in, *n) && in.fb.ReadToken() == "[") {
                std::vector<std::string> t;
                while (in.fb.GetLexPos() < in.fb.flen) {
                    t.push_back(in.fb.ReadToken());
                    if (t.back() == "]") break;
                }
                AddTriples(t, 0, out);
            }
            in.fb.SetLexPos(saved);
        }
    }
    return out;
}

}  // namespace

bool GotoMergeObject(MergeInput& in, int64_t n) {
    if (!in.InUse(n)) return false;
    in.fb.SetLexPos(in.objs[static_cast<size_t>(n)].offset);
    in.fb.ReadToken();
    in.fb.ReadToken();
    return in.fb.ReadToken() == "obj";
}

bool ReadMergeInput(MergeInput& in, bool& wantsprepass) {
    wantsprepass = false;
    const std::optional<int32_t> start = StartXref(in.fb);
    if (!start) return false;
    const bool sections = ReadMergeSections(in, *start);
    if (in.encryptsetted || in.xrefstream || !sections) {
        wantsprepass = true;
        return false;
    }
    CheckMergeTable(in);
    if (!in.rootfound || !ReadMergeCatalog(in)) return false;
    ReadRootMediaBox(in);
    for (int32_t n = 1; n < in.count(); ++n) {
        if (in.objs[static_cast<size_t>(n)].inuse) in.starts.push_back(in.objs[static_cast<size_t>(n)].offset);
    }
    std::sort(in.starts.begin(), in.starts.end());
    return true;
}

bool CountMergePages(MergeInput& in) {
    if (!GotoMergeObject(in, in.pagesobj)) return false;
    std::vector<PageNode> work;
    std::set<int32_t> seen{in.pagesobj};
    const auto push = [&](const NodeKids& k, bool underownbox) {
        for (const auto& [obj, gen] : k.kids) {
            if (seen.insert(obj).second) work.push_back({obj, gen, underownbox});
        }
    };
    const NodeKids root = CollectKids(in);
    push(root, false);
    in.pagecount = 0;
    // An explicit work list: deep or looping trees cost no stack.
    while (!work.empty()) {
        const PageNode node = work.back();
        work.pop_back();
        if (!GotoMergeObject(in, node.obj)) continue;
        const NodeKids k = CollectKids(in);
        if (k.inner) {
            push(k, node.underownbox || k.mediabox);
        } else if (in.objs[static_cast<size_t>(node.obj)].gen == node.gen) {
            ++in.pagecount;
            if (node.underownbox) in.ownboxpages.insert(node.obj);
        }
    }
    return true;
}

}  // namespace halvora
