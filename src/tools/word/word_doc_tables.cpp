// The FIB and the tables of the table stream: fonts, bin tables, sections, header stories,
// styles, pieces, document properties and the document's title and author strings.
#include "tools/word/word_doc_reader.h"

#include <algorithm>

namespace halvora::word::doc {

bool Get16(Input in, size_t at, uint16_t& v) {
    if (at > in.size() || in.size() - at < 2) return false;
    v = static_cast<uint16_t>(in[at] | in[at + 1] << 8);
    return true;
}

bool Get32(Input in, size_t at, uint32_t& v) {
    if (at > in.size() || in.size() - at < 4) return false;
    v = static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 | static_cast<uint32_t>(in[at + 2]) << 16 |
        static_cast<uint32_t>(in[at + 3]) << 24;
    return true;
}

std::optional<Input> Slice(Input in, size_t at, size_t n) {
    if (at > in.size() || in.size() - at < n) return std::nullopt;
    return in.subspan(at, n);
}

namespace {

// The FIB's fixed part ends with lcbClx; later fields are not used.
constexpr size_t kFibUsed = 0x1AA;

uint32_t At32(Input in, size_t at) {
    uint32_t v = 0;
    Get32(in, at, v);
    return v;
}

// UTF-16 units from n little-endian pairs at `at`, cut at a terminator.
std::u16string Utf16At(Input in, size_t at, size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) {
        uint16_t c = 0;
        if (!Get16(in, at + 2 * i, c) || c == 0) break;
        s += static_cast<char16_t>(c);
    }
    return s;
}

}  // namespace

std::string ReadFib(Input word, Fib& fib) {
    uint16_t ident = 0;
    if (!Get16(word, 0, ident) || ident != 0xA5EC) return "the WordDocument stream has no Word file header";
    if (word.size() < kFibUsed) return "the file header ends early";
    Get16(word, 2, fib.nFib);
    if (fib.nFib < 0xC0) return "the document was written by a Word older than Word 97";
    uint16_t flags = 0;
    Get16(word, 0x0A, flags);
    fib.fEncrypted = (flags & 0x0100) != 0;
    fib.fWhichTblStm = (flags & 0x0200) != 0;
    if (fib.fEncrypted) return "the document is encrypted";
    fib.fcMin = At32(word, 0x18);
    fib.ccpText = static_cast<int32_t>(At32(word, 0x4C));
    fib.ccpFtn = static_cast<int32_t>(At32(word, 0x50));
    fib.ccpHdd = static_cast<int32_t>(At32(word, 0x54));
    fib.ccpAtn = static_cast<int32_t>(At32(word, 0x5C));
    fib.ccpEdn = static_cast<int32_t>(At32(word, 0x60));
    fib.ccpTxbx = static_cast<int32_t>(At32(word, 0x64));
    if (fib.ccpText < 0 || fib.ccpFtn < 0 || fib.ccpHdd < 0) return "the text lengths in the file header are damaged";
    const auto pair = [&](size_t at, uint32_t& fc, uint32_t& lcb) {
        fc = At32(word, at);
        lcb = At32(word, at + 4);
    };
    pair(0xA2, fib.fcStshf, fib.lcbStshf);
    pair(0xCA, fib.fcPlcfSed, fib.lcbPlcfSed);
    pair(0xF2, fib.fcPlcfHdd, fib.lcbPlcfHdd);
    pair(0xFA, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx);
    pair(0x102, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    pair(0x112, fib.fcSttbfFfn, fib.lcbSttbfFfn);
    pair(0x192, fib.fcDop, fib.lcbDop);
    pair(0x19A, fib.fcSttbfAssoc, fib.lcbSttbfAssoc);
    pair(0x1A2, fib.fcClx, fib.lcbClx);
    // The list tables are pairs 73 and 74, present when the FIB holds that many pairs; the shape
    // anchors and drawings pairs 40 and 50.
    uint16_t pairs = 0;
    if (Get16(word, 0x98, pairs) && pairs > 50) {
        pair(0x1DA, fib.fcPlcSpaMom, fib.lcbPlcSpaMom);
        pair(0x1E2, fib.fcPlcSpaHdr, fib.lcbPlcSpaHdr);
        pair(0x22A, fib.fcDggInfo, fib.lcbDggInfo);
    }
    if (pairs > 74) {
        pair(0x2E2, fib.fcPlfLst, fib.lcbPlfLst);
        pair(0x2EA, fib.fcPlfLfo, fib.lcbPlfLfo);
    }
    return {};
}

// The table of a (fc, lcb) pair, cut to the table stream; empty when it starts beyond it.
static Input TableOf(const Bytes& table, uint32_t fc, uint32_t lcb) {
    const Input all(table);
    if (fc >= all.size()) return {};
    return all.subspan(fc, std::min<size_t>(lcb, all.size() - fc));
}

void Reader::ReadFontTable() {
    const Input t = TableOf(*table_, fib.fcSttbfFfn, fib.lcbSttbfFfn);
    uint32_t count = 0;
    if (!Get32(t, 0, count)) return;
    size_t at = 4;
    for (uint32_t i = 0; i < count && at < t.size(); ++i) {
        const size_t size = static_cast<size_t>(t[at]) + 1;  // the stored byte is the size minus 1
        const std::optional<Input> ffn = Slice(t, at, size);
        if (!ffn) break;
        fonts.push_back(size > 40 ? Utf16At(*ffn, 40, (size - 40) / 2) : std::u16string());
        at += size;
    }
}

BinTable Reader::ReadBinTable(uint32_t fc, uint32_t lcb) const {
    BinTable bins;
    if (lcb < 4) return bins;
    const Input t = TableOf(*table_, fc, lcb);
    const size_t n = (lcb - 4) / 8;
    if (t.size() < 4 + 8 * n) return bins;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t pn = At32(t, 4 * (n + 1) + 4 * i) & 0xFFFFFF;
        const std::optional<Input> bytes = Slice(*word_, static_cast<size_t>(pn) * 512, 512);
        if (!bytes) break;  // a page beyond the stream ends the table
        bins.pages.emplace_back();
        std::copy(bytes->begin(), bytes->end(), bins.pages.back().begin());
    }
    for (size_t i = 0; i <= bins.pages.size() && !bins.pages.empty(); ++i) bins.fcs.push_back(At32(t, 4 * i));
    return bins;
}

void Reader::ReadSectionTable() {
    if (fib.lcbPlcfSed < 4) return;
    const Input t = TableOf(*table_, fib.fcPlcfSed, fib.lcbPlcfSed);
    const size_t n = (fib.lcbPlcfSed - 4) / 16;
    if (t.size() < 4 * (n + 1) + 12 * n) return;
    for (size_t i = 0; i <= n; ++i) sedCps_.push_back(static_cast<int32_t>(At32(t, 4 * i)));
    for (size_t i = 0; i < n; ++i) sedFcSepx_.push_back(At32(t, 4 * (n + 1) + 12 * i + 2));
}

void Reader::ReadHeaderPlc() {
    const Input t = TableOf(*table_, fib.fcPlcfHdd, fib.lcbPlcfHdd);
    for (size_t i = 0; i < fib.lcbPlcfHdd / 4 && 4 * i + 4 <= t.size(); ++i) hddCps_.push_back(static_cast<int32_t>(At32(t, 4 * i)));
}

constexpr size_t kNoStyle = 0x0FFF;  // istdNil

void Reader::ReadStyleSheet() {
    const Input t = TableOf(*table_, fib.fcStshf, fib.lcbStshf);
    uint16_t cbStshi = 0, cstd = 0, cbBase = 0;
    if (!Get16(t, 0, cbStshi) || !Get16(t, 2, cstd) || !Get16(t, 4, cbBase)) return;
    // Each style's base and property exceptions first: a style may be based on one stored after it
    // (Word's built-in headings keep their low numbers whatever they are based on).
    struct Record {
        bool used = false;
        int stk = 0;
        size_t base = kNoStyle;
        std::array<Input, 2> upx{};
    };
    std::vector<Record> records;
    size_t at = 2 + static_cast<size_t>(cbStshi);
    styles.reserve(cstd);
    records.reserve(cstd);
    for (size_t i = 0; i < cstd; ++i) {
        uint16_t cbStd = 0;
        if (!Get16(t, at, cbStd)) break;
        at += 2;
        const std::optional<Input> std0 = Slice(t, at, cbStd);
        if (!std0) break;
        at += cbStd;
        styles.emplace_back();
        Record& r = records.emplace_back();
        if (cbStd == 0) continue;
        const Input s = *std0;
        uint16_t w1 = 0, w2 = 0;
        Get16(s, 2, w1);
        Get16(s, 4, w2);
        r.used = true;
        r.stk = w1 & 0x0F;
        r.base = w1 >> 4;
        const size_t cupx = w2 & 0x0F;
        styles[i].charStyle = r.stk == 2;
        // The name: a 16-bit length, the UTF-16 units and a terminator.
        size_t p = cbBase;
        uint16_t cch = 0;
        if (!Get16(s, p, cch)) continue;
        p += 2 + 2 * (static_cast<size_t>(cch) + 1);
        for (size_t u = 0; u < cupx && u < r.upx.size(); ++u) {
            if (p % 2) ++p;
            uint16_t cbUpx = 0;
            if (!Get16(s, p, cbUpx)) break;
            const std::optional<Input> upx = Slice(s, p + 2, cbUpx);
            if (!upx) break;
            p += 2 + cbUpx;
            r.upx[u] = *upx;
        }
        if (r.stk == 2) styles[i].chpx.assign(r.upx[0].begin(), r.upx[0].end());
    }
    // Then the properties: the base's (resolved first), changed by the style's own exceptions. A
    // base that leads back to the style, or a chain too long to follow, counts as no base.
    enum : uint8_t { kOpen, kResolving, kDone };
    std::vector<uint8_t> state(styles.size(), kOpen);
    constexpr int kMaxBaseChain = 32;
    auto resolve = [&](auto& self, size_t i, int depth) -> void {
        if (state[i] != kOpen) return;
        state[i] = kResolving;
        const Record& r = records[i];
        const bool hasBase = r.used && r.base < styles.size() && r.base != i;
        if (hasBase && depth < kMaxBaseChain) self(self, r.base, depth + 1);
        pap = Pap{};
        chp = Chp{};
        if (hasBase && state[r.base] == kDone) {
            pap = styles[r.base].pap;
            chp = styles[r.base].chp;
        }
        if (r.stk == 1) {
            if (r.upx[0].size() >= 2) ApplySprms(r.upx[0].subspan(2));
            ApplySprms(r.upx[1]);
        }
        styles[i].pap = pap;
        styles[i].chp = chp;
        state[i] = kDone;
    };
    for (size_t i = 0; i < styles.size(); ++i) resolve(resolve, i, 0);
    pap = Pap{};
    chp = Chp{};
}

void Reader::ReadClx() {
    const Input t = TableOf(*table_, fib.fcClx, fib.lcbClx);
    size_t at = 0;
    while (at < t.size()) {
        const uint8_t kind = t[at];
        if (kind == 1) {
            uint16_t size = 0;
            if (!Get16(t, at + 1, size)) return;
            at += 3 + size;
        } else if (kind == 2) {
            uint32_t size = 0;
            if (!Get32(t, at + 1, size) || size < 4) return;
            const std::optional<Input> plc = Slice(t, at + 5, size);
            if (!plc) return;
            const size_t n = (size - 4) / 12;
            for (size_t i = 0; i <= n; ++i) pieceCps.push_back(static_cast<int32_t>(At32(*plc, 4 * i)));
            for (size_t i = 0; i < n; ++i) pieces.push_back(Piece{At32(*plc, 4 * (n + 1) + 8 * i + 2)});
            return;
        } else {
            ++at;
        }
    }
}

void Reader::ReadLists() {
    // The levels of the list definitions follow the PlfLst in the table stream, outside its
    // stated length: the definitions are read from there to the stream's end.
    const uint32_t rest = fib.lcbPlfLst == 0 ? 0 : UINT32_MAX;
    lists_.Read(TableOf(*table_, fib.fcPlfLst, rest), TableOf(*table_, fib.fcPlfLfo, fib.lcbPlfLfo));
}

void Reader::ReadDop() {
    const Input t = TableOf(*table_, fib.fcDop, fib.lcbDop);
    if (!t.empty()) facingPages = (t[0] & 1) != 0;
    uint16_t tab = 0;
    if (Get16(t, 10, tab) && tab > 0) dxaTab = tab;
}

void Reader::ReadAssociatedStrings() {
    const Input t = TableOf(*table_, fib.fcSttbfAssoc, fib.lcbSttbfAssoc);
    uint16_t first = 0, count = 0, extra = 0;
    if (!Get16(t, 0, first)) return;
    const bool wide = first == 0xFFFF;
    size_t at = 2;
    if (wide) {
        if (!Get16(t, 2, count)) return;
        at = 4;
    } else {
        count = first;
    }
    if (!Get16(t, at, extra)) return;
    at += 2;
    // Entries 2 to 6: title, subject, keywords, comments, author.
    constexpr std::array<int, 7> target{-1, -1, 0, 1, 6, 7, 2};
    for (size_t i = 0; i < count && at < t.size(); ++i) {
        std::u16string s;
        if (wide) {
            uint16_t n = 0;
            if (!Get16(t, at, n) || !Slice(t, at + 2, 2 * static_cast<size_t>(n))) return;
            for (size_t k = 0; k < n; ++k) s += static_cast<char16_t>(t[at + 2 + 2 * k] | t[at + 3 + 2 * k] << 8);
            at += 2 + 2 * static_cast<size_t>(n);
        } else {
            const size_t n = t[at];
            if (!Slice(t, at + 1, n)) return;
            for (size_t k = 0; k < n; ++k) s += static_cast<char16_t>(t[at + 1 + k]);
            at += 1 + n;
        }
        at += extra;
        if (i < target.size() && target[i] >= 0) doc_.DokumentProps[static_cast<size_t>(target[i])] = s;
    }
}

}  // namespace halvora::word::doc
