// The first object pass: every plain object is copied from its header to its "endobj", its
// strings are re-encoded in one form (and decrypted) and its stream data decrypted in place.
#include "pdf/file/prepass/prepass_steps.h"

#include "pdf/file/prepass/copy_rewrite.h"
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/prepass/stream_crypt_filter.h"

#include <algorithm>
#include <map>
#include <set>

namespace halvora {

namespace {

struct ObjectContext {
    int32_t number = 0;
    int32_t gen = 0;
    std::string type;
    int32_t length = -1;
    // The value of /Length in the copy (a number or a reference "n g R"); -1 when unknown.
    int32_t lengthStart = -1;
    int32_t lengthEnd = -1;
    StreamCryptFilter crypt;  // the stream's own /Crypt filter, when it has one
    bool attachment = false;  // an attachment entry names the stream in /EF
};

void NormaliseHexString(PrepassState& st, const ObjectContext& o, std::string token, int32_t start,
                        CopyRewrite& rewrite) {
    PrepassBuffer& b = st.buffer;
    while (token.back() != '>' && !b.AtEnd()) token += b.PrepassReadTokenText();
    // All bytes are kept, UTF-16 strings with their byte order mark included: reducing them to
    // their low bytes would lose every character above 255.
    const std::string bytes = HexToChars(std::string_view(token).substr(1));
    const std::string body = CryptObjectString(st.security, bytes, o.number, o.gen, true);
    rewrite.Replace(start, b.PrepassGetPos(), "<" + body + ">\n");
}

void NormaliseLiteralString(PrepassState& st, const ObjectContext& o, const std::string& token, int32_t start,
                            CopyRewrite& rewrite) {
    const std::string bytes = UnescapeLiteral(StripLiteralParens(token));
    const std::string body = CryptObjectString(st.security, bytes, o.number, o.gen, false);
    rewrite.Replace(start, st.buffer.PrepassGetPos(), "(" + body + ")\n");
}

// Decrypts the stream data that starts at the position and moves past "endstream".
void HandleStream(PrepassState& st, const ObjectContext& o, CopyRewrite& rewrite) {
    PrepassBuffer& b = st.buffer;
    const int32_t start = b.PrepassGetPos();
    const auto extent = FindStreamExtent(b.Data(), b.Length(), start, o.length);
    if (!extent) {
        b.PrepassSetPos(b.Length());
        return;
    }
    if (st.security.encrypted && o.length > 0 && extent->distance - 9 > 0 && extent->length > 0) {
        // A stream's own /Crypt filter wins; an embedded file without one follows /EFF.
        const std::string_view filter = o.crypt.present ? std::string_view(o.crypt.name)
                                        : o.attachment  ? std::string_view(st.security.EFF)
                                                        : DefaultStreamFilter(st.security, o.type);
        const size_t plain = DecryptStreamDataWith(st.security, filter, b.Data() + start,
                                                   static_cast<size_t>(extent->length), o.number, o.gen, o.type);
        // The AES IV and padding are no data: they leave the copy, and /Length (also one given
        // by reference, whose object still counts them) becomes the plain length. Blanks left
        // inside the length would be read as data and, encrypted again, as garbage before
        // "endstream".
        if (plain < static_cast<size_t>(extent->length) && o.lengthStart >= 0) {
            const auto end = static_cast<int32_t>(start + plain);
            rewrite.Replace(end, start + extent->length, "");
            rewrite.Replace(o.lengthStart, o.lengthEnd, " " + std::to_string(plain));
        }
    }
    b.PrepassSetPos(extent->afterEndstream);
}

// The value of /Length at the position: a number, or the integer that a reference "n g R" names
// in the file; -1 when it is neither. The number of a reference is no length: taken as one, it
// matched the distance to "endstream" often enough to decrypt the line end before the keyword.
int32_t DeclaredLength(PrepassState& st) {
    PrepassBuffer& b = st.buffer;
    int32_t value = 0;
    if (!ParsePrepassInt(b.PrepassReadTokenText(), value)) return -1;
    const int32_t after = b.PrepassGetPos();
    int32_t gen = 0;
    const bool genToken = ParsePrepassInt(b.PrepassReadTokenText(), gen);
    if (!genToken || b.PrepassReadTokenText() != "R") {
        b.PrepassSetPos(after);
        return value;
    }
    if (value < 0 || value >= st.count()) return -1;
    const TPrepassObj& target = st.objs[static_cast<size_t>(value)];
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    if (!target.inuse || target.kind == 2 || target.offset < 0 || static_cast<size_t>(target.offset) >= file.size()) {
        return -1;
    }
    const auto length = IntegerObjectValue(file.data(), static_cast<int64_t>(file.size()), target.offset);
    return length && *length >= 0 ? static_cast<int32_t>(*length) : -1;
}

void NormaliseCopy(PrepassState& st, int32_t number, TPrepassObj& obj, bool attachment) {
    PrepassBlockScope scope(st.buffer, obj.data);
    PrepassBuffer& b = st.buffer;
    ObjectContext o;
    o.number = number;
    o.gen = obj.gen;
    o.attachment = attachment;
    CopyRewrite rewrite(obj.data);
    if (st.security.encrypted) o.crypt = TakeOutCryptFilter(b, rewrite);
    while (!b.AtEnd()) {
        const int32_t start = b.PrepassGetPos();
        const std::string token = b.PrepassReadTokenText();
        if (token.empty()) continue;
        if (token[0] == '<' && token != "<<") {
            NormaliseHexString(st, o, token, start, rewrite);
        } else if (token[0] == '(') {
            NormaliseLiteralString(st, o, token, start, rewrite);
        } else if (token == "/Type") {
            o.type = b.PrepassReadTokenText();
        } else if (token == "/Length") {
            const int32_t at = b.PrepassGetPos();
            o.length = DeclaredLength(st);
            o.lengthStart = o.length >= 0 ? at : -1;
            o.lengthEnd = o.length >= 0 ? b.PrepassGetPos() : -1;
        } else if (token == "stream" || token == ">stream") {
            HandleStream(st, o, rewrite);
        }
    }
    rewrite.Finish(obj.data);
}

// The offsets of the plain objects in file order, to bound each copy by the next object.
std::vector<int32_t> SortedOffsets(const PrepassState& st) {
    std::vector<int32_t> offsets;
    for (const TPrepassObj& obj : st.objs) {
        if (obj.inuse && obj.kind != 2) offsets.push_back(obj.offset);
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// Where the search for the object's "endobj" begins: after its stream data when it has a stream
// (by its /Length when "endstream" follows that, else at the first "endstream"), so that the
// word inside the data does not cut the copy short.
int64_t EndobjSearchStart(PrepassState& st, int64_t offset, int64_t limit) {
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    const uint8_t* d = file.data();
    const int64_t endobj = FindPattern(d, offset, limit, "endobj");
    const int64_t keyword = FindPattern(d, offset, endobj < 0 ? limit : endobj, "stream");
    if (keyword < 0) return offset;
    int64_t start = keyword + 6;
    while (start < limit && d[start] == ' ') ++start;
    if (start < limit && d[start] == '\r') ++start;
    if (start < limit && d[start] == '\n') ++start;
    int32_t declared = -1;
    const int64_t key = FindPattern(d, offset, keyword, "/Length");
    if (key >= 0) {
        st.buffer.PrepassSetPos(static_cast<int32_t>(key + 7));
        declared = DeclaredLength(st);
    }
    const auto extent = FindStreamExtent(d, static_cast<int32_t>(limit), static_cast<int32_t>(start), declared);
    return extent ? extent->afterEndstream : offset;
}

// The copy runs to the end of the first "endobj" after the object's stream data. The search
// stops at the next object's offset, which also ends a copy without "endobj": copies then never
// overlap, so a file of headers without "endobj" cannot make every copy run to the end of the
// file.
int64_t CopyEnd(PrepassState& st, int32_t offset, const std::vector<int32_t>& offsets) {
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    const int64_t size = static_cast<int64_t>(file.size());
    const auto next = std::upper_bound(offsets.begin(), offsets.end(), offset);
    const int64_t limit = next == offsets.end() ? size : std::min<int64_t>(*next, size);
    const int64_t found = FindPattern(file.data(), EndobjSearchStart(st, offset, limit), limit, "endobj");
    return found >= 0 ? found + 6 : limit;
}

void CopyObject(PrepassState& st, TPrepassObj& obj, const std::vector<int32_t>& offsets) {
    const std::vector<uint8_t>& file = st.buffer.FileBytes();
    obj.data.assign(file.begin() + obj.offset, file.begin() + CopyEnd(st, obj.offset, offsets));
}

// Object 0 heads the list of free numbers (a row that gives it an offset names no object), the
// cross-reference stream read last is table, not content, and an offset outside the file holds
// nothing.
bool NamesNoObject(const PrepassRun& run, int32_t s, const TPrepassObj& obj, int32_t fileLength) {
    return s == 0 || s == run.lastXRefStreamObj || obj.offset < 0 || obj.offset >= fileLength;
}

}  // namespace

void CopyObjects(PrepassRun& run) {
    PrepassState& st = run.st;
    st.buffer.InstallFile();
    const int32_t fileLength = st.buffer.Length();
    const std::vector<int32_t> offsets = SortedOffsets(st);
    for (int32_t s = st.Next(0); s < st.count(); s = st.Next(s + 1)) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (ShowsProgress(obj, s, st.count())) ShowLoopProgress(run.services.progress, u"Loop 1::", s, st.count());
        if (!obj.inuse || obj.kind == 2) continue;
        if (NamesNoObject(run, s, obj, fileLength)) {
            obj.inuse = false;
            continue;
        }
        CopyObject(st, obj, offsets);
        NormaliseCopy(st, s, obj, false);
    }
}

std::map<int32_t, ObjectStreamPlace> FindObjectStreams(PrepassRun& run) {
    PrepassState& st = run.st;
    st.buffer.InstallFile();
    const int32_t fileLength = st.buffer.Length();
    // The offsets bound each stream by the next object, as in CopyObjects.
    const std::vector<int32_t> offsets = SortedOffsets(st);
    std::set<int32_t> streams;
    for (int32_t s = st.Next(0); s < st.count(); s = st.Next(s + 1)) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (!obj.inuse) continue;
        if (obj.kind == 2) {
            streams.insert(obj.offset);
        } else if (NamesNoObject(run, s, obj, fileLength)) {
            obj.inuse = false;
        }
    }
    std::map<int32_t, ObjectStreamPlace> places;
    for (const int32_t s : streams) {
        if (s <= 0 || s >= st.count()) continue;
        const TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        // A stream that is itself compressed or names no object gives its members no copy.
        if (!obj.inuse || obj.kind == 2) continue;
        places[s] = ObjectStreamPlace{obj.offset, static_cast<int32_t>(CopyEnd(st, obj.offset, offsets))};
    }
    return places;
}

void CopyAttachmentsAgain(PrepassRun& run, const std::set<int32_t>& numbers) {
    PrepassState& st = run.st;
    st.buffer.InstallFile();
    const std::vector<int32_t> offsets = SortedOffsets(st);
    for (const int32_t s : numbers) {
        if (s <= 0 || s >= st.count()) continue;
        TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        // Only the first pass's copies: a compressed object holds no stream.
        if (!obj.inuse || obj.kind == 2 || obj.unpacked || obj.data.empty()) continue;
        CopyObject(st, obj, offsets);
        NormaliseCopy(st, s, obj, true);
    }
}

}  // namespace halvora
