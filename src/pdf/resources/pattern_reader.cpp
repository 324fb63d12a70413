// The pattern registration and ReadinPatterns with its per-pass steps.
#include "pdf/resources/pattern_reader.h"

#include "model/document_state.h"
#include "pdf/resources/pattern_dictionary_reader.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/shading_reader.h"

#include <cmath>

namespace halvora {

namespace {

void AppendPattern(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    TPatternRec* p = doc.patterns.Add();
    p->page = page;
    p->matrix = kIdentityMatrix;
    p->name = name;
    p->pos = pos;
}

// Steps 2 and 3 for every pattern not yet processed; the index loop stays valid whatever the
// readers append.
void ReadDictionaries(DocumentState& doc) {
    for (uint32_t i = 0; i < doc.patterns.count; ++i) {
        if (!doc.patterns[i].interpreted) ReadPatternDictionary(doc, doc.patterns[i]);
    }
}

void ReadShadings(DocumentState& doc) {
    for (uint32_t i = 0; i < doc.patterns.count; ++i) {
        TPatternRec& p = doc.patterns[i];
        // A /Shading whose object could not be found has no position to read from.
        if (p.interpreted || !p.hasshading || p.shading.pos <= 0) continue;
        ReadInAShading(doc, p.shading);
    }
}

void ParseResources(DocumentState& doc) {
    for (uint32_t i = 0; i < doc.patterns.count; ++i) ParsePatternRessourcen(doc, doc.patterns[i]);
    for (uint32_t i = 0; i < doc.patterns.count; ++i) {
        DeepParseRessourcen(doc, doc.patterns[i], static_cast<int32_t>(i), true);
    }
}

void ReplacePatternNames(DocumentState& doc) {
    const uint32_t count = doc.patterns.count;
    for (uint32_t i = 0; i < count; ++i) {
        TPatternRec& p = doc.patterns[i];
        if (p.interpreted) continue;
        doc.services().progress.step(static_cast<int>(std::nearbyint((i + 1) * 100.0 / count)));
        ReplaceNames(doc, p.formpoi, p.formlen, static_cast<int32_t>(i), true);
        p.interpreted = true;
    }
}

}  // namespace

void RegisterPagePattern(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    AppendPattern(doc, page, name, pos);
}

void AppendMergedPattern(DocumentState& doc, std::u16string_view newname, int32_t pos) {
    AppendPattern(doc, -1, newname, pos);
}

void ParsePatternRessourcen(DocumentState& doc, TPatternRec& pattern) { ParseRessourcen(doc, pattern); }

void ReadinPatterns(DocumentState& doc) {
    for (int32_t pass = 0; pass < kMaxPatternPasses; ++pass) {
        const uint32_t before = doc.patterns.count;
        ReadDictionaries(doc);
        ReadShadings(doc);
        ParseResources(doc);
        // A resource object that an earlier entry already merged keeps that entry's name, so a
        // pattern that names itself (or an ancestor) through its resources adds no new record.
        MarkDuplicateRess(doc);
        ReplacePatternNames(doc);
        ReLoadNewRessPics(doc);
        if (doc.patterns.count == before) return;
    }
}

}  // namespace halvora
