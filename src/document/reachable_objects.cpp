// The reference walk from the trailer over dictionaries, arrays and the dictionaries of streams.
#include "document/reachable_objects.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"
#include "pdf/writer/token_tree.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace halvora {

namespace {

// Adds every "n g R" of a token run to the work list.
void QueueReferences(const std::vector<std::string>& tokens, std::vector<int32_t>& work) {
    // Starts at 2 because a reference needs two tokens in front of its R: the run [ 5 0 R ]
    // matches at j = 3 and queues 5. The generation must read as a number but is then dropped, so
    // the walk knows objects by number alone.
    for (size_t j = 2; j < tokens.size(); ++j) {
        if (tokens[j] != "R") continue;
        int32_t n = 0, g = 0;
        if (TokenToInt(tokens[j - 2], n) && TokenToInt(tokens[j - 1], g)) work.push_back(n);
    }
}

// The references of the object whose header the lexer has just passed; true when it is a node
// of the page tree (/Type /Pages).
bool QueueObjectReferences(DocumentState& doc, std::vector<int32_t>& work) {
    FileBuffer& fb = doc.fb;
    const int32_t start = fb.GetLexPos();
    const std::string first = fb.ReadToken();
    // The first token is only peeked at. Going back to the start lets the dictionary parser see
    // the opening << itself; the array branch reads its bracket again for the same reason.
    fb.SetLexPos(start);
    if (first == "<<") {
        ParsedObjectStack ps;
        bool pagesnode = false;
        for (const TDirEntry& e : ParseDictionaryEntries(ps, fb)) {
            QueueReferences(e.tokens, work);
            // The key is the first token of its entry, so a two-token entry is a key with a
            // single-token value. The |= keeps an earlier match when later entries do not match.
            pagesnode |= e.tokens.size() == 2 && e.tokens[0] == "/Type" && e.tokens[1] == "/Pages";
        }
        return pagesnode;
    }
    if (first != "[") return false;
    fb.ReadToken();
    std::vector<std::string> tokens;
    // Depth starts at 1 for the bracket read above, and nested arrays go into the same flat token
    // run. The end of the file or an endobj stops an array that is never closed, and what was read
    // until then still counts.
    for (int depth = 1; depth > 0 && fb.GetLexPos() < fb.flen;) {
        std::string t = fb.ReadToken();
        if (t == "[") ++depth;
        if (t == "]") --depth;
        if (t == "endobj") break;
        tokens.push_back(std::move(t));
    }
    QueueReferences(tokens, work);
    return false;
}

}  // namespace

std::set<int32_t> ReachableObjects(DocumentState& doc, const std::set<int32_t>& skip) {
    return ReferenceWalk(doc).Reachable(skip);
}

const std::vector<int32_t>& ReferenceWalk::References(int32_t n) {
    const auto found = refs_.find(n);
    if (found != refs_.end()) return found->second;
    // The entry is made before the object is looked up, so an object that is free, out of range or
    // not found keeps an empty list and is not looked for again. References into an unordered_map
    // stay valid when later entries are added.
    std::vector<int32_t>& out = refs_[n];
    // The order of the tests matters: the range check guards the index, and findobjstart has to
    // place the lexer before the references are read from there. The caller passes only numbers
    // from 1 up.
    if (n < doc_.xref.aobs() && doc_.xref.objs[static_cast<size_t>(n)].inuse &&
        findobjstart(doc_, n, doc_.xref.objs[static_cast<size_t>(n)].generation) &&
        QueueObjectReferences(doc_, out)) {
        pagesnodes_.insert(n);
    }
    return out;
}

std::set<int32_t> ReferenceWalk::Reachable(const std::set<int32_t>& skip, const std::vector<int32_t>& extra,
                                           bool innerpagenodes, const std::set<int32_t>& ends) {
    FileBuffer& fb = doc_.fb;
    // Reading objects moves the lexer position shared through the document, so it is put back
    // before returning.
    const int32_t saved = fb.GetLexPos();
    if (!rootsread_) {
        rootsread_ = true;
        if (doc_.xref.trailerpos >= 0 && doc_.xref.trailerpos < fb.flen) {
            fb.SetLexPos(doc_.xref.trailerpos);
            QueueObjectReferences(doc_, roots_);
        }
        // The trailer kept is the oldest of the chain: the newest one's catalog and information count.
        if (doc_.xref.rootsetted) roots_.push_back(doc_.xref.rootobj);
        if (doc_.xref.infosetted) roots_.push_back(doc_.xref.infoobj);
    }
    std::set<int32_t> parsed;
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> work = roots_;
    work.insert(work.end(), extra.begin(), extra.end());
    while (!work.empty()) {
        const int32_t n = work.back();
        work.pop_back();
        // Marking a number as seen before following it ends cycles, such as a page naming its
        // parent and the parent naming the page.
        if (n < 1 || skip.count(n) || !seen.insert(n).second) continue;
        const std::vector<int32_t>& next = References(n);
        // This test must come after References, since that call is what enters n in pagesnodes_.
        // The root of the page tree is exempt and is still recorded and followed.
        if (!innerpagenodes && n != doc_.catalog.pagesobj && pagesnodes_.count(n)) continue;
        parsed.insert(n);
        if (!ends.count(n)) work.insert(work.end(), next.begin(), next.end());
    }
    fb.SetLexPos(saved);
    return parsed;
}

std::set<int32_t> DeletedPageObjects(const DocumentState& doc) {
    std::set<int32_t> objs;
    for (const TPageRec& p : doc.pages) {
        if (p.deleted && p.obj > 0) objs.insert(p.obj);
    }
    return objs;
}

std::set<int32_t> PartSkippedObjects(const DocumentState& doc) {
    std::set<int32_t> skipped = DeletedPageObjects(doc), kept;
    for (const TPageRec& p : doc.pages) {
        for (const TComment& c : p.comments) {
            if (c.comsetted && c.comobj > 0) (p.deleted ? skipped : kept).insert(c.comobj);
        }
    }
    // An annotation listed by both a deleted and a remaining page is in both sets and must stay,
    // whichever page came first.
    for (const int32_t n : kept) skipped.erase(n);
    // The same holds for a page object that two page records share: one remaining record is enough
    // to keep it.
    for (const TPageRec& p : doc.pages) {
        if (!p.deleted) skipped.erase(p.obj);
    }
    return skipped;
}

std::set<int32_t> PartObjects(DocumentState& doc, ReferenceWalk& walk) {
    // Which objects a part keeps depends on every page's annotations.
    EnsureAllPageAnnotations(doc);
    // The remaining pages are starting points of their own because the walk stops at inner page
    // tree nodes and would not reach the pages below them.
    std::vector<int32_t> extra;
    for (TPageRec& page : doc.pages) {
        if (page.deleted) continue;
        extra.push_back(page.obj);
        EnsurePageEntries(doc, page);
        for (const TDirEntry& e : page.entries) QueueReferences(e.tokens, extra);
    }
    for (const BookmarkTree::Node* n : doc.outlines.bookmarks.InTreeOrder()) {
        for (const std::u16string* text : {&n->data.a, &n->data.dest, &n->data.se}) {
            if (!text->empty()) QueueReferences(TextTokens(Utf16ToLatin1(*text)), extra);
        }
    }
    std::set<int32_t> ends;
    if (doc.catalog.outsetted) ends.insert(doc.catalog.outobj);
    return walk.Reachable(PartSkippedObjects(doc), extra, false, ends);
}

}  // namespace halvora
