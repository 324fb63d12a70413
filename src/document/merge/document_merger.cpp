// The merge run: per input a reading pass of its own (the pre-pass for encrypted and unreadable
// inputs, in memory), the objects renumbered and copied, then the outlines, the information
// dictionary, the catalog, the new page-tree root, the table and the trailer.
#include "document/merge/document_merger.h"

#include "document/merge/merge_copy.h"
#include "document/merge/merge_input.h"
#include "document/merge/merge_labels.h"
#include "document/merge/merge_layers.h"
#include "document/merge/merge_outlines.h"
#include "document/merge/merge_output.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "platform/mapped_file.h"
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/rewriter.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/info_writer.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace halvora {

namespace {

// A plain copy from the pre-pass that this pass still cannot read goes through the pre-pass
// once more, never more often.
constexpr int kPrepassRounds = 2;

// unique_ptr calls this only for a pointer that is not null, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Loads an input into fb as a document is opened: mapped where that is safe (its pages then come
// from the page cache as the merge reads them, under a read lease that keeps the opened bytes if
// another program rewrites the file), else read into memory. False when it cannot be read.
bool LoadInputFile(FileBuffer& fb, const std::string& name) {
    const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(name.c_str(), "rb"));
    if (!f) return false;
    MappedFile mapped = MappedFile::Map(fileno(f.get()), static_cast<size_t>(FileBuffer::kMaxLength));
    if (mapped.mapped()) {
        fb.LoadMapped(std::move(mapped));
        return true;
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 1 << 16> block{};
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), f.get());
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
        // A short block means the end of the file or a read error; ferror tells them apart after
        // the loop.
        if (got < block.size()) break;
    }
    if (std::ferror(f.get())) return false;
    fb.Load(std::move(bytes));
    return true;
}

// The table needs fixed widths, so offset 17 becomes "0000000017"; a number wider than the field
// is not cut.
std::string PadLeft(int64_t n, size_t width) {
    std::string s = std::to_string(n);
    while (s.size() < width) s.insert(s.begin(), '0');
    return s;
}

// The version box index of the file's header version, or nothing.
std::optional<int32_t> HeaderVersion(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8 || bytes[5] != '1' || bytes[6] != '.') return std::nullopt;
    if (bytes[7] < '2' || bytes[7] > '7') return std::nullopt;
    // In "%PDF-1.4" byte 7 is '4', which gives box index 2.
    return bytes[7] - '2';
}

// Collects one merged file in memory: Input once per file in list order, then Finish once. Each
// good input copies its objects into out and adds to the outlines, layers, labels, page-tree kids
// and page count, from which Finish writes the closing objects. The settings are held by reference
// and must outlive the run.
class MergeRun {
public:
    MergeRun(Services services, const MergeSettings& settings) : services_(services), settings_(settings) {}

    void Input(const std::string& name, int position, int count, MergeResult& result);
    void Finish(MergeResult& result);
    MergeOutput out;

private:
    // Without a message function the texts are empty and the merge still runs.
    std::u16string Message(int n) const { return settings_.message ? settings_.message(n) : std::u16string(); }
    void Error(std::u16string text) { services_.messages.show(MessageKind::Error, text); }
    // The input (its file loaded into in->fb) in a form this pass reads, through the pre-pass
    // when needed; false when the input failed (its message was shown).
    bool ReadInput(std::unique_ptr<MergeInput>& in, const std::string& name);
    void WriteInfo();

    Services services_;
    const MergeSettings& settings_;
    BookmarkTree tree_;
    MergedLayers layers_;
    MergedLabels labels_;
    // References to the inputs' page-tree roots; their order is the page order of the merged file.
    std::string kids_;
    int32_t pagecount_ = 0;
};

// Up to three reads with two pre-passes between them: round 0 reads the file, rounds 1 and 2 the
// plain copy of the pre-pass before. Each later round replaces the whole MergeInput, so no state
// of a failed read stays behind.
bool MergeRun::ReadInput(std::unique_ptr<MergeInput>& in, const std::string& name) {
    std::vector<uint8_t> bytes;  // the pre-pass's plain copy, from the second round on
    for (int round = 0;; ++round) {
        bool wantsprepass = false;
        if (round > 0) {
            in = std::make_unique<MergeInput>();
            in->fb.Load(std::move(bytes));
        }
        if (ReadMergeInput(*in, wantsprepass)) return true;
        if (!wantsprepass || round >= kPrepassRounds) break;
        auto prepass = std::make_unique<PrepassState>();
        if (settings_.message) prepass->languageMessage = settings_.message;
        const std::span<const uint8_t> held = in->fb.FileBytes();
        // From round 1 on the plain copy lives only in the input's buffer, so it is copied out
        // before the pre-pass takes it over.
        std::vector<uint8_t> again(held.begin(), held.end());
        // Round 0 goes back to the file by its name; a later round works on the plain copy.
        const bool read = round == 0 ? LoadAndDecryptPDF(*prepass, services_, name) == 1
                                     : LoadAndDecryptPDFBytes(*prepass, services_, std::move(again), name) == 1;
        bytes.clear();
        if (!read || RewritePDFToMemory(*prepass, services_, bytes, RewriteOptions{}, name) != 1) {
            // Falls through to the message below, so a failed pre-pass shows two messages.
            Error(Message(64));
            break;
        }
    }
    Error(Message(26) + u" " + FromUtf8(name));
    return false;
}

void MergeRun::Input(const std::string& name, int position, int count, MergeResult& result) {
    // The position counts from 1: the second of four inputs shows 50.
    services_.progress.step(count > 0 ? position * 100 / count : 0);
    services_.progress.status(Message(63) + FromUtf8(std::filesystem::path(name).filename().string()));
    auto in = std::make_unique<MergeInput>();
    if (!LoadInputFile(in->fb, name)) {
        Error(Message(27) + FromUtf8(name));
        result.failed.push_back(name);
        return;
    }
    // Read before ReadInput can swap the file's bytes for a pre-pass copy. A header outside 1.2 to
    // 1.7 leaves the earlier value.
    if (const auto v = HeaderVersion(in->fb.FileBytes())) result.versionbox = *v;

    // Kept so that the numbers reserved for this input can be released when its pages cannot be
    // counted.
    const int32_t firstnumber = out.NextNumber();
    bool ok = ReadInput(in, name);
    if (ok) {
        for (int32_t n = 1; n < in->count(); ++n) {
            MergeEntry& e = in->objs[static_cast<size_t>(n)];
            // All new numbers are settled before the first object is copied, because references
            // may point forward. A 0 makes RenumberReferences write null for the object.
            e.newnr = e.inuse ? out.Reserve(e.gen) : 0;
        }
        ok = CountMergePages(*in);
        if (!ok) {
            out.Release(firstnumber);
            Error(Message(26) + u" " + FromUtf8(name));
        }
    }
    // Up to here the shared outlines, layers, labels and kids are untouched, so a failed input
    // leaves nothing of itself in them.
    if (!ok) {
        result.failed.push_back(name);
        return;
    }
    if (in->outsetted) {
        services_.progress.status(Message(25));
        ReadMergeOutlines(*in, tree_);
    }
    ReadMergeLayers(*in, layers_);
    // The page count still excludes this input, so it is the index of its first page: 10 after a
    // first input of 10 pages.
    ReadMergeLabels(*in, pagecount_, labels_);
    services_.progress.status(Message(65) + FromUtf8(std::to_string(in->count())));
    for (int32_t n = 1; n < in->count(); ++n) {
        const MergeEntry& e = in->objs[static_cast<size_t>(n)];
        if (!e.inuse) continue;
        // The input's old page-tree root becomes a child of the new root; CopyMergeObject gives it
        // the matching /Parent 1 0 R.
        if (n == in->pagesobj && e.gen == in->pagesgen) kids_ += MergeNumber(e.newnr) + " " + MergeNumber(e.gen) + " R ";
        CopyMergeObject(*in, n, out);
    }
    pagecount_ += in->pagecount;
    ++result.merged;
}

void MergeRun::WriteInfo() {
    // Static, so the reference below stays valid when the settings carry no information page.
    static const DocumentInfoState kEmpty;
    const DocumentInfoState& info = settings_.info ? *settings_.info : kEmpty;
    const int32_t i = out.Reserve(0);
    out.Begin(i);
    out.WCR(MergeNumber(i) + " 0 obj");
    out.WCR("<<");
    const std::pair<const char*, const std::u16string*> texts[] = {
        {"/Producer", &info.producer}, {"/Creator", &info.creator}, {"/Author", &info.author},
        {"/Title", &info.title},       {"/Subject", &info.subject}, {"/Keywords", &info.keywords}};
    for (const auto& [key, text] : texts) out.WCR(std::string(key) + " (" + TextStringBody(*text) + ")");
    // A date carried over unchanged keeps the zone it was loaded with, so it names the same moment.
    const int32_t creationbias = DateBias(info, "/CreationDate", info.creationdate, info.creationtime, settings_.bias);
    const int32_t modbias = DateBias(info, "/ModDate", info.moddate, info.modtime, settings_.bias);
    out.WCR("/CreationDate (" + PDFDateText(info.creationdate, info.creationtime, creationbias) + ")");
    out.WCR("/ModDate (" + PDFDateText(info.moddate, info.modtime, modbias) + ")");
    out.WCR(">>");
    out.WCR("endobj");
}

// The order of the reservations counts: outlines first, since the catalog names their number, then
// the information dictionary, then the catalog as the very last. The trailer finds the last two by
// counting back from the size.
void MergeRun::Finish(MergeResult& result) {
    const int32_t outlines = WriteMergeOutlines(tree_, out);
    WriteInfo();
    const int32_t c = out.Reserve(0);
    out.Begin(c);
    out.WCR(MergeNumber(c) + " 0 obj");
    out.WCR("<<");
    out.WCR("/Type /Catalog");
    out.WCR("/Pages 1 0 R");
    out.WCR("/Outlines " + MergeNumber(outlines) + " 0 R");
    if (layers_.Any()) out.WCR(layers_.CatalogEntry());
    if (labels_.labelled) out.WCR(labels_.CatalogEntry());
    out.WCR(">>");
    out.WCR("endobj");

    // Number 1 is fixed, as the catalog and the copied page-tree roots name it. It is written this
    // late because its kids and count are complete only after the last input.
    out.Begin(1);
    out.WCR("1 0 obj");
    out.WCR("<<");
    out.WCR("/Type /Pages");
    out.WCR("/Kids [ " + kids_ + "]");
    out.WCR("/Count " + MergeNumber(pagecount_));
    out.WCR(">>");
    out.WCR("endobj");

    // Taken before "xref" is written, since startxref must give the offset of that keyword.
    const int64_t xref = out.Position();
    // One above the highest number, as /Size counts entry 0 too: with objects 1 to 12 it is 13,
    // the information dictionary 11 and the catalog 12.
    const int32_t size = out.NextNumber();
    out.WCR("xref");
    out.WCRLF("0 " + MergeNumber(size));
    // Entry 0 is the head of the free list, which the format gives generation 65535.
    out.WCRLF("0000000000 65535 f");
    for (const MergeOutEntry& e : out.entries) out.WCRLF(PadLeft(e.offset, 10) + " " + PadLeft(e.gen, 5) + " n");
    out.WCR("trailer");
    out.WCR("<<");
    out.WCR("/Size " + MergeNumber(size));
    out.WCR("/Info " + MergeNumber(size - 2) + " 0 R");
    out.WCR("/Root " + MergeNumber(size - 1) + " 0 R");
    out.WCR(">>");
    out.WCR("startxref");
    out.WCR(MergeNumber(xref));
    out.WCR("%%EOF");
    result.pages = pagecount_;
}

}  // namespace

MergeResult MergeFiles(Services services, const MergeSettings& settings, const std::string& fn0,
                       const std::vector<std::string>& inputs) {
    MergeResult result;
    result.versionbox = settings.versionbox;
    MergeRun run(services, settings);
    // The header follows the version box at the call; the versions found in the inputs are only
    // reported in the result.
    run.out.WCR(PDFHeaderLine(settings.versionbox));
    // A comment of bytes above 127 tells transfer tools that the file is binary.
    run.out.WCR("%\xE2\xE3\xCF\xD3");
    const int count = static_cast<int>(inputs.size());
    // A cancel takes effect between inputs; what was merged until then is still finished and
    // written.
    for (int i = 0; i < count && !services.progress.cancelled(); ++i) run.Input(inputs[static_cast<size_t>(i)], i + 1, count, result);
    run.Finish(result);
    services.progress.step(0);
    // Nothing reaches the disk before this point. After a failed write the result stays 0, though
    // its page and input counts are filled in.
    if (!WriteFileAtomically(fn0, run.out.bytes)) {
        services.messages.show(MessageKind::Error,
                               (settings.message ? settings.message(5) : std::u16string()) + FromUtf8(fn0));
        return result;
    }
    result.result = 1;
    return result;
}

int32_t AddPDFs2One(DocumentState& doc, const std::string& fn0, const std::vector<std::string>& inputs,
                    MergeResult* details) {
    // A refused call leaves the details untouched.
    if (doc.opening.inopenfile) return 0;
    doc.opening.inopenfile = true;
    doc.BreakingNow = false;
    MergeSettings settings;
    settings.info = &doc.info;
    settings.bias = doc.program.timezone.Bias;
    settings.versionbox = doc.opening.PDFVersionBox;
    // Holds the document by reference, which is enough because the settings end with this call.
    settings.message = [&doc](int n) { return doc.translation.LanguageMessage(n); };
    MergeResult result = MergeFiles(doc.services(), settings, fn0, inputs);
    doc.opening.PDFVersionBox = result.versionbox;
    doc.opening.inopenfile = false;
    if (details) *details = result;
    return result.result;
}

}  // namespace halvora
