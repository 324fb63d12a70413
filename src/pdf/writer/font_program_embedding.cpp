// Font programs for embedding: fetched from the installed fonts through fontconfig, numbered in
// the numbering pass, referenced from the loaded descriptors by the copy and written last.
#include "pdf/writer/font_program_embedding.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_face.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/grown_fonts_writer.h"
#include "pdf/writer/save_in_progress.h"
#include "platform/font_match.h"

#include <set>

namespace halvora {

namespace {

bool WantsPrograms(const DocumentState& doc) { return doc.saveinputs.createpdfa || doc.saveinputs.embedallfonts; }

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

}  // namespace

bool IsTrueTypeProgram(std::string_view data) {
    if (data.size() < 12) return false;
    return data.substr(0, 4) == std::string_view("\x00\x01\x00\x00", 4) || data.substr(0, 4) == "true";
}

std::u16string SystemFontFamilyFor(const TPDFFont& font) {
    std::u16string family = font.fontname.size() > 1 ? font.fontname : u"Arial";
    if (family == u"Courier") family = u"Courier New";
    return family;
}

void TryToLoadAllFonts(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) {
        // A face the page view opened in place from an installed file: its program is read from
        // that file now, and only while the file is still the one the face was opened from. A
        // file that vanished or changed gives no program, like a font that has none.
        if (f.faceloaded && f.fontdata.empty() && !f.systemfontfile.path.empty()) {
            f.fontdata = ReadUnchangedFontFile(f.systemfontfile);
            f.fontdatalen = static_cast<int32_t>(f.fontdata.size());
            continue;
        }
        if (f.faceloaded || f.nosystemface || !f.fontdata.empty()) continue;
        const MatchedFont match = MatchFontFile(ToUtf8(SystemFontFamilyFor(f)), f.bold, f.italic);
        // A face inside a collection would need its own table directory; such fonts are skipped.
        if (match.file.empty() || match.index != 0) continue;
        std::vector<uint8_t> data = ReadFontFileBytes(match.file);
        if (!IsTrueTypeProgram(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) continue;
        f.fontdata = std::move(data);
        f.fontdatalen = static_cast<int32_t>(f.fontdata.size());
        LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size());
        if (!f.faceloaded) f.nosystemface = true;
        f.systemfontdata = true;
    }
}

bool FontProgramAdded(const DocumentState& doc, const TPDFFont& f) {
    if (!WantsPrograms(doc) || f.newfont || f.hasfontfile) return false;
    if (f.fontsubtype == 1 || f.fontsubtype == 3) return false;
    if (!f.hasdescriptor || f.descinsertpos <= 0) return false;  // no descriptor to name the program
    return IsTrueTypeProgram(std::string_view(reinterpret_cast<const char*>(f.fontdata.data()), f.fontdata.size()));
}

void ReserveFontPrograms(DocumentState& doc, SaveInProgress& save) {
    std::set<int32_t> descriptors;  // records sharing a descriptor share its program
    for (TPDFFont& f : doc.fontrecords.fonts) {
        f.programobj = 0;
        f.programgen = 0;
        if (!FontProgramAdded(doc, f) || !descriptors.insert(f.descinsertpos).second) continue;
        f.programobj = save.Reserve();
    }
    ReserveGrownFonts(doc, save);
}

void CollectFontProgramPatchPositions(DocumentState& doc, SaveInProgress& save) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (doc.saveinputs.removeallembeddedfonts && f.hasfontfilekeypos && f.fontfilekeylen > 0) {
            save.patchpositions.push_back({f.fontfilekeypos, PatchKind::Literal, -1, {}, f.fontfilekeylen});
        }
    }
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.programobj <= 0 || !FontProgramAdded(doc, f)) continue;
        save.patchpositions.push_back(
            {f.descinsertpos, PatchKind::Literal, -1, "/FontFile2 " + Ref(f.programobj, f.programgen) + " ", 0});
    }
    MarkGrownFontsReplaced(doc, save);
}

void WriteFontFiles(DocumentState& doc, SaveInProgress& save) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.programobj <= 0 || !FontProgramAdded(doc, f)) continue;
        const int32_t n = save.OpenObject();
        if (n != f.programobj) {
            save.failed = true;
            save.failure = u"a font program was written under another number than its descriptor names";
        }
        WriteFontProgramStream(save, {reinterpret_cast<const char*>(f.fontdata.data()), f.fontdata.size()});
    }
    WriteGrownFonts(doc, save);
}

}  // namespace halvora
