// Finding and reading the encryption dictionary and its crypt filters.
#include "pdf/file/security/security_internal.h"
#include "pdf/file/security/standard_security.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace halvora {
namespace {

using namespace security_detail;

// A decimal integer token; 0 when the token is none (the lexer's "none").
int64_t IntToken(std::string_view token) {
    int64_t value = 0;
    // The whole token must be a number that fits: "128" gives 128, while "12x", "+5", an empty
    // token and a value beyond 64 bits all give 0.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return 0;
    return value;
}

std::string_view Token(const SecurityDictEntry& entry, size_t i) {
    // Token 0 is the key and the value starts at token 1. An index past the end gives an empty
    // view, so callers can compare tokens without checking the count first.
    return i < entry.tokens.size() ? std::string_view(entry.tokens[i]) : std::string_view();
}

// An entry such as "/CF 12 0 R" has the tokens /CF, 12, 0 and R, which puts the R at index 3.
bool IsReference(const SecurityDictEntry& entry) { return Token(entry, 3) == "R"; }

int32_t ObjectNumber(std::string_view token) {
    const int64_t v = IntToken(token);
    // Negative numbers and those above the int32_t range become 0 before the cast could change
    // them into some other object's number.
    return v < 0 || v > std::numeric_limits<int32_t>::max() ? 0 : int32_t(v);
}

// /P: every "-" toggles the sign, every other character is taken as a digit; 64 bits wrap.
int64_t ParsePermissions(std::string_view token) {
    // Unsigned arithmetic keeps the wrap defined where signed overflow would not be. "-44" and
    // "4294967252" give different 64-bit values but the same low 32 bits, the part
    // PublishPermissions reads.
    uint64_t value = 0;
    bool negative = false;
    for (char c : token) {
        if (c == '-') {
            negative = !negative;
        } else {
            value = value * 10 + uint64_t(int64_t(uint8_t(c)) - 48);
        }
    }
    return int64_t(negative ? 0 - value : value);
}

// A crypt filter's /Length: small values are bytes, 40 and above are bits.
int32_t FilterKeyLength(std::string_view token) {
    const int64_t v = IntToken(token);
    if (v <= 0) return 0;
    // 16 is taken as bytes and stays 16; 128 is taken as bits and gives 16, 40 gives 5. Both forms
    // stop at 32 bytes, so 39 and 256 both give 32.
    return int32_t(v < 40 ? std::min<int64_t>(v, 32) : std::min<int64_t>(v / 8, 32));
}

void PublishPermissions(const EncryptionState& state, SecurityResults& results) {
    // Only the low 32 bits count. A /P of -44 ends in the byte D4 hex: the bits 4 and 16 are set,
    // allowing print and copy, while 8 and 32 are clear, refusing modify and annotate; the higher
    // bits tested below are all set.
    const uint32_t p = uint32_t(uint64_t(state.P));
    results.print = p & 4;
    results.modify = p & 8;
    results.copy = p & 16;
    results.annotate = p & 32;
    results.fillin = p & 256;
    results.accessibility = p & 512;
    results.assemble = p & 1024;
    results.highquality = p & 2048;
}

// The dictionary a /CF filter entry stands for: direct at its value position or by reference.
std::vector<SecurityDictEntry> FilterDictionary(SecurityDictSource& source,
                                                const SecurityDictEntry& entry) {
    if (IsReference(entry)) {
        const auto pos = source.GotoObject(ObjectNumber(Token(entry, 1)));
        // A reference that leads nowhere gives an empty list: the filter is still recorded by
        // name, but without method or key length.
        return pos ? source.ParseDictAt(*pos) : std::vector<SecurityDictEntry>{};
    }
    return source.ParseDictAt(entry.valuepos);
}

void ReadCryptFilters(EncryptionState& state, SecurityDictSource& source, int32_t cfPos) {
    for (const SecurityDictEntry& entry : source.ParseDictAt(cfPos)) {
        // The name is read from token 0 below, so an entry without tokens has to be skipped.
        if (entry.tokens.empty()) continue;
        TCryptFilterRec rec;
        rec.name = entry.tokens[0];
        rec.valuepos = entry.valuepos;
        rec.present = true;
        for (const SecurityDictEntry& field : FilterDictionary(source, entry)) {
            if (Token(field, 0) == "/CFM") rec.cfm = Token(field, 1);
            if (Token(field, 0) == "/Length") rec.keylen = FilterKeyLength(Token(field, 1));
        }
        // Names are not checked for duplicates; when two entries share one, FindFilter returns the
        // one stored first.
        state.cryptFilters.push_back(std::move(rec));
    }
}

// Chooses the methods of strings and streams and the key length the filters imply.
void ApplyCryptFilters(EncryptionState& state, bool dictionaryHasLength) {
    // These pointers lead into state.cryptFilters, so nothing may be added to that vector while
    // they are in use. A name that /CF does not define gives null.
    const TCryptFilterRec* strF = FindFilter(state, state.StrF);
    const TCryptFilterRec* stmF = FindFilter(state, state.StmF);
    const TCryptFilterRec* eff = FindFilter(state, state.EFF);
    state.stringsIdentity = IsIdentity(state, state.StrF, strF);
    state.streamsIdentity = IsIdentity(state, state.StmF, stmF);
    state.stringsAES = !state.stringsIdentity && IsAES(strF);
    state.streamsAES = !state.streamsIdentity && IsAES(stmF);
    // Later filters override earlier ones. Without a /Length in the dictionary, a /StmF filter of
    // 16 bytes followed by a /StrF filter of 5 leaves n at 5.
    for (const TCryptFilterRec* rec : {stmF, strF, eff}) {
        if (!rec) continue;
        if (rec->cfm == "/AESV2") {
            // /AESV2 is AES-128, so its key has 16 bytes whatever either /Length says.
            state.n = 16;
        } else if (!dictionaryHasLength && rec->keylen > 0 && rec->cfm != "/None") {
            state.n = uint16_t(rec->keylen);
        }
    }
}

}  // namespace

namespace security_detail {

const TCryptFilterRec* FindFilter(const EncryptionState& state, std::string_view name) {
    for (const TCryptFilterRec& rec : state.cryptFilters) {
        if (rec.present && rec.name == name) return &rec;
    }
    return nullptr;
}

bool IsAES(const TCryptFilterRec* rec) {
    return rec && (rec->cfm == "/AESV2" || rec->cfm == "/AESV3");
}

// Strings or streams under /Identity (named, or by default when revision 4 and up name no
// filter) or under a filter whose method is /None are stored in clear.
bool IsIdentity(const EncryptionState& state, std::string_view name, const TCryptFilterRec* rec) {
    if (name == "/Identity") return true;
    // Before revision 4 there are no crypt filters to name, so an empty name there means encrypted
    // data; state.R must therefore be read before this is asked.
    if (name.empty()) return state.R >= 4;
    return rec && rec->cfm == "/None";
}

}  // namespace security_detail

void ResetEncryptionState(EncryptionState& state, SecurityResults& results) {
    // The wipes come before the assignment, because replacing a string does not by itself
    // overwrite the bytes its old buffer held.
    Wipe(state.O);
    Wipe(state.U);
    Wipe(state.UE);
    Wipe(state.OE);
    state.fileKey.fill(0);
    state = EncryptionState{};
    results.encryptionFound = false;
    Wipe(results.userPassword);
    Wipe(results.ownerPassword);
}

bool NoteEncryptEntry(EncryptionState& state, const SecurityDictEntry& entry) {
    // The first entry wins; later ones change nothing and get false. Only the dictionary's place
    // is noted here, and ReadEncryptionDictionary follows it afterwards.
    if (state.encrypted) return false;
    state.encrypted = true;
    state.dictIsReference = IsReference(entry);
    if (state.dictIsReference) {
        state.dictObj = ObjectNumber(Token(entry, 1));
        state.dictGen = ObjectNumber(Token(entry, 2));
    } else {
        state.dictValuePos = entry.valuepos;
    }
    return true;
}

void ReadEncryptionDictionary(EncryptionState& state, SecurityDictSource& source,
                              std::string_view idToken, SecurityResults& results) {
    state.idBytes = StringTokenBytes(idToken);
    // 5 bytes, a 40-bit key, hold unless /Length or a crypt filter sets another size.
    state.n = 5;
    int32_t dictPos = state.dictValuePos;
    if (state.dictIsReference) {
        const auto pos = source.GotoObject(state.dictObj);
        // When the object cannot be found, the state stays marked as encrypted, with the ID bytes
        // and the default key length but none of the dictionary's values.
        if (!pos) return;
        dictPos = *pos;
    }
    state.EncryptMetadata = true;
    std::optional<int32_t> cfPos;
    bool hasLength = false;
    for (const SecurityDictEntry& entry : source.ParseDictAt(dictPos)) {
        const std::string_view key = Token(entry, 0);
        const std::string_view value = Token(entry, 1);
        if (key == "/CF") {
            // Only the position is kept for now: the filters are read once this dictionary is
            // done, so the order of its keys does not matter. A reference that cannot be resolved
            // leaves cfPos empty, as if there were no /CF.
            cfPos = IsReference(entry) ? source.GotoObject(ObjectNumber(value)) : entry.valuepos;
        } else if (key == "/EncryptMetadata") {
            // Metadata counts as encrypted unless the value is exactly "false"; any other token
            // leaves the default set above.
            if (value == "false") state.EncryptMetadata = false;
        } else if (key == "/StrF") {
            state.StrF = value;
        } else if (key == "/StmF") {
            state.StmF = value;
        } else if (key == "/EFF") {
            state.EFF = value;
        } else if (key == "/U") {
            state.U = StringTokenBytes(value);
        } else if (key == "/O") {
            state.O = StringTokenBytes(value);
        } else if (key == "/UE") {
            state.UE = StringTokenBytes(value);
        } else if (key == "/OE") {
            state.OE = StringTokenBytes(value);
        } else if (key == "/Perms") {
            state.Perms = StringTokenBytes(value);
        } else if (key == "/V") {
            state.V = uint32_t(std::clamp<int64_t>(IntToken(value), 0, 255));
        } else if (key == "/Length") {
            // The dictionary gives bits and n holds bytes: 128 becomes 16. An unreadable number
            // becomes 0 and still sets hasLength, which stops a filter's own /Length from
            // replacing it.
            state.n = uint16_t(std::clamp<int64_t>(IntToken(value) / 8, 0, 0xFFFF));
            hasLength = true;
        } else if (key == "/R") {
            state.R = uint32_t(IntToken(value));
        } else if (key == "/P") {
            state.P = ParsePermissions(value);
            PublishPermissions(state, results);
        }
    }
    // The filters must be in the state before ApplyCryptFilters looks them up by the names in
    // /StrF, /StmF and /EFF. It also runs without a /CF, since the identity defaults depend on the
    // revision alone.
    if (cfPos) ReadCryptFilters(state, source, *cfPos);
    ApplyCryptFilters(state, hasLength);
    // Taken last, because a crypt filter may have changed n after the dictionary's /Length was
    // read.
    results.use128 = state.n == 16;
}

}  // namespace halvora
