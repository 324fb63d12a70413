/*
 * Turns a watermark's font settings into a new font of the document, and separately finds an
 * installed family from the stored beginning of its name. The lookup rebuilds the sorted
 * fontconfig list on each call.
 */
#include "tools/watermark/watermark_font.h"

#include "edit/text/new_font.h"
#include "foundation/utf.h"
#include "platform/lazy_fontconfig.h"

#include <algorithm>
#include <vector>

namespace halvora {

namespace {

// Folds ASCII letters only; other characters compare by their code.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Every family fontconfig lists, each once, sorted without regard to case.
std::vector<std::u16string> SortedFamilies() {
    std::vector<std::u16string> out;
    const FontconfigFunctions& fc = Fontconfig();
    // Without a complete fontconfig the list is empty, so the lookup finds nothing.
    if (!fc.complete) return out;
    FcPattern* pattern = fc.patternCreate();
    FcObjectSet* set = fc.objectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern && set ? fc.fontList(nullptr, pattern, set) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (fc.patternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                out.push_back(FromUtf8(reinterpret_cast<const char*>(family)));
        }
        // The family strings belong to the patterns in this set, so they are converted to own
        // strings before it is destroyed.
        fc.fontSetDestroy(fonts);
    }
    if (set) fc.objectSetDestroy(set);
    if (pattern) fc.patternDestroy(pattern);
    std::sort(out.begin(), out.end(), [](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

int32_t AddWatermarkFont(DocumentState& doc, const WatermarkFont& font, bool embed, bool unicode) {
    NewFontChoice choice;
    choice.face = font.face;
    choice.bold = font.bold;
    choice.italic = font.italic;
    choice.embed = embed;
    choice.unicode = unicode;
    return AddNewFont(doc, choice);
}

std::u16string InstalledFamilyStartingWith(std::u16string_view stored, bool halfcharacter, size_t length) {
    if (stored.empty()) return {};
    // With halfcharacter the last stored unit is left out of the exact comparison.
    const size_t whole = halfcharacter ? stored.size() - 1 : stored.size();
    for (const std::u16string& f : SortedFamilies()) {
        // Also keeps f[whole] below within the name.
        if (f.size() != length || f.size() < stored.size()) continue;
        if (f.compare(0, whole, stored.substr(0, whole)) != 0) continue;
        // Only low bytes are compared here: a stored 0x0041 accepts 0x0141.
        if (halfcharacter && (f[whole] & 0xFF) != (stored[whole] & 0xFF)) continue;
        return f;
    }
    return {};
}

}  // namespace halvora
