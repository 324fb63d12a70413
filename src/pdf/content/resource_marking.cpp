// The resource marking of form XObject content. A lexer of its own reads the content, so the
// document's lexer, which the interpreter may be using, is not touched.
#include "pdf/content/resource_marking.h"

#include "model/document_state.h"
#include "foundation/utf.h"

#include <array>
#include <string>
#include <string_view>

namespace halvora {

namespace {

void MarkUsed(DocumentState& doc, const std::string& token) {
    if (token.empty() || token[0] != '/') return;
    const std::u16string name = Latin1ToUtf16(token);
    for (TRessEntry& e : doc.merging.ress) {
        if (e.newname == name || e.oldname == name) e.usedforsaving = true;
    }
}

bool IsWhite(uint8_t c) { return c == 13 || c == 10 || c == ' ' || c == 0; }

// From just after "ID": past the "EI" that ends the data. The data ends at "EI" followed by
// white space or 0, or by a form feed when white space stands before the "E".
void SkipInlineImageData(FileBuffer& lexer) {
    const int32_t start = lexer.GetLexPos();
    for (int32_t p = start; p + 1 < lexer.flen; ++p) {
        if (lexer.fi[p] != 'E' || lexer.fi[p + 1] != 'I') continue;
        const uint8_t after = p + 2 < lexer.flen ? lexer.fi[p + 2] : 0;
        const bool whitebefore = p > start && IsWhite(lexer.fi[p - 1]) && lexer.fi[p - 1] != 0;
        if (IsWhite(after) || (after == 12 && whitebefore)) {
            lexer.SetLexPos(p + 2);
            return;
        }
    }
    lexer.SetLexPos(lexer.flen);
}

bool MarksOperand(std::string_view op) {
    static constexpr std::array<std::string_view, 7> kOps = {"Do", "gs", "sh", "scn", "SCN", "cs", "CS"};
    for (const std::string_view o : kOps) {
        if (o == op) return true;
    }
    return false;
}

}  // namespace

std::set<std::string> ResourceNamesUsed(const uint8_t* s, int32_t len) {
    std::set<std::string> names;
    if (s == nullptr || len <= 0) return names;
    auto use = [&names](const std::string& token) {
        if (!token.empty() && token[0] == '/') names.insert(token);
    };
    FileBuffer lexer;
    lexer.Point(s, len);
    std::string prev2, prev1;
    while (lexer.GetLexPos() < lexer.flen) {
        const int32_t before = lexer.GetLexPos();
        std::string token = lexer.ReadToken();
        if (lexer.GetLexPos() <= before) break;  // no progress: the content ends here
        if (token == "ID") {
            SkipInlineImageData(lexer);
            prev2 = prev1;
            prev1 = token;
            continue;
        }
        if (prev1 == "/CS" || prev1 == "/ColorSpace") use(token);
        if (token == "Tf") use(prev2);
        if (MarksOperand(token)) use(prev1);
        prev2 = std::move(prev1);
        prev1 = std::move(token);
    }
    return names;
}

void ActivateRessourcenForSaveing(DocumentState& doc, const uint8_t* s, int32_t len) {
    for (const std::string& name : ResourceNamesUsed(s, len)) MarkUsed(doc, name);
}

}  // namespace halvora
