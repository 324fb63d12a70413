// Reading the outline tree: the root's first and last child, then each level's /Next chains in
// breadth-first order, every item becoming a node with its title and its action, destination
// and structure-element texts.
#include "pdf/file/outline.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <deque>
#include <unordered_set>
#include <utility>

namespace halvora {

namespace {

using ObjectId = std::pair<int32_t, int32_t>;

// The children of one outline node, waiting to be read.
struct TOutlineWork {
    ObjectId first, last;
    BookmarkTree::Node* parent = nullptr;  // null for the top level
    int32_t depth = 1;
};

// The state of one ReadOutlines call.
struct OutlineWalk {
    std::deque<TOutlineWork> work;
    ObjectId current;
    bool hasnext = false, hasfirst = false, haslast = false;
    ObjectId next, first, last;
    // Numbers of the item objects already read, and of the root. The table holds one object
    // per number, so the number alone tells an object.
    std::unordered_set<int32_t> read;
};

bool ReferenceOf(const TDirEntry& e, ObjectId& id) {
    ObjectId v;
    if (!IsReferenceEntry(e) || !TokenToInt(e.tokens[1], v.first) || !TokenToInt(e.tokens[2], v.second)) {
        return false;
    }
    id = v;
    return true;
}

// An entry's tokens, the key included, each followed by CR LF.
std::u16string EntryText(const TDirEntry& e) {
    std::u16string text;
    for (const std::string& t : e.tokens) {
        text += Latin1ToUtf16(t);
        text += u"\r\n";
    }
    return text;
}

std::u16string ReadOutlineTitle(DocumentState& doc, const TDirEntry& e) {
    std::string token = e.tokens[1];
    if (IsReferenceEntry(e)) {
        token.clear();
        if (const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
            FileBuffer& fb = doc.fb;
            const int32_t saved = fb.GetLexPos();
            fb.SetLexPos(*pos);
            token = fb.ReadToken();
            fb.SetLexPos(saved);
        }
    }
    // Hex titles are decoded like literal ones: a UTF-16 title written <FEFF...> keeps all of
    // its characters.
    return InterPretString(token);
}

std::u16string ReadOutlineAction(DocumentState& doc, const TDirEntry& e) {
    if (!IsReferenceEntry(e)) return EntryText(e);
    std::u16string text;
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return text;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    // The item's own entries are still being walked, so the action gets a stack of its own.
    ParsedObjectStack action;
    action.ParseDictionary(fb);
    if (action.er) doc.parse.er = true;
    text = u"/A <<\r";
    for (const TDirEntry& a : action.dirs) {
        for (const std::string& t : a.tokens) {
            text += u'\r';
            text += Latin1ToUtf16(t);
        }
    }
    text += u"\r>>\r";
    action.FreeParsedObject();
    fb.SetLexPos(saved);
    return text;
}

void ReadOutlineItem(DocumentState& doc, OutlineWalk& w, const TOutlineWork& entry) {
    if (w.hasnext) w.current = w.next;
    w.hasnext = w.hasfirst = w.haslast = false;
    if (w.read.count(w.current.first)) return;  // met again through a loop: the chain ends
    const auto pos = ObjectPosition(doc, w.current.first, w.current.second);
    if (!pos) return;
    w.read.insert(w.current.first);
    TOldOut* old = doc.outlines.oldouts.Add();
    old->obj = w.current.first;
    old->gen = w.current.second;

    FileBuffer& fb = doc.fb;
    fb.SetLexPos(*pos);
    std::u16string title;
    TBookData data;
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/Title" && e.tokens.size() >= 2) title = ReadOutlineTitle(doc, e);
        if (key == "/A") data.a = ReadOutlineAction(doc, e);
        if (key == "/Dest") data.dest = EntryText(e);
        if (key == "/SE") data.se = EntryText(e);
        if (key == "/Next") w.hasnext = ReferenceOf(e, w.next);
        if (key == "/First") w.hasfirst = ReferenceOf(e, w.first);
        if (key == "/Last") w.haslast = ReferenceOf(e, w.last);
    });
    if (title.size() >= 256) title.resize(254);
    BookmarkTree::Node* node = doc.outlines.bookmarks.Add(entry.parent, std::move(title));
    node->data = std::move(data);
    if (w.hasfirst && w.haslast && entry.depth < kMaxOutlineDepth) {
        w.work.push_back(TOutlineWork{w.first, w.last, node, entry.depth + 1});
    }
}

// Reads the outline root; true when it has both a first and a last child (set in w).
bool ReadOutlineRoot(DocumentState& doc, OutlineWalk& w, int32_t pos) {
    CatalogState& c = doc.catalog;
    doc.fb.SetLexPos(pos);
    c.outsetted = false;
    bool hasfirst = false, haslast = false;
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/Type" && EntryToken(e, 1) == "/Outlines") c.outsetted = true;
        if (key == "/First" && ReferenceOf(e, w.first) && w.first.first != c.outobj) {
            hasfirst = true;
            c.outsetted = true;
        }
        if (key == "/Last" && ReferenceOf(e, w.last) && w.last.first > 0) {
            haslast = true;
            c.outsetted = true;
        }
    });
    return hasfirst && haslast;
}

}  // namespace

void ReadOutlines(DocumentState& doc) {
    CatalogState& c = doc.catalog;
    BookmarkTree& tree = doc.outlines.bookmarks;
    doc.outlines.oldouts.Clear();
    if (!c.outsetted) {
        tree.Clear();
        return;
    }
    tree.BeginUpdate();
    tree.Clear();
    doc.services().progress.status(doc.translation.LanguageMessage(25));

    if (const auto pos = ObjectPosition(doc, c.outobj, c.outgen)) {
        OutlineWalk w;
        w.read.insert(c.outobj);
        if (ReadOutlineRoot(doc, w, *pos)) w.work.push_back(TOutlineWork{w.first, w.last, nullptr, 1});
        while (!w.work.empty()) {
            const TOutlineWork entry = w.work.front();
            w.work.pop_front();
            w.current = entry.first;
            w.hasnext = false;
            do {
                ReadOutlineItem(doc, w, entry);
            } while (w.hasnext && w.current != entry.last);
        }
        if (!tree.TopLevel().empty()) BookmarkTree::FullExpand(*tree.TopLevel().front());
    }

    tree.EndUpdate();
    if (doc.parse.er) {
        doc.parse.er = false;
        c.outsetted = false;
    }
}

}  // namespace halvora
