// Links between annotation records: parents, popups, kids, inherited values and names.
#include "annotations/comment_links.h"

#include "annotations/annotation_values.h"
#include "foundation/utf.h"
#include "model/document_state.h"

#include <functional>
#include <set>
#include <unordered_map>

namespace halvora {

namespace {

// Follows the links between annotation records and answers what depends on them: a field's value,
// its full name and the kind of a button. A link names its target either by object and generation
// number or by flex, and a flag beside it says which. ParentIn, ForEachParentIn and ListParents
// look within one list, CommentLocator across all pages. Climbs up the tree keep a set of passed
// records, so a loop of parents in a damaged file ends them. CommentLocator and ListParents store
// positions and must be built again once records are added, removed or relinked.
bool IsParentOf(const TComment& p, const TComment& r) {
    if (!r.parentsetted) return false;
    return r.parentflex ? p.flex == r.linkflex : p.comobj == r.parentobj && p.comgen == r.parentgen;
}

// Here u is the candidate popup and r the record that refers to it; popupflex decides which of r's
// two references counts, and the other is not looked at.
bool IsPopupOf(const TComment& u, const TComment& r) {
    if (!r.popupsetted) return false;
    return r.popupflex ? u.flex == r.popflex : u.comobj == r.popupobj && u.comgen == r.popupgen;
}

bool NamesKid(const TComKid& k, const TComment& w) {
    return k.byflex ? w.flex == k.flex : w.comobj == k.obj && w.comgen == k.gen;
}

// The parent records of coms[index] within coms.
template <class Visit>
void ForEachParentIn(const TDynaArray<TComment>& coms, uint32_t index, Visit&& visit) {
    const TComment& r = coms[index];
    if (!r.parentsetted) return;
    for (uint32_t i = 0; i < coms.count; ++i) {
        // A record that names itself as its parent is passed over. Several records may carry the
        // same number, and each match is visited.
        if (i != index && IsParentOf(coms[i], r)) visit(coms[i]);
    }
}

// The first parent record of coms[index] within coms.
std::optional<uint32_t> ParentIn(const TDynaArray<TComment>& coms, uint32_t index) {
    const TComment& r = coms[index];
    if (!r.parentsetted) return std::nullopt;
    for (uint32_t i = 0; i < coms.count; ++i) {
        if (i != index && IsParentOf(coms[i], r)) return i;
    }
    return std::nullopt;
}

}  // namespace

CommentLocator::CommentLocator(const DocumentState& doc) {
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TPageRec& page = doc.pages[p];
        for (uint32_t k = 0; k < page.comments.count; ++k) {
            const TComment& c = page.comments[k];
            // try_emplace keeps the first record of a key, so where numbers repeat, the earliest
            // page and then the earliest index wins.
            byobject_.try_emplace({c.comobj, c.comgen}, CommentPos{p, k});
            byflex_.try_emplace(c.flex, CommentPos{p, k});
        }
    }
}

// Does not exclude the record itself: one that names itself gets its own position back, and the
// callers' sets of passed records have to catch that.
std::optional<CommentPos> CommentLocator::Parent(const TComment& c) const {
    if (!c.parentsetted) return std::nullopt;
    if (c.parentflex) {
        const auto it = byflex_.find(c.linkflex);
        return it == byflex_.end() ? std::nullopt : std::optional(it->second);
    }
    const auto it = byobject_.find({c.parentobj, c.parentgen});
    return it == byobject_.end() ? std::nullopt : std::optional(it->second);
}

TComment& CommentAt(DocumentState& doc, CommentPos at) { return doc.pages[at.page].comments[at.index]; }
const TComment& CommentAt(const DocumentState& doc, CommentPos at) { return doc.pages[at.page].comments[at.index]; }

// With onlyone the result is the nearest parent, otherwise the last one reached going up. For
// links A to B to C and back to B, starting at A finds B, then C, then stops because B was passed,
// and returns C.
std::optional<CommentPos> FindParent(const DocumentState& doc, const CommentLocator& locator, CommentPos at, bool onlyone) {
    std::optional<CommentPos> found;
    std::set<std::pair<uint32_t, uint32_t>> passed{{at.page, at.index}};
    CommentPos current = at;
    while (true) {
        const std::optional<CommentPos> parent = locator.Parent(CommentAt(doc, current));
        if (!parent || !passed.insert({parent->page, parent->index}).second) break;
        found = parent;
        current = *parent;
        if (onlyone) break;
    }
    return found;
}

// Builds a locator over the whole document for a single answer; a loop over many records should
// make one and use the overload above.
std::optional<CommentPos> FindParent(const DocumentState& doc, CommentPos at, bool onlyone) {
    return FindParent(doc, CommentLocator(doc), at, onlyone);
}

std::optional<CommentPos> FindPopup(const DocumentState& doc, CommentPos at) {
    const TDynaArray<TComment>& coms = doc.pages[at.page].comments;
    const TComment& r = coms[at.index];
    if (!r.popupsetted) return std::nullopt;
    // Only the record's own page is searched, and the first match is taken.
    for (uint32_t i = 0; i < coms.count; ++i) {
        if (IsPopupOf(coms[i], r)) return CommentPos{at.page, i};
    }
    return std::nullopt;
}

// Turns CR LF, a lone CR and a lone LF each into CR LF, and drops a break that ends the text. Only
// one is dropped: "a" followed by two LFs keeps one CR LF.
std::u16string NormaliseLineBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // The LF of a pair is stepped over first, so that the test for the end of the text
            // looks beyond the whole break.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            // No line break after the last line.
            if (i + 1 < text.size()) out += u"\r\n";
            continue;
        }
        out += text[i];
    }
    return out;
}

// The first break decides for the whole text, even a mixed one; a text without breaks gives an
// empty view. The views returned are of literals and do not depend on the text passed in.
std::u16string_view LineEndOf(std::u16string_view text) {
    const size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos) return {};
    if (text[at] == u'\n') return u"\n";
    return at + 1 < text.size() && text[at + 1] == u'\n' ? u"\r\n" : u"\r";
}

// Unlike NormaliseLineBreaks, this keeps a break at the end. An empty lineend, as LineEndOf gives
// for a single line, removes the breaks and joins the lines.
std::u16string WithLineEnds(std::u16string_view text, std::u16string_view lineend) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            out += text[i];
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += lineend;
    }
    return out;
}

std::u16string GetCommentText(const DocumentState& doc, CommentPos at) {
    const TComment& c = CommentAt(doc, at);
    // A value of its own counts even when empty. Otherwise only the nearest parent is asked, while
    // InheritedValue climbs until it finds a value.
    if (c.textsetted || !c.parentsetted) return NormaliseLineBreaks(c.text);
    const auto parent = FindParent(doc, at, true);
    return parent ? NormaliseLineBreaks(CommentAt(doc, *parent).text) : std::u16string();
}

namespace {

// The record that holds the value a widget shows: its own, or the first up the tree that has one.
// A value is inherited from any field up the tree: a widget below a node without a name (or a
// field below a form node) shows the value its field keeps further up.
const TComment* ValueHolder(const DocumentState& doc, const CommentLocator& locator, CommentPos at) {
    const TComment& own = CommentAt(doc, at);
    if (own.textsetted) return &own;
    // Null means that no record holds a value, which InheritedValue passes on as nothing rather
    // than as an empty text.
    if (!own.parentsetted) return nullptr;
    std::set<std::pair<uint32_t, uint32_t>> passed{{at.page, at.index}};
    std::optional<CommentPos> current = locator.Parent(own);
    while (current && passed.insert({current->page, current->index}).second) {
        const TComment& c = CommentAt(doc, *current);
        // The pointer leads into a page's list, so it should be used before that list is changed.
        if (c.textsetted) return &c;
        current = locator.Parent(c);
    }
    return nullptr;
}

}  // namespace

std::optional<std::u16string> InheritedValue(const DocumentState& doc, const CommentLocator& locator, CommentPos at) {
    const TComment* holder = ValueHolder(doc, locator, at);
    if (!holder) return std::nullopt;
    return holder->text;
}

// Gives the strings of an array value, or nothing when the value is not an array or was changed.
// It relies on the raw text as ReadValue writes it, starting with "[ ".
std::optional<std::vector<std::u16string>> ChosenValues(const DocumentState& doc, const CommentLocator& locator,
                                                        CommentPos at) {
    const TComment* holder = ValueHolder(doc, locator, at);
    // An array value the user has not changed since it was read (a changed one is a single text).
    if (!holder || !holder->texts->vraw.starts_with(u"[ ") || holder->text != holder->texts->vrawshown) return std::nullopt;
    std::vector<std::u16string> values;
    // The array's strings, literal (with nested brackets and escapes) or hexadecimal.
    const std::string raw = Utf16ToLatin1(holder->texts->vraw);
    for (size_t i = 0; i < raw.size(); ++i) {
        size_t end = i;
        if (raw[i] == '<') {
            // Without a closing ">" find gives npos, which the check of end below treats as an
            // unfinished string.
            end = raw.find('>', i);
        } else if (raw[i] == '(') {
            int depth = 0;
            for (; end < raw.size(); ++end) {
                // Steps over the character after a backslash, so an escaped bracket does not
                // count. In (a(b)c) the depth goes 1, 2, 1, 0 and the string ends at the last
                // bracket.
                if (raw[end] == '\\') ++end;
                else if (raw[end] == '(') ++depth;
                else if (raw[end] == ')' && --depth == 0) break;
            }
        } else {
            // Array brackets, blanks and whatever else stands outside a string are skipped.
            continue;
        }
        // An unfinished string ends the reading; the values found before it are still returned.
        if (end >= raw.size()) break;
        values.push_back(DecodeTextString(std::string_view(raw).substr(i, end - i + 1)));
        // Continues behind the closing character, so nothing inside a string is taken for the
        // start of another.
        i = end;
    }
    return values;
}

std::u16string JoinedChoices(const std::vector<std::u16string>& values) {
    std::u16string out;
    // The break stands between values only: "A" and "B" give "A", LF, "B".
    for (size_t i = 0; i < values.size(); ++i) out += (i ? u"\n" : u"") + values[i];
    return out;
}

std::u16string GetCommentCaption(const DocumentState& doc, CommentPos at) {
    const TComment& c = CommentAt(doc, at);
    if (c.captionsetted || !c.parentsetted) return NormaliseLineBreaks(c.caption);
    const auto parent = FindParent(doc, at, true);
    return parent ? NormaliseLineBreaks(CommentAt(doc, *parent).caption) : std::u16string();
}

std::u16string getCompleteCommentCaption(const DocumentState& doc, const CommentLocator& locator, CommentPos at) {
    std::u16string result;
    // Starts empty, unlike in FindParent, because the loop handles the starting record itself as
    // well.
    std::set<std::pair<uint32_t, uint32_t>> passed;
    std::optional<CommentPos> current = at;
    while (current && passed.insert({current->page, current->index}).second) {
        const TComment& c = CommentAt(doc, *current);
        // Names are put in front while climbing: an unnamed widget under "city" under "address"
        // gives "city", then "address.city". Records without a name add no dot.
        if (c.captionsetted) result = result.empty() ? c.caption : c.caption + u"." + result;
        current = locator.Parent(c);
    }
    return NormaliseLineBreaks(result);
}

std::u16string getCompleteCommentCaption(const DocumentState& doc, CommentPos at) {
    return getCompleteCommentCaption(doc, CommentLocator(doc), at);
}

// Writes the text where GetCommentText will look for it: in the record when it has its own value
// or no parent, in the nearest parent when that one holds a value, and otherwise in the record,
// which from then on has its own.
void SetCommentText(DocumentState& doc, CommentPos at, std::u16string_view thetext) {
    TComment& c = CommentAt(doc, at);
    if (c.textsetted || !c.parentsetted) {
        c.text = thetext;
        c.textsetted = true;
        return;
    }
    c.text = thetext;
    const auto parent = FindParent(doc, at, true);
    if (parent && CommentAt(doc, *parent).textsetted) {
        // The value belongs to the parent, so every widget of the group shows it.
        CommentAt(doc, *parent).text = thetext;
        // Leaves before textsetted is set, so the widget goes on reading its value from the
        // parent.
        return;
    }
    c.textsetted = true;
}

void SetCommentCaption(DocumentState& doc, CommentPos at, std::u16string_view thetext) {
    TComment& c = CommentAt(doc, at);
    c.caption = thetext;
    // A record without a name of its own shows its parent's, so the parent is renamed too;
    // captionsetted stays false and the lookup keeps going there.
    if (c.captionsetted || !c.parentsetted) return;
    if (const auto parent = FindParent(doc, at, true)) CommentAt(doc, *parent).caption = thetext;
}

void ComChangeAllSiblings(TDynaArray<TComment>& coms, uint32_t index) {
    // Comes before the early return, so the record itself is marked whether or not it has siblings
    // to mark.
    coms[index].comchanged = true;
    // Only the other widgets of the same field show its value: a kid with a name of its own is
    // a field in its own right (a form's page node has every field of the page as a kid).
    if (coms[index].captionsetted) return;
    // Indexes are gathered during the walk and applied after it, so no record changes while the
    // list is being searched. One may occur twice, which setting a flag does not mind.
    std::vector<uint32_t> marks;
    ForEachParentIn(coms, index, [&](const TComment& parent) {
        for (const TComKid& kid : ListsOf(parent).ckids) {
            for (uint32_t i = 0; i < coms.count; ++i) {
                if (i != index && !coms[i].captionsetted && NamesKid(kid, coms[i])) marks.push_back(i);
            }
        }
    });
    for (const uint32_t i : marks) coms[i].comchanged = true;
}

// The number is unique within the given list only. It draws again until it hits a free one, so the
// list must leave some number from 0 to 999999 unused.
int32_t getnewflex(const TDynaArray<TComment>& coms, std::minstd_rand& random) {
    std::set<int32_t> taken;
    for (const TComment& c : coms) taken.insert(c.flex);
    std::uniform_int_distribution<int32_t> draw(0, 999999);
    while (true) {
        const int32_t f = draw(random);
        if (!taken.contains(f)) return f;
    }
}

namespace {

// The nearest button field up the tree decides; a field between the widget and its group that
// carries no flags of its own inherits them from further up. Records are named by a key K
// (an index in one list, or a position in the document).
template <class K, class RecordAt, class ParentOf>
int32_t ButtonKind(K start, RecordAt&& recordat, ParentOf&& parentof) {
    int32_t kind = kNotAButton;
    std::set<K> passed{start};
    std::optional<K> at = parentof(start);
    while (at && passed.insert(*at).second) {
        const TComment& p = recordat(*at);
        if (p.texts->formtype == u"/Btn") {
            // The radio flag is tested before the push button flag, so a field with both counts as
            // a radio button.
            if (p.ffflags & kFfRadio) {
                return p.ffflags & kFfNoToggleToOff ? kRadioNoToggleOff : kRadioButton;
            }
            if (p.ffflags & kFfPushButton) return kPushButton;
            // Only a provisional answer, as the flags may stand further up: a plain /Btn parent
            // below a /Btn with the radio flag first gives a check box, then the climb returns the
            // radio kind.
            if (kind == kNotAButton) kind = kCheckBox;
        }
        at = parentof(*at);
    }
    if (kind != kNotAButton) return kind;
    // Reached only when no button field was found above; the record's own type and flags then
    // decide.
    const TComment& c = recordat(start);
    if (c.texts->formtype != u"/Btn") return kNotAButton;
    return c.ffflags & kFfPushButton ? kPushButton : kCheckBox;
}

// The first two records of a key in list order: the first that is not the record asking.
struct FirstTwo {
    // Two slots are enough, because the asking record can be only one of them. With first 3 and
    // second 7, Other(3) is 7 and Other(5) is 3. UINT32_MAX marks an empty slot and goes into
    // parent_ as it is, so it has to agree with kNone.
    uint32_t first = UINT32_MAX, second = UINT32_MAX;
    void Add(uint32_t i) {
        if (first == UINT32_MAX) {
            first = i;
        } else if (second == UINT32_MAX) {
            second = i;
        }
    }
    uint32_t Other(uint32_t index) const { return first != index ? first : second; }
};

struct PairHash {
    size_t operator()(std::pair<int32_t, int32_t> k) const {
        // Packs both numbers into 64 bits. The cast through uint32_t keeps a negative second
        // number from spreading its sign bits over the first.
        return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(k.first)) << 32) |
                                     static_cast<uint32_t>(k.second));
    }
};

}  // namespace

// Works out the parent of each record at once, with ParentIn's result but without a scan of the
// list for each one. All records are entered in the tables before any link is resolved, because a
// parent may stand after its kid.
ListParents::ListParents(const TDynaArray<TComment>& coms) : parent_(coms.count, kNone) {
    std::unordered_map<std::pair<int32_t, int32_t>, FirstTwo, PairHash> byobject;
    std::unordered_map<int32_t, FirstTwo> byflex;
    for (uint32_t i = 0; i < coms.count; ++i) {
        byobject[{coms[i].comobj, coms[i].comgen}].Add(i);
        byflex[coms[i].flex].Add(i);
    }
    for (uint32_t i = 0; i < coms.count; ++i) {
        const TComment& r = coms[i];
        if (!r.parentsetted) continue;
        if (r.parentflex) {
            if (const auto it = byflex.find(r.linkflex); it != byflex.end()) parent_[i] = it->second.Other(i);
        } else if (const auto it = byobject.find({r.parentobj, r.parentgen}); it != byobject.end()) {
            parent_[i] = it->second.Other(i);
        }
    }
}

std::optional<uint32_t> ListParents::Of(uint32_t index) const {
    // An index past the end, such as that of a record added since, has no parent here.
    if (index >= parent_.size() || parent_[index] == kNone) return std::nullopt;
    return parent_[index];
}

// Sees only parents in the same list and scans it at each step up; the overload with ListParents
// replaces the scans by lookups.
int32_t GetBtnType(const TDynaArray<TComment>& coms, uint32_t index) {
    return ButtonKind(index, [&](uint32_t i) -> const TComment& { return coms[i]; },
                      [&](uint32_t i) { return ParentIn(coms, i); });
}

int32_t GetBtnType(const TDynaArray<TComment>& coms, const ListParents& parents, uint32_t index) {
    return ButtonKind(index, [&](uint32_t i) -> const TComment& { return coms[i]; },
                      [&](uint32_t i) { return parents.Of(i); });
}

// Climbs through the locator, so a group whose field record lies on another page is found as well.
int32_t GetBtnType(const DocumentState& doc, const CommentLocator& locator, CommentPos at) {
    using Key = std::pair<uint32_t, uint32_t>;
    return ButtonKind(
        Key{at.page, at.index},
        [&](Key k) -> const TComment& { return CommentAt(doc, CommentPos{k.first, k.second}); },
        [&](Key k) -> std::optional<Key> {
            const auto parent = locator.Parent(CommentAt(doc, CommentPos{k.first, k.second}));
            if (!parent) return std::nullopt;
            return Key{parent->page, parent->index};
        });
}

// Switches off the other buttons of a radio group when one is chosen; the state of the record at
// index itself is left to the caller.
void UncheckOptionssiblings(TDynaArray<TComment>& coms, uint32_t index) {
    std::vector<uint32_t> off;
    ForEachParentIn(coms, index, [&](const TComment& parent) {
        // Kids of check box and push button fields keep their state. The radio flag must stand on
        // the parent itself; fields further up are not asked.
        if (parent.texts->formtype != u"/Btn" || !(parent.ffflags & kFfRadio)) return;
        for (const TComKid& kid : ListsOf(parent).ckids) {
            for (uint32_t i = 0; i < coms.count; ++i) {
                if (i != index && NamesKid(kid, coms[i])) off.push_back(i);
            }
        }
    });
    for (const uint32_t i : off) coms[i].ischecked = false;
}

}  // namespace halvora
