// ReadInAColor and ReadInColors: the colour-space value at a record's position, read token by
// token into the record.
#include "model/document_state.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/colour_space_indexed.h"
#include "pdf/resources/colour_space_record.h"

#include <cmath>
#include <limits>

namespace halvora {

namespace {

// Tokens read while skipping or scanning one value; a damaged file ends the walk here.
constexpr int32_t kMaxScanTokens = 100000;

bool AtEnd(const FileBuffer& fb) { return fb.fpos > fb.flen; }

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

int32_t DeviceComponents(std::string_view name) {
    if (name == "/DeviceGray") return 1;
    if (name == "/DeviceRGB") return 3;
    if (name == "/DeviceCMYK") return 4;
    return 0;
}

void SetDeviceComponents(TTColor& color, std::string_view name) {
    if (const int32_t components = DeviceComponents(name)) color.ikind = components;
}

// Skips the rest of an array whose "[" was read: up to its "]", nested arrays included.
void SkipArrayRest(FileBuffer& fb) {
    int32_t depth = 1;
    for (int32_t i = 0; depth > 0 && i < kMaxScanTokens && !AtEnd(fb); ++i) {
        const std::string t = fb.ReadToken();
        if (t == "[") ++depth;
        if (t == "]") --depth;
    }
}

// Skips one value that starts with `first`: an array, a reference (consumes "g R") or a name.
void SkipValue(FileBuffer& fb, const std::string& first) {
    int32_t number = 0;
    if (first == "[") {
        SkipArrayRest(fb);
    } else if (TokenToInt(first, number)) {
        fb.ReadToken();
        fb.ReadToken();
    }
}

bool RoundedInteger(const std::string& token, int32_t& v) {
    try {
        const double r = std::nearbyint(StrToFloatChecked(token, 0));
        if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return false;
        v = static_cast<int32_t>(r);
        return true;
    } catch (const StrToFloatError&) {
        return false;
    }
}

// After "/Lab": the default range, then "<< ... /Range [a b c d] ... >>". A value that is no
// number ends the dictionary.
void ReadLabRange(FileBuffer& fb, TTColor& color) {
    color.mina = -128;
    color.maxa = 127;
    color.minb = -128;
    color.maxb = 127;
    if (fb.ReadToken() != "<<") return;
    int32_t depth = 1;
    for (int32_t i = 0; depth > 0 && i < kMaxScanTokens && !AtEnd(fb); ++i) {
        const std::string t = fb.ReadToken();
        if (t == "<<") ++depth;
        if (t == ">>") --depth;
        if (t != "/Range" || depth != 1) continue;
        if (fb.ReadToken() != "[") return;
        int32_t* fields[4] = {&color.mina, &color.maxa, &color.minb, &color.maxb};
        for (int32_t* field : fields) {
            if (!RoundedInteger(fb.ReadToken(), *field)) return;
        }
    }
}

// An alternate space written as an array whose "[" was read: Lab sets islabinsep and its range.
void ReadAlternateArray(FileBuffer& fb, TTColor& color) {
    const int32_t start = fb.GetLexPos();
    if (fb.ReadToken() == "/Lab") {
        color.islabinsep = true;
        ReadLabRange(fb, color);
    }
    fb.SetLexPos(start);
    SkipArrayRest(fb);
}

// The alternate space of a Separation: an array, a reference to one, or a name.
void ReadSeparationAlternate(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    const std::string t = fb.ReadToken();
    if (t == "[") {
        ReadAlternateArray(fb, color);
        return;
    }
    int32_t obj = 0;
    if (!TokenToInt(t, obj)) return;  // a name is passed over
    const std::string gen = fb.ReadToken();
    fb.ReadToken();  // "R"
    const int32_t behind = fb.GetLexPos();
    if (const auto pos = ObjectPosition(doc, t, gen)) {
        fb.SetLexPos(*pos);
        if (fb.ReadToken() == "[") ReadAlternateArray(fb, color);
    }
    fb.SetLexPos(behind);
}

void ReadSeparation(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    color.kind = kColourSpaceSeparation;
    color.n = 1;
    color.sepcol = SeparationDisplayColour(fb.ReadToken());
    ReadSeparationAlternate(doc, color);
    color.func = ReadAFunction(doc, false, 0, 0);
}

void ReadDeviceN(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    color.kind = kColourSpaceDeviceN;
    color.n = 0;
    const std::string names = fb.ReadToken();
    if (names == "[") {
        for (int32_t i = 0; i < kMaxScanTokens && !AtEnd(fb); ++i) {
            const std::string t = fb.ReadToken();
            if (t == "]") break;
            ++color.n;
        }
    } else {
        SkipValue(fb, names);
    }
    SkipValue(fb, fb.ReadToken());
    color.func = ReadAFunction(doc, false, 0, 0);
}

// The keys /Alternate and /N of an ICC stream dictionary; later keys win.
void ReadICCKey(TTColor& color, const std::string& key, const std::string& value) {
    if (key == "/Alternate") SetDeviceComponents(color, value);
    if (key == "/N") {
        if (value == "1") color.ikind = 1;
        if (value == "3") color.ikind = 3;
        if (value == "4") color.ikind = 4;
    }
}

// Calls take(key, value) for the entries of the dictionary at the lexer's position, written in
// place or as an object of its own; the lexer position is kept.
template <typename Take>
void VisitColourSpaceDictionary(DocumentState& doc, Take take) {
    FileBuffer& fb = doc.fb;
    const int32_t start = fb.GetLexPos();
    const std::string t = fb.ReadToken();
    if (t == "<<") {
        std::string previous;
        for (int32_t i = 0; i < 101 && !AtEnd(fb); ++i) {
            const std::string token = fb.ReadToken();
            if (token == ">>") break;
            take(previous, token);
            previous = token;
        }
    } else if (const auto pos = ObjectPosition(doc, t, fb.ReadToken())) {
        fb.SetLexPos(*pos);
        ParsedObjectStack parse;
        VisitDictionaryEntries(parse, fb, [&](const TDirEntry& e) { take(EntryToken(e, 0), EntryToken(e, 1)); });
    }
    fb.SetLexPos(start);
}

void ReadICCBased(DocumentState& doc, TTColor& color) {
    VisitColourSpaceDictionary(doc, [&color](const std::string& key, const std::string& value) {
        ReadICCKey(color, key, value);
    });
}

// The /Gamma of a CalGray dictionary, written in place or as an object of its own. The white
// point only scales luminance to its own white, and the black point is left out, as the common
// renderers do.
void ReadCalGray(DocumentState& doc, TTColor& color) {
    color.ikind = 1;
    color.calgamma = 1;
    const auto take = [&color](const std::string& key, const std::string& value) {
        if (key != "/Gamma") return;
        try {
            const double g = StrToFloatChecked(value, 0);
            if (std::isfinite(g) && g > 0 && g <= 100) color.calgamma = static_cast<float>(g);
        } catch (const StrToFloatError&) {
        }
    };
    VisitColourSpaceDictionary(doc, take);
}

void ReadIndexed(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    color.kind = kColourSpaceIndexed;
    const std::string base = fb.ReadToken();
    int32_t number = 0;
    if (base == "[" || TokenToInt(base, number)) {
        SkipValue(fb, base);  // an inline array or a reference leaves ikind as it was
    } else {
        SetDeviceComponents(color, base);
    }
    ReadIndexedLookup(doc, color);
}

void ReadFamily(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    const std::string family = fb.ReadToken();
    if (family == "/Pattern") {
        color.kind = kColourSpacePattern;
        SetDeviceComponents(color, fb.ReadToken());
    } else if (family == "/ICCBased") {
        ReadICCBased(doc, color);
    } else if (family == "/Separation") {
        ReadSeparation(doc, color);
    } else if (family == "/DeviceN") {
        ReadDeviceN(doc, color);
    } else if (family == "/Lab") {
        color.kind = kColourSpaceLab;
        ReadLabRange(fb, color);
    } else if (family == "/Indexed") {
        ReadIndexed(doc, color);
    } else if (family == "/CalGray") {
        ReadCalGray(doc, color);
    }
}

}  // namespace

void ReadInAColor(DocumentState& doc, TTColor& color) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(color.pos);
    // A position taken before the blanks in front of the value still finds the value.
    while (fb.fpos >= 0 && fb.fpos < fb.flen && IsBlank(fb.fi[fb.fpos])) ++fb.fpos;
    color.kind = kColourSpaceDevice;
    const std::string t = fb.ReadToken();
    if (t == "[") {
        ReadFamily(doc, color);
    } else {
        SetDeviceComponents(color, t);
    }
}

void ReadInColors(DocumentState& doc) {
    TDynaArray<TTColor>& colors = doc.colour.colors;
    Progress& progress = doc.services().progress;
    progress.status(doc.translation.LanguageMessage(7) + Latin1ToUtf16(std::to_string(colors.count)));
    const uint32_t count = colors.count;
    for (uint32_t i = 0; i < count; ++i) {
        progress.step(static_cast<int>(static_cast<uint64_t>(i + 1) * 100 / count));
        TTColor* color = colors.GetObject(i);
        ReadInAColor(doc, *color);
    }
}

}  // namespace halvora
