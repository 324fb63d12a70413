// The shading registration and the reader of shading dictionaries.
#include "pdf/resources/shading_reader.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/resource_entry_values.h"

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

void VisitShadingEntry(DocumentState& doc, const TDirEntry& e, TShadingRec& sh) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/ShadingType") {
        if (e.tokens.size() == 2) TokenToInt(e.tokens[1], sh.shadingtype);
    } else if (key == "/Coords") {
        ReadCoords(e, sh);
    } else if (key == "/Domain") {
        if (IsArrayWithTokens(e, 5)) ReadEntryNumbers(e, 2, sh.domain);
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
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) { VisitShadingEntry(doc, e, sh); });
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

}  // namespace halvora
