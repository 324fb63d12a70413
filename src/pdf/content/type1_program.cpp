/*
 * Takes an embedded Type 1 program apart and writes it again with one glyph more. Read splits the
 * data after eexec, decrypts the private part and notes offsets into the two strings it keeps.
 * WithGlyph splices new text into copies at those offsets, encrypts again and appends a fresh
 * trailer. The offsets hold only for the strings as Read left them, so neither may change
 * afterwards. Type1Lengths needs no parsed program: it measures finished data, such as the result
 * of WithGlyph.
 */
#include "pdf/content/type1_program.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace halvora {

namespace {

constexpr uint16_t kEexecKey = 55665, kCharstringKey = 4330;

// The trailer written after the encrypted part: 512 zeros and cleartomark.
std::string Trailer() {
    // One line end, eight lines of 65 bytes and a last line of 12 make 533 bytes. Type1Lengths
    // compares against this exact string.
    std::string t = "\n";
    for (int i = 0; i < 8; ++i) t += std::string(64, '0') + "\n";
    return t + "cleartomark\n";
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }
bool Delimiter(char c) { return Blank(c) || c == '/' || c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')' || c == '<' || c == '>'; }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The key r moves on with the cipher byte, which is the input here and the output in Encrypt, so
// both pass through the same key sequence and undo each other. The random leading bytes stay in
// the result.
std::string Decrypt(std::string_view in, uint16_t r) {
    std::string out(in.size(), '\0');
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<uint8_t>(in[i]);
        out[i] = static_cast<char>(c ^ (r >> 8));
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    }
    return out;
}

std::string Encrypt(std::string_view in, uint16_t r) {
    std::string out(in.size(), '\0');
    for (size_t i = 0; i < in.size(); ++i) {
        // c is already the encrypted byte; feeding the plain one into r would break the match with
        // Decrypt.
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(in[i]) ^ (r >> 8));
        out[i] = static_cast<char>(c);
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    }
    return out;
}

// Where the clear text ends: after "eexec" and the one line end or blank that follows it.
std::optional<size_t> ClearTextEnd(std::string_view text) {
    const size_t e = text.find("eexec");
    if (e == std::string_view::npos) return std::nullopt;
    size_t at = e + 5;
    // A CR LF pair counts as one line end. Taking the CR alone would leave the LF as the first
    // encrypted byte and put the key sequence out of step.
    if (text.substr(at, 2) == "\r\n") return at + 2;
    if (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ' ' || text[at] == '\t')) return at + 1;
    return at;
}

size_t SkipBlanks(std::string_view s, size_t at) {
    while (at < s.size() && Blank(s[at])) ++at;
    return at;
}

size_t TokenEnd(std::string_view s, size_t at) {
    while (at < s.size() && !Delimiter(s[at])) ++at;
    return at;
}

// to ends behind the sign and digits even when nothing is returned. At most nine characters, sign
// included, are accepted, which fits a 32-bit long: 999999999 passes, 1000000000 does not.
std::optional<long> IntegerAt(std::string_view s, size_t from, size_t& to) {
    to = from;
    if (to < s.size() && s[to] == '-') ++to;
    while (to < s.size() && s[to] >= '0' && s[to] <= '9') ++to;
    if (to == from || (s[from] == '-' && to == from + 1) || to - from > 9) return std::nullopt;
    return std::strtol(std::string(s.substr(from, to - from)).c_str(), nullptr, 10);
}

// A token of its own: not a part of a longer name.
size_t FindToken(std::string_view s, std::string_view token, size_t from, size_t to) {
    // The limit bounds where a match begins, not where it ends. A hit inside a longer name, such
    // as def in undef, is passed over.
    for (size_t at = s.find(token, from); at != std::string_view::npos && at < to; at = s.find(token, at + 1)) {
        const bool before = at == 0 || Delimiter(s[at - 1]);
        const bool after = at + token.size() >= s.size() || Delimiter(s[at + token.size()]);
        if (before && after) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<Type1Program> Type1Program::Read(std::span<const uint8_t> data) {
    if (data.empty() || data[0] == 0x80) return std::nullopt;  // PFB segments are not a PDF font file
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const std::optional<size_t> clearend = ClearTextEnd(text);
    if (!clearend) return std::nullopt;
    Type1Program p;
    p.clear_ = std::string(text.substr(0, *clearend));
    std::string cipher;
    const std::string_view rest = text.substr(*clearend);
    // Four hex digits at the start mean the hex form, since the Type 1 format bars a binary part
    // from beginning that way. WithGlyph writes binary in either case.
    const bool hex = rest.size() >= 4 && std::all_of(rest.begin(), rest.begin() + 4, [](char c) { return Hex(c) >= 0; });
    if (hex) {
        int high = -1;
        for (const char c : rest) {
            if (Blank(c)) continue;
            const int v = Hex(c);
            // The trailer's zeros are hex digits too and are decoded with the rest; the cut after
            // closefile drops them. A single digit left over at the end is ignored.
            if (v < 0) break;
            if (high < 0) {
                high = v;
            } else {
                cipher.push_back(static_cast<char>(high << 4 | v));
                high = -1;
            }
        }
    } else {
        cipher = std::string(rest);
    }
    const std::string plain = Decrypt(cipher, kEexecKey);
    // The search starts behind the four random leading bytes. What follows closefile and one blank
    // is cut off, as it may be trailer run through the cipher. The leading bytes are kept, so
    // encrypting again gives the same bytes up to the first change.
    size_t end = FindToken(plain, "closefile", 4, plain.size());
    if (end == std::string::npos) return std::nullopt;
    end += 9;
    if (end < plain.size() && Blank(plain[end])) ++end;
    p.private_ = plain.substr(0, end);
    const std::string_view priv = p.private_;

    if (const size_t at = FindToken(priv, "/lenIV", 0, priv.size()); at != std::string_view::npos) {
        size_t to = 0;
        const std::optional<long> v = IntegerAt(priv, SkipBlanks(priv, at + 6), to);
        // A negative lenIV is accepted and means charstrings without encryption; WithGlyph then
        // writes the new one plain.
        if (!v || *v > 64) return std::nullopt;
        p.leniv_ = static_cast<int32_t>(*v);
    }
    const size_t cs = FindToken(priv, "/CharStrings", 0, priv.size());
    if (cs == std::string_view::npos) return std::nullopt;
    // countfrom_ and countto_ enclose the digits of the dictionary size, which WithGlyph replaces.
    p.countfrom_ = SkipBlanks(priv, cs + 12);
    const std::optional<long> count = IntegerAt(priv, p.countfrom_, p.countto_);
    if (!count || *count < 0) return std::nullopt;
    p.charstringscount_ = static_cast<size_t>(*count);
    const size_t begin = FindToken(priv, "begin", p.countto_, priv.size());
    if (begin == std::string_view::npos) return std::nullopt;
    // The entries: /name length RD <bytes> ND, up to the dictionary's "end".
    for (size_t at = SkipBlanks(priv, begin + 5);; at = SkipBlanks(priv, at)) {
        if (at >= priv.size()) return std::nullopt;
        if (priv.substr(at, 3) == "end" && (at + 3 >= priv.size() || Delimiter(priv[at + 3]))) {
            p.charstringsend_ = at;
            break;
        }
        if (priv[at] != '/') return std::nullopt;
        const size_t nameend = TokenEnd(priv, at + 1);
        std::string name(priv.substr(at + 1, nameend - at - 1));
        size_t to = 0;
        const std::optional<long> length = IntegerAt(priv, SkipBlanks(priv, nameend), to);
        const size_t rd = SkipBlanks(priv, to), rdend = TokenEnd(priv, rd);
        // Exactly one byte stands between the RD token and the data. The length carries the walk
        // over the binary bytes, so a slash or "end" among them is not taken for syntax.
        if (!length || *length < 0 || rdend == rd || rdend + 1 + static_cast<size_t>(*length) > priv.size()) return std::nullopt;
        size_t after = rdend + 1 + static_cast<size_t>(*length);
        // What closes the entry ("ND", "|-", "noaccess def"): up to the next name or "end".
        size_t next = SkipBlanks(priv, after);
        while (next < priv.size() && priv[next] != '/' && !(priv.substr(next, 3) == "end" && (next + 3 >= priv.size() || Delimiter(priv[next + 3])))) {
            // TokenEnd does not move when it stands on a delimiter such as a brace, so at least
            // one character is stepped over and the loop cannot stall.
            next = SkipBlanks(priv, std::max(TokenEnd(priv, next), next + 1));
        }
        // The first entry shows what this program calls its two operators, RD and ND or perhaps -|
        // and |-. The new entry must use the same names, because the program defines them itself.
        if (p.glyphnames_.empty()) {
            p.rd_ = std::string(priv.substr(rd, rdend - rd));
            std::string nd(priv.substr(after, next - after));
            while (!nd.empty() && Blank(nd.front())) nd.erase(nd.begin());
            while (!nd.empty() && Blank(nd.back())) nd.pop_back();
            if (nd.empty()) return std::nullopt;
            p.nd_ = nd;
        }
        p.glyphnames_.push_back(std::move(name));
        at = next;
    }

    // The clear text: the font matrix and an encoding array of the program's own.
    const std::string_view clear = p.clear_;
    if (const size_t m = FindToken(clear, "/FontMatrix", 0, clear.size()); m != std::string_view::npos) {
        const size_t open = clear.find_first_of("[{", m);
        if (open == std::string_view::npos) return std::nullopt;
        // strtod needs a terminated string, hence the copy. A first number of 0.001 gives 1000
        // units per em; results outside 16 to 16384 are refused, and the negated test refuses NaN
        // as well.
        const double a = std::strtod(std::string(clear.substr(open + 1, 32)).c_str(), nullptr);
        if (!(std::fabs(a) >= 1.0 / 16384 && std::fabs(a) <= 1.0 / 16)) return std::nullopt;
        p.unitsperem_ = 1.0 / std::fabs(a);
    }
    if (const size_t enc = FindToken(clear, "/Encoding", 0, clear.size()); enc != std::string_view::npos) {
        const size_t value = SkipBlanks(clear, enc + 9);
        size_t to = 0;
        // An array begins with its size, as in "256 array". With StandardEncoding there is no
        // number, encodingend_ stays 0 and HasOwnEncoding is false.
        if (IntegerAt(clear, value, to)) {
            const size_t def = FindToken(clear, "def", to, clear.size());
            if (def == std::string_view::npos) return std::nullopt;
            const size_t readonly = clear.rfind("readonly", def);
            // readonly counts only when it stands behind the array size and directly before def;
            // the new dup line must then go in front of both.
            p.encodingend_ = readonly != std::string_view::npos && readonly > to && SkipBlanks(clear, readonly + 8) == def ? readonly : def;
            for (size_t d = FindToken(clear, "dup", to, p.encodingend_); d != std::string_view::npos;
                 d = FindToken(clear, "dup", d + 3, p.encodingend_)) {
                size_t codeend = 0;
                if (const std::optional<long> c = IntegerAt(clear, SkipBlanks(clear, d + 3), codeend); c && *c >= 0 && *c < 256) {
                    p.codes_.push_back(static_cast<uint8_t>(*c));
                }
            }
        }
    }
    return p;
}

std::optional<std::vector<uint8_t>> Type1Program::WithGlyph(const std::string& name, const GlyphOutline& outline,
                                                            std::optional<uint8_t> code) const {
    if (name.empty() || std::find(glyphnames_.begin(), glyphnames_.end(), name) != glyphnames_.end()) return std::nullopt;
    for (const char c : name) {
        // A blank or delimiter would end the name early in the written program.
        if (Delimiter(c)) return std::nullopt;
    }
    std::string clear = clear_;
    if (code) {
        if (!HasOwnEncoding() || std::find(codes_.begin(), codes_.end(), *code) != codes_.end()) return std::nullopt;
        // The insertion shifts no other offset in use: the remaining ones point into private_.
        clear.insert(encodingend_, "dup " + std::to_string(*code) + " /" + name + " put\n");
    }
    const std::vector<uint8_t> charstring = Type1Charstring(outline);
    std::string glyph(charstring.begin(), charstring.end());
    // The zero bytes in front are the leading bytes a reader drops after decrypting. They count in
    // the entry's length: with lenIV 4, a charstring of 20 bytes is written as 24.
    if (leniv_ >= 0) glyph = Encrypt(std::string(static_cast<size_t>(leniv_), '\0') + glyph, kCharstringKey);
    const std::string entry = "/" + name + " " + std::to_string(glyph.size()) + " " + rd_ + " " + glyph + " " + nd_ + "\n";
    // The declared size may exceed the number of entries and is raised only when needed: with
    // three entries, 3 becomes 4 and 10 stays 10.
    const size_t capacity = std::max(charstringscount_, glyphnames_.size() + 1);
    std::string priv = private_.substr(0, countfrom_) + std::to_string(capacity) +
                       private_.substr(countto_, charstringsend_ - countto_) + entry + private_.substr(charstringsend_);
    const std::string out = clear + Encrypt(priv, kEexecKey) + Trailer();
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::optional<std::array<size_t, 3>> Type1Lengths(std::span<const uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const std::optional<size_t> clearend = ClearTextEnd(text);
    if (!clearend) return std::nullopt;
    size_t trailer = text.size();
    // The exact trailer is tried first, since the last encrypted byte can happen to equal a zero
    // digit or a blank.
    if (const std::string t = Trailer(); text.size() >= *clearend + t.size() && text.ends_with(t)) {
        trailer = text.size() - t.size();
    } else if (const size_t mark = text.rfind("cleartomark"); mark != std::string_view::npos && mark >= *clearend) {
        trailer = mark;
        while (trailer > *clearend && (text[trailer - 1] == '0' || Blank(text[trailer - 1]))) --trailer;
    }
    // The three add up to the size of the data; without cleartomark the third is 0.
    return std::array<size_t, 3>{*clearend, trailer - *clearend, text.size() - trailer};
}

}  // namespace halvora
