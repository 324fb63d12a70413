// The loading loop of the picture list: reading the records, decoding the forms and merging
// their resources, and the soft-mask records of the opening.
#include "model/document_state.h"
#include "model/progress_status.h"
#include "foundation/utf.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/resource_record_seam.h"
#include "pdf/resources/xobject_directory.h"

#include <array>
#include <string>
#include <unordered_map>

namespace halvora {

namespace {

void StepProgress(DocumentState& doc, uint32_t index, uint32_t count) {
    if (count > 0) SetProStatus(doc, static_cast<int32_t>(uint64_t(index) * 100 / count));
}

void ReadUnreadDictionaries(DocumentState& doc) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        TBild& b = *bilder.GetObject(i);
        if (b.interpreted) continue;
        StepProgress(doc, i, bilder.count);
        b.invertccitt = false;
        ReadInPicInfoDir(doc, b);
    }
    SetProStatus(doc, 0);
}

void DecodeUnreadForms(DocumentState& doc) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    doc.interp.picwasreadedin = doc.pictures.ReadPicsCheck;
    if (!doc.pictures.ReadPicsCheck) return;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        TBild& b = *bilder.GetObject(i);
        if (b.interpreted) continue;
        FreeDib(b.di);
        if (b.isform) LoadOnePicture(doc, b);
    }
}

void MergeFormResources(DocumentState& doc) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        bilder.GetObject(i);
        ParseBildRessourcen(doc);
    }
    for (uint32_t i = 0; i < bilder.count; ++i) {
        bilder.GetObject(i);
        DeepParseBildRessourcen(doc);
    }
    MarkDuplicateRess(doc);
    for (uint32_t i = 0; i < bilder.count; ++i) {
        TBild& b = *bilder.GetObject(i);
        if (b.interpreted) continue;
        StepProgress(doc, i, bilder.count);
        if (b.isform) ReplaceNames(doc, b.formpoi, b.formlen, static_cast<int32_t>(i), false);
        b.interpreted = true;
    }
}

}  // namespace

bool LoadAllPictures(DocumentState& doc) {
    Progress& progress = doc.services().progress;
    bool found = false;
    // Every pass goes one level of form nesting deeper; the limit stops endless chains that a
    // damaged file could make of values written in place.
    for (int32_t pass = 0; pass < kMaxMergePasses; ++pass) {
        progress.status(doc.translation.LanguageMessage(17) +
                        Latin1ToUtf16(std::to_string(doc.pictures.bilder.count)));
        ReadUnreadDictionaries(doc);
        progress.status(doc.translation.LanguageMessage(18));
        DecodeUnreadForms(doc);
        MergeFormResources(doc);
        if (!ReLoadNewRessPics(doc)) break;
        found = true;
    }
    return found;
}

namespace {

void RunReader(ResourceRecordSeam::Reader reader, DocumentState& doc) {
    if (reader) reader(doc);
}

// A mask record for every picture with a soft mask that has none yet. A mask of a mask whose
// object already has a record takes that record, so masks that name each other end.
void AddSoftMaskRecords(DocumentState& doc) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    std::unordered_map<int32_t, uint32_t> maskrecords;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        if (bilder[i].bildisasmask) maskrecords.emplace(bilder[i].pos, i);
    }
    for (uint32_t i = bilder.count; i-- > 0;) {
        if (bilder[i].smaskinterpreted) continue;
        bilder[i].smaskinterpreted = true;
        if (!bilder[i].smasksetted) continue;
        const int32_t maskpos = bilder[i].smaskpos;
        const auto known = maskrecords.find(maskpos);
        if (bilder[i].bildisasmask && known != maskrecords.end()) {
            bilder[i].smask = static_cast<int32_t>(known->second) + 1;
            continue;
        }
        const int32_t obj = bilder[i].smaskobj, gen = bilder[i].smaskgen;
        const uint32_t n = AddPictureRecord(doc);
        TBild& mask = bilder[n];
        mask.bildisasmask = true;
        mask.pos = maskpos;
        mask.obj = obj;
        mask.gen = gen;
        bilder[i].smask = static_cast<int32_t>(n) + 1;
        maskrecords.emplace(maskpos, n);
    }
}

}  // namespace

void ReadPicturesAndSoftMasks(DocumentState& doc) {
    const ResourceRecordSeam& seam = ResourceRecords();
    // The forms loaded in a pass may bring graphics states of their own, whose soft masks are
    // groups to load in the next pass: the passes go on while any of the lists grows.
    const auto counts = [&doc] {
        return std::array<uint32_t, 4>{doc.pictures.bilder.count, doc.GStates.count, doc.patterns.count,
                                       doc.shadings.count};
    };
    for (int32_t pass = 0; pass < kMaxMergePasses; ++pass) {
        const auto before = counts();
        RunReader(seam.ReadInExtGState, doc);
        RunReader(seam.ReadInProperties, doc);
        RunReader(seam.ReadinPatterns, doc);
        RunReader(seam.ReadinShadings, doc);
        LoadAllPictures(doc);
        AddSoftMaskRecords(doc);
        if (counts() == before) break;
    }
}

}  // namespace halvora
