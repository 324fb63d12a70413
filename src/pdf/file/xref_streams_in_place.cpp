#include "pdf/file/xref_streams_in_place.h"

#include "model/document_state.h"
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/prepass_state.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

namespace {

// Nothing of a failed attempt reaches the user: the whole pre-pass reads the file again and says
// what it finds.
class QuietMessages final : public MessageSink {
public:
    void show(MessageKind, std::u16string_view, std::u16string_view) override {}
};
class QuietLog final : public MessageLog {
public:
    void append(std::u16string_view) override {}
};

int32_t ClampGeneration(int32_t gen) { return std::clamp<int32_t>(gen, 0, 65535); }

void Append(std::vector<uint8_t>& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

std::string Reference(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// The trailer the readers find at trailerpos: the catalog and the information dictionary.
std::string TrailerDictionary(const PrepassState& st) {
    std::string t = "<<\r";
    if (st.infoFound) t += "/Info " + Reference(st.infoNum, st.infoGen) + "\r";
    t += "/Root " + Reference(st.rootNum, st.rootGen) + "\r>>\r";
    return t;
}

// The size of the file followed by the plain copies of the compressed objects and the trailer.
size_t BufferSize(const PrepassState& st, const std::string& trailer) {
    size_t total = static_cast<size_t>(st.buffer.Length()) + std::string_view("trailer\r").size() + trailer.size();
    for (const TPrepassObj& obj : st.objs) {
        if (obj.inuse && obj.unpacked) total += obj.data.size() + 1;
    }
    return total;
}

// The file followed by the plain copies and the trailer becomes the file buffer, with the table
// that points into it.
void TakeTable(DocumentState& doc, PrepassState& st, const std::string& trailer, size_t total) {
    std::vector<uint8_t> bytes;
    // Taken whole before anything is written into it, as the file's own buffer is.
    bytes.reserve(total);
    AdviseLargePages(bytes.data(), bytes.capacity());
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    bytes.assign(file.begin(), file.end());
    st.buffer.FreeFile();

    XRefState& x = doc.xref;
    x.Reset();
    x.Grow(st.count());
    for (int32_t n = st.Next(1); n < st.count(); n = st.Next(n + 1)) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(n)];
        if (!obj.inuse) continue;
        TXRefEntry& e = x.objs[static_cast<size_t>(n)];
        e.defined = true;
        e.inuse = true;
        e.generation = ClampGeneration(obj.gen);
        if (obj.unpacked) {
            e.offset = static_cast<int32_t>(bytes.size());
            e.packed = true;
            bytes.insert(bytes.end(), obj.data.begin(), obj.data.end());
            bytes.push_back('\r');
            std::vector<uint8_t>().swap(obj.data);
        } else {
            e.offset = obj.offset;
        }
    }
    Append(bytes, "trailer\r");
    x.trailerpos = static_cast<int32_t>(bytes.size());
    Append(bytes, trailer);
    x.rootobj = st.rootNum;
    x.rootgen = st.rootGen;
    x.rootsetted = true;
    if (st.infoFound) {
        x.infoobj = st.infoNum;
        x.infogen = st.infoGen;
        x.infosetted = true;
    }
    // Every object of the file is in the table: a number it lacks is in no header either, so a
    // look-up of it does not send for a scan of the whole file. The file was not damaged, so it is
    // not marked as scanned (SHRINK then keeps a sound source that came out no larger).
    x.complete = true;
    doc.fb.Load(std::move(bytes));
}

}  // namespace

bool ReadXRefStreamsInPlace(DocumentState& doc) {
    doc.xref.Reset();
    const std::vector<uint8_t>& file = doc.fb.FileBytes();
    if (file.size() >= static_cast<size_t>(FileBuffer::kMaxLength)) return false;
    QuietMessages messages;
    QuietLog log;
    const Services quiet{messages, doc.services().progress, doc.services().prompter, log};
    auto st = std::make_unique<PrepassState>();
    std::vector<uint8_t> copy;
    copy.reserve(file.size());
    AdviseLargePages(copy.data(), copy.capacity());
    copy.assign(file.begin(), file.end());
    if (ReadTableAndObjectStreams(*st, quiet, std::move(copy)) != 1) return false;
    const std::string trailer = TrailerDictionary(*st);
    const size_t total = BufferSize(*st, trailer);
    // Objects past the lexer's reach would be lost: such a file takes the whole pre-pass.
    if (total >= static_cast<size_t>(FileBuffer::kMaxLength)) return false;
    TakeTable(doc, *st, trailer, total);
    return true;
}

}  // namespace halvora
