// The shading registration and the reader of shading dictionaries.
#include "pdf/resources/shading_reader.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/resource_entry_values.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/pdf_function.h"

#include <algorithm>
#include <optional>
#include <span>

namespace halvora {

namespace {

void AppendShading(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    TShadingRec* sh = doc.shadings.Add();
    sh->name = name;
    sh->page = page;
    sh->pos = pos;
}

bool IsArrayWithTokens(const TDirEntry& e, size_t tokens) {
    return e.tokens.size() >= tokens && e.tokens[1] == "[";
}

void ReadCoords(const TDirEntry& e, TShadingRec& sh) {
    if (!IsArrayWithTokens(e, 7)) return;
    const size_t wanted = e.tokens.size() >= 9 ? 6 : 4;
    ReadEntryNumbers(e, 2, std::span<float>(sh.coords.data(), wanted));
}

void ReadBox(const TDirEntry& e, TShadingRec& sh) {
    if (!IsArrayWithTokens(e, 7)) return;
    TBox box{};
    if (ReadEntryNumbers(e, 2, box) < box.size()) return;
    sh.bbox = box;
    sh.bboxsetted = true;
}

void ReadColourSpacePosition(DocumentState& doc, const TDirEntry& e, TShadingRec& sh) {
    const auto pos = EntryValuePosition(doc, e);
    if (pos) sh.color.pos = *pos;
}

// What a mesh shading's stream needs beyond the record: its length and filters.
struct StreamEntries {
    std::optional<int32_t> length;
    std::vector<std::string> filters;
};

void ReadInteger(const TDirEntry& e, int32_t& field) {
    if (e.tokens.size() == 2) TokenToInt(e.tokens[1], field);
}

// "[ n n ... ]" into values, every number up to the closing bracket.
void ReadArray(const TDirEntry& e, std::vector<float>& values) {
    if (!IsArrayWithTokens(e, 3)) return;
    values.assign(e.tokens.size() - 3, 0);
    values.resize(ReadEntryNumbers(e, 2, values));
}

void VisitShadingEntry(DocumentState& doc, const TDirEntry& e, TShadingRec& sh, StreamEntries& stream) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/BitsPerCoordinate") {
        ReadInteger(e, sh.bitspercoordinate);
    } else if (key == "/BitsPerComponent") {
        ReadInteger(e, sh.bitspercomponent);
    } else if (key == "/BitsPerFlag") {
        ReadInteger(e, sh.bitsperflag);
    } else if (key == "/VerticesPerRow") {
        ReadInteger(e, sh.verticesperrow);
    } else if (key == "/Decode") {
        ReadArray(e, sh.decode);
    } else if (key == "/Matrix") {
        TMatrixx m{};
        if (IsArrayWithTokens(e, 9) && ReadEntryNumbers(e, 2, m) == m.size()) sh.matrix = m;
    } else if (key == "/Length") {
        stream.length = IntegerEntryValue(doc, e);
    } else if (key == "/Filter") {
        if (e.tokens.size() >= 2) {
            stream.filters = EntryFilterNames(doc, e);
        }
    } else if (key == "/ShadingType") {
        if (e.tokens.size() == 2) TokenToInt(e.tokens[1], sh.shadingtype);
    } else if (key == "/Coords") {
        ReadCoords(e, sh);
    } else if (key == "/Domain") {
        if (IsArrayWithTokens(e, 5)) ReadEntryNumbers(e, 2, sh.domain);
        std::array<float, 4> area{};
        if (IsArrayWithTokens(e, 7) && ReadEntryNumbers(e, 2, area) == area.size()) sh.area = area;
    } else if (key == "/BBox") {
        ReadBox(e, sh);
    } else if (key == "/Extend") {
        if (!IsArrayWithTokens(e, 5)) return;
        sh.extend[0] = e.tokens[2] == "true";
        sh.extend[1] = e.tokens[3] == "true";
    } else if (key == "/Function") {
        // One function, or an array of one function per colour component.
        if (e.tokens.size() >= 2) sh.funcpos = e.valuepos;
    } else if (key == "/ColorSpace") {
        if (e.tokens.size() >= 2) ReadColourSpacePosition(doc, e, sh);
    }
}

// The decoded data of the stream whose dictionary the lexer has just passed; empty when there is
// none or it cannot be decoded.
std::vector<uint8_t> ReadMeshData(DocumentState& doc, const StreamEntries& stream) {
    FileBuffer& fb = doc.fb;
    if (!stream.length || *stream.length <= 0 || fb.ReadToken() != "stream") return {};
    const int64_t available = std::max<int64_t>(0, int64_t{fb.flen} - fb.GetLexPos());
    std::vector<uint8_t> data(static_cast<size_t>(std::min<int64_t>(*stream.length, available)));
    if (!data.empty()) fb.ReadLexBytes(data.data(), static_cast<int32_t>(data.size()));
    if (stream.filters.empty()) return data;
    const FilterChainResult r = ApplyStreamFilters(data, stream.filters);
    if (r.status == FilterChainStatus::Unsupported) {
        doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter));
    }
    if (r.status != FilterChainStatus::Decoded) return {};
    return data;
}

}  // namespace

void RegisterPageShading(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    AppendShading(doc, page, name, pos);
}

void AppendMergedShading(DocumentState& doc, std::u16string_view newname, int32_t pos) {
    AppendShading(doc, -1, newname, pos);
}

void ReadInAShading(DocumentState& doc, TShadingRec& sh) {
    FileBuffer& fb = doc.fb;
    sh.interpreted = true;
    sh.domain = {0, 1};
    fb.SetLexPos(sh.pos);
    StreamEntries stream;
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) { VisitShadingEntry(doc, e, sh, stream); });
    if (IsMeshShading(sh)) sh.meshdata = ReadMeshData(doc, stream);
    if (sh.color.pos > 0) ReadInAColor(doc, sh.color);
    if (sh.funcpos > 0) {
        fb.SetLexPos(sh.funcpos);
        sh.func = ReadAFunction(doc, false, 0, 0);
    }
}

void ReadinShadings(DocumentState& doc) {
    for (uint32_t i = 0; i < doc.shadings.count; ++i) {
        TShadingRec* sh = doc.shadings.GetObject(i);
        if (sh->interpreted) continue;
        ReadInAShading(doc, *sh);
    }
}

std::optional<std::array<float, 4>> ReadShadingBackground(DocumentState& doc, const TShadingRec& sh) {
    if (sh.pos <= 0) return std::nullopt;
    std::optional<std::array<float, 4>> background;
    VisitDictionaryEntriesAt(doc.parse, doc.fb, sh.pos, [&](const TDirEntry& e) {
        if (EntryToken(e, 0) != "/Background" || !IsArrayWithTokens(e, 3)) return;
        std::array<float, 4> c{};
        if (ReadEntryNumbers(e, 2, c) > 0) background = c;
    });
    return background;
}

}  // namespace halvora
