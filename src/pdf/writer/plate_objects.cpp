// Shadings, tiling patterns and forms in a plate's grey.
#include "pdf/writer/plate_objects.h"

#include "foundation/number_text.h"
#include "foundation/zlib_compress.h"
#include "model/document_state.h"
#include "model/ext_gstate_record.h"
#include "model/font_record_lists.h"
#include "model/font_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/pattern_dictionary_reader.h"
#include "model/pattern_record.h"
#include "pdf/resources/pdf_function.h"
#include "pdf/resources/shading_mesh.h"
#include "pdf/resources/shading_reader.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/token_tree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace halvora {

namespace {

// Samples of a one-input colour function: enough that the linear pieces between them stay
// within a grey step of the shading.
constexpr int kPlateSamples = 256;
constexpr float kPlateTolerance = 0.5f / 255.0f;

uint8_t PlateByte(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255));
}

uint32_t PlateRgb(uint8_t r, uint8_t g, uint8_t b) { return r | (uint32_t{g} << 8) | (uint32_t{b} << 16); }

int32_t PlateLab(float v) { return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1000.0f, 1000.0f))); }

// The RGB colour of n values in space (null: a device space known by n alone), as the page's
// colour operators and the shading painter read them.
uint32_t PlateRgbOf(DocumentState& doc, const TTColor* space, int n, std::array<float, 4> v) {
    if (space && space->kind == kColourSpaceIndexed) {
        const int bytes = space->ikind == 1 || space->ikind == 4 ? space->ikind : 3;
        const float hival = static_cast<float>(std::max(space->indexcount, 0));
        const int index = std::isfinite(v[0]) ? static_cast<int>(std::nearbyint(std::clamp(v[0], 0.0f, hival))) : 0;
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(bytes);
        if (at + static_cast<size_t>(bytes) > space->rpal.size()) return 0;
        std::array<float, 4> base{};
        for (size_t i = 0; i < static_cast<size_t>(bytes); ++i) base[i] = space->rpal[at + i] / 255.0f;
        return PlateRgbOf(doc, nullptr, bytes, base);
    }
    const bool tinted = space && (space->kind == kColourSpaceSeparation || space->kind == kColourSpaceDeviceN) && space->func;
    if (tinted) {
        std::array<float, 4> out{};
        int32_t m = 0;
        GetFunctionValue(space->func.get(), std::clamp(space->n, 1, 4), v[0], v[1], v[2], v[3], m, out[0], out[1], out[2],
                         out[3]);
        v = out;
        n = m;
    }
    if ((space && space->kind == kColourSpaceLab) || (tinted && space->islabinsep)) {
        uint8_t r = 0, g = 0, b = 0;
        LabToRGB(PlateLab(v[0]), PlateLab(v[1]), PlateLab(v[2]), r, g, b);
        return PlateRgb(r, g, b);
    }
    if (space && !tinted) {
        if (space->ikind == 4) {
            n = 4;
        } else if (space->ikind == 1) {
            n = 1;
        } else if (n == 0 || n > 3) {
            n = 3;
        }
    }
    if (n >= 4) {
        uint8_t r = 0, g = 0, b = 0;
        doc.colour.CMYKTORGB(PlateByte(v[0]), PlateByte(v[1]), PlateByte(v[2]), PlateByte(v[3]), r, g, b);
        return PlateRgb(r, g, b);
    }
    if (n <= 2) return PlateByte(v[0]) * 65793u;
    return PlateRgb(PlateByte(v[0]), PlateByte(v[1]), PlateByte(v[2]));
}

std::string PlateNumber(float v) { return FloatToStrPlain(v); }

const TokenNode* PlateEntry(const TokenNode& dict, std::string_view key) {
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& k = dict.items[i];
        if (k.tokens.size() == 1 && k.tokens[0] == key) return &dict.items[i + 1];
    }
    return nullptr;
}

// The dictionary's entries but those named, as text.
std::string PlateKeptEntries(const TokenNode& dict, std::initializer_list<std::string_view> dropped) {
    std::string out;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& k = dict.items[i];
        if (k.tokens.size() == 1 && std::find(dropped.begin(), dropped.end(), k.tokens[0]) != dropped.end()) continue;
        out += ' ';
        AppendTokenText(k, out);
        out += ' ';
        AppendTokenText(dict.items[i + 1], out);
    }
    return out;
}

// The plate's grey along a one-input function's domain, as linear pieces: an exponential
// function for one piece, else a stitching function of them, written in place.
std::string PlateGreyFunction(std::span<const float> grey, float d0, float d1) {
    const size_t last = grey.size() - 1;
    const auto at = [&](size_t i) { return d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(last); };
    std::vector<size_t> ends{0};
    size_t start = 0;
    while (start < last) {
        size_t end = start + 1;
        // The piece grows while every sample inside it stays on its line.
        for (size_t next = end + 1; next <= last; ++next) {
            bool straight = true;
            for (size_t i = start + 1; i < next && straight; ++i) {
                const float t = static_cast<float>(i - start) / static_cast<float>(next - start);
                straight = std::fabs(grey[start] + (grey[next] - grey[start]) * t - grey[i]) <= kPlateTolerance;
            }
            if (!straight) break;
            end = next;
        }
        ends.push_back(end);
        start = end;
    }
    const auto piece = [&](size_t a, size_t b, const std::string& domain) {
        return "<< /FunctionType 2 /Domain " + domain + " /C0 [" + PlateNumber(grey[a]) + "] /C1 [" +
               PlateNumber(grey[b]) + "] /N 1 >>";
    };
    const std::string domain = "[" + PlateNumber(d0) + " " + PlateNumber(d1) + "]";
    if (ends.size() == 2) return piece(0, last, domain);
    std::string functions, bounds, encode;
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
        functions += piece(ends[k], ends[k + 1], "[0 1]") + " ";
        if (k + 2 < ends.size()) bounds += PlateNumber(at(ends[k + 1])) + " ";
        encode += "0 1 ";
    }
    return "<< /FunctionType 3 /Domain " + domain + " /Functions [ " + functions + "] /Bounds [ " + bounds +
           "] /Encode [ " + encode + "] >>";
}

// The objects added for a plate, and the source of their numbers.
struct PlateAdded {
    const std::function<int32_t()>& newnumber;
    std::vector<std::pair<int32_t, std::string>>& objects;
};

std::string PlateStreamBody(const std::string& dictionary, std::string_view data) {
    return "\r" + dictionary + " /Length " + std::to_string(data.size()) + " >>\rstream\r\n" + std::string(data) +
           "\r\nendstream\r";
}

// The plate's grey of a one-input function (axial, radial, and mesh shadings whose vertices carry
// the function's input) sampled along its domain; nothing for a domain that cannot be sampled.
std::optional<std::string> PlateOneInputFunction(DocumentState& doc, int32_t plate, const TShadingRec& sh,
                                                 const TTColor* space) {
    // A mesh's vertices carry the function's input: its whole domain may occur.
    float d0 = sh.domain[0], d1 = sh.domain[1];
    if (IsMeshShading(sh) && sh.func->domain.size() >= 2) d0 = sh.func->domain[0], d1 = sh.func->domain[1];
    if (!std::isfinite(d0) || !std::isfinite(d1) || d0 == d1) return std::nullopt;
    std::vector<float> grey(kPlateSamples + 1);
    for (size_t i = 0; i < grey.size(); ++i) {
        const float t = d0 + (d1 - d0) * static_cast<float>(i) / kPlateSamples;
        std::array<float, 4> out{};
        int32_t n = 0;
        GetFunctionValue(sh.func.get(), 1, t, 0, 0, 0, n, out[0], out[1], out[2], out[3]);
        grey[i] = PlateGrey(doc, plate, PlateRgbOf(doc, space, n, out));
    }
    return PlateGreyFunction(grey, d0, d1);
}

// Samples along each input of a grey made a sampled function, by the number of inputs: fewer
// for more inputs, to keep the table small (a four-input table of 13 a side is 28,561 bytes).
int PlateSamplesAlong(size_t inputs) {
    static constexpr std::array<int, 5> kAlong{0, 256, 65, 33, 13};
    return kAlong[std::min<size_t>(inputs, 4)];
}

// A grey over a box of inputs (each a low and high end; up to four) as a sampled function, added
// as an object of its own (a sampled function is a stream): its reference.
std::string PlateSampledGrey(const std::vector<std::array<float, 2>>& domain,
                             const std::function<float(const std::array<float, 4>&)>& grey, PlateAdded& added) {
    const size_t inputs = std::min<size_t>(domain.size(), 4);
    const int along = PlateSamplesAlong(inputs);
    std::string samples, domaintext, sizetext;
    for (size_t i = 0; i < inputs; ++i) {
        domaintext += PlateNumber(domain[i][0]) + " " + PlateNumber(domain[i][1]) + " ";
        sizetext += std::to_string(along) + " ";
    }
    // The first input runs fastest, one byte a sample.
    std::array<int, 4> at{};
    while (true) {
        std::array<float, 4> in{};
        for (size_t i = 0; i < inputs; ++i) {
            in[i] = domain[i][0] + (domain[i][1] - domain[i][0]) * static_cast<float>(at[i]) / static_cast<float>(along - 1);
        }
        samples += static_cast<char>(PlateByte(grey(in)));
        size_t i = 0;
        while (i < inputs && ++at[i] == along) at[i++] = 0;
        if (i == inputs) break;
    }
    const int32_t number = added.newnumber();
    added.objects.emplace_back(number, PlateStreamBody("<< /FunctionType 0 /Domain [ " + domaintext + "] /Range [0 1] /Size [ " +
                                                           sizetext + "] /BitsPerSample 8 /Filter /FlateDecode",
                                                       ZlibCompress(samples)));
    return std::to_string(number) + " 0 R";
}

// The plate's grey of a function-based shading, sampled over its /Domain; nothing for a domain
// that cannot be sampled.
std::optional<std::string> PlateTwoInputFunction(DocumentState& doc, int32_t plate, const TShadingRec& sh,
                                                 const TTColor* space, PlateAdded& added) {
    const std::array<float, 4>& d = sh.area;
    if (!std::all_of(d.begin(), d.end(), [](float v) { return std::isfinite(v); }) || d[0] == d[1] || d[2] == d[3]) {
        return std::nullopt;
    }
    return PlateSampledGrey({{d[0], d[1]}, {d[2], d[3]}},
                            [&](const std::array<float, 4>& in) {
                                std::array<float, 4> out{};
                                int32_t n = 0;
                                GetFunctionValue(sh.func.get(), 2, in[0], in[1], 0, 0, n, out[0], out[1], out[2], out[3]);
                                return PlateGrey(doc, plate, PlateRgbOf(doc, space, n, out));
                            },
                            added);
}

// A mesh whose vertices carry colours keeps them: its colour space becomes a DeviceN space of as
// many components whose tint transform gives the plate's grey of each colour, so that the colours
// between the vertices are blended first and separated after, as on the page. The stream and
// the /Background (in the same components) stay as they are.
std::optional<std::string> PlateColouredMesh(DocumentState& doc, int32_t plate, const TokenNode& dict,
                                             const TShadingRec& sh, const TTColor* space, PlateAdded& added) {
    const int n = MeshComponents(sh);
    if (n < 1 || n > 4 || sh.decode.size() < static_cast<size_t>(4 + 2 * n)) return std::nullopt;
    std::vector<std::array<float, 2>> domain;
    std::string names;
    for (int i = 0; i < n; ++i) {
        float lo = sh.decode[static_cast<size_t>(4 + 2 * i)], hi = sh.decode[static_cast<size_t>(5 + 2 * i)];
        if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
        if (lo > hi) std::swap(lo, hi);
        if (lo == hi) hi = lo + 1;
        domain.push_back({lo, hi});
        names += "/HvPlateInk" + std::to_string(i + 1) + " ";
    }
    const std::string tint = PlateSampledGrey(
        domain, [&](const std::array<float, 4>& in) { return PlateGrey(doc, plate, PlateRgbOf(doc, space, n, in)); }, added);
    return "<<" + PlateKeptEntries(dict, {"/ColorSpace", "/Length"}) + " /ColorSpace [/DeviceN [ " + names +
           "] /DeviceGray " + tint + "]";
}

// A shading dictionary (at pos, parsed as dict) in the plate's grey, not yet closed: DeviceGray
// with its function's grey sampled (one input along its domain, two on a grid) and its background
// converted, or for a mesh whose vertices carry colours, a space that separates them.
std::optional<std::string> PlateShadingDictionary(DocumentState& doc, int32_t plate, const TokenNode& dict, int32_t pos,
                                                  PlateAdded& added) {
    TShadingRec sh;
    sh.pos = pos;
    {
        const int32_t saved = doc.fb.GetLexPos();
        ReadInAShading(doc, sh);
        doc.fb.SetLexPos(saved);
    }
    const TTColor* space = sh.color.pos > 0 ? &sh.color : nullptr;
    if (IsMeshShading(sh) && !sh.func && !PlateEntry(dict, "/Function")) {
        return PlateColouredMesh(doc, plate, dict, sh, space, added);
    }
    if (!sh.func || !PlateEntry(dict, "/Function") || sh.shadingtype < 1 || sh.shadingtype > 7) return std::nullopt;
    const std::optional<std::string> function = sh.shadingtype == 1 ? PlateTwoInputFunction(doc, plate, sh, space, added)
                                                                     : PlateOneInputFunction(doc, plate, sh, space);
    if (!function) return std::nullopt;
    std::string text = "<<" + PlateKeptEntries(dict, {"/ColorSpace", "/Function", "/Background", "/Length"}) +
                       " /ColorSpace /DeviceGray /Function " + *function;
    if (const std::optional<std::array<float, 4>> back = ReadShadingBackground(doc, sh)) {
        const int n = space && space->kind == kColourSpaceDevice && space->ikind > 0 ? space->ikind : 0;
        text += " /Background [" + PlateNumber(PlateGrey(doc, plate, PlateRgbOf(doc, space, n, *back))) + "]";
    }
    return text;
}

// The colour state of one side while a pattern's content is rewritten.
struct PlateSide {
    const TTColor* space = nullptr;
    int device = 1;        // components of a device space (space null)
    bool pattern = false;  // a pattern is selected: its operators stay as written
};

struct PlateSides {
    PlateSide fill, stroke;
};

// The colour spaces of a tiling pattern's resources, read on first use by name.
class PlateSpaces {
public:
    PlateSpaces(DocumentState& doc, int32_t respos) : doc_(doc), respos_(respos) {}

    // The named space; null when the resources do not define it.
    const TTColor* Find(const std::string& name) {
        const auto known = spaces_.find(name);
        if (known != spaces_.end()) return known->second.get();
        std::unique_ptr<TTColor>& slot = spaces_[name];
        const std::optional<int32_t> pos = ValuePosition(respos_, "/ColorSpace");
        const std::optional<int32_t> value = pos ? ValuePosition(*pos, name) : std::nullopt;
        if (!value) return nullptr;
        slot = std::make_unique<TTColor>();
        slot->pos = *value;
        const int32_t saved = doc_.fb.GetLexPos();
        ReadInAColor(doc_, *slot);
        doc_.fb.SetLexPos(saved);
        return slot.get();
    }

private:
    std::optional<int32_t> ValuePosition(int32_t dictpos, std::string_view key) {
        if (dictpos <= 0) return std::nullopt;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(doc_.parse, doc_.fb, dictpos)) {
            if (EntryToken(e, 0) == key) return EntryValuePosition(doc_, e);
        }
        return std::nullopt;
    }

    DocumentState& doc_;
    int32_t respos_;
    std::map<std::string, std::unique_ptr<TTColor>> spaces_;
};

bool PlateIsOperator(const std::string& t) {
    if (t.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    if (t == "true" || t == "false" || t == "null") return false;
    return std::isalpha(c) || c == '\'' || c == '"';
}

bool PlateNumbers(const std::vector<std::string>& operands, std::array<float, 4>& v, size_t& n) {
    n = std::min<size_t>(operands.size(), 4);
    for (size_t i = 0; i < n; ++i) {
        const std::string& t = operands[operands.size() - n + i];
        char* end = nullptr;
        v[i] = std::strtof(t.c_str(), &end);
        if (end == t.c_str() || *end != 0) return false;
    }
    return n > 0;
}

// From just after "ID": past the "EI" that ends the inline picture's data.
int32_t PlateInlineDataEnd(std::span<const uint8_t> s, int32_t from) {
    const auto white = [](uint8_t c) { return c == 13 || c == 10 || c == ' ' || c == 9 || c == 0 || c == 12; };
    for (size_t p = static_cast<size_t>(from); p + 1 < s.size(); ++p) {
        if (s[p] != 'E' || s[p + 1] != 'I') continue;
        if ((p == 0 || white(s[p - 1])) && (p + 2 >= s.size() || white(s[p + 2]))) return static_cast<int32_t>(p + 2);
    }
    return static_cast<int32_t>(s.size());
}

// A tiling pattern's content with every colour operator turned into the plate's grey ("g" or
// "G"); patterns selected inside stay as written (they are plates of their own). Nothing when a
// colour is in a space the resources do not define.
std::optional<std::string> PlateContent(DocumentState& doc, int32_t plate, std::span<const uint8_t> content,
                                        PlateSpaces& spaces) {
    FileBuffer lexer;
    lexer.Point(content.data(), static_cast<int32_t>(content.size()));
    std::string out;
    out.reserve(content.size());
    std::vector<PlateSides> saved;
    PlateSides sides;
    std::vector<std::string> operands;
    int32_t copied = 0, operandstart = -1;
    const auto grey = [&](uint32_t rgb, bool fill) {
        return " " + PlateNumber(PlateGrey(doc, plate, rgb)) + (fill ? " g " : " G ");
    };
    while (lexer.GetLexPos() < lexer.flen) {
        const int32_t start = lexer.GetLexPos();
        const std::string t = lexer.ReadToken();
        if (lexer.GetLexPos() <= start) break;
        const int32_t end = std::min(lexer.GetLexPos(), lexer.flen);
        if (!PlateIsOperator(t)) {
            if (operandstart < 0) operandstart = start;
            operands.push_back(t);
            continue;
        }
        const int32_t from = operandstart < 0 ? start : operandstart;
        operandstart = -1;
        const std::vector<std::string> ops = std::move(operands);
        operands.clear();
        std::string replacement;
        bool replace = false;
        const bool fill = std::islower(static_cast<unsigned char>(t.back())) != 0;
        PlateSide& side = fill ? sides.fill : sides.stroke;
        std::array<float, 4> v{};
        size_t n = 0;
        if (t == "ID") {
            lexer.SetLexPos(PlateInlineDataEnd(content, end));
            continue;
        } else if (t == "q") {
            saved.push_back(sides);
        } else if (t == "Q") {
            if (!saved.empty()) sides = saved.back(), saved.pop_back();
        } else if (t == "g" || t == "G" || t == "rg" || t == "RG" || t == "k" || t == "K") {
            const int count = t.size() == 1 ? (t == "g" || t == "G" ? 1 : 4) : 3;
            if (!PlateNumbers(ops, v, n) || n != static_cast<size_t>(count)) return std::nullopt;
            side = PlateSide{nullptr, count, false};
            replacement = grey(PlateRgbOf(doc, nullptr, count, v), fill);
            replace = true;
        } else if (t == "cs" || t == "CS") {
            if (ops.size() != 1) return std::nullopt;
            const std::string& name = ops[0];
            side = PlateSide{};
            if (name == "/Pattern") {
                side.pattern = true;
                continue;
            }
            if (name == "/DeviceGray" || name == "/DeviceRGB" || name == "/DeviceCMYK") {
                side.device = name == "/DeviceGray" ? 1 : name == "/DeviceRGB" ? 3 : 4;
            } else {
                side.space = spaces.Find(name);
                if (!side.space) return std::nullopt;
                if (side.space->kind == kColourSpacePattern) {
                    side.pattern = true;
                    continue;
                }
            }
            // A space starts at its initial colour: black, full tint, the first index.
            const TTColor* s = side.space;
            const bool tint = s && (s->kind == kColourSpaceSeparation || s->kind == kColourSpaceDeviceN);
            const int count = s ? (tint ? std::max(s->n, 1) : std::max(s->ikind, 1)) : side.device;
            std::array<float, 4> initial{};
            if (tint) initial.fill(1.0f);
            if (!s && count == 4) initial[3] = 1.0f;
            replacement = grey(PlateRgbOf(doc, s, count, initial), fill);
            replace = true;
        } else if (t == "sc" || t == "SC" || t == "scn" || t == "SCN") {
            if (side.pattern || (!ops.empty() && ops.back()[0] == '/')) continue;
            if (!PlateNumbers(ops, v, n)) return std::nullopt;
            replacement = grey(PlateRgbOf(doc, side.space, static_cast<int>(side.space ? n : side.device), v), fill);
            replace = true;
        }
        if (!replace) continue;
        out.append(reinterpret_cast<const char*>(content.data()) + copied, static_cast<size_t>(from - copied));
        out += replacement;
        copied = end;
    }
    out.append(reinterpret_cast<const char*>(content.data()) + copied, content.size() - static_cast<size_t>(copied));
    return out;
}

// The bytes of the loaded object's stream data, as the copy would take them.
std::optional<std::string_view> PlateStreamData(const DocumentState& doc, const LoadedObjectExtent& x) {
    if (x.streamdata < 0 || x.checkedlength < 0 || x.streamdata + x.checkedlength > doc.fb.flen) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(doc.fb.fi) + x.streamdata, static_cast<size_t>(x.checkedlength));
}

// A stream of content (a tiling pattern's cell, a form) read into rec, written anew with its
// colour operators in the plate's grey; nothing when its content or a colour in it cannot be read.
std::optional<std::string> PlateContentStream(DocumentState& doc, int32_t plate, const TokenNode& dict,
                                              const LoadedObjectExtent& x, const TPatternRec& rec) {
    if (x.streamdata < 0) return std::nullopt;
    if (rec.formpoi.empty() && rec.len > 0) return std::nullopt;  // content that could not be decoded
    PlateSpaces spaces(doc, rec.fressetted ? rec.frespos : 0);
    const std::optional<std::string> content = PlateContent(doc, plate, rec.formpoi, spaces);
    if (!content) return std::nullopt;
    const std::string z = ZlibCompress(*content);
    return PlateStreamBody("<<" + PlateKeptEntries(dict, {"/Length", "/Filter", "/DecodeParms"}) + " /Filter /FlateDecode", z);
}

std::optional<std::string> PlatePattern(DocumentState& doc, int32_t plate, const TokenNode& dict, const LoadedObjectExtent& x,
                                        PlateAdded& added) {
    TPatternRec pattern;
    pattern.pos = static_cast<int32_t>(x.body);
    {
        const int32_t saved = doc.fb.GetLexPos();
        ReadPatternDictionary(doc, pattern);
        doc.fb.SetLexPos(saved);
    }
    if (pattern.patterntype == kShadingPattern) {
        // A shading of its own is written here; one it refers to is an object of its own.
        const TokenNode* shading = PlateEntry(dict, "/Shading");
        if (!shading || shading->kind != TokenNode::Kind::Dictionary || pattern.shading.pos <= 0) return std::nullopt;
        const std::optional<std::string> plate_shading =
            PlateShadingDictionary(doc, plate, *shading, pattern.shading.pos, added);
        if (!plate_shading) return std::nullopt;
        return "\r<<" + PlateKeptEntries(dict, {"/Shading"}) + " /Shading " + *plate_shading + " >> >>\r";
    }
    // An uncoloured tiling pattern takes its colour from the page, which the plate converts.
    if (pattern.patterntype != kTilingPattern || pattern.painttype != 1) return std::nullopt;
    return PlateContentStream(doc, plate, dict, x, pattern);
}

// Whether a soft mask draws the form objnr: its colours are the mask's luminosity, not inks.
bool PlateSoftMaskGroup(const DocumentState& doc, int32_t objnr) {
    return std::any_of(doc.GStates.begin(), doc.GStates.end(),
                       [&](const TGStateRec& g) { return g.smasksetted && g.smask.gobj == objnr; });
}

// A form's content in the plate's grey (shadings, patterns and pictures it draws are objects
// of their own). A form a soft mask draws stays as it is.
std::optional<std::string> PlateFormXObject(DocumentState& doc, int32_t plate, int32_t objnr, const TokenNode& dict,
                                            const LoadedObjectExtent& x) {
    const TokenNode* subtype = PlateEntry(dict, "/Subtype");
    if (!subtype || subtype->tokens.size() != 1 || subtype->tokens[0] != "/Form" || PlateSoftMaskGroup(doc, objnr)) {
        return std::nullopt;
    }
    // A form is read as a tiling pattern's cell is: a stream with resources of its own.
    TPatternRec form;
    form.pos = static_cast<int32_t>(x.body);
    {
        const int32_t saved = doc.fb.GetLexPos();
        ReadPatternDictionary(doc, form);
        doc.fb.SetLexPos(saved);
    }
    return PlateContentStream(doc, plate, dict, x, form);
}

// A Type 3 glyph's procedure with its colour operators in the plate's grey; nothing when the
// procedure was not read or names a colour space (the font's resources are not looked into).
std::optional<std::string> PlateGlyphProcedure(DocumentState& doc, int32_t plate, const TokenNode& dict,
                                               const TType3Glyph& glyph) {
    if (glyph.data.empty()) return std::nullopt;
    PlateSpaces spaces(doc, 0);
    const std::optional<std::string> content = PlateContent(doc, plate, glyph.data, spaces);
    if (!content) return std::nullopt;
    const std::string z = ZlibCompress(*content);
    return PlateStreamBody("<<" + PlateKeptEntries(dict, {"/Length", "/Filter", "/DecodeParms"}) + " /Filter /FlateDecode", z);
}

}  // namespace

PlateGlyphProcs PlateGlyphProcedures(const DocumentState& doc) {
    PlateGlyphProcs procs;
    for (const TPDFFont& font : doc.fontrecords.fonts) {
        for (const TType3Glyph& g : font.type3glyphs) {
            if (g.procpos > 0) procs.emplace(g.procpos, &g);
        }
    }
    return procs;
}

PlateMaskObjects PlateSoftMaskObjects(DocumentState& doc) {
    PlateMaskObjects reached;
    std::vector<int32_t> pending;
    for (const TGStateRec& g : doc.GStates) {
        if (g.smasksetted && g.smask.gobj > 0) pending.push_back(g.smask.gobj);
    }
    const auto collect = [&pending](const TokenNode& node, const auto& self) -> void {
        if (node.kind == TokenNode::Kind::Reference) {
            if (const int32_t n = ReferenceNumber(node); n > 0) pending.push_back(n);
            return;
        }
        for (const TokenNode& item : node.items) self(item, self);
    };
    while (!pending.empty()) {
        const int32_t objnr = pending.back();
        pending.pop_back();
        if (reached.contains(objnr)) continue;
        LoadedObjectExtent x;
        if (!FindLoadedObjectExtent(doc, objnr, x)) continue;
        const std::vector<std::string> tokens = LoadedObjectTokens(doc, x);
        size_t from = 0;
        const TokenNode value = tokens.empty() ? TokenNode{} : ParseTokenValue(tokens, from);
        // A mask holds no page; a reference to one (an annotation's /P) would lead on to the page's
        // own resources, which the plates do convert.
        if (const TokenNode* type = value.kind == TokenNode::Kind::Dictionary ? PlateEntry(value, "/Type") : nullptr;
            type && type->tokens.size() == 1 && (type->tokens[0] == "/Page" || type->tokens[0] == "/Pages")) {
            continue;
        }
        reached.insert(objnr);
        collect(value, collect);
    }
    return reached;
}

int32_t PlateOfFlags(const ObjectEditState& e) {
    if (e.tocyan) return 0;
    if (e.tomagenta) return 1;
    if (e.toyellow) return 2;
    return e.toblack ? 3 : -1;
}

float PlateGrey(DocumentState& doc, int32_t plate, uint32_t rgb) {
    std::array<uint8_t, 4> ink{};
    doc.colour.RGBTOCMYK(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, ink[0], ink[1], ink[2], ink[3]);
    return static_cast<float>(255 - ink[static_cast<size_t>(std::clamp(plate, 0, kPlateCount - 1))]) / 255.0f;
}

std::optional<PlateForm> PlateObjectBody(DocumentState& doc, int32_t plate, int32_t objnr, const LoadedObjectExtent& x,
                                         const PlateGlyphProcs& glyphs, const std::function<int32_t()>& newnumber) {
    const std::vector<std::string> tokens = LoadedObjectTokens(doc, x);
    if (tokens.empty() || tokens[0] != "<<") return std::nullopt;
    size_t from = 0;
    const TokenNode dict = ParseTokenValue(tokens, from);
    if (dict.kind != TokenNode::Kind::Dictionary) return std::nullopt;
    PlateForm form;
    PlateAdded added{newnumber, form.added};
    if (PlateEntry(dict, "/PatternType") || PlateEntry(dict, "/Subtype")) {
        std::optional<std::string> body = PlateEntry(dict, "/PatternType") ? PlatePattern(doc, plate, dict, x, added)
                                                                            : PlateFormXObject(doc, plate, objnr, dict, x);
        if (!body) return std::nullopt;
        form.body = std::move(*body);
        return form;
    }
    if (!PlateEntry(dict, "/ShadingType")) {
        const auto glyph = x.streamdata >= 0 ? glyphs.find(x.body) : glyphs.end();
        if (glyph == glyphs.end()) return std::nullopt;
        std::optional<std::string> body = PlateGlyphProcedure(doc, plate, dict, *glyph->second);
        if (!body) return std::nullopt;
        form.body = std::move(*body);
        return form;
    }
    const std::optional<std::string> shading = PlateShadingDictionary(doc, plate, dict, static_cast<int32_t>(x.body), added);
    if (!shading) return std::nullopt;
    if (x.streamdata < 0) {
        form.body = "\r" + *shading + " >>\r";
        return form;
    }
    const std::optional<std::string_view> data = PlateStreamData(doc, x);
    if (!data) return std::nullopt;
    form.body = PlateStreamBody(*shading, *data);
    return form;
}

}  // namespace halvora
