#include "render/installed_fonts.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "platform/font_match.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

namespace halvora {

namespace {

// Below this similarity a name is no real match: fontconfig's own substitution (which knows
// metric-compatible families) is the better answer.
constexpr double kTrustedSimilarity = 0.75;

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

int EditDistance(std::u16string_view s, std::u16string_view t) {
    std::u16string_view a = s.size() >= t.size() ? s : t;
    std::u16string_view b = s.size() >= t.size() ? t : s;
    while (!b.empty() && a.front() == b.front()) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    while (!b.empty() && a.back() == b.back()) {
        a.remove_suffix(1);
        b.remove_suffix(1);
    }
    if (b.empty()) return static_cast<int>(a.size());
    std::vector<int> old(b.size() + 1), now(b.size() + 1);
    for (size_t l = 0; l <= b.size(); ++l) old[l] = static_cast<int>(l);
    for (size_t k = 1; k <= a.size(); ++k) {
        now[0] = static_cast<int>(k);
        for (size_t l = 1; l <= b.size(); ++l) {
            const bool same = a[k - 1] == b[l - 1];
            const bool swapped = k >= 2 && l >= 2 && a[k - 1] == b[l - 2] && b[l - 1] == a[k - 2];
            now[l] = !same && !swapped ? 1 + std::min({now[l - 1], old[l - 1], old[l]}) : old[l - 1];
        }
        std::swap(old, now);
    }
    return old[b.size()];
}

double NameSimilarity(std::u16string_view a, std::u16string_view b, bool ignorecase) {
    const size_t n = std::max(a.size(), b.size());
    if (n == 0) return 1;
    if (ignorecase) return 1.0 - static_cast<double>(EditDistance(Lower(a), Lower(b))) / static_cast<double>(n);
    return 1.0 - static_cast<double>(EditDistance(a, b)) / static_cast<double>(n);
}

std::u16string SubstituteFaceName(const std::u16string& name) {
    if (name == u"Courier") return u"Courier New";
    if (name == u"Helvetica") return u"Arial";
    if (name == u"Times") return u"Times New Roman";
    return name;
}

std::u16string ChooseInstalledFont(const std::u16string& name, const std::vector<std::u16string>& installed,
                                   double& score) {
    std::u16string best = name;
    score = 0;
    for (const std::u16string& candidate : installed) {
        const double s = NameSimilarity(name, candidate, true);
        if (s > score) {
            score = s;
            best = candidate;
        }
    }
    return best;
}

namespace {

// The first family name of every font fontconfig lists with the format (any when null), each once,
// in fontconfig's order.
std::vector<std::u16string> ListFamilies(const char* format) {
    std::vector<std::u16string> out;
    FcPattern* pattern = FcPatternCreate();
    if (pattern && format) FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(format));
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern && set ? FcFontList(nullptr, pattern, set) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::u16string name = FromUtf8(reinterpret_cast<const char*>(family));
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
        FcFontSetDestroy(fonts);
    }
    if (set) FcObjectSetDestroy(set);
    if (pattern) FcPatternDestroy(pattern);
    return out;
}

}  // namespace

const std::vector<std::u16string>& InstalledFamilies() {
    static const std::vector<std::u16string> families = ListFamilies(nullptr);
    return families;
}

std::vector<std::u16string> InstalledTrueTypeFamilies() {
    std::vector<std::u16string> families = ListFamilies("TrueType");
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    std::sort(families.begin(), families.end(), [&lower](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&lower](char16_t x, char16_t y) { return lower(x) < lower(y); });
    });
    return families;
}

void LoadInstalledFont(DocumentState& doc, TPDFFont& font) {
    if (font.faceloaded || font.nosystemface || !font.fontdata.empty()) return;
    const std::u16string name = font.fontname.size() > 1 ? font.fontname : std::u16string(u"Arial");
    // The three standard families keep their own names here: fontconfig gives the installed
    // faces of the same design (fonts-urw-base35), where the Windows names stand for other
    // designs of the same widths.
    const bool standard = name == u"Courier" || name == u"Helvetica" || name == u"Times";
    const std::u16string face = standard ? name : SubstituteFaceName(name);
    // The answer per face name and style, for the run.
    static std::map<std::tuple<std::u16string, bool, bool>, MatchedFont> answers;
    const auto key = std::make_tuple(face, font.bold, font.italic);
    auto it = answers.find(key);
    if (it == answers.end()) {
        double score = 0;
        const std::u16string best = ChooseInstalledFont(face, InstalledFamilies(), score);
        const std::u16string family = score >= kTrustedSimilarity ? best : face;
        it = answers.emplace(key, MatchFontFile(ToUtf8(family), font.bold, font.italic)).first;
    }
    const MatchedFont& match = it->second;
    // FreeType reads the file in place: a face file is hundreds of kilobytes the heap need not
    // hold. Only the first face of a collection is taken; a match further inside one leaves the
    // record without a face.
    if (match.index == 0) {
        if (std::optional<InstalledFontFile> file = StampFontFile(match.file, match.index)) {
            LoadFontFaceFromFile(doc, font, std::move(*file));
        }
    }
    font.fontdatalen = 0;
    if (!font.faceloaded) {
        font.nosystemface = true;
        return;
    }
    font.systemfontdata = true;
}

}  // namespace halvora
