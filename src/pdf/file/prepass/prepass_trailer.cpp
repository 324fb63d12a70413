// What the pre-pass takes from a trailer or a cross-reference stream dictionary: the catalog and
// information references, the first /ID element, /Encrypt and /Prev.
#include "pdf/file/prepass/prepass_steps.h"

#include <cstring>

namespace halvora {

namespace {

// "n g R" as the value of entry: a usable object number and generation.
bool ReadReference(const TPrepassDictEntry& entry, int32_t& num, int32_t& gen) {
    int32_t n = 0, g = 0;
    if (entry.Token(3) != "R" || !ParsePrepassInt(entry.Token(1), n) || !ParsePrepassInt(entry.Token(2), g)) {
        return false;
    }
    if (n < 1 || n > kMaxPrepassObjectNumber || g < 0 || g > 65535) return false;
    num = n;
    gen = g;
    return true;
}

// Overwrites "/Encrypt" with "/xxcrypt" in the whole-file buffer, so that no copy made from the
// buffer still names the encryption dictionary.
void HideEncryptKey(PrepassState& st, const TPrepassDictEntry& entry) {
    if (st.buffer.Data() != st.buffer.FileBytes().data()) return;
    const int64_t at = entry.keypos;
    static constexpr char kKey[] = "/Encrypt";
    if (at < 0 || at + 8 > st.buffer.Length()) return;
    uint8_t* p = st.buffer.Data() + at;
    if (std::memcmp(p, kKey, 8) != 0) return;
    p[1] = 'x';
    p[2] = 'x';
}

}  // namespace

void NoteTrailerEntries(PrepassState& st, bool idReplaces) {
    for (const TPrepassDictEntry& entry : st.dict) {
        const std::string& key = entry.Key();
        if (key == "/Root") {
            if (!st.rootFound) st.rootFound = ReadReference(entry, st.rootNum, st.rootGen);
            if (!st.rootFound && st.directRootPos < 0 && entry.Token(1) == "<<") st.directRootPos = entry.valuepos;
        } else if (key == "/Info") {
            if (!st.infoFound) st.infoFound = ReadReference(entry, st.infoNum, st.infoGen);
        } else if (key == "/ID") {
            if (entry.Token(1) == "[" && (idReplaces || !st.idFound)) {
                st.idFound = true;
                st.idToken = entry.Token(2);
            }
        } else if (key == "/Encrypt") {
            NoteEncryptEntry(st.security, SecurityDictEntry{entry.tokens, entry.valuepos});
            HideEncryptKey(st, entry);
        }
    }
}

namespace {

std::optional<int32_t> OffsetEntry(const PrepassState& st, const char* key) {
    const TPrepassDictEntry* entry = FindPrepassEntry(st.dict, key);
    int32_t offset = 0;
    if (!entry || !ParsePrepassInt(entry->Token(1), offset)) return std::nullopt;
    if (offset < 0 || offset >= st.buffer.Length()) return std::nullopt;
    return offset;
}

}  // namespace

std::optional<int32_t> PrevOffset(const PrepassState& st) { return OffsetEntry(st, "/Prev"); }

std::optional<int32_t> XRefStmOffset(const PrepassState& st) { return OffsetEntry(st, "/XRefStm"); }

}  // namespace halvora
