// The save's appearance of a changed field, made ready for the view.
#include "annotations/field_appearance_preview.h"

#include "annotations/appearance_reading.h"
#include "annotations/render_appearances.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/file/object_lookup.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

namespace {

bool PreviewBlank(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\f' || c == 0; }
bool PreviewDelimiter(char16_t c) {
    return c == u'(' || c == u')' || c == u'<' || c == u'>' || c == u'[' || c == u']' || c == u'{' || c == u'}' ||
           c == u'/' || c == u'%';
}

// The tokens of a short dictionary text: names, numbers, "<<", ">>" and single delimiters.
std::vector<std::u16string> PreviewTokens(std::u16string_view s) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < s.size();) {
        if (PreviewBlank(s[i])) {
            ++i;
            continue;
        }
        if ((s[i] == u'<' || s[i] == u'>') && i + 1 < s.size() && s[i + 1] == s[i]) {
            out.emplace_back(s.substr(i, 2));
            i += 2;
            continue;
        }
        size_t end = i + 1;
        if (s[i] == u'/' || !PreviewDelimiter(s[i])) {
            while (end < s.size() && !PreviewBlank(s[end]) && !PreviewDelimiter(s[end])) ++end;
        }
        out.emplace_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

struct FontResource {
    std::u16string name;
    int32_t obj = 0, gen = 0;
};

std::optional<int32_t> PreviewInteger(const std::u16string& t) {
    if (t.empty() || t.size() > 9) return std::nullopt;
    int32_t v = 0;
    for (const char16_t c : t) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The entries "/Name n g R" of the /Font dictionary written in a resources text. A font written
// in place, or a /Font entry that is a reference, gives nothing: the caller cannot read those.
std::optional<std::vector<FontResource>> FontResourcesOf(std::u16string_view resources) {
    const std::vector<std::u16string> t = PreviewTokens(resources);
    std::vector<FontResource> out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != u"/Font") continue;
        if (i + 1 >= t.size() || t[i + 1] != u"<<") return std::nullopt;
        for (size_t k = i + 2; k < t.size() && t[k] != u">>"; k += 4) {
            if (k + 3 >= t.size() || t[k].empty() || t[k][0] != u'/' || t[k + 3] != u"R") return std::nullopt;
            const auto obj = PreviewInteger(t[k + 1]), gen = PreviewInteger(t[k + 2]);
            if (!obj || !gen) return std::nullopt;
            out.push_back({t[k], *obj, *gen});
        }
        break;
    }
    return out;
}

// The font names the stream selects with Tf (strings skipped, so that text is never taken for
// an operator).
std::set<std::u16string> SelectedFontNames(const std::vector<uint8_t>& stream) {
    std::set<std::u16string> names;
    std::vector<std::string> last;
    for (size_t i = 0; i < stream.size();) {
        const char c = static_cast<char>(stream[i]);
        if (c == '(') {
            int depth = 0;
            for (; i < stream.size(); ++i) {
                if (stream[i] == '\\') {
                    ++i;
                } else if (stream[i] == '(') {
                    ++depth;
                } else if (stream[i] == ')' && --depth == 0) {
                    break;
                }
            }
            ++i;
            last.clear();
            continue;
        }
        if (PreviewBlank(static_cast<char16_t>(static_cast<uint8_t>(c)))) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < stream.size() && !PreviewBlank(stream[end]) && !PreviewDelimiter(stream[end])) ++end;
        std::string token(stream.begin() + static_cast<std::ptrdiff_t>(i), stream.begin() + static_cast<std::ptrdiff_t>(end));
        if (token == "Tf" && last.size() >= 2 && !last[last.size() - 2].empty() && last[last.size() - 2][0] == '/') {
            const std::string& n = last[last.size() - 2];
            names.emplace(n.begin(), n.end());
        }
        last.push_back(std::move(token));
        if (last.size() > 2) last.erase(last.begin());
        i = end;
    }
    return names;
}

bool FontKnownOn(const FontState& fs, const std::u16string& name, int32_t owner) {
    for (const TPDFFont& f : fs.fonts) {
        for (uint32_t j = 0; j < f.resnames.count && j < f.respages.count; ++j) {
            if (f.respages[j] == owner && f.resnames[j] == name) return true;
        }
    }
    return false;
}

// Enters the font object under `name` for resource owner `owner`, reading it first when no
// appearance has a record of it yet. A page's own record is left alone: its uses name pages.
bool EnterFont(DocumentState& doc, const FontResource& r, int32_t owner) {
    FontState& fs = doc.fontrecords;
    for (TPDFFont& f : fs.fonts) {
        if (!f.fromappearance || f.fontobj != r.obj || f.fontgen != r.gen || r.obj <= 0) continue;
        *f.respages.Add() = owner;
        *f.resnames.Add() = r.name;
        return true;
    }
    const std::optional<int32_t> pos = r.obj > 0 ? ObjectPosition(doc, r.obj, r.gen) : std::nullopt;
    if (!pos) return false;
    const uint32_t index = AddFontRecord(doc, r.name);
    TPDFFont& f = fs.fonts[index];
    f.fontobj = r.obj;
    f.fontgen = r.gen;
    f.dictpos = *pos;
    f.fromappearance = true;
    f.notpagefont = true;
    *f.respages.Add() = owner;
    *f.resnames.Add() = r.name;
    const int32_t saved = doc.fb.GetLexPos();
    const bool er = doc.parse.er;
    ReadInFonts(doc);
    doc.parse.er = er;
    doc.fb.SetLexPos(saved);
    return true;
}

// A resource owner of its own for a field whose appearance the file did not have, far below the
// numbers the opening gives out (it counts down from -1 by one per stream).
std::optional<int32_t> PreviewOwner(CommentPos at) {
    const int64_t owner = -(int64_t{1} << 30) - int64_t{at.page} * 65536 - int64_t{at.index};
    if (at.index >= 65536 || owner <= std::numeric_limits<int32_t>::min()) return std::nullopt;
    return static_cast<int32_t>(owner);
}

}  // namespace

std::optional<TComAppearance> PreviewFieldAppearance(DocumentState& doc, CommentPos at, const CommentLocator* locator) {
    std::optional<TComAppearance> a = FieldAppearanceAsSaved(doc, at, locator);
    if (!a || !a->streamsetted) return std::nullopt;
    if (a->pagenr == 0) {
        const auto owner = PreviewOwner(at);
        if (!owner) return std::nullopt;
        a->pagenr = *owner;
    }
    const auto fonts = FontResourcesOf(a->resources);
    for (const std::u16string& name : SelectedFontNames(a->stream)) {
        if (FontKnownOn(doc.fontrecords, name, a->pagenr)) continue;
        bool entered = false;
        for (const FontResource& r : fonts.value_or(std::vector<FontResource>{})) {
            if (r.name == name) entered = EnterFont(doc, r, a->pagenr);
        }
        if (!entered) return std::nullopt;
    }
    InterpretAppearance(doc, CommentAt(doc, at), *a);
    return a;
}

}  // namespace halvora
