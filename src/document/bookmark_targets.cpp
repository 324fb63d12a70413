// Destination and action texts read with the document's lexer, which is pointed at the text and
// given back its own buffer and position afterwards.
#include "document/bookmark_targets.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <set>
#include <string>

namespace halvora {

namespace {

// Tokens of one text; empty once the text is used up.
class TextTokens {
public:
    TextTokens(FileBuffer& fb, std::u16string_view text)
        : bytes_(Utf16ToLatin1(text)),
          redirect_(fb, reinterpret_cast<const uint8_t*>(bytes_.data()), static_cast<int32_t>(bytes_.size())),
          fb_(fb) {}
    bool AtEnd() const { return fb_.GetLexPos() > fb_.flen; }
    std::string Next() { return AtEnd() ? std::string() : fb_.ReadToken(); }

private:
    std::string bytes_;
    LexerRedirect redirect_;
    FileBuffer& fb_;
};

bool ToFloat(const std::string& token, float& value) {
    try {
        value = static_cast<float>(StrToFloatChecked(token, 0));
        return true;
    } catch (const StrToFloatError&) {
        return false;
    }
}

// The page array "[ n g R /Fit ..." after its bracket.
void ParsePageArray(DocumentState& doc, TextTokens& tokens, LinkTarget& t) {
    const std::string n = tokens.Next(), g = tokens.Next(), r = tokens.Next();
    int32_t obj = 0, gen = 0;
    if (r != "R" || !TokenToInt(n, obj) || !TokenToInt(g, gen)) return;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        if (page.obj != obj || page.gen != gen) continue;
        float xp = 0, yp = 0;
        if (tokens.Next() == "/XYZ") {
            const std::string x = tokens.Next(), y = tokens.Next();
            float yv = 0;
            if (x != "null" && !ToFloat(x, xp)) return;
            if (y != "null" && !ToFloat(y, yv)) return;
            yp = page.pagebox.y2 - yv;
        }
        t.seite = static_cast<int32_t>(i) + 1;
        t.xp = xp;
        t.yp = yp;
        t.found = true;
        return;
    }
}

void ParseDestText(DocumentState& doc, std::u16string_view text, LinkTarget& t, std::set<std::u16string>& visited) {
    std::u16string named;
    {
        TextTokens tokens(doc.fb, text);
        const std::string key = tokens.Next();
        if (key != "/Dest" && key != "/D") return;
        const std::string v = tokens.Next();
        if (v == "[") {
            ParsePageArray(doc, tokens, t);
            return;
        }
        if (v.empty() || (v[0] != '(' && v[0] != '<')) return;
        named = Latin1ToUtf16(v);
    }
    // A name met before would start the same chain again.
    if (!visited.insert(named).second) return;
    for (const TDestName& d : doc.nametrees.DestNames) {
        if (d.name != named) continue;
        if (d.dest) ParseDestText(doc, *d.dest, t, visited);
        return;
    }
}

// The entries of an action dictionary that the resolvers use.
struct ActionEntries {
    std::string s, uri, f, g, d;
};

bool ReadActionEntries(DocumentState& doc, std::u16string_view text, ActionEntries& a) {
    TextTokens tokens(doc.fb, text);
    if (tokens.Next() != "/A" || tokens.Next() != "<<") return false;
    int32_t depth = 1;
    std::string previous = "/A";
    while (!tokens.AtEnd()) {
        std::string token = tokens.Next();
        if (token == "<<") ++depth;
        if (token == ">>" && --depth == 0) break;
        if (previous == "/S") {
            a.s = token;
        } else if (previous == "/URI") {
            a.uri = token;
        } else if (previous == "/F") {
            a.f = token;
            a.g = tokens.Next();
        } else if (previous == "/D") {
            a.d = "/D " + token;
            if (token == "[") {
                while (!tokens.AtEnd()) {
                    const std::string more = tokens.Next();
                    a.d += " " + more;
                    if (more == "]") break;
                }
            }
        }
        previous = std::move(token);
    }
    return true;
}

// The /F entry of the file dictionary obj gen (a launch target); empty when there is none.
std::string LaunchFileOf(DocumentState& doc, int32_t obj, int32_t gen) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    std::string file;
    if (findobjstart(doc, obj, gen)) {
        // The document's own parsed-object stack may be in use by the caller.
        ParsedObjectStack own;
        VisitDictionaryEntries(own, fb, [&](const TDirEntry& e) {
            if (e.tokens.size() >= 2 && e.tokens[0] == "/F") file = UnwrapLiteralString(e.tokens[1]);
        });
    }
    fb.SetLexPos(saved);
    return file;
}

}  // namespace

void ParseDest(DocumentState& doc, std::u16string_view desttoparse, LinkTarget& t) {
    std::set<std::u16string> visited;
    ParseDestText(doc, desttoparse, t, visited);
}

void ParseAction(DocumentState& doc, std::u16string_view desttoparse, LinkTarget& t) {
    ActionEntries a;
    if (!ReadActionEntries(doc, desttoparse, a)) return;
    if (a.s == "/GoTo" && !a.d.empty()) {
        ParseDest(doc, Latin1ToUtf16(a.d), t);
        t.kind = 0;
    } else if (a.s == "/URI" && !a.uri.empty()) {
        t.found = true;
        t.execute = UnwrapLiteralString(a.uri);
        t.kind = 1;
    } else if (a.s == "/Launch" && !a.f.empty()) {
        int32_t obj = 0, gen = 0;
        if (TokenToInt(a.f, obj) && TokenToInt(a.g, gen)) {
            const std::string file = LaunchFileOf(doc, obj, gen);
            if (file.empty()) return;
            t.execute = file;
        } else {
            t.execute = UnwrapLiteralString(a.f);
        }
        t.found = true;
        t.kind = 1;
    }
}

void ParseBookMark(DocumentState& doc, const TBookData* book0, LinkTarget& t) {
    if (book0 == nullptr) return;
    t.found = false;
    if (book0->gotopage) {
        t.seite = book0->pagenr;
        t.xp = book0->xp;
        t.yp = book0->yp;
        t.found = true;
    } else if (!book0->a.empty()) {
        ParseAction(doc, book0->a, t);
        if (t.kind != 0) t.found = false;
    } else if (!book0->dest.empty()) {
        ParseDest(doc, book0->dest, t);
    }
}

}  // namespace halvora
