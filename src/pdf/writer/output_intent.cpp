// The sRGB output intent of PDF/A saves.
#include "pdf/writer/output_intent.h"

#include "model/document_state.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/save_in_progress.h"

#include "platform/little_cms.h"

#include <cstring>
#include <memory>

namespace halvora {

namespace {

bool Wanted(const DocumentState& doc) { return doc.saveinputs.createpdfa && doc.catalog.pagessetted; }

bool Delimiter(uint8_t c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0 || c == '/' || c == '[' ||
           c == '<' || c == '(' || c == '>' || c == ']';
}

// Positions of "/OutputIntents" keys in the loaded catalog object (not in an object stream).
std::vector<int64_t> LoadedOutputIntentKeys(const DocumentState& doc) {
    std::vector<int64_t> keys;
    const int32_t root = doc.xref.rootobj;
    if (root <= 0 || root >= static_cast<int32_t>(doc.xref.objs.size())) return keys;
    const TXRefEntry& e = doc.xref.objs[static_cast<size_t>(root)];
    if (e.packed || e.offset <= 0 || doc.fb.fi == nullptr) return keys;
    const auto* begin = reinterpret_cast<const char*>(doc.fb.fi);
    const int64_t length = doc.fb.flen;
    static constexpr std::string_view kKey = "/OutputIntents", kEnd = "endobj";
    const std::string_view text(begin, static_cast<size_t>(length));
    const size_t end = text.find(kEnd, static_cast<size_t>(e.offset));
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    for (size_t at = text.find(kKey, static_cast<size_t>(e.offset)); at != std::string_view::npos && at < stop;
         at = text.find(kKey, at + 1)) {
        const size_t after = at + kKey.size();
        if (after < text.size() && !Delimiter(static_cast<uint8_t>(text[after]))) continue;
        keys.push_back(static_cast<int64_t>(at));
    }
    return keys;
}

}  // namespace

std::string SrgbProfileV2() {
    const LittleCmsFunctions& cms = LittleCms();
    if (!cms.complete) return {};
    const std::unique_ptr<void, decltype(cms.closeProfile)> profile(cms.createSrgbProfile(), cms.closeProfile);
    if (!profile) return {};
    // Version 2 makes Little CMS write version 2 tag types (curv, desc) as well.
    cms.setProfileVersion(profile.get(), 2.1);
    cmsUInt32Number size = 0;
    if (!cms.saveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
    std::string bytes(size, '\0');
    if (!cms.saveProfileToMem(profile.get(), bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

std::string OutputIntentDictionary(int32_t profileobj) {
    return "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) /RegistryName "
           "(http://www.color.org) /Info (sRGB IEC61966-2.1) /DestOutputProfile " +
           std::to_string(profileobj) + " 0 R >>";
}

void ReserveOutputIntent(DocumentState& doc, SaveInProgress& save) {
    save.outputintentobj = 0;
    if (!Wanted(doc)) return;
    save.outputintentobj = save.Reserve();
    save.Reserve();  // the profile
}

void CollectOutputIntentPatches(DocumentState& doc, SaveInProgress& save) {
    if (save.outputintentobj <= 0) return;
    // A loaded output intent (of another profile) is renamed: the catalog names ours only.
    for (int64_t key : LoadedOutputIntentKeys(doc)) save.patchpositions.push_back({key, PatchKind::Literal, -1, "/old", 1});
    save.patchpositions.push_back({doc.catalog.metadatainsertpos, PatchKind::Literal, -1,
                                   "/OutputIntents [" + std::to_string(save.outputintentobj) + " 0 R]\r\n", 0});
}

void WriteOutputIntent(DocumentState& doc, SaveInProgress& save) {
    if (save.outputintentobj <= 0 || !Wanted(doc)) return;
    // The writing pass gives out the reserved numbers in the order of the reservations.
    const int32_t intentobj = save.OpenObject();
    const int32_t profileobj = intentobj + 1;
    save.WritePDFLine(OutputIntentDictionary(profileobj));
    save.WritePDFLine("endobj");
    save.OpenObject();
    const std::string profile = SrgbProfileV2();
    const std::string packed = ZlibCompress(profile);
    // The length counts the data alone; the line feed in front of "endstream" is the end of line.
    save.WritePDFLine("<< /N 3 /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>");
    WriteStreamBody(save, packed);
}

}  // namespace halvora
