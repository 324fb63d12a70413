#include "pdf/file/xref_streams_in_place.h"

#include "model/document_state.h"
#include "pdf/file/prepass/object_stream_cut.h"
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/prepass_state.h"
#include "pdf/file/prepass/prepass_steps.h"
#include "pdf/file/prepass/prepass_texts.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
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

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Reference(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// The trailer the readers find at trailerpos: the catalog and the information dictionary.
std::string TrailerDictionary(const PrepassState& st) {
    std::string t = "<<\r";
    if (st.infoFound) t += "/Info " + Reference(st.infoNum, st.infoGen) + "\r";
    t += "/Root " + Reference(st.rootNum, st.rootGen) + "\r>>\r";
    return t;
}

// The file followed by the trailer becomes the file buffer, with room behind it for the objects
// of object streams, and the table points into it. False when there is no such room.
bool TakeTable(DocumentState& doc, PrepassState& st, const std::map<int32_t, ObjectStreamPlace>& streams) {
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    const std::string trailer = "trailer\r" + TrailerDictionary(st);
    if (file.size() + trailer.size() >= static_cast<size_t>(FileBuffer::kMaxLength)) return false;
    if (!doc.fb.LoadWithRoom(file)) return false;
    const std::optional<int32_t> at = doc.fb.AppendToFile(Bytes(trailer));
    if (!at) return false;

    XRefState& x = doc.xref;
    x.Reset();
    x.Grow(st.count());
    x.filebytes = static_cast<int32_t>(file.size());
    for (int32_t n = st.Next(1); n < st.count(); n = st.Next(n + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(n)];
        if (!obj.inuse) continue;
        TXRefEntry& e = x.objs[static_cast<size_t>(n)];
        e.defined = true;
        e.inuse = true;
        e.offset = obj.offset;
        if (obj.kind == 2) {
            // Cut out on first use; its copy's header says generation 0.
            e.kind = 2;
            e.packed = true;
            ++x.pendingstreams[obj.offset].members;
        } else {
            e.generation = ClampGeneration(obj.gen);
        }
    }
    for (const auto& [number, place] : streams) {
        TPendingObjectStream& pending = x.pendingstreams[number];
        pending.begin = place.begin;
        pending.end = place.end;
    }
    x.trailerpos = *at + 8;  // after "trailer\r"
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
    return true;
}

// The integer of the object a stream's /Length refers to, as the pre-pass reads it: a plain
// object of the file's own bytes, its value after the header.
int32_t LengthObjectValue(DocumentState& doc, int32_t number) {
    const XRefState& x = doc.xref;
    if (number < 0 || number >= x.aobs()) return -1;
    const TXRefEntry& e = x.objs[static_cast<size_t>(number)];
    if (!e.inuse || e.kind == 2 || e.offset < 0 || e.offset >= x.filebytes) return -1;
    PrepassBuffer lexer;
    // The pre-pass's lexer only reads its block.
    lexer.Install(const_cast<uint8_t*>(doc.fb.FileBytes().data()), x.filebytes);
    lexer.PrepassSetPos(e.offset);
    for (int read = 0; read < 3 && !lexer.AtEnd();) {
        if (!lexer.PrepassReadToken().empty()) ++read;
    }
    return lexer.PrepassReadInt();
}

}  // namespace

bool ReadXRefStreamsInPlace(DocumentState& doc) {
    doc.xref.Reset();
    if (doc.fb.FileBytes().size() >= static_cast<size_t>(FileBuffer::kMaxLength)) return false;
    QuietMessages messages;
    QuietLog log;
    const Services quiet{messages, doc.services().progress, doc.services().prompter, log};
    auto st = std::make_unique<PrepassState>();
    // The pre-pass reads the file's own bytes; they come back to the file buffer whatever it finds.
    std::vector<uint8_t> bytes = doc.fb.TakeFile();
    std::map<int32_t, ObjectStreamPlace> streams;
    const bool usable = ReadTableInPlace(*st, quiet, std::move(bytes), streams) == 1 && TakeTable(doc, *st, streams);
    if (!usable) {
        doc.fb.Load(std::move(st->buffer.FileBytes()));
        doc.xref.Reset();
    }
    return usable;
}

bool CutObjectStream(DocumentState& doc, int32_t stream) {
    XRefState& x = doc.xref;
    const auto pending = x.pendingstreams.find(stream);
    if (pending == x.pendingstreams.end()) return false;
    const TPendingObjectStream place = pending->second;
    x.pendingstreams.erase(pending);
    // Whatever happens below, an object of the stream that is not placed is out of reach.
    const bool failedbefore = x.cutfailed;
    x.cutfailed = true;
    FileBuffer& fb = doc.fb;
    const std::span<const uint8_t> file = fb.FileBytes();
    if (place.begin < 0 || place.end <= place.begin || static_cast<size_t>(place.end) > file.size()) return false;

    std::vector<uint8_t> object(file.begin() + place.begin, file.begin() + place.end);
    PrepassBuffer lexer;
    PrepassDict dict;
    ObjectStreamContent os;
    const auto lengthOf = [&doc](int32_t number) { return LengthObjectValue(doc, number); };
    const auto decode = [&doc](std::vector<uint8_t>& data, const std::vector<std::string>& filters) {
        return DecodeStreamFilters(doc.services().progress, [] { return EnglishPrepassText(10); }, data, filters);
    };
    DecodeObjectStreamObject(lexer, dict, object, lengthOf, decode, os);
    PrepassFreeDict(dict);
    std::vector<uint8_t>().swap(object);
    if (!os.decoded) return false;

    // The stream's objects in one block, each as its plain copy followed by a CR.
    const ObjectStreamCutter cutter(os);
    std::vector<uint8_t> block, copy;
    std::vector<std::pair<int32_t, size_t>> placed;
    std::unordered_set<int32_t> seen;
    for (const auto& pair : os.pairs) {
        const int32_t number = pair.first;
        if (number <= 0 || number >= x.aobs() || !seen.insert(number).second) continue;
        const TXRefEntry& e = x.objs[static_cast<size_t>(number)];
        // Only the objects the table gives to this stream: an older copy listed here is no object.
        if (!e.inuse || e.kind != 2 || e.offset != stream) continue;
        if (!cutter.Cut(number, copy)) continue;
        placed.emplace_back(number, block.size());
        block.insert(block.end(), copy.begin(), copy.end());
        block.push_back('\r');
    }
    if (placed.empty()) return false;
    const std::optional<int32_t> at = fb.AppendToFile(block);
    if (!at) return false;
    for (const auto& [number, offset] : placed) {
        TXRefEntry& e = x.objs[static_cast<size_t>(number)];
        e.kind = 1;
        e.offset = *at + static_cast<int32_t>(offset);
        e.generation = 0;
    }
    // The stream's objects are plain objects now; the stream itself is no object any more.
    if (stream > 0 && stream < x.aobs()) x.objs[static_cast<size_t>(stream)].inuse = false;
    x.cutfailed = failedbefore || static_cast<int32_t>(placed.size()) != place.members;
    return true;
}

void CutAllObjectStreams(DocumentState& doc) {
    std::vector<int32_t> streams;
    streams.reserve(doc.xref.pendingstreams.size());
    for (const auto& pending : doc.xref.pendingstreams) streams.push_back(pending.first);
    std::sort(streams.begin(), streams.end());
    for (const int32_t stream : streams) CutObjectStream(doc, stream);
}

}  // namespace halvora
