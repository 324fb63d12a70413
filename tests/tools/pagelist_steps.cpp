// The page-list test program's commands on the document core.
#include "pagelist_steps.h"

#include "document/bookmark_edit.h"
#include "document/bookmark_targets.h"
#include "document/content_editor.h"
#include "document/crop_box.h"
#include "document/page_list.h"
#include "render/view_host.h"
#include "render/white_margins.h"
#include "foundation/utf.h"
#include "probe_sections.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <functional>
#include <map>

namespace pageliststeps {

using namespace halvora;

namespace {

// Succeeds only when the whole string is one decimal number: the parse must stop exactly at the
// end of s, so "3x", "" and "+3" fail. A minus sign is accepted, which leaves sign and range
// checks to the callers. A number too large for int32_t also gives false.
bool ParseInt(const std::string& s, int32_t& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "2", "2,4", "1-3,7": 1-based pages to 0-based rows.
bool ParsePages(const std::string& s, std::vector<int32_t>& rows) {
    size_t start = 0;
    // start may equal s.size(), so an empty string or a trailing comma yields one more, empty
    // part, which ParseInt refuses. A true result therefore means at least one row, and Select
    // relies on that for rows.front().
    while (start <= s.size()) {
        // Without a further comma find gives npos, which min cuts to the text's end. For "1-3,7"
        // the parts are "1-3" (rows 0, 1, 2) and "7" (row 6); start then becomes 6, past the size
        // 5, and the loop ends.
        const size_t comma = std::min(s.find(',', start), s.size());
        const std::string part = s.substr(start, comma - start);
        const size_t dash = part.find('-');
        int32_t a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ParseInt(part, a)) return false;
            b = a;
        } else if (!ParseInt(part.substr(0, dash), a) || !ParseInt(part.substr(dash + 1), b)) {
            return false;
        }
        // Refuses page 0 and backward ranges such as "5-3". The upper limit is left to Select,
        // which knows the document.
        if (a < 1 || b < a) return false;
        for (int32_t p = a; p <= b; ++p) rows.push_back(p - 1);
        start = comma + 1;
    }
    return true;
}

// The constant false lets a command store its message and fail in one return statement.
bool Fail(Run& run, std::string why) {
    run.error = std::move(why);
    return false;
}

using Args = std::vector<std::string>;
using Command = std::function<bool(Run&, const Args&, size_t&)>;

// A command without arguments.
Command Plain(void (*f)(DocumentState&)) {
    // Gives a bare document action the signature the command table needs. i stays put, so the next
    // word is read as the next command.
    return [f](Run& run, const Args&, size_t&) {
        f(run.doc);
        return true;
    };
}

bool Select(Run& run, const Args& args, size_t& i) {
    std::vector<int32_t> rows;
    if (i >= args.size() || !ParsePages(args[i], rows)) return Fail(run, "select needs pages such as 1,3-5");
    ++i;
    // All rows are checked before SelectPageRows runs, so a list with one bad page leaves the
    // selection as it was.
    for (const int32_t r : rows) {
        if (r >= static_cast<int32_t>(run.doc.pagelist.rows.size())) return Fail(run, "select: no page " + std::to_string(r + 1));
    }
    SelectPageRows(run.doc, rows);
    // The first page as typed, not the lowest, becomes the current one: "7,2" gives 7. CurrentPage
    // reads it back for crop and nocrop.
    run.doc.view.pageed = rows.front() + 1;
    return true;
}

bool Drop(Run& run, const Args& args, size_t& i) {
    if (i >= args.size()) return Fail(run, "drop needs a page or end");
    int32_t page = 0;
    if (args[i] == "end") {
        page = 0;
    } else if (!ParseInt(args[i], page) || page < 1 || page > static_cast<int32_t>(run.doc.pages.count)) {
        return Fail(run, "drop: no page " + args[i]);
    }
    ++i;
    // "end" leaves page at 0 and so passes -1, which no typed number can produce because those
    // start at 1. Page 3 passes row 2.
    DropPageRows(run.doc, page - 1);
    return true;
}

Command Steps(bool towardsstart) {
    // The direction is fixed when the table is built, while the count is read at each run; 0 is
    // accepted.
    return [towardsstart](Run& run, const Args& args, size_t& i) {
        int32_t n = 0;
        if (i >= args.size() || !ParseInt(args[i], n) || n < 0) return Fail(run, "up/down need a count");
        ++i;
        MovePagesTimes(run.doc, n, towardsstart);
        return true;
    };
}

bool ParseFloat(const std::string& s, float& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Bookmark(Run& run, const Args& args, size_t& i) {
    if (i + 5 > args.size()) return Fail(run, "bookmark new|child TITLE PAGE X Y");
    const std::string kind = args[i];
    int32_t page = 0;
    float x = 0, y = 0;
    if ((kind != "new" && kind != "child") || !ParseInt(args[i + 2], page) || !ParseFloat(args[i + 3], x) ||
        !ParseFloat(args[i + 4], y)) {
        return Fail(run, "bookmark new|child TITLE PAGE X Y");
    }
    if (page < 1 || page > static_cast<int32_t>(run.doc.pages.count)) return Fail(run, "bookmark: no page " + args[i + 2]);
    // X and Y are not arguments of the creating calls below; they travel in the document state, so
    // they are stored first.
    run.doc.bookmarkpick = {x, y};
    // The node of the previous bookmark command is the reference for the new one, and it is null
    // until such a command has run. After "new", a "child" is thus given the node just made.
    BookmarkNode* node = kind == "new" ? NewBookBtnClick(run.doc, run.selectednode, page)
                                       : NewChildBookBtnClick(run.doc, run.selectednode, page);
    node->caption = FromUtf8(args[i + 1]);
    run.selectednode = node;
    i += 5;
    return true;
}

bool BookmarkMove(Run& run, const Args& args, size_t& i) {
    static const std::map<std::string, void (*)(DocumentState&, BookmarkNode*)> kMoves = {
        {"up", MoveBookUpBtnClick}, {"down", MoveBookDownBtnClick}, {"out", LevelUpBtnClick}, {"in", LevelDownClick}};
    int32_t n = 0;
    // The table doubles as the check of the word: contains() is tested here, so at() below finds
    // its entry.
    if (i + 2 > args.size() || !kMoves.contains(args[i]) || !ParseInt(args[i + 1], n)) {
        return Fail(run, "bookmark-move up|down|out|in NODE");
    }
    // NODE counts from 1 in the same tree order in which StateJson prints the outline. The list is
    // taken afresh each time, because an earlier move can change the numbering.
    const std::vector<BookmarkNode*> nodes = run.doc.outlines.bookmarks.InTreeOrder();
    if (n < 1 || n > static_cast<int32_t>(nodes.size())) return Fail(run, "bookmark-move: no node " + args[i + 1]);
    run.selectednode = nodes[static_cast<size_t>(n - 1)];
    kMoves.at(args[i])(run.doc, run.selectednode);
    i += 2;
    return true;
}

// nearbyint rounds to the nearest whole page where a bare cast would cut the fraction: 2.9 gives
// 3, not 2.
int32_t CurrentPage(const Run& run) { return static_cast<int32_t>(std::nearbyint(run.doc.view.pageed)); }

// Every page through the editor's text and back by "Change content".
bool Codec(Run& run, const Args&, size_t&) {
    // Stops at the first page that fails; the pages before it have already been rewritten by then.
    for (uint32_t p = 1; p <= run.doc.pages.count; ++p) {
        const auto page = static_cast<int32_t>(p);
        const std::optional<std::u16string> text = PageContentEditText(run.doc, page);
        if (!text) return Fail(run, "codec: page " + std::to_string(p) + " has no decoded content");
        if (!ChangePageContent(run.doc, page, *text)) return Fail(run, "codec: page " + std::to_string(p) + " not changed");
    }
    return true;
}

bool Crop(Run& run, const Args& args, size_t& i) {
    double m[4] = {};
    for (int k = 0; k < 4; ++k) {
        // Past the end of args an empty string stands in, which the check below refuses, so
        // missing margins fail the same way as malformed ones.
        const std::string& a = i + k < args.size() ? args[i + k] : std::string();
        const auto r = std::from_chars(a.data(), a.data() + a.size(), m[k]);
        if (a.empty() || r.ec != std::errc() || r.ptr != a.data() + a.size()) return Fail(run, "crop L T R B [all]");
    }
    i += 4;
    CropBoxValues margins{m[0], m[1], m[2], m[3], false};
    // The optional word is looked for only after the four margins. Anything else stays in place as
    // the next command, and no command is called "all".
    if (i < args.size() && args[i] == "all") {
        ++i;
        margins.allpages = true;
    }
    if (EditCropBoxApply(run.doc, CurrentPage(run), margins) == 0) return Fail(run, "crop: the margins leave less than an inch");
    return true;
}

bool NoCrop(Run& run, const Args&, size_t&) {
    if (!RemoveCropBox(run.doc, CurrentPage(run))) return Fail(run, "nocrop: no current page");
    return true;
}

bool White(Run& run, const Args& args, size_t& i) {
    int32_t page = 0;
    // The page comes from the arguments, unlike crop and nocrop, which work on the current page.
    if (i >= args.size() || !ParseInt(args[i], page)) return Fail(run, "white PAGE");
    ++i;
    NullViewHost host;
    if (!RemoveWhiteMarginsExecute(run.doc, host, page, 96)) return Fail(run, "white: page " + std::to_string(page) + " unchanged");
    return true;
}

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> kCommands = {
        {"select", Select},
        {"drop", Drop},
        {"up", Steps(true)},
        {"down", Steps(false)},
        {"start", Plain(MoveTotheStartClick)},
        {"end", Plain(MoveToTheEndClick)},
        {"mark", Plain(DelBtnClick)},
        {"unmark", Plain(ShowBtnClick)},
        {"hide", Plain(HideBtnClick)},
        {"show", Plain(ShowContentBtnClick)},
        {"bookmark", Bookmark},
        {"bookmark-move", BookmarkMove},
        {"codec", Codec},
        {"crop", Crop},
        {"nocrop", NoCrop},
        {"white", White},
    };
    return kCommands;
}

std::string JsonText(const std::u16string& s) { return probe::JsonString(ToUtf8(s)); }

}  // namespace

// i must be below args.size() on entry, as args[i] is read unchecked. i moves past the name before
// the handler runs, so each handler finds its own first argument at args[i].
bool RunCommand(Run& run, const Args& args, size_t& i) {
    const auto it = Commands().find(args[i]);
    if (it == Commands().end()) return Fail(run, "unknown command " + args[i]);
    ++i;
    return it->second(run, args, i);
}

std::string StateJson(Run& run) {
    DocumentState& doc = run.doc;
    std::string order, captions, states;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const std::string sep = p == 0 ? "" : ", ";
        int32_t source = 0;
        // A page is traced to its place at opening by object number: with sourceobjs 5, 8, 11 and
        // pages now holding 11, 5 the order reads "3, 1". A page whose object is not in the list
        // gets 0.
        for (size_t k = 0; k < run.sourceobjs.size(); ++k) {
            if (run.sourceobjs[k] == doc.pages[p].obj) source = static_cast<int32_t>(k) + 1;
        }
        order += sep + std::to_string(source);
    }
    for (size_t r = 0; r < doc.pagelist.rows.size(); ++r) {
        const std::string sep = r == 0 ? "" : ", ";
        captions += sep + JsonText(doc.pagelist.rows[r].caption);
        states += sep + JsonText(doc.pagelist.rows[r].state);
    }
    std::string outline;
    for (const BookmarkNode* node : doc.outlines.bookmarks.InTreeOrder()) {
        // The level is one more than the number of ancestors, so a node without a parent has level
        // 1.
        int32_t level = 1;
        for (const BookmarkNode* p = node->parent; p; p = p->parent) ++level;
        LinkTarget t;
        ParseBookMark(doc, &node->data, t);
        // Page 0 in the outline means that no target was found for the bookmark.
        outline += std::string(outline.empty() ? "" : ", ") + "[" + std::to_string(level) + ", " + JsonText(node->caption) +
                   ", " + std::to_string(t.found ? t.seite : 0) + "]";
    }
    return "\"order\": [" + order + "], \"captions\": [" + captions + "], \"states\": [" + states +
           "], \"outline\": [" + outline + "]";
}

}  // namespace pageliststeps
