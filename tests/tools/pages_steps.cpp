// Opening, the page commands and the report of the pages test program.
#include "pages_steps.h"

#include "document/cleanup.h"
#include "document/page_cycle.h"
#include "document/page_extract.h"
#include "document/page_geometry.h"
#include "document/page_insert.h"
#include "document/page_text_search.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <filesystem>
#include <functional>
#include <optional>

namespace pagessteps {

using namespace halvora;

namespace {

// Quotes and backslashes are escaped, and control characters become spaces, so a message with a
// line break still gives a valid one-line string.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
        // there, count as below 0x20 and turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Messages go to stderr and into the report.
class RecordingMessages final : public MessageSink {
public:
    // errors stays set once an Error was shown. Run reads it at the end and reports "failed" even
    // if the command itself returned true.
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        inner.show(kind, text, caption);
        lines.push_back(ToUtf8(text));
        if (kind == MessageKind::Error) errors = true;
    }
    StderrMessageSink inner;
    std::vector<std::string> lines;
    bool errors = false;
};

// Remembers the file the merger reads now (its status line names it) for the prompter.
class FileProgress final : public Progress {
public:
    explicit FileProgress(std::u16string prefix) : prefix_(std::move(prefix)) {}
    void step(int) override {}
    void status(std::u16string_view line) override {
        // substr cuts at the line's length, so a line shorter than the prefix simply does not
        // match. Other status lines leave current as it was.
        if (line.substr(0, prefix_.size()) == prefix_) current = ToUtf8(line.substr(prefix_.size()));
    }
    bool cancelled() const override { return false; }
    std::string current;

private:
    std::u16string prefix_;
};

// The document's passwords first; merged inputs by their file name, each asked once.
class FilePrompter final : public Prompter {
public:
    FilePrompter(const Request& req, const FileProgress& progress) : progress_(progress), passwords_(req.passwords.begin(), req.passwords.end()) {
        // Only the file name is kept as the key, so a list entry may carry a directory. Entries
        // from different directories with the same file name share one key, and the last one
        // stored wins.
        for (const auto& [file, pw] : req.filepasswords) byname_[std::filesystem::path(file).filename().string()] = pw;
    }
    std::optional<std::string> askPassword(std::u16string_view) override {
        // An empty current means that no merged input has been named yet, so the question concerns
        // IN.
        if (!progress_.current.empty()) {
            const auto it = byname_.find(progress_.current);
            // insert reports false for a name already in the set, so a second question about the
            // same file gets no answer instead of the same password again.
            if (it == byname_.end() || !asked_.insert(it->first).second) return std::nullopt;
            return it->second;
        }
        if (passwords_.empty()) return std::nullopt;
        // Each password for IN is used up by one question: with two given, the first question gets
        // the first, the next the second, and a third gets none.
        std::string pw = passwords_.front();
        passwords_.pop_front();
        return pw;
    }
    bool askYesNo(std::u16string_view, bool defaultAnswer) override { return defaultAnswer; }

private:
    const FileProgress& progress_;
    std::deque<std::string> passwords_;
    std::map<std::string, std::string> byname_;
    std::set<std::string> asked_;
};

// Carries one command's input and its findings back to Run, which saves, lists the files and
// writes the report from it. doc and req are references and must outlive it.
struct Context {
    DocumentState& doc;
    const Request& req;
    std::vector<std::string> files;
    int32_t removedobjects = 0;
    int32_t pages = -1;  // set when no document holds the result
    bool save = true;  // the command leaves OUT to be saved
};

bool Add(Context& c) {
    // At least one file is needed. A merge that had to leave out any file counts as failed, even
    // if the rest was merged.
    if (c.req.args.empty()) return false;
    MergeResult details;
    if (c.req.in == "-" && c.req.out != "-") {
        // Without a document the merged file is the result: written by the merger itself.
        c.save = false;
        const bool ok = AddPDFs2One(c.doc, c.req.out, c.req.args, &details) == 1;
        if (ok) c.files.push_back(c.req.out);
        // doc holds no pages in this case, so the report takes its count from the merger.
        c.pages = details.pages;
        return ok && details.failed.empty();
    }
    const bool ok = MergeCycle(c.doc, c.req.args, &details);
    return ok && details.failed.empty();
}

bool MarkPages(Context& c, const std::string& text, bool marked) {
    std::vector<int> pages;
    if (!ParsePages(text, pages)) return false;
    // Every page first gets the opposite mark, so the outcome depends on the list alone and not on
    // marks already there. The text is parsed before this, so a malformed list changes nothing.
    for (TPageRec& p : c.doc.pages) p.deleted = !marked;
    for (const int p : pages) {
        if (p < 1 || p > static_cast<int>(c.doc.pages.count)) return false;
        c.doc.pages[static_cast<size_t>(p - 1)].deleted = marked;
    }
    return true;
}

bool Delete(Context& c) {
    // The marks are the only input of DeleteMarkedPagesExecute, so it must not run when MarkPages
    // failed halfway through a list.
    if (c.req.args.size() != 1 || !MarkPages(c, c.req.args[0], true)) return false;
    DeleteMarkedPagesExecute(c.doc);
    return true;
}

std::optional<std::vector<int32_t>> PagesArgument(Context& c) {
    std::vector<int> pages;
    if (c.req.args.size() != 1 || !ParsePages(c.req.args[0], pages)) return std::nullopt;
    return std::vector<int32_t>(pages.begin(), pages.end());
}

bool Extract(Context& c) {
    const auto pages = PagesArgument(c);
    // Set before the checks, so Run does not save the whole document over OUT. Split and the other
    // splitting commands do the same.
    c.save = false;
    if (!pages || c.req.out == "-") return false;
    if (!ExtractPages(c.doc, *pages, c.req.out)) return false;
    c.files.push_back(c.req.out);
    return true;
}

bool Split(Context& c) {
    const auto pages = PagesArgument(c);
    c.save = false;
    if (!pages || c.req.out == "-") return false;
    c.files = SplitPDFBtnClick(c.doc, *pages, c.req.out);
    // Every listed number must yield a file: "1,4-5" expands to 1, 4, 5 and needs three.
    return c.files.size() == pages->size();
}

std::optional<double> Number(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod must have consumed the whole text. The test for empty text is needed as well, because
    // there the end pointer equals the start and would pass.
    if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

// Comparing with the truncated value refuses fractions: 2.5 becomes 2 and differs. NaN fails the
// first comparison.
bool ValidPage(Context& c, double n) { return n >= 1 && n <= c.doc.pages.count && n == static_cast<int32_t>(n); }

// scale N P: page N by P per cent.
bool Scale(Context& c) {
    if (c.req.args.size() != 2) return false;
    const auto n = Number(c.req.args[0]), p = Number(c.req.args[1]);
    // The order counts: n and p are dereferenced only after both are known to hold a value, and
    // PageScale runs only when all the checks passed.
    return n && p && ValidPage(c, *n) && *p >= 1 && *p <= 1000 && PageScale(c.doc, static_cast<int32_t>(*n), *p);
}

// move N X Y: the content of page N by X and Y millimetres (Y downwards).
bool Move(Context& c) {
    if (c.req.args.size() != 3) return false;
    const auto n = Number(c.req.args[0]), x = Number(c.req.args[1]), y = Number(c.req.args[2]);
    return n && x && y && ValidPage(c, *n) && PageMove(c.doc, static_cast<int32_t>(*n), *x, *y, false);
}

// split-text T: parts that start at page 1 and at every later page showing T.
bool SplitText(Context& c) {
    c.save = false;
    if (c.req.args.size() != 1 || c.req.out == "-") return false;
    const std::vector<int32_t> starts = PartStartsByText(c.doc, FromUtf8(c.req.args[0]));
    c.files = SplitAtPages(c.doc, starts, c.req.out);
    // The count of starts is the count of expected parts, so a part that could not be written
    // makes the command fail.
    return c.files.size() == starts.size();
}

// split-bookmarks L: parts that start at page 1 and at every page a bookmark of level L points at.
bool SplitBookmarks(Context& c) {
    c.save = false;
    if (c.req.args.size() != 1 || c.req.out == "-") return false;
    const auto level = Number(c.req.args[0]);
    if (!level || *level < 1 || *level > 1000 || *level != static_cast<int32_t>(*level)) return false;
    c.files = SplitFavBtnExecute(c.doc, static_cast<int32_t>(*level), c.req.out);
    // The number of parts is not known here beforehand, so one written file is enough for success.
    return !c.files.empty();
}

// insert N F...: the files' pages in front of page N.
bool Insert(Context& c) {
    if (c.req.args.size() < 2) return false;
    const auto n = Number(c.req.args[0]);
    if (!n || *n < 1 || *n != static_cast<int32_t>(*n)) return false;
    const std::vector<std::string> files(c.req.args.begin() + 1, c.req.args.end());
    return InsertPagesExecute(c.doc, files, static_cast<int32_t>(*n)) > 0;
}

// alternate F: the file's pages mixed in after each page of the document.
bool Alternate(Context& c) { return c.req.args.size() == 1 && AlternateMixActionExecute(c.doc, c.req.args); }

// double: every page cut into its left and right half.
bool Double(Context& c) { return c.req.args.empty() && SplitDoublePagesBtnExecute(c.doc); }

// reduce: unused resource entries and unreachable objects left out.
bool Reduce(Context& c) {
    if (!c.req.args.empty()) return false;
    c.removedobjects = FileReducefilesize(c.doc);
    // Success does not depend on the number removed, since a file with nothing to remove is a
    // valid case with 0.
    return c.doc.pages.count > 0;
}

// remove text|pictures|invalid|duplicates
bool Remove(Context& c) {
    if (c.req.args.size() != 1) return false;
    const std::string& kind = c.req.args[0];
    if (kind == "text" || kind == "pictures") {
        // One call serves both words; the flag is true for text and false for pictures.
        RemoveObjectsOfKind(c.doc, kind == "text");
    } else if (kind == "invalid") {
        c.removedobjects = RemoveInvalidPictures(c.doc);
    } else if (kind == "empty") {
        // The renderer is handed in as a function, which keeps the painter and its GUI application
        // out of this source.
        DelEmptyPagesBtnExecute(c.doc, RenderForEmptyTest, true);
    } else if (kind == "duplicates") {
        RemoveDuplicatepagesExecute(c.doc);
    } else {
        return false;
    }
    // A known kind succeeds whether or not anything was found to remove.
    return true;
}

using Command = std::function<bool(Context&)>;

// Built at the first call and constant afterwards, so the iterator Run takes from it stays valid
// while the command runs.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> kCommands = {
        {"add", Add},
        {"delete", Delete},
        {"extract", Extract},
        {"split", Split},
        {"scale", Scale},
        {"split-text", SplitText},
        {"split-bookmarks", SplitBookmarks},
        {"insert", Insert},
        {"alternate", Alternate},
        {"double", Double},
        {"reduce", Reduce},
        {"remove", Remove},
        {"move", Move},
    };
    return kCommands;
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + JsonString(s);
    return "[" + out + "]";
}

}  // namespace

bool ParsePages(const std::string& text, std::vector<int>& pages) {
    size_t i = 0;
    // Reads digits from i onwards and fails if there are none. The limit on v stops before an
    // overflow: "12345678" is read as 1234567, and the 8 left over is then refused as it is no
    // comma.
    const auto number = [&](int& v) {
        const size_t start = i;
        v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 1000000) v = v * 10 + (text[i++] - '0');
        return i > start;
    };
    // For "1,3-5" the first round adds 1 and steps over the comma, the second reads 3 and 5 and
    // adds 3, 4, 5. Nothing is compared with a document's page count here.
    while (i < text.size()) {
        int a = 0, b = 0;
        if (!number(a)) return false;
        b = a;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(b) || b < a) return false;
        }
        for (int p = a; p <= b; ++p) pages.push_back(p);
        if (i < text.size() && text[i++] != ',') return false;
    }
    return !pages.empty();
}

Result Run(const Request& req) {
    Result r;
    const auto command = Commands().find(req.command);
    // An unknown command is settled before any file is opened, and main answers it with the usage
    // text.
    if (command == Commands().end()) {
        r.usage = 1;
        return r;
    }
    RecordingMessages messages;
    // The prefix is compared character for character with the status line, so it must keep exactly
    // the wording used there. Without a match current stays empty and FilePrompter treats each
    // question as one about IN.
    FileProgress progress(u"Processsing file: ");
    FilePrompter prompter(req, progress);
    MemoryMessageLog log;
    // The services are declared before the document that works with them, so they are destroyed
    // after it.
    DocumentState doc(Services{messages, progress, prompter, log});
    bool ok = true;
    // With "-" nothing is opened and ok stays true, so the command runs on an empty document.
    if (req.in != "-") ok = openthePDFnow(doc, req.in);
    Context c{doc, req, {}};
    if (ok) ok = command->second(c);
    // Commands that write their own files have cleared c.save, and a failed command leaves OUT
    // unwritten.
    if (ok && c.save && req.out != "-") {
        ok = SavePDFNEW(doc, req.out) == 1;
        if (ok) c.files.push_back(req.out);
    }
    ok = ok && !messages.errors;
    r.ok = ok;
    // c.pages is -1 unless Add wrote the merged file itself; otherwise the document's present
    // count is reported.
    r.json = "{\"result\": " + JsonString(ok ? "ok" : "failed") + ", \"pages\": " + std::to_string(c.pages >= 0 ? c.pages : static_cast<int32_t>(doc.pages.count)) +
             ", \"files\": " + JsonList(c.files) + ", \"removed_objects\": " + std::to_string(c.removedobjects) +
             ", \"messages\": " + JsonList(messages.lines) + "}\n";
    return r;
}

}  // namespace pagessteps
