// The page loop of the opening and the loading of each page's content streams.
#include "pdf/file/page_content.h"

#include "pdf/file/annotation_reader_hook.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "foundation/utf.h"
#include "pdf/file/filters/ascii85_decode.h"
#include "pdf/file/filters/ascii_hex_decode.h"
#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/file_view.h"
#include "pdf/file/file_window.h"
#include "pdf/file/filters/run_length_decode.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_annotations.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace halvora {

namespace {

// The joined content of a page keeps a signed 32-bit length.
constexpr size_t kMaxPageContent = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 1;

// Filter names of a /Filter entry whose value is an array object of its own.
void AddReferencedFilters(DocumentState& doc, const TDirEntry& e, std::vector<std::string>& filters) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    if (FindReferencedObject(doc, e.tokens[1], e.tokens[2])) {
        for (int n = 0; n < 101 && fb.GetLexPos() <= fb.flen; ++n) {
            const std::string t = fb.ReadToken();
            if (!t.empty() && t[0] == '/') filters.push_back(t);
            if (t == "endobj") break;
        }
    }
    fb.SetLexPos(saved);
}

// Reads /Length of the stream dictionary at the lexer into the reference and returns the filter
// names of its /Filter entries, in order. The parse is a private one: a page may be decoded while
// a reader's parse is in use.
std::vector<std::string> ReadStreamDictionary(DocumentState& doc, TContentRef& ref) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack parse;
    std::vector<std::string> filters;
    VisitDictionaryEntries(parse, fb, [&](const TDirEntry& e) {
        const auto& t = e.tokens;
        if (t.empty()) return;
        if (t[0] == "/Filter" && t.size() >= 2) {
            if (t.size() >= 4 && t[3] == "R") {
                AddReferencedFilters(doc, e, filters);
            } else {
                for (size_t i = 1; i < t.size(); ++i) {
                    if (t[i] != "[" && t[i] != "]") filters.push_back(t[i]);
                }
            }
        } else if (t[0] == "/Length") {
            if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
                ref.length = *length;
                ref.lengthknown = true;
            }
        }
    });
    return filters;
}

// Whether the stream data of the given length, starting after "stream" at the lexer position, is
// followed by "endstream" (after white space). Such a /Length is right even when the data itself
// holds the word "endstream".
bool EndstreamFollowsLength(FileBuffer& fb, int32_t length) {
    if (length < 0) return false;
    const int32_t saved = fb.GetLexPos();
    const bool atStream = fb.ReadRawWord() == "stream";
    int64_t p = fb.GetLexPos();
    fb.SetLexPos(saved);
    if (!atStream) return false;
    auto byteAt = [&fb](int64_t q) -> int { return q >= 0 && q < fb.flen ? fb.fi[q] : -1; };
    if (byteAt(p - 1) == '\r' && byteAt(p) == '\n') ++p;
    p += length;
    while (byteAt(p) == '\r' || byteAt(p) == '\n' || byteAt(p) == ' ' || byteAt(p) == '\t') ++p;
    static constexpr char kKeyword[] = "endstream";
    if (p < 0 || p + 9 > fb.flen) return false;
    return std::memcmp(fb.fi + p, kKeyword, 9) == 0;
}

// A length from the file stands when "endstream" follows the data it covers. Otherwise it is
// wrong, by however few bytes: the scanned length replaces it (a length a few bytes short would
// cut the last operators off), and a missing one. Without "endstream" a length that stays inside
// the object is kept.
void CheckLengthByScan(DocumentState& doc, TPageRec& page, TContentRef& ref) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    if (ref.lengthknown && EndstreamFollowsLength(fb, ref.length)) return;
    bool found = false;
    const int32_t scanned = StreamLengthByScan(fb, &found);
    const int64_t left = int64_t(fb.flen) - saved;
    fb.SetLexPos(saved);
    // Without "endstream" a length that ends before the object does stands.
    if (!found && ref.lengthknown && ref.length >= 0 && ref.length < left && ref.length <= scanned) return;
    if (ref.lengthknown && scanned != ref.length) page.lengthrepaired = true;
    ref.length = scanned;
    ref.lengthknown = true;
}

void FlateWithRetry(std::vector<uint8_t>& sbuf) {
    const size_t before = sbuf.size();
    const std::vector<uint8_t> head(sbuf.begin(), sbuf.begin() + static_cast<ptrdiff_t>(std::min<size_t>(4, before)));
    FlateDecode(sbuf);
    const bool unchanged = sbuf.size() == before && std::equal(head.begin(), head.end(), sbuf.begin());
    if (!unchanged) return;
    // Some writers count two line-end bytes into the data; inflate once more without them.
    sbuf.resize(before >= 2 ? before - 2 : 0);
    FlateDecode(sbuf);
}

// Applies the stream's filter names in order. False when a filter is not supported: the stream is
// then left out of the page.
bool DecodeStream(DocumentState& doc, const std::vector<std::string>& filters, std::vector<uint8_t>& sbuf) {
    if (sbuf.empty()) return true;
    bool decoded = true;
    for (const std::string& name : filters) {
        if (name == "/RunLengthDecode" || name == "/RL") {
            RunLengthdecode(sbuf);
        } else if (name == "/ASCII85Decode" || name == "/A85") {
            Ascii85decode(sbuf);
        } else if (name == "/ASCIIHexDecode" || name == "/AHx") {
            AsciiHEXdecode(sbuf);
        } else if (name == "/FlateDecode" || name == "/Fl") {
            FlateWithRetry(sbuf);
        } else if (name == "/LZWDecode" || name == "/LZW") {
            LzwDecodeBuffer(sbuf, 1);
        } else {
            doc.services().progress.status(doc.translation.LanguageMessage(10) + Latin1ToUtf16(name) + u" " + doc.translation.LanguageMessage(24));
            decoded = false;
            break;
        }
    }
    return decoded;
}

// Some writers pad streams with zero bytes: the zeros at the end of the joined content are cut,
// with the line feed that follows them. NUL is white space, so a zero byte with operators after
// it is content and stays.
size_t TrimmedLength(const std::vector<uint8_t>& b) {
    size_t n = b.size();
    if (n >= 2 && b[n - 1] == 10 && b[n - 2] == 0) --n;
    while (n > 0 && b[n - 1] == 0) --n;
    return n;
}

// Appends the decoded data of one content stream and a LF; false when the reference gave none.
bool LoadOneStream(DocumentState& doc, TPageRec& page, TContentRef& ref, std::vector<uint8_t>& pagebuf) {
    FileBuffer& fb = doc.fb;
    if (!ref.valid || !findobjstart(doc, ref.obj, ref.gen)) return false;
    const std::vector<std::string> filters = ReadStreamDictionary(doc, ref);
    CheckLengthByScan(doc, page, ref);
    if (fb.ReadToken() != "stream") {
        doc.parse.er = true;
        return false;
    }
    // The length comes from the file: never read before the data or past the buffer.
    const int64_t available = std::max<int64_t>(0, int64_t(fb.flen) - int64_t(fb.GetLexPos()));
    const int64_t count = std::clamp<int64_t>(ref.length, 0, available);
    std::vector<uint8_t> sbuf(static_cast<size_t>(count));
    if (count > 0) fb.ReadLexBytes(sbuf.data(), static_cast<int32_t>(count));
    if (!DecodeStream(doc, filters, sbuf)) return false;
    if (sbuf.size() + 1 > kMaxPageContent - pagebuf.size()) return false;
    // Room for the closing line feed is made before the copy: appended to a block of exactly the
    // stream's length, it would move the whole content into a block twice as long.
    const size_t needed = pagebuf.size() + sbuf.size() + 1;
    if (needed > pagebuf.capacity()) pagebuf.reserve(std::max(needed, 2 * pagebuf.capacity()));
    pagebuf.insert(pagebuf.end(), sbuf.begin(), sbuf.end());
    pagebuf.push_back(10);
    return true;
}

// Reads and decodes the page's content streams and joins them into its content.
void ReadPageContents(DocumentState& doc, TPageRec& page) {
    // A page without content streams (no /Contents, an empty array, null or a missing object) is
    // an empty page: it shows nothing and takes new content like any other.
    if (page.contents.empty()) {
        page.content.clear();
        page.contentlen = 0;
        page.interpreted = false;
        page.loaded = true;
        return;
    }
    std::vector<uint8_t> pagebuf;
    bool appended = false;
    for (size_t i = 0; i < page.contents.size(); ++i) {
        if (LoadOneStream(doc, page, page.contents[i], pagebuf)) appended = true;
    }
    if (!appended) return;
    pagebuf.resize(TrimmedLength(pagebuf));
    page.content = std::move(pagebuf);
    page.contentlen = static_cast<int32_t>(page.content.size());
    page.interpreted = false;
    page.loaded = true;
}

void LeaveContentForFirstUse(DocumentState& doc, TPageRec& page, FileWindow& window) {
    // Looking the objects up keeps what a look-up does to a damaged table (a rebuild by scanning)
    // inside the opening, before the other readers, as when the content was decoded here. Their
    // headers lie all over a long file: they are read through the window.
    for (const TContentRef& ref : page.contents) {
        if (ref.valid) findobjstart(doc, ref.obj, ref.gen, window);
    }
    page.contentpending = true;
}

}  // namespace

int32_t StreamLengthByScan(FileBuffer& fb, bool* endstreamFound) {
    if (endstreamFound != nullptr) *endstreamFound = false;
    if (fb.ReadRawWord() != "stream") return 0;
    auto byteAt = [&fb](int64_t p) -> int { return p >= 0 && p < fb.flen ? fb.fi[p] : -1; };
    int64_t a = fb.GetLexPos();
    // The raw word took one line-end byte; after CR LF the data starts one byte later.
    if (byteAt(a - 1) == '\r' && byteAt(a) == '\n') ++a;
    EndstreamWindow window;
    bool found = false;
    bool endobj = false;
    while (fb.GetLexPos() < fb.flen) {
        if (window.AtEndstreamKeyword(fb)) {
            found = true;
            break;
        }
        if (window.AtEndobjKeyword()) {
            endobj = true;
            break;
        }
    }
    if (endstreamFound != nullptr) *endstreamFound = found;
    // Without "endstream" the data is taken to end before the object's "endobj", or before a
    // final "endobj" line.
    int64_t e = found ? int64_t(fb.GetLexPos()) - 9 : endobj ? int64_t(fb.GetLexPos()) - 6 : int64_t(fb.flen) - 8;
    // The line end before "endstream" belongs to the syntax, not to the data.
    if (e > a && byteAt(e - 1) == '\n') --e;
    if (e > a && byteAt(e - 1) == '\r') --e;
    return static_cast<int32_t>(std::clamp<int64_t>(e - a, 0, std::numeric_limits<int32_t>::max()));
}

bool EndstreamWindow::AtEndstreamKeyword(FileBuffer& fb) {
    static constexpr char kKeyword[] = "endstream";
    const char c = static_cast<char>(fb.ReadLexChar());
    if (filled_ < 9) {
        window_[static_cast<size_t>(filled_++)] = c;
    } else {
        std::copy(window_.begin() + 1, window_.end(), window_.begin());
        window_[8] = c;
    }
    return filled_ == 9 && std::memcmp(window_.data(), kKeyword, 9) == 0;
}

bool EndstreamWindow::AtEndobjKeyword() const {
    return filled_ >= 6 && std::memcmp(window_.data() + filled_ - 6, "endobj", 6) == 0;
}

bool LoadPageContent(DocumentState& doc, TPageRec& page) {
    // A page's content is used with its annotations: they are read on the same first use.
    EnsurePageAnnotations(doc, page);
    if (!page.contentpending) return page.loaded;
    page.contentpending = false;
    // Content put in place since the opening (an edit, a restored state) is the page's content.
    if (!page.content.empty()) page.loaded = true;
    if (page.loaded) return true;
    const FileView view(doc.fb);
    const bool er = doc.parse.er;
    ReadPageContents(doc, page);
    doc.parse.er = er;
    page.contentdecoded = page.loaded;
    return page.loaded;
}

void ReleasePageContent(DocumentState& doc, TPageRec& page) {
    if (!page.contentdecoded || page.contentchanged || doc.saveinputs.contentchanged.count(page.obj) > 0) return;
    std::vector<uint8_t>().swap(page.content);
    page.contentlen = 0;
    page.loaded = false;
    page.contentdecoded = false;
    page.contentpending = true;
}

namespace {
constexpr uint32_t kPagesBetweenFileDrops = 256;
}  // namespace

void ReadAllPages(DocumentState& doc) {
    const AnnotationReaders& annotations = InstalledAnnotationReaders();
    Progress& progress = doc.services().progress;
    progress.status(doc.translation.LanguageMessage(22));
    const uint32_t count = doc.pages.count;
    uint32_t reached = 0;
    const std::span<const uint8_t> file = doc.fb.FileBytes();
    FileWindow window(std::span<const uint8_t>(doc.fb.fi, static_cast<size_t>(std::max(doc.fb.flen, int32_t{0}))));
    doc.pages.First();
    while (doc.pages.WhileNext()) {
        if (progress.cancelled()) doc.BreakingNow = true;
        if (doc.BreakingNow) break;
        const int32_t number = doc.pages.aobjnr;  // 1-based inside the loop
        if (number % 20 == 0 || uint32_t(number) == count) {
            progress.label(doc.translation.LanguageMessage(23) + Latin1ToUtf16(std::to_string(number)) + u"...");
        }
        progress.step(static_cast<int>(std::nearbyint(double(number) * 100.0 / double(count))));
        if (doc.apage->commentspending) {
            LookUpAnnotationsMissingFromTable(doc, *doc.apage);
        } else {
            annotations.readpageannotations(doc);
            annotations.readappearances(doc);
        }
        LeaveContentForFirstUse(doc, *doc.apage, window);
        ++reached;
        // The pages' annotations lie all over a long file: its pages read so far are given back
        // now and then, so that the pass holds a few of them at a time, not the whole file.
        if (reached % kPagesBetweenFileDrops == 0) DropResidentFilePages(file.data(), file.size());
    }
    // Pages after a cancel keep no annotations, neither now nor on their first use.
    for (uint32_t i = reached; i < count; ++i) doc.pages[i].commentspending = false;
    // After all pages, so that a widget finds the value of a parent field read on a later page.
    annotations.setcheckedstates(doc);
}

}  // namespace halvora
