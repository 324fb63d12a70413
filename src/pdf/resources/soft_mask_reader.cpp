// The soft-mask dictionary reader.
#include "pdf/resources/soft_mask_reader.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "model/ext_gstate_record.h"
#include "model/picture_record.h"
#include "pdf/resources/pdf_function.h"
#include "pdf/resources/resource_entry_values.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

void ReadGroupReference(DocumentState& doc, const TDirEntry& e, TSMask& sm) {
    if (!IsReferenceEntry(e)) return;
    int32_t obj = 0, gen = 0;
    if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) return;
    const auto pos = ObjectPosition(doc, obj, gen);
    if (!pos) return;
    sm.gpos = *pos;
    sm.gsetted = true;
    sm.gobj = obj;
    sm.ggen = gen;
}

void ReadBackdropPosition(DocumentState& doc, const TDirEntry& e, TSMask& sm) {
    if (IsReferenceEntry(e)) {
        const auto pos = EntryValuePosition(doc, e);
        if (!pos) return;
        sm.bcpos = *pos;
        sm.bcsetted = true;
    } else if (EntryToken(e, 1) == "[") {
        sm.bcpos = e.valuepos;
        sm.bcsetted = true;
    }
}

void VisitSoftMaskEntry(DocumentState& doc, const TDirEntry& e, TSMask& sm) {
    if (e.tokens.size() < 2) return;
    const std::string& key = e.tokens[0];
    if (key == "/S") {
        if (e.tokens[1] == "/Alpha") sm.s = 0;
        if (e.tokens[1] == "/Luminosity") sm.s = 1;
    } else if (key == "/G") {
        ReadGroupReference(doc, e, sm);
    } else if (key == "/BC") {
        ReadBackdropPosition(doc, e, sm);
    }
    // /TR is read by the painter (ReadSoftMaskTransfer), not kept here.
}

// Up to four numbers of the backdrop array at the lexer position; words that are no numbers are
// skipped without counting. The walk stops at "]" or when the buffer ends.
void ReadBackdropColour(DocumentState& doc, TSMask& sm) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(sm.bcpos);
    if (fb.ReadToken() != "[") return;
    while (sm.bccount < 4 && fb.GetLexPos() < fb.flen) {
        const std::string t = fb.ReadToken();
        if (t == "]") return;
        if (TokenToReal(t, sm.bc[static_cast<size_t>(sm.bccount)])) ++sm.bccount;
    }
}

// The group becomes a picture record that the picture reader reads like any form XObject. A group
// that already has one (another state names it, or a group names itself through its own
// resources) keeps that record, so each group object is read and painted from one record.
void MakeGroupPicture(DocumentState& doc, TSMask& sm) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        if (bilder[i].bildisasmask && bilder[i].pos == sm.gpos) {
            sm.smask = static_cast<int32_t>(i) + 1;
            return;
        }
    }
    const uint32_t index = AddPictureRecord(doc);
    TBild& group = bilder[index];
    group.bildisasmask = true;
    group.pos = sm.gpos;
    group.obj = sm.gobj;
    group.gen = sm.ggen;
    sm.smask = static_cast<int32_t>(index) + 1;
}

}  // namespace

void ReadInSMask(DocumentState& doc, TSMask& sm) {
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) { VisitSoftMaskEntry(doc, e, sm); });
    if (sm.gsetted) MakeGroupPicture(doc, sm);
    if (sm.bcsetted) ReadBackdropColour(doc, sm);
}

std::optional<MaskTransfer> ReadSoftMaskTransfer(DocumentState& doc, int32_t smaskpos) {
    FileBuffer& fb = doc.fb;
    const int32_t kept = fb.GetLexPos();
    std::optional<int32_t> at;
    fb.SetLexPos(smaskpos);
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) {
        if (e.tokens.size() >= 2 && e.tokens[0] == "/TR" && e.tokens[1] != "/Identity") at = e.valuepos;
    });
    PFunc func;
    if (at) {
        fb.SetLexPos(*at);
        func = ReadAFunction(doc, false, 0, 0);
    }
    fb.SetLexPos(kept);
    if (!func) return std::nullopt;
    MaskTransfer table{};
    for (size_t v = 0; v < table.size(); ++v) {
        float out[4] = {static_cast<float>(v) / 255.0f, 0, 0, 0};
        int32_t n = 0;
        GetFunctionValue(func.get(), 1, out[0], 0, 0, 0, n, out[0], out[1], out[2], out[3]);
        // A function that gives no output leaves the value as it was.
        table[v] = static_cast<uint8_t>(std::nearbyint(std::clamp(out[0], 0.0f, 1.0f) * 255));
    }
    return table;
}

}  // namespace halvora
