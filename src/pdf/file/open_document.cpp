// openfilenow: the classic reader's opening sequence. Reads the file into the file buffer, finds
// the newest cross-reference section from the end of the file, reads the chain, runs the document
// readers and finishes the document for the main window.
#include "pdf/file/open_document.h"

#include "model/clear_all.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/file/name_tree.h"
#include "pdf/file/open_from_memory.h"
#include "pdf/file/xref_streams_in_place.h"
#include "pdf/file/xref_table.h"
#include "pdf/file/document_info.h"
#include "platform/large_pages.h"
#include "platform/mapped_file.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace halvora {

namespace {

constexpr std::string_view kVersions[] = {"1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
// "1.3": the header of the plain copy that the pre-pass writes.
constexpr int32_t kPlainCopyVersion = 1;

// At most this many tokens are looked at for a cross-reference stream, more only inside "<<".
constexpr int kXRefStreamTokens = 1000;

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class ReadResult { Read, CannotOpen, CannotRead };

// Maps the file, or reads the whole file into the file buffer in blocks, moving the progress after
// every block but the last. A file that does not fit the buffer or memory counts as unreadable. A large buffer is
// offered large pages before anything touches it: filling it page by page costs a fault per 4 KB,
// which on some systems (virtual machines above all) was most of the time spent reading.
ReadResult ReadWholeFile(DocumentState& doc, const std::string& fn) {
    File f(std::fopen(fn.c_str(), "rb"));
    if (!f) return ReadResult::CannotOpen;
    // Mapped where that is safe: its pages come from the page cache as they are read, which costs
    // a fraction of copying the file into fresh memory.
    MappedFile mapped = MappedFile::Map(fileno(f.get()), static_cast<size_t>(FileBuffer::kMaxLength));
    if (mapped.mapped()) {
        doc.opening.time1 = TickCount();
        doc.fb.LoadMapped(std::move(mapped));
        return ReadResult::Read;
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return ReadResult::CannotRead;
    const long end = std::ftell(f.get());
    if (end < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return ReadResult::CannotRead;
    const int64_t size = end;
    if (size > FileBuffer::kMaxLength) return ReadResult::CannotRead;

    std::vector<uint8_t> bytes;
    try {
        bytes.reserve(static_cast<size_t>(size));
        AdviseLargePages(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return ReadResult::CannotRead;
    }
    doc.opening.time1 = TickCount();
    int64_t flen = 0;
    while (flen < size) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(kOpenReadBlock, size - flen));
        const size_t got = std::fread(bytes.data() + flen, 1, want, f.get());
        flen += static_cast<int64_t>(got);
        if (got < want) {
            if (std::ferror(f.get())) return ReadResult::CannotRead;
            break;  // the file became shorter while it was read: keep what is there
        }
        if (flen < size) doc.services().progress.step(static_cast<int>(flen * 100 / size));
    }
    bytes.resize(static_cast<size_t>(flen));
    doc.fb.Load(std::move(bytes));
    return ReadResult::Read;
}

// The three characters after "%PDF-" select the version for saving.
void ReadHeaderVersion(DocumentState& doc) {
    doc.fb.SetLexPos(5);
    const std::string v = doc.fb.ReadLexChars(3);
    for (int32_t i = 0; i < int32_t(std::size(kVersions)); ++i) {
        if (v == kVersions[i]) doc.opening.PDFVersionBox = i;
    }
}

// Leaves the lexer just after the last "%%EOF" (or, in a truncated file, "%%EO" or "%%E").
bool FindEndMarker(FileBuffer& fb) {
    const std::string_view bytes(reinterpret_cast<const char*>(fb.fi), static_cast<size_t>(std::max(fb.flen, 0)));
    for (const std::string_view marker : {"%%EOF", "%%EO", "%%E"}) {
        fb.SetLexPos(fb.flen);
        fb.StepBackToken();
        if (fb.MatchLexString(marker)) return true;
        // Backwards one byte per try from where the test left off.
        const int32_t from = std::max(fb.GetLexPos(), int32_t{0});
        const size_t at = bytes.rfind(marker, static_cast<size_t>(from));
        if (at != std::string_view::npos) {
            fb.SetLexPos(static_cast<int32_t>(at + marker.size()));
            return true;
        }
    }
    return false;
}

// The offset after "startxref" near the end marker, or the first "xref" word of the file.
// False when there is neither.
bool FindNewestSection(FileBuffer& fb, int32_t& p) {
    fb.StepBackToken();
    fb.StepBackToken();
    fb.StepBackToken();
    while (fb.GetLexPos() <= fb.flen) {
        if (fb.ReadToken() == "startxref") {
            p = fb.ReadIntToken();
            return true;
        }
    }
    fb.SetLexPos(0);
    while (fb.GetLexPos() < fb.flen) {
        const int32_t start = fb.GetLexPos();
        if (fb.ReadRawWord() == "xref") {
            p = start;
            return true;
        }
    }
    return false;
}

// Whether a "/XRef" token stands in the first tokens at p (more while inside an open "<<").
bool XRefStreamAt(FileBuffer& fb, int32_t p) {
    if (p < 0 || p >= fb.flen) return false;
    fb.SetLexPos(p);
    int64_t depth = 0;
    for (int n = 0; fb.GetLexPos() <= fb.flen && (n < kXRefStreamTokens || depth > 0); ++n) {
        const std::string t = fb.ReadToken();
        if (t == "/XRef") return true;
        if (t == "<<") ++depth;
        if (t == ">>") --depth;
    }
    return false;
}

// A file of cross-reference streams: read in place when the table can be used as it stands, else
// left to the pre-pass.
void ReadStreamsInPlace(DocumentState& doc, OpeningRun& run) {
    run.xrefstreamfound = true;
    if (ReadXRefStreamsInPlace(doc)) {
        run.inplace = true;
        // The version the pre-pass's plain copy gave such a file, kept for the save options.
        doc.opening.PDFVersionBox = kPlainCopyVersion;
        return;
    }
    doc.xref.Reset();
    run.result = kOpenGaveUp;
}

// Steps 4 to 9 of the opening on a file that could be opened: buffer, version, end marker, the
// newest section and the chain. Leaves er set when the file cannot be read this way.
void ReadFileAndChain(DocumentState& doc, OpeningRun& run) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(0);
    ReadHeaderVersion(doc);
    doc.parse.er = false;
    if (!FindEndMarker(fb)) {
        doc.parse.er = true;
        return;
    }
    int32_t p = 0;
    if (!FindNewestSection(fb, p)) {
        doc.parse.er = true;
        return;
    }
    if (p != 0 && XRefStreamAt(fb, p)) {
        ReadStreamsInPlace(doc, run);
        return;
    }
    ReadXRefChain(doc, p);
    if (doc.xref.xrefstmsetted) {
        // Objects listed only in the hybrid file's stream would be missing: the table is read
        // again with the stream's rows.
        ReadStreamsInPlace(doc, run);
        return;
    }
    CheckXRefTable(doc);
    // The check read the header of every object: the file's pages are given back, and the
    // opening reads again only those it needs.
    const std::span<const uint8_t> file = doc.fb.FileBytes();
    DropResidentFilePages(file.data(), file.size());
}

// Empties what the readers of one opening fill, so that a failed opening leaves an empty
// document.
void ClearDocumentForOpening(DocumentState& doc) {
    doc.opening.calcorders.clear();
    doc.form.Reset();
    ClearAll(doc);
    // TODO(fonts): restart the FreeType library here once the font faces have their own instance.
    // The bookmarks of the previous file must not outlive a failed opening.
    doc.outlines.oldouts.Clear();
    doc.outlines.bookmarks.Clear();

    doc.xref.Reset();
    doc.catalog.Reset();
    ResetDocumentInfo(doc);
    ClearDestNames(doc);
    doc.parse.FreeParsedObject();
    doc.pagetree.Clear();
    // TODO(measure): ClearMeasure once the measuring points exist.
    ClearEmbeddedFiles(doc);
    ClearJava(doc);
}

// Gives every annotation named in the form's calculation order its place in that order.
void ApplyCalculationOrder(DocumentState& doc) {
    if (doc.opening.calcorders.empty()) return;
    // The records of each object in page order, so that the pass stays linear in the form's size.
    std::map<std::pair<int32_t, int32_t>, std::vector<TComment*>> records;
    for (TPageRec& page : doc.pages) {
        for (TComment& com : page.comments) records[{com.comobj, com.comgen}].push_back(&com);
    }
    // The counter moves on for every record given a place, so an entry that names no record
    // leaves no gap.
    int32_t order = 1;
    for (const auto& objgen : doc.opening.calcorders) {
        const auto it = records.find(objgen);
        if (it == records.end()) continue;
        for (TComment* com : it->second) com->calcorder = order++;
    }
    doc.opening.calcorders.clear();
}

// Clears the flag of a running opening however the opening ends.
struct OpeningFlag {
    explicit OpeningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~OpeningFlag() { flag_ = false; }
    OpeningFlag(const OpeningFlag&) = delete;
    OpeningFlag& operator=(const OpeningFlag&) = delete;
    bool& flag_;
};

}  // namespace

namespace {

// The bytes of a file already in memory go to the file buffer as ReadWholeFile puts them there.
ReadResult TakeBytes(DocumentState& doc, std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<size_t>(FileBuffer::kMaxLength)) return ReadResult::CannotRead;
    doc.opening.time1 = TickCount();
    doc.fb.Load(std::move(bytes));
    return ReadResult::Read;
}

// The opening around one way of filling the file buffer: read gives the file's bytes to doc.fb.
template <typename Read>
int32_t OpenWith(DocumentState& doc, const std::string& fn, PageListRows rows, Read&& read) {
    if (doc.opening.inopenfile) return kOpenRead;
    Progress& progress = doc.services().progress;
    progress.label(u"");
    OpeningFlag running(doc.opening.inopenfile);
    doc.BreakingNow = false;
    ClearDocumentForOpening(doc);

    OpeningRun run;
    doc.fb.Free();
    try {
        if (read() != ReadResult::Read) {
            run.result = kOpenGaveUp;
        } else {
            ReadFileAndChain(doc, run);
            if (doc.parse.er) run.result = kOpenGaveUp;
            ReadDocumentStructure(doc, run);
            // An object stream the opening needed that could not be cut leaves the file to the
            // pre-pass, as a table that cannot be used does.
            if (run.inplace && doc.xref.cutfailed && run.result == kOpenRead) {
                ClearDocumentForOpening(doc);
                run.result = kOpenGaveUp;
            }
            if (doc.parse.er && run.result == kOpenRead && doc.pages.count == 0) {
                doc.opening.invalidfilefound = true;
                doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(26));
            }
        }
    } catch (const std::bad_alloc&) {
        // A file that asks for more memory than there is cannot be read this way.
        ClearDocumentForOpening(doc);
        run.result = kOpenGaveUp;
    } catch (const std::length_error&) {
        ClearDocumentForOpening(doc);
        run.result = kOpenGaveUp;
    }

    doc.parse.FreeParsedObject();
    ApplyCalculationOrder(doc);
    doc.pagetree.Clear();
    if (rows == PageListRows::Fill) FillPageListRows(doc);
    // The page box, page list and view of the main window are set by the main window from the
    // document (PageModeIndex, ZoomToWidthAfterOpening).
    // TODO(text editing): AddNewFontNow once the new-font records exist.
    doc.opening.afilename = fn;
    SetStateToNotModified(doc);
    return run.result;
}

}  // namespace

int32_t openfilenow(DocumentState& doc, const std::string& fn, PageListRows rows) {
    return OpenWith(doc, fn, rows, [&] { return ReadWholeFile(doc, fn); });
}

int32_t openbytesnow(DocumentState& doc, std::vector<uint8_t> bytes, const std::string& fn, PageListRows rows) {
    return OpenWith(doc, fn, rows, [&] { return TakeBytes(doc, bytes); });
}

int32_t PageModeIndex(const std::string& pagemode) {
    static constexpr std::string_view kModes[] = {"/UseNone", "/UseOutlines", "/UseThumbs",
                                                  "/FullScreen", "/UseOC", "/UseAttachments"};
    for (int32_t i = 0; i < int32_t(std::size(kModes)); ++i) {
        if (pagemode == kModes[i]) return i;
    }
    return 6;
}

bool ZoomToWidthAfterOpening(DocumentState& doc) {
    if (doc.pages.count == 0) return false;
    const TPageBox& box = doc.pages[0].pagebox;
    return box.x2 > 1500 || box.y2 > 1500;
}

std::string PDFVersionText(int32_t index) {
    if (index < 0 || index >= int32_t(std::size(kVersions))) return {};
    return std::string(kVersions[index]);
}

}  // namespace halvora
