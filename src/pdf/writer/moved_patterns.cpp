// The copies of moved patterns in a save.
#include "pdf/writer/moved_patterns.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/pattern_record.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/shared_resources.h"
#include "pdf/writer/token_tree.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace halvora {

namespace {

// The stream data after the dictionary that starts at pos, when its length leads to "endstream".
std::optional<std::string_view> MovedPatternStreamData(FileBuffer& fb, int32_t pos, int32_t length) {
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    int depth = 0;
    bool closed = false;
    while (fb.GetLexPos() < fb.flen) {
        const int32_t before = fb.GetLexPos();
        const std::string t = fb.ReadToken();
        if (fb.GetLexPos() <= before || t.empty()) break;
        if (t == "<<") ++depth;
        if (t == ">>" && --depth == 0) {
            closed = true;
            break;
        }
    }
    const bool stream = closed && fb.ReadToken() == "stream";
    const int32_t data = fb.GetLexPos();
    fb.SetLexPos(saved);
    if (!stream || length < 0 || data < 0 || int64_t{data} + length > fb.flen) return std::nullopt;
    int64_t after = int64_t{data} + length;
    while (after < fb.flen && std::isspace(fb.fi[after])) ++after;
    constexpr std::string_view kEnd = "endstream";
    if (after + static_cast<int64_t>(kEnd.size()) > fb.flen ||
        std::string_view(reinterpret_cast<const char*>(fb.fi) + after, kEnd.size()) != kEnd) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(fb.fi) + data, static_cast<size_t>(length));
}

// Whether the save writes the copy: the new content of a changed page names it.
bool MovedPatternWritten(const TPatternRec& p, const std::set<std::string>& used) {
    return IsMovedPattern(p) && used.count(Utf16ToLatin1(p.name)) > 0;
}

// The resource names the new content of the changed pages uses.
std::set<std::string> MovedPatternNamesUsed(const DocumentState& doc, SaveInProgress& save) {
    std::set<std::string> used;
    for (const TPageRec& page : doc.pages) {
        if (page.deleted || !PageContentChanged(doc, page)) continue;
        const std::set<std::string>& names = ContentResourceNames(doc, save, page);
        used.insert(names.begin(), names.end());
    }
    return used;
}

}  // namespace

bool IsMovedPattern(const TPatternRec& pattern) {
    const std::u16string_view name = pattern.name;
    if (name.size() <= kMovedPatternPrefix.size()) return false;
    for (size_t i = 0; i < kMovedPatternPrefix.size(); ++i) {
        if (name[i] != static_cast<char16_t>(kMovedPatternPrefix[i])) return false;
    }
    return true;
}

std::optional<std::string> MovedPatternBody(DocumentState& doc, const TPatternRec& pattern) {
    if (pattern.pos <= 0 || pattern.pos >= doc.fb.flen) return std::nullopt;
    const std::vector<std::string> tokens = ValueTokensAt(doc.fb, pattern.pos);
    size_t from = 0;
    const TokenNode dict = ParseTokenValue(tokens, from);
    if (dict.kind != TokenNode::Kind::Dictionary) return std::nullopt;
    std::string body = "\r<<";
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        if (key.tokens.size() == 1 && (key.tokens[0] == "/Matrix" || key.tokens[0] == "/Length")) continue;
        body += ' ';
        AppendTokenText(key, body);
        body += ' ';
        AppendTokenText(dict.items[i + 1], body);
    }
    body += " /Matrix [";
    for (size_t i = 0; i < pattern.matrix.size(); ++i) body += (i ? " " : "") + FloatToStrPlain(pattern.matrix[i]);
    body += "]";
    if (pattern.patterntype != kTilingPattern) return body + " >>\r";
    const std::optional<std::string_view> data = MovedPatternStreamData(doc.fb, pattern.pos, pattern.len);
    if (!data) return std::nullopt;
    return body + " /Length " + std::to_string(data->size()) + " >>\rstream\r\n" + std::string(*data) + "\r\nendstream\r";
}

void ReserveMovedPatterns(DocumentState& doc, SaveInProgress& save) {
    if (std::none_of(doc.patterns.begin(), doc.patterns.end(), IsMovedPattern)) return;
    const std::set<std::string> used = MovedPatternNamesUsed(doc, save);
    for (const TPatternRec& p : doc.patterns) {
        if (!MovedPatternWritten(p, used)) continue;
        if (!save.patternres.empty()) save.patternres += ' ';
        save.patternres += Utf16ToLatin1(p.name) + " " + std::to_string(save.Reserve()) + " 0 R";
    }
}

void WriteMovedPatterns(DocumentState& doc, SaveInProgress& save) {
    if (std::none_of(doc.patterns.begin(), doc.patterns.end(), IsMovedPattern)) return;
    // The same patterns in the same order as reserved: nothing changes the pages between the passes.
    const std::set<std::string> used = MovedPatternNamesUsed(doc, save);
    for (const TPatternRec& p : doc.patterns) {
        if (!MovedPatternWritten(p, used)) continue;
        const std::optional<std::string> body = MovedPatternBody(doc, p);
        save.OpenObject();
        if (!body) {
            // The move checked that the copy can be made; should it fail now, the save fails
            // rather than leave a number without its object.
            save.failed = true;
            save.failure = u"a moved pattern could not be copied";
            save.WritePDFLine("<< >>");
        } else {
            save.Write(*body);
        }
        save.WritePDFLine("endobj");
    }
}

}  // namespace halvora
