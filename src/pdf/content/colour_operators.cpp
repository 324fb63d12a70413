// The colour operators on the fill side (lower-case operators) or the stroke side (upper-case).
#include "pdf/content/colour_operators.h"

#include "model/document_state.h"
#include "foundation/number_reading.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "model/pattern_record.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/pdf_function.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace halvora {

namespace {

// The colour state of one side; fill patterns end in 0, stroke patterns in 1.
struct Side {
    uint32_t& colour;
    std::string& csname;
    int32_t& csindex;
    bool& ispattern;
    int32_t& pattern;
    int32_t& patcomp;
    uint32_t& patcol;
};

Side FillSide(TInterpState& st) {
    return {st.fillcolor, st.fillcsname, st.fillcsindex, st.fillispattern, st.pat0, st.pat0comp, st.pat0col};
}
Side StrokeSide(TInterpState& st) {
    return {st.strokecolor, st.strokecsname, st.strokecsindex, st.strokeispattern, st.pat1, st.pat1comp, st.pat1col};
}

// Lower-case operators work on the fill side.
bool IsFillOperator(const TInterpState& st) {
    const char c = st.window.op()[0];
    return c >= 'a' && c <= 'z';
}

Side SideOf(TInterpState& st) { return IsFillOperator(st) ? FillSide(st) : StrokeSide(st); }

using Cmyk = std::array<float, 4>;

// Records how a side's colour was just set, or forgets it when the colour was set otherwise. A
// page whose colours are all set in device grey or RGB allocates nothing.
void KeepSource(TInterpState& st, bool fill, std::optional<TSourceSide> source) {
    const TSourceColours* now = st.sourcecolours.get();
    if (!source && !(now && (fill ? now->fill : now->stroke))) return;
    TSourceColours next = now ? *now : TSourceColours{};
    if (source) source->shown = fill ? st.fillcolor : st.strokecolor;
    (fill ? next.fill : next.stroke) = std::move(source);
    st.sourcecolours = next.fill || next.stroke ? std::make_shared<const TSourceColours>(std::move(next)) : nullptr;
}

std::optional<TSourceSide> CmykSource(const Cmyk& cmyk) {
    TSourceSide source;
    source.cmyk = cmyk;
    return source;
}

// Four CMYK operands as read, and as viewers take them: each held to 0..1, not a number as 0.
Cmyk HeldCmyk(const std::array<double, 4>& read) {
    Cmyk held{};
    for (size_t i = 0; i < 4; ++i) held[i] = std::isnan(read[i]) ? 0.0f : static_cast<float>(std::clamp(read[i], 0.0, 1.0));
    return held;
}

// Operand o1 is slot 5, o2 slot 4, ... o5 slot 1.
const std::string& O(const TInterpState& st, int n) { return st.window.slot(6 - n); }

// Values outside 0..1 are held to the nearest end, as every viewer shows them (a component of
// 120 is full, not 120 * 255 modulo 256).
uint8_t ComponentOf(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<uint8_t>(std::nearbyint(std::clamp(value, 0.0, 1.0) * 255));
}

// A CalGray value is a luminance after its gamma (A to the power G); shown in sRGB like the other
// colours, 0.5 at gamma 1 is a light grey (188), not the device grey 128.
uint8_t CalGrayComponent(double value, float gamma) {
    if (!std::isfinite(value)) return 0;
    const double y = std::pow(std::clamp(value, 0.0, 1.0), double{gamma});
    const double encoded = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::nearbyint(std::clamp(encoded, 0.0, 1.0) * 255));
}

// Lab values are taken to the nearest integer without scaling.
int32_t LabValue(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (!(rounded > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (rounded > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

uint32_t FromCMYK(TInterpState& st, uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    uint8_t r = 0, g = 0, b = 0;
    st.doc.colour.CMYKTORGB(c, m, y, k, r, g, b);
    return MakeColour(r, g, b);
}

uint32_t FromLab(int32_t L, int32_t a, int32_t b) {
    uint8_t r = 0, g = 0, bl = 0;
    LabToRGB(L, a, b, r, g, bl);
    return MakeColour(r, g, bl);
}

// The colour-space record of a side's index, when the index is valid.
const TTColor* RecordOf(const TInterpState& st, int32_t index) {
    const TDynaArray<TTColor>& colors = st.doc.colour.colors;
    if (index < 0 || static_cast<uint32_t>(index) >= colors.count) return nullptr;
    return &colors[static_cast<size_t>(index)];
}

void SelectDeviceSpace(Side side, const char* name) {
    side.csname = name;
    side.csindex = -1;
    side.pattern = 0;
    side.ispattern = false;
}

// The tint transform of a Separation or DeviceN space. A space without a usable transform
// (no outputs, or more than four) keeps the side's colour.
void ApplyTintTransform(TInterpState& st, Side side, const TTColor& color, bool fill) {
    const int32_t n = color.n;
    if (n < 1 || n > 4) return;
    // First site of the inputs for n = 1 ... 4 on the fill side; the stroke side adds 10.
    static constexpr int kFirstSite[5] = {0, 58, 59, 61, 64};
    float in[4] = {0, 0, 0, 0};
    if (!ConvertOperands(st, {5, 4, 3, 2}, [&] {
            for (int i = 0; i < n; ++i) {
                const int site = kFirstSite[n] + i + (fill ? 0 : 10);
                in[i] = static_cast<float>(StrToFloatChecked(O(st, n - i), site));
            }
        })) {
        return;
    }
    int32_t numout = 0;
    float out[4] = {0, 0, 0, 0};
    GetFunctionValue(color.func.get(), n, in[0], in[1], in[2], in[3], numout, out[0], out[1], out[2], out[3]);
    switch (numout) {
        case 1:
        case 2: {
            const uint8_t grey = ComponentOf(out[0]);
            side.colour = MakeColour(grey, grey, grey);
            break;
        }
        case 3:
            side.colour = color.islabinsep ? FromLab(LabValue(out[0]), LabValue(out[1]), LabValue(out[2]))
                                           : MakeColour(ComponentOf(out[0]), ComponentOf(out[1]), ComponentOf(out[2]));
            break;
        case 4:
            side.colour = FromCMYK(st, ComponentOf(out[0]), ComponentOf(out[1]), ComponentOf(out[2]),
                                   ComponentOf(out[3]));
            break;
        default: break;  // no usable outputs: the colour stays
    }
}

// An Indexed space's one operand picks an entry of its lookup: rounded to the nearest index and
// held to 0 .. hival, the entry's bytes read in the base space. A lookup too short for the index
// keeps the side's colour.
void ApplyIndexedColour(TInterpState& st, Side side, const TTColor& color) {
    double value = 0;
    if (!ConvertOperands(st, {5, 4, 3, 2}, [&] { value = StrToFloatChecked(O(st, 1), 78); })) return;
    const int32_t hival = std::max(color.indexcount, 0);
    const double index = std::isfinite(value) ? std::clamp(std::floor(value + 0.5), 0.0, double(hival)) : 0.0;
    const auto at = static_cast<size_t>(index) * static_cast<size_t>(color.ikind);
    const std::vector<uint8_t>& lookup = color.rpal;
    if (at + static_cast<size_t>(color.ikind) > lookup.size()) return;
    switch (color.ikind) {
        case 1: side.colour = lookup[at] * 65793u; break;
        case 3: side.colour = MakeColour(lookup[at], lookup[at + 1], lookup[at + 2]); break;
        case 4: side.colour = FromCMYK(st, lookup[at], lookup[at + 1], lookup[at + 2], lookup[at + 3]); break;
        default: break;
    }
}

// An operand of the window's slot read as StrToFloatChecked reads it at site.
struct OperandRead {
    int slot;
    int site;
};

// The operands' numbers in the order given; at the first operand that is no number, the number
// error line ConvertOperands writes (listing `listed`) and nothing. Without an exception: the
// tries of ApplyByOperandCount fail for every colour of one or three components they are given,
// often thousands on a page, and each exception's unwinding costs time and brings in code and
// tables that the page otherwise never touches.
template <size_t N>
std::optional<std::array<double, N>> ReadOperands(TInterpState& st, std::initializer_list<int> listed,
                                                  const OperandRead (&reads)[N]) {
    std::array<double, N> values{};
    for (size_t i = 0; i < N; ++i) {
        const std::string& text = O(st, reads[i].slot);
        const std::optional<double> value = ReadFloatText(text);
        if (!value) {
            WriteNumberErrorLine(st, StrToFloatErrorText(text, reads[i].site), listed);
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

// Gray from o1, then three components, then four: each step only after the one before succeeded.
// The four components when all four were read.
std::optional<Cmyk> ApplyByOperandCount(TInterpState& st, Side side, const TTColor* color, bool fill) {
    const bool hasrecord = color != nullptr;
    const std::initializer_list<int> listed = {5, 4, 3, 2};
    const auto grey = ReadOperands(st, listed, {{1, 78}});
    if (!grey) return std::nullopt;
    const double value = (*grey)[0];
    side.colour = (hasrecord && color->calgamma > 0 ? CalGrayComponent(value, color->calgamma) : ComponentOf(value)) *
                  65793u;

    const bool lab = hasrecord && color->kind == kColourSpaceLab;
    const int base = lab ? (fill ? 79 : 88) : hasrecord ? (fill ? 82 : 91) : (fill ? 85 : 94);
    const auto three = ReadOperands(st, listed, {{3, base}, {2, base + 1}, {1, base + 2}});
    if (!three) return std::nullopt;
    const auto [x, y, z] = *three;
    side.colour = lab ? FromLab(LabValue(x), LabValue(y), LabValue(z))
                      : MakeColour(ComponentOf(x), ComponentOf(y), ComponentOf(z));

    const auto four = ReadOperands(st, listed, {{1, 100}, {2, 99}, {3, 98}, {4, 97}});
    if (!four) return std::nullopt;
    const std::array<double, 4> cmyk = {(*four)[3], (*four)[2], (*four)[1], (*four)[0]};
    side.colour = FromCMYK(st, ComponentOf(cmyk[0]), ComponentOf(cmyk[1]), ComponentOf(cmyk[2]), ComponentOf(cmyk[3]));
    return HeldCmyk(cmyk);
}

void SelectColourSpace(TInterpState& st, Side side) {
    side.pattern = 0;
    side.csname = O(st, 1);
    side.ispattern = false;
    if (side.csname == "/Pattern") {
        side.ispattern = true;
        side.patcomp = 0;
    }
    side.csindex = -1;
    const TDynaArray<TTColor>& colors = st.doc.colour.colors;
    // The last record of the name counts.
    const int32_t i = NamedColourSpace(st, side.csname);
    if (i >= 0) {
        const TTColor& color = colors[static_cast<uint32_t>(i)];
        side.csindex = i;
        side.colour = color.kind == kColourSpaceSeparation ? color.sepcol : 0;
        if (color.kind == kColourSpacePattern) {
            side.ispattern = true;
            side.patcomp = color.ikind;
        }
    }
}

// The last pattern record of the name that the run's page names, or that every page names (those
// met in forms and patterns, whose names were made unique); a name no such record has takes the
// last record of any page. Pages name their patterns on their own, and two pages may give one
// name to different patterns. One pass over the records answers every name of the run: a page
// that selects patterns thousands of times does not scan the records each time.
int32_t NamedPattern(TInterpState& st, const std::string& name) {
    const TDynaArray<TPatternRec>& patterns = st.doc.patterns;
    NameLookupMemo<std::string>& memo = st.lookups.patterns;
    auto& known = memo.For(patterns.count ? &patterns[0] : nullptr, patterns.count);
    if (!memo.complete) {
        std::unordered_set<std::string> ofthepage;
        for (uint32_t i = 0; i < patterns.count; ++i) {
            const TPatternRec& p = patterns[i];
            // A name beyond Latin-1 matches no operand's bytes.
            if (std::any_of(p.name.begin(), p.name.end(), [](char16_t c) { return c > 0xFF; })) continue;
            std::string named = Utf16ToLatin1(p.name);
            const bool here = p.page == -1 || p.page + 1 == st.thepage;
            if (here) {
                ofthepage.insert(named);
            } else if (ofthepage.contains(named)) {
                continue;
            }
            known[std::move(named)] = static_cast<int32_t>(i);
        }
        memo.complete = true;
    }
    const auto it = known.find(name);
    return it == known.end() ? -1 : it->second;
}

void SelectPattern(TInterpState& st, Side side) {
    const std::string& name = O(st, 1);
    const int32_t found = NamedPattern(st, name);
    if (found >= 0) side.pattern = found + 1;
    if (found < 0 && ErrorLinesShown(st)) {
        WriteErrorLine(st, st.doc.translation.LanguageMessage(168) + u" " + Latin1ToUtf16(name));
    }
    // The underlying colour of an uncoloured pattern; an operand that is no number keeps it.
    try {
        switch (side.patcomp) {
            case 1: {
                const uint8_t grey = ColourComponent(O(st, 2), 0);
                side.patcol = grey * 65793u;
                break;
            }
            case 3: {
                const uint8_t r = ColourComponent(O(st, 4), 0);
                const uint8_t g = ColourComponent(O(st, 3), 0);
                const uint8_t b = ColourComponent(O(st, 2), 0);
                side.patcol = MakeColour(r, g, b);
                break;
            }
            case 4: {
                const uint8_t c = ColourComponent(O(st, 5), 0);
                const uint8_t m = ColourComponent(O(st, 4), 0);
                const uint8_t y = ColourComponent(O(st, 3), 0);
                const uint8_t k = ColourComponent(O(st, 2), 0);
                side.patcol = FromCMYK(st, c, m, y, k);
                break;
            }
            default: break;
        }
    } catch (const StrToFloatError&) {
    }
}

// The colour space a side selected when it is one of the page's own resources, not a pattern
// space and not one renamed from a form's resources: content written anew for the page can name
// it again.
const TTColor* PageOwnSpace(const TInterpState& st, const Side& side) {
    const TTColor* color = RecordOf(st, side.csindex);
    if (!color || side.ispattern || color->kind == kColourSpacePattern || color->isrenamedfromXObject) return nullptr;
    return ColourSpaceNamed(*color, side.csname, st.thepage) ? color : nullptr;
}

// A number as content writes one: a sign, digits and at most one point.
bool IsNumberToken(std::string_view token) {
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
    bool digit = false, point = false;
    for (const char c : token) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The operands before the operator that are numbers: all the window holds, or kOperandsUnknown
// when every slot is one and there may be more.
constexpr size_t kOperandsUnknown = TokenWindow::kSlots - 1;
size_t NumberOperandCount(const TInterpState& st) {
    size_t count = 0;
    while (count < kOperandsUnknown && IsNumberToken(O(st, static_cast<int>(count) + 1))) ++count;
    return count;
}

TSourceSide SpaceSource(const TInterpState& st, const TTColor& color, const Side& side, size_t count) {
    TSourceSide source;
    source.space = side.csname;
    source.spacepos = color.pos;
    for (size_t i = count; i >= 1; --i) {
        if (!source.operands.empty()) source.operands += ' ';
        source.operands += O(st, static_cast<int>(i));
    }
    return source;
}

// cs and CS: a page's own space is recorded without operands, which sets its initial colour
// again; any other selection forgets how the side was set.
void KeepSpaceSource(TInterpState& st, bool fill) {
    const Side side = fill ? FillSide(st) : StrokeSide(st);
    const TTColor* own = PageOwnSpace(st, side);
    KeepSource(st, fill, own ? std::optional<TSourceSide>(SpaceSource(st, *own, side, 0)) : std::nullopt);
}

}  // namespace

uint8_t ColourComponent(std::string_view text, int site) { return ComponentOf(StrToFloatChecked(text, site)); }

int32_t NamedColourSpace(TInterpState& st, const std::string& name) {
    const TDynaArray<TTColor>& colors = st.doc.colour.colors;
    auto& known = st.lookups.colourspaces.For(colors.count ? &colors[0] : nullptr, colors.count);
    auto [it, added] = known.try_emplace(name, -1);
    if (added) {
        for (uint32_t i = 0; i < colors.count; ++i) {
            if (ColourSpaceNamed(colors[i], name, st.thepage)) it->second = static_cast<int32_t>(i);
        }
    }
    return it->second;
}

void GrayColorOperator(TInterpState& st) {
    uint8_t grey = 0;
    if (!ConvertOperands(st, {5}, [&] { grey = ColourComponent(O(st, 1), 8); })) return;
    Side side = SideOf(st);
    side.colour = grey * 65793u;
    SelectDeviceSpace(side, "/DeviceGray");
    KeepSource(st, IsFillOperator(st), std::nullopt);
}

void RGBColorOperator(TInterpState& st) {
    uint8_t r = 0, g = 0, b = 0;
    if (!ConvertOperands(st, {3, 4, 5}, [&] {
            r = ColourComponent(O(st, 3), 33);
            g = ColourComponent(O(st, 2), 34);
            b = ColourComponent(O(st, 1), 35);
        })) {
        return;
    }
    Side side = SideOf(st);
    side.colour = MakeColour(r, g, b);
    SelectDeviceSpace(side, "/DeviceRGB");
    KeepSource(st, IsFillOperator(st), std::nullopt);
}

void CMYKColorOperator(TInterpState& st) {
    std::array<double, 4> cmyk{};
    if (!ConvertOperands(st, {2, 3, 4, 5}, [&] {
            cmyk[3] = StrToFloatChecked(O(st, 1), 12);
            cmyk[2] = StrToFloatChecked(O(st, 2), 11);
            cmyk[1] = StrToFloatChecked(O(st, 3), 10);
            cmyk[0] = StrToFloatChecked(O(st, 4), 9);
        })) {
        return;
    }
    Side side = SideOf(st);
    side.colour = FromCMYK(st, ComponentOf(cmyk[0]), ComponentOf(cmyk[1]), ComponentOf(cmyk[2]), ComponentOf(cmyk[3]));
    SelectDeviceSpace(side, "/DeviceCMYK");
    KeepSource(st, IsFillOperator(st), CmykSource(HeldCmyk(cmyk)));
}

void FillColorSpaceOperator(TInterpState& st) {
    SelectColourSpace(st, FillSide(st));
    KeepSpaceSource(st, true);
}
void StrokeColorSpaceOperator(TInterpState& st) {
    SelectColourSpace(st, StrokeSide(st));
    KeepSpaceSource(st, false);
}
void FillPatternColorOperator(TInterpState& st) {
    SelectPattern(st, FillSide(st));
    KeepSource(st, true, std::nullopt);
}
void StrokePatternColorOperator(TInterpState& st) {
    SelectPattern(st, StrokeSide(st));
    KeepSource(st, false, std::nullopt);
}

void SetColorOperator(TInterpState& st) {
    const bool fill = IsFillOperator(st);
    Side side = fill ? FillSide(st) : StrokeSide(st);
    const uint32_t before = side.colour;
    const TTColor* color = RecordOf(st, side.csindex);
    std::optional<Cmyk> cmyk;
    if (color && (color->kind == kColourSpaceSeparation || color->kind == kColourSpaceDeviceN)) {
        ApplyTintTransform(st, side, *color, fill);
    } else if (color && color->kind == kColourSpaceIndexed && (color->ikind == 1 || color->ikind == 3 || color->ikind == 4)) {
        ApplyIndexedColour(st, side, *color);
    } else {
        cmyk = ApplyByOperandCount(st, side, color, fill);
        // Only the device space itself: a named or ICC-based space is drawn through its own
        // profile, which plain CMYK would not give back.
        if (color || side.csname != "/DeviceCMYK") cmyk.reset();
    }
    if (const TTColor* own = PageOwnSpace(st, side)) {
        // The operands go back as they were read, for every reader to take them as it took the
        // source's; more than the window holds cannot be given back.
        const size_t count = NumberOperandCount(st);
        if (count == kOperandsUnknown) {
            KeepSource(st, fill, std::nullopt);
        } else if (count > 0) {
            KeepSource(st, fill, SpaceSource(st, *own, side, count));
        }
        return;
    }
    // Operands that could not be read leave the colour, and what it was set with, as they were.
    if (cmyk || side.colour != before) KeepSource(st, fill, cmyk ? CmykSource(*cmyk) : std::nullopt);
}

}  // namespace halvora
