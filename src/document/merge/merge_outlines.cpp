// Reading the inputs' outline items into one tree and writing it as the merged outlines.
#include "document/merge/merge_outlines.h"

#include "document/merge/merge_copy.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"
#include "foundation/utf.h"

#include <deque>
#include <optional>
#include <set>

namespace halvora {

namespace {

// Lengths in UTF-16 units: a title of 255 is kept whole, one of 256 is cut to 254.
constexpr size_t kLongestTitle = 255;
constexpr size_t kCutTitle = 254;

// Nothing for a direct value, which callers treat like a missing link.
std::optional<int32_t> RefNumber(const TDirEntry& e) {
    return IsReferenceEntry(e) ? TokenAsInt(EntryToken(e, 1)) : std::nullopt;
}

// One unit per byte, so that Utf16ToLatin1 gives the same bytes back on writing. The step through
// uint8_t prevents sign extension: byte E9 becomes 00E9, not FFE9.
std::u16string Widen(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (const char c : s) out += static_cast<char16_t>(static_cast<uint8_t>(c));
    return out;
}

// The key is the first token, so the text is a complete entry and can later be written without
// adding a key.
std::string EntryText(const TDirEntry& e) {
    std::string text;
    for (const std::string& t : e.tokens) text += t + "\r\n";
    return text;
}

// The title of an item: direct or through a reference, literal or hexadecimal, both decoded the
// same way (a UTF-16BE text with its byte-order mark becomes its characters).
std::u16string ReadTitle(MergeInput& in, const TDirEntry& e) {
    std::string token = EntryToken(e, 1);
    if (IsReferenceEntry(e)) {
        const int32_t saved = in.fb.GetLexPos();
        const auto n = TokenAsInt(token);
        // A reference that leads nowhere gives an empty title; the item itself is still kept.
        token = n && GotoMergeObject(in, *n) ? in.fb.ReadToken() : std::string();
        in.fb.SetLexPos(saved);
    }
    if (token.empty() || (token[0] != '(' && token[0] != '<')) return {};
    std::u16string title = InterPretString(token);
    for (char16_t& c : title) {
        if (c == kDecodedZero) c = 0;
    }
    if (title.size() > kLongestTitle) title.resize(kCutTitle);
    return title;
}

// An action given by reference, joined into the text form of a direct /A entry.
std::string ActionObjectText(MergeInput& in, int32_t n) {
    // The caller is in the middle of an item, so the lexer position is put back at the end. An
    // unreachable object leaves an empty dictionary; one with /S /GoTo gives /A, <<, /S, /GoTo and
    // >> as separate tokens.
    const int32_t saved = in.fb.GetLexPos();
    std::string text = "/A <<\r";
    if (GotoMergeObject(in, n)) {
        for (const TDirEntry& d : ParseDictionaryEntries(in.ps, in.fb)) {
            for (const std::string& t : d.tokens) text += "\r" + t;
        }
    }
    in.fb.SetLexPos(saved);
    return text + "\r>>\r";
}

// A sibling run still to be read; parent is null for the top level.
struct QueuedRun {
    int32_t first = 0, last = 0;
    BookmarkTree::Node* parent = nullptr;
};

}  // namespace

// The text goes out as single bytes if every character fits one, otherwise wholly as UTF-16BE with
// a byte-order mark: "A" and U+20AC become FE FF 00 41 20 AC.
std::string TextStringBody(std::u16string_view text) {
    bool onebyte = true;
    for (const char16_t c : text) onebyte &= c <= 0xFF;
    std::string bytes;
    if (onebyte) {
        bytes = Utf16ToLatin1(text);
    } else {
        bytes = "\xFE\xFF";
        for (const char16_t c : text) {
            bytes += static_cast<char>(c >> 8);
            bytes += static_cast<char>(c & 0xFF);
        }
    }
    // Escaping comes after encoding because half of a character can look like a delimiter: U+0128
    // ends in byte 28, an opening parenthesis.
    return EscapeLiteralA(bytes);
}

// Holds back the last two tokens until it is clear whether an R follows. For "[ 12 0 R /Fit ]"
// with object 12 renumbered to 40, "[" is written when "0" arrives, then R turns the held 12 and 0
// into "40 0 R", and the rest is flushed at the end.
std::string RenumberTextRefs(const MergeInput& in, std::string_view text) {
    FileBuffer fb;
    fb.Point(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    std::string out, newer, older;
    int count = 0;  // tokens held back: 0, 1 (newer) or 2 (older, newer)
    while (fb.GetLexPos() < fb.flen) {
        std::string t = fb.ReadToken();
        if (t.empty()) continue;
        if (t == "R" && count == 2) {
            const auto n = TokenAsInt(older);
            // An object that is not copied has newnr 0. Its reference becomes null, which keeps
            // the place in an array and avoids naming an unrelated object.
            if (n && in.InUse(*n) && in.objs[static_cast<size_t>(*n)].newnr > 0) {
                const MergeEntry& e = in.objs[static_cast<size_t>(*n)];
                out += MergeNumber(e.newnr) + " " + MergeNumber(e.gen) + " R\r";
            } else {
                out += "null\r";
            }
            count = 0;
            continue;
        }
        if (count == 2) out += older + "\r";
        older = std::move(newer);
        newer = std::move(t);
        count = std::min(count + 1, 2);
    }
    // Whatever is still held back was no reference and goes out unchanged, the older token first.
    if (count == 2) out += older + "\r";
    if (count >= 1) out += newer + "\r";
    return out;
}

// Adds the items level by level to a tree that several inputs can share. Objects must already have
// their new numbers, because references are rewritten here, while it is still known which input
// they belong to.
void ReadMergeOutlines(MergeInput& in, BookmarkTree& tree) {
    if (!in.outsetted || !GotoMergeObject(in, in.outobj)) return;
    std::optional<int32_t> first, last;
    for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/First") first = RefNumber(e);
        if (key == "/Last") last = RefNumber(e);
    }
    if (!first || *first == in.outobj || !last || *last <= 0) return;
    std::deque<QueuedRun> queue{{*first, *last, nullptr}};
    // Shared by all runs: an item reached a second time, through /Next or as a child, ends that
    // run, so damaged links cannot loop.
    std::set<int32_t> visited{in.outobj};
    while (!queue.empty()) {
        const QueuedRun run = queue.front();
        queue.pop_front();
        int32_t item = run.first;
        while (visited.insert(item).second && GotoMergeObject(in, item)) {
            std::u16string title;
            TBookData data;
            std::optional<int32_t> next, firstchild, lastchild;
            for (const TDirEntry& e : ParseDictionaryEntries(in.ps, in.fb)) {
                const std::string& key = EntryToken(e, 0);
                if (key == "/Title" && e.tokens.size() > 1) {
                    title = ReadTitle(in, e);
                } else if (key == "/A") {
                    const auto n = RefNumber(e);
                    data.a = Widen(RenumberTextRefs(in, n ? ActionObjectText(in, *n) : EntryText(e)));
                } else if (key == "/Dest") {
                    data.dest = Widen(RenumberTextRefs(in, EntryText(e)));
                } else if (key == "/SE") {
                    // Renumbered like /Dest: a number left as read names another object here.
                    data.se = Widen(RenumberTextRefs(in, EntryText(e)));
                } else if (key == "/Next") {
                    next = RefNumber(e);
                } else if (key == "/First") {
                    firstchild = RefNumber(e);
                } else if (key == "/Last") {
                    lastchild = RefNumber(e);
                }
            }
            BookmarkTree::Node* node = tree.Add(run.parent, title);
            node->data = std::move(data);
            // Children wait until the runs queued before them are read. The node is held by a
            // unique_ptr, so its address stays valid while more siblings are added.
            if (firstchild && lastchild) queue.push_back({*firstchild, *lastchild, node});
            // The parent's /Last ends the run even if that item has a /Next.
            if (!next || item == run.last) break;
            item = *next;
        }
    }
    if (!tree.TopLevel().empty()) BookmarkTree::FullExpand(*tree.TopLevel().front());
}

// Returns the number of the outline root. An empty tree still gives a root, without /First and
// /Last. The links are written before their targets exist, so Reserve must hand out consecutive
// numbers and nothing else may reserve any during the call.
int32_t WriteMergeOutlines(const BookmarkTree& tree, MergeOutput& out) {
    const auto& top = tree.TopLevel();
    const int32_t n = out.Reserve(0);
    out.Begin(n);
    out.WCR(MergeNumber(n) + " 0 obj");
    out.WCR("<<");
    out.WCR("/Type /Outlines");
    out.WCR("/Count " + MergeNumber(static_cast<int64_t>(tree.Count())));
    if (!top.empty()) {
        out.WCR("/First " + MergeNumber(n + 1) + " 0 R");
        out.WCR("/Last " + MergeNumber(n + static_cast<int64_t>(top.size())) + " 0 R");
    }
    out.WCR(">>");
    out.WCR("endobj");

    // Breadth first: a run of siblings takes consecutive numbers, its children follow later.
    struct Run {
        const std::vector<std::unique_ptr<BookmarkTree::Node>>* nodes;
        int32_t parent;
    };
    std::deque<Run> queue;
    if (!top.empty()) queue.push_back({&top, n});
    // The highest number already promised to an item. With root 100 and top items 101 and 102, it
    // starts at 102; three children of 101 get 103 to 105, and one child of 102 gets 106.
    int64_t reserved = n + static_cast<int64_t>(top.size());
    while (!queue.empty()) {
        const Run run = queue.front();
        queue.pop_front();
        const size_t r = run.nodes->size();
        for (size_t i = 0; i < r; ++i) {
            const BookmarkTree::Node& node = *(*run.nodes)[i];
            const int32_t k = out.Reserve(0);
            out.Begin(k);
            out.WCR(MergeNumber(k) + " 0 obj");
            out.WCR("<<");
            out.WCR("/Title (" + TextStringBody(node.caption) + ")");
            out.WCR("/Parent " + MergeNumber(run.parent) + " 0 R");
            // Siblings have consecutive numbers, so the neighbours are k - 1 and k + 1.
            if (i > 0) out.WCR("/Prev " + MergeNumber(k - 1) + " 0 R");
            if (i + 1 < r) out.WCR("/Next " + MergeNumber(k + 1) + " 0 R");
            for (const std::u16string* text : {&node.data.a, &node.data.dest, &node.data.se}) {
                // These texts already contain their keys and new reference numbers.
                if (!text->empty()) out.WCR(Utf16ToLatin1(*text));
            }
            if (const size_t c = node.children.size(); c > 0) {
                out.WCR("/First " + MergeNumber(reserved + 1) + " 0 R");
                out.WCR("/Last " + MergeNumber(reserved + static_cast<int64_t>(c)) + " 0 R");
                // Runs must be queued in the order their numbers are promised, or Reserve would
                // give the children other numbers than /First and /Last name.
                queue.push_back({&node.children, k});
                reserved += static_cast<int64_t>(c);
            }
            out.WCR(">>");
            out.WCR("endobj");
        }
    }
    return n;
}

}  // namespace halvora
