// Reading the classic cross-reference sections and their trailers along the /Prev chain, newest
// section first, so that the newest entry of every object and the newest /Root, /Info and
// /Encrypt win.
#include "pdf/file/xref_table.h"

#include "model/document_state.h"
#include "model/token_view.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace halvora {

namespace {

bool InsideBuffer(const FileBuffer& fb, int64_t p) { return p >= 0 && p < fb.flen; }

// The offset and generation of a row as writers lay it out, "0000012345 00000 n", read from its
// bytes: the values, and the lexer left on the type, of reading the two numbers as tokens (an
// offset past the int32 range is 0). False, with the lexer unmoved, for any other row.
bool ReadRowNumbers(FileBuffer& fb, int32_t& offset, int32_t& generation) {
    const int32_t p = fb.fpos;
    if (p < 0 || int64_t{p} + 18 >= fb.flen) return false;
    const uint8_t* row = fb.fi + p;
    const auto digits = [row](int from, int n, int64_t& value) {
        for (int k = from; k < from + n; ++k) {
            if (row[k] < '0' || row[k] > '9') return false;
            value = value * 10 + (row[k] - '0');
        }
        return true;
    };
    int64_t o = 0, g = 0;
    if (!digits(0, 10, o) || row[10] != ' ' || !digits(11, 5, g) || row[16] != ' ') return false;
    if (row[17] != 'n' && row[17] != 'f') return false;
    offset = o <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(o) : 0;
    generation = static_cast<int32_t>(g);
    fb.fpos = p + 17;
    return true;
}

// Reads the rows of one subsection. Rows of numbers the table cannot hold are read and dropped
// so that the lexer stays in step with the rows.
void ReadSubsection(FileBuffer& fb, XRefState& x, int32_t first, int32_t count) {
    const int64_t end = int64_t(first) + count;
    // A table holds a row for every object of the file: its tokens are read as views, and a
    // number that does not convert counts as 0, as ReadIntToken gives it.
    std::string scratch;
    const auto number = [&fb, &scratch] {
        int32_t v = 0;
        return TokenToInt(ReadTokenView(fb, scratch), v) ? v : 0;
    };
    for (int64_t i = first; i < end; ++i) {
        if (fb.GetLexPos() > fb.flen) return;
        int32_t offset = 0;
        int32_t generation = 0;
        if (!ReadRowNumbers(fb, offset, generation)) {
            offset = number();
            generation = number();
        }
        const std::string_view type = ReadTokenView(fb, scratch);
        if (i < 0 || i > kMaxObjectNumber) continue;
        x.Grow(i + 1);
        TXRefEntry& e = x.objs[static_cast<size_t>(i)];
        if (e.defined) {
            if (e.listedfree && type != "f" && offset > 0) e.freed = true;
            continue;
        }
        e.defined = true;
        e.listedfree = type == "f";
        e.generation = generation;
        // A negative offset is damage: leave the object to the scan of the whole file.
        e.inuse = type != "f" && offset >= 0;
        e.offset = offset >= 0 ? offset : 0;
    }
}

// Sets obj and gen from tokens 1 and 2 of a reference entry; false when they do not convert.
bool TakeReference(const std::vector<std::string>& tokens, int32_t& obj, int32_t& gen) {
    int32_t o = 0, g = 0;
    if (!TokenToInt(tokens[1], o) || !TokenToInt(tokens[2], g) || o < 0) return false;
    obj = o;
    gen = g;
    return true;
}

void TakeTrailerEntry(XRefState& x, const std::vector<std::string>& t) {
    const std::string& key = t[0];
    const bool reference = t.size() >= 4 && t[3] == "R";
    if (key == "/Root" && reference && !x.rootsetted) {
        if (TakeReference(t, x.rootobj, x.rootgen)) x.rootsetted = true;
    } else if (key == "/Encrypt" && t.size() >= 4 && !x.encryptsetted) {
        x.encryptsetted = true;
        if (reference) TakeReference(t, x.eobj, x.egen);
    } else if (key == "/Info" && reference && !x.infosetted) {
        if (TakeReference(t, x.infoobj, x.infogen)) x.infosetted = true;
    } else if (key == "/XRefStm") {
        x.xrefstmsetted = true;
    } else if (key == "/Prev" && t.size() >= 2) {
        int32_t prev = 0;
        if (TokenToInt(t[1], prev)) {
            x.trailerprev = prev;
            x.trailerprevsetted = true;
        }
    }
}

// Start positions of every raw word "xref" in the file, in file order.
std::vector<int32_t> FindXRefWords(FileBuffer& fb) {
    std::vector<int32_t> found;
    fb.SetLexPos(0);
    while (fb.GetLexPos() < fb.flen) {
        const int32_t start = fb.GetLexPos();
        if (fb.ReadRawWord() == "xref") found.push_back(start);
    }
    return found;
}

// The "xref" word nearest to p; the earlier one on a tie. -1 when there is none.
int32_t NearestXRefWord(const std::vector<int32_t>& words, int64_t p) {
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (const int32_t w : words) {
        const int64_t d = std::llabs(int64_t(w) - p);
        if (best < 0 || d < bestDistance) {
            best = w;
            bestDistance = d;
        }
    }
    return best;
}

// Looks for "xref" among the four tokens at p; on success returns where the keyword began and
// leaves the lexer after it, otherwise -1.
int32_t XRefKeywordNear(FileBuffer& fb, int64_t p) {
    if (!InsideBuffer(fb, p)) return -1;
    fb.SetLexPos(static_cast<int32_t>(p));
    for (int k = 0; k < 4; ++k) {
        const int32_t start = fb.GetLexPos();
        if (fb.ReadToken() == "xref") return start;
    }
    return -1;
}

}  // namespace

void ReadXRefSection(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    std::string t = fb.ReadToken();
    if (t != "trailer") {
        int32_t first = 0;
        if (!TokenToInt(t, first)) first = 0;
        int32_t count = fb.ReadIntToken();
        for (;;) {
            ReadSubsection(fb, x, first, count);
            t = fb.ReadToken();
            if (!t.empty() && t[0] == '%') t = fb.ReadToken();
            if (t == "trailer" || fb.GetLexPos() > fb.flen) break;
            int32_t next = 0;
            if (TokenToInt(t, next)) {
                first = next;
                count = fb.ReadIntToken();
            }
        }
    }
    if (t == "trailer") {
        ReadTrailer(doc);
    } else {
        doc.parse.er = true;
    }
}

void ReadTrailer(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    ParsedObjectStack& parse = doc.parse;
    x.trailerpos = fb.GetLexPos();
    x.trailerprevsetted = false;
    const uint32_t before = parse.dirs.count;
    parse.ParseDictionary(fb);
    for (uint32_t k = before; k < parse.dirs.count; ++k) {
        const std::vector<std::string>& tokens = parse.dirs[k].tokens;
        if (!tokens.empty()) TakeTrailerEntry(x, tokens);
    }
    parse.FreeParsedObject();
}

void ReadXRefChain(DocumentState& doc, int32_t p) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    std::unordered_set<int64_t> visited;   // positions the chain was sent to
    std::unordered_set<int32_t> sections;  // "xref" keywords already read
    std::vector<int32_t> words;
    bool wordsScanned = false;
    int64_t pos = p;
    for (;;) {
        visited.insert(pos);
        int32_t keyword = XRefKeywordNear(fb, pos);
        if (keyword < 0) {
            if (!wordsScanned) {
                words = FindXRefWords(fb);
                wordsScanned = true;
            }
            keyword = NearestXRefWord(words, pos);
            if (keyword < 0) {
                doc.parse.er = true;
                return;
            }
            fb.SetLexPos(keyword);
            fb.ReadToken();
        }
        // A chain that comes back to a section it has read is a loop.
        if (!sections.insert(keyword).second) return;
        ReadXRefSection(doc);
        if (doc.parse.er || !x.trailerprevsetted) return;
        const int64_t prev = x.trailerprev;
        if (visited.count(prev) != 0 || !InsideBuffer(fb, prev)) return;
        pos = prev;
    }
}

}  // namespace halvora
