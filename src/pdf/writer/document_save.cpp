// The document save: the order of its steps, the header and the trailer.
#include "pdf/writer/document_save.h"

#include "model/document_state.h"
#include "model/page_first_use.h"
#include "model/modified_state.h"
#include "foundation/utf.h"
#include "pdf/file/prepass/atomic_file_writer.h"
#include "pdf/file/xref_streams_in_place.h"
#include "pdf/writer/annotation_copies.h"
#include "pdf/writer/form_appearances.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/moved_patterns.h"
#include "pdf/writer/new_graphics_states.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/output_intent.h"
#include "pdf/writer/page_tree_writer.h"
#include "pdf/writer/picture_objects_writer.h"
#include "pdf/writer/pending_save_steps.h"
#include "pdf/writer/save_backup.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/shared_resources.h"
#include "pdf/writer/xref_table_writer.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace halvora {

namespace {

void NumberingPass(DocumentState& doc, SaveInProgress& save) {
    ReserveNewGraphicsStates(doc, save);
    ReserveFormFonts(doc, save);
    BuildFontResources(doc, save);
    BuildPictureResources(doc, save);
    BuildOtherResources(doc, save);
    ReserveMovedPatterns(doc, save);
    ReserveMetadataEntry(doc, save);
    ReserveOutputIntent(doc, save);
    ReserveAcroFormEntry(doc, save);
    CountNewAnnotations(doc, save);
    ReserveNamesEntry(doc, save);
    ReserveEmbeddedFiles(doc, save);
    ReserveJavaScripts(doc, save);
    ReserveOutlinesEntry(doc, save);
    ReserveFontPrograms(doc, save);
    ReserveSharedContentNumbers(doc, save);
    save.EndNumbering();
}

void CopyPass(DocumentState& doc, SaveInProgress& save) {
    MarkReplacedObjects(doc, save);
    CollectPatchPositions(doc, save);
    CopyLoadedObjects(doc, save);
    save.patchpositions.clear();
}

void WritingPass(DocumentState& doc, SaveInProgress& save) {
    WriteExtGStates(doc, save);
    WriteFormFonts(doc, save);
    WriteFontObjects(doc, save);
    WritePictureObjects(doc, save);
    WriteMovedPatterns(doc, save);
    WriteXMPMetadata(doc, save);
    WriteOutputIntent(doc, save);
    WriteAcroForm(doc, save);
    WriteNamesDictionary(doc, save);
    WriteEmbeddedFiles(doc, save);
    WriteJavaScripts(doc, save);
    ResolveAnnotationLinks(doc, save);
    WriteOutlines(doc, save);
    WriteFontFiles(doc, save);
    WriteInfoDictionary(doc, save);
    WritePageTree(doc, save);
    if (!save.NumberingKept()) {
        save.failed = true;
        save.failure = u"the objects written do not match the numbers reserved for them";
        return;
    }
    WriteXRefTable(doc, save);
}

std::string RandomIdHex() {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::random_device device;
    std::string hex;
    for (int i = 0; i < 17; ++i) {
        const unsigned b = device() & 0xFF;
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

// The trailer dictionary (a cross-reference stream carries its entries itself) and the file's end.
void WriteTrailer(DocumentState& doc, SaveInProgress& save) {
    if (!save.packing) {
        save.WritePDFLine("trailer");
        save.WritePDFLine("<<");
        // One more than the highest number the table lists (objects in use): numbers given out for
        // objects a save then leaves out are not in the table, and readers check /Size against it.
        int32_t highest = 0;
        for (const TNewXRefEntry& e : save.xrefs) {
            if (e.inuse) highest = std::max(highest, e.objnr);
        }
        save.WritePDFLine("/Size " + std::to_string(highest + 1));
        for (const std::string& line : TrailerEntries(doc, save)) save.WritePDFLine(line);
        save.WritePDFLine(">>");
    }
    save.WritePDFLine("startxref");
    save.WritePDFLine(std::to_string(save.startxrefpos));
    save.WritePDFLine("%%EOF");
}

void ShowSaveError(DocumentState& doc, const std::u16string& text) {
    doc.services().messages.show(MessageKind::Error, text);
}

}  // namespace

std::string PDFHeaderLine(int32_t versionindex) {
    if (versionindex < 0 || versionindex > 5) return "%PDF-1.3";
    return "%PDF-1." + std::to_string(versionindex + 2);
}

std::string PageModeOfIndex(int32_t index, const std::string& oldpagemode) {
    static const char* const kModes[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC", "/UseAttachments"};
    if (index >= 0 && index <= 5) return kModes[index];
    if (index == 6) return oldpagemode;
    return {};
}

bool SavePDFToMemory(DocumentState& doc, std::string& bytes) {
    if (!doc.catalog.pagessetted || doc.fb.fi == nullptr) {
        ShowSaveError(doc, u"The document has no page tree that could be written.");
        return false;
    }
    // Every page's annotations are written: those still waiting for their page are read first.
    EnsureAllPageAnnotations(doc);
    // The save walks the whole table: every object of an object stream is placed first.
    CutAllObjectStreams(doc);
    SaveInProgress save(std::max(doc.xref.aobs(), 1));
    // A part of the document is usually a small share of it: its output grows as it is written.
    if (!WritesReachedObjectsOnly(doc)) save.out.reserve(static_cast<size_t>(doc.fb.flen) + 4096);
    save.documentid = RandomIdHex();
    // PDF/A-1 files have no object streams: their objects are written one by one.
    save.packing = !doc.saveinputs.createpdfa &&
                   std::any_of(doc.xref.objs.begin(), doc.xref.objs.end(), [](const TXRefEntry& e) { return e.packed; });
    // Object streams need version 1.5: a lower (or no) choice is raised to it.
    int32_t version = doc.opening.PDFVersionBox;
    if (save.packing && (version < 3 || version > 5)) version = 3;
    save.WritePDFLine(PDFHeaderLine(version));
    save.WritePDFLine(std::string("%\xE2\xE3\xCF\xD3"));
    save.pagefields.assign(doc.pages.count, TPageSaveFields{});
    const std::string mode = PageModeOfIndex(doc.saveinputs.PageModeCombo, doc.catalog.oldpagemode);
    if (!mode.empty()) doc.catalog.pagemode = mode;

    NumberingPass(doc, save);
    RenderAppearances(doc, save.helvobj, save.zadbobj);
    CopyPass(doc, save);
    WritingPass(doc, save);
    if (save.failed) {
        ShowSaveError(doc, u"The document could not be saved: " + save.failure + u".");
        return false;
    }
    // The objects a save copies come from the opened file. A mapped file that another program
    // rewrote since no longer holds them: writing would save whatever that program left there.
    if (doc.fb.FileChanged()) {
        ShowSaveError(doc, u"The document could not be saved: its file was changed by another program after it was "
                           u"opened. Open it again to work on the changed file.");
        return false;
    }
    WriteTrailer(doc, save);
    bytes = std::move(save.out);
    return true;
}

int32_t SavePDFNEW(DocumentState& doc, const std::string& fn) {
    std::error_code ec;
    if (doc.program.options.CreateBackupCopyCheck && std::filesystem::exists(fn, ec)) MakeBackupCopy(fn);
    AtomicFileWriter file;
    const std::u16string cannotCreate = doc.translation.LanguageMessage(5) + FromUtf8(fn) + u" " +
                                        doc.translation.LanguageMessage(56);
    if (!file.Create(fn)) {
        ShowSaveError(doc, cannotCreate);
        return 0;
    }
    std::string bytes;
    if (!SavePDFToMemory(doc, bytes)) return 0;
    if (!file.Commit(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
        ShowSaveError(doc, cannotCreate);
        return 0;
    }
    if (doc.saveinputs.notrealsave == 0) {
        doc.opening.afilename = fn;
        SetStateToNotModified(doc);
    }
    return 1;
}

}  // namespace halvora
