// The second object pass: every compressed object gets a plain copy cut from its decoded
// object stream; the object streams themselves are dropped afterwards.
#include "pdf/file/prepass/object_stream_cut.h"
#include "pdf/file/prepass/prepass_steps.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

namespace halvora {

namespace {

// /Length of an object stream: a number, or for a reference the integer at that object of the
// whole file (the copy is put back afterwards).
int32_t ReadObjectStreamLength(PrepassState& st, int32_t number) {
    const PrepassBuffer::Saved copy = st.buffer.Save();
    st.buffer.InstallFile();
    int32_t length = -1;
    if (st.PrepassGotoObject(number)) length = st.buffer.PrepassReadInt();
    st.buffer.Restore(copy);
    return length;
}

std::string NextToken(PrepassBuffer& b) {
    std::string token;
    while (token.empty() && !b.AtEnd()) token = b.PrepassReadToken();
    return token;
}

// Reads up to count pairs; a token that is no number ends the list.
void ReadPairs(PrepassBuffer& b, ObjectStreamContent& os, int32_t count) {
    PrepassBlockScope scope(b, os.content);
    for (int32_t i = 0; i < count && !b.AtEnd(); ++i) {
        int32_t number = 0, offset = 0;
        if (!ParsePrepassInt(NextToken(b), number) || !ParsePrepassInt(NextToken(b), offset)) return;
        os.pairs.emplace_back(number, offset);
    }
}

}  // namespace

bool DecodeObjectStreamObject(PrepassBuffer& b, PrepassDict& dict, std::vector<uint8_t>& object,
                              const ReferencedLength& lengthOf, const StreamFilters& decode, ObjectStreamContent& os) {
    PrepassBlockScope scope(b, object);
    for (int i = 0; i < 3; ++i) NextToken(b);  // "n g obj"
    if (!PrepassParseDict(b, dict)) return false;
    int32_t count = 0, length = -1;
    std::vector<std::string> filters;
    for (const TPrepassDictEntry& entry : dict) {
        int32_t v = 0;
        if (entry.Key() == "/N" && ParsePrepassInt(entry.Token(1), v)) count = v;
        if (entry.Key() == "/First" && ParsePrepassInt(entry.Token(1), v)) os.first = v;
        if (entry.Key() == "/Length") {
            if (entry.Token(3) != "R") {
                length = ParsePrepassInt(entry.Token(1), v) ? v : -1;
            } else {
                length = ParsePrepassInt(entry.Token(1), v) ? lengthOf(v) : -1;
            }
        }
        if (entry.Key() == "/Filter") {
            for (size_t i = 1; i < entry.tokens.size(); ++i) {
                if (entry.tokens[i] != "[" && entry.tokens[i] != "]") filters.push_back(entry.tokens[i]);
            }
        }
    }
    if (NextToken(b) != "stream") return true;
    if (length <= 0) {
        // No usable /Length: the data runs to "endstream", as the first pass measured it.
        const auto extent = FindStreamExtent(b.Data(), b.Length(), b.PrepassGetPos(), -1);
        if (!extent) return true;
        length = extent->length;
    }
    os.content = b.PrepassReadBytes(length);
    if (!decode(os.content, filters)) {
        std::vector<uint8_t>().swap(os.content);
        return true;
    }
    os.decoded = true;
    // A /First outside the content leaves no object to cut.
    if (os.first >= 0 && int64_t{os.first} <= static_cast<int64_t>(os.content.size())) ReadPairs(b, os, count);
    return true;
}

ObjectStreamCutter::ObjectStreamCutter(const ObjectStreamContent& os) : os_(os) {
    for (size_t i = 0; i < os.pairs.size(); ++i) {
        firstPair_.emplace(os.pairs[i].first, i);  // a number listed twice: its first pair
        lastAtOffset_[os.pairs[i].second] = i;      // an offset listed twice: its last pair
        offsets_.push_back(os.pairs[i].second);
    }
    std::sort(offsets_.begin(), offsets_.end());
}

bool ObjectStreamCutter::Cut(int32_t number, std::vector<uint8_t>& data) const {
    const auto found = firstPair_.find(number);
    if (found == firstPair_.end()) return false;
    const int32_t offset = os_.pairs[found->second].second;
    // Only one object takes the bytes at an offset, so the copies never add up to more than
    // the stream holds.
    if (lastAtOffset_.at(offset) != found->second) return false;
    const int64_t size = static_cast<int64_t>(os_.content.size());
    const auto next = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
    const int64_t nextStart = next == offsets_.end() ? size : int64_t{*next} + os_.first;
    const int64_t start = std::clamp<int64_t>(int64_t{offset} + os_.first, 0, size);
    const int64_t end = std::clamp<int64_t>(nextStart, 0, size);
    if (end <= start) return false;
    const std::string head = std::to_string(number) + " 0 obj\r";
    static constexpr char kTail[] = "\rendobj\r";
    // One block for the whole copy: a stream may hold tens of thousands of objects.
    data.clear();
    data.reserve(head.size() + static_cast<size_t>(end - start) + sizeof(kTail) - 1);
    data.assign(head.begin(), head.end());
    data.insert(data.end(), os_.content.begin() + start, os_.content.begin() + end);
    data.insert(data.end(), kTail, kTail + sizeof(kTail) - 1);
    return true;
}

namespace {

// Resolves every compressed object of one stream, so that each stream is decoded once and its
// content is let go before the next. False when the stream has no decoded content.
bool ResolveStream(PrepassRun& run, int32_t streamNumber, const std::vector<int32_t>& members) {
    PrepassState& st = run.st;
    ObjectStreamContent os;
    const auto lengthOf = [&st](int32_t number) { return ReadObjectStreamLength(st, number); };
    const auto decode = [&run](std::vector<uint8_t>& data, const std::vector<std::string>& filters) {
        return DecodePrepassStream(run, data, filters);
    };
    if (!DecodeObjectStreamObject(st.buffer, st.dict, st.objs[static_cast<size_t>(streamNumber)].data, lengthOf,
                                  decode, os)) {
        st.damaged = true;
    }
    if (!os.decoded) return false;
    const ObjectStreamCutter index(os);
    for (int32_t member : members) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(member)];
        if (index.Cut(member, obj.data)) {
            obj.gen = 0;
            obj.kind = 1;
            obj.unpacked = true;
        }
    }
    return true;
}

}  // namespace

void ResolveCompressedObjects(PrepassRun& run) {
    PrepassState& st = run.st;
    std::map<int32_t, std::vector<int32_t>> members;  // object stream -> its compressed objects
    for (int32_t s = st.Next(0); s < st.count(); s = st.Next(s + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (obj.inuse && obj.kind == 2) members[obj.offset].push_back(s);
    }
    std::vector<int32_t> decodedStreams;
    for (int32_t s = st.Next(0); s < st.count() && !st.damaged; s = st.Next(s + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (ShowsProgress(obj, s, st.count())) ShowLoopProgress(run.services.progress, u"Loop 2::", s, st.count());
        if (!obj.inuse || obj.kind != 2) continue;
        const auto it = members.find(obj.offset);
        if (it == members.end()) continue;  // its stream was handled already
        const int32_t stream = it->first;
        const std::vector<int32_t> list = std::move(it->second);
        members.erase(it);
        const TPrepassObj& streamObj = st.objs[static_cast<size_t>(stream)];
        if (streamObj.kind == 2 || streamObj.data.empty()) continue;
        if (ResolveStream(run, stream, list)) decodedStreams.push_back(stream);
    }
    if (st.damaged) return;
    for (int32_t stream : decodedStreams) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(stream)];
        obj.inuse = false;
        std::vector<uint8_t>().swap(obj.data);
    }
}

}  // namespace halvora
