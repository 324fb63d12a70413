// The names dictionary, the embedded-files tree and the script tree of the save. Keys are
// written sorted by their UTF-16 code units (the order a name tree requires) and escaped.
#include "pdf/writer/name_trees_writer.h"

#include "model/document_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "pdf/writer/save_in_progress.h"
#include "foundation/utf.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace halvora {

namespace {

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// The names dictionary keeps its loaded number only when it is an object of its own.
bool NamesKeepsLoadedNumber(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    return !c.pagessetted || (c.namessetted && !c.namesoverwritepossetted);
}

// A loaded number the save can write an object under: inside the loaded table.
bool LoadedNumberUsable(const DocumentState& doc, int32_t obj) { return obj > 0 && obj < doc.xref.aobs(); }

// A loaded script whose action number lies outside the loaded table cannot be written again.
bool ScriptWritten(const DocumentState& doc, const TNamedStream& s) {
    return !s.deleted && (s.isnew || LoadedNumberUsable(doc, s.specobj));
}
bool ScriptActionNew(const DocumentState& doc, const TNamedStream& s) { return s.isnew && ScriptWritten(doc, s); }
bool ScriptStreamNew(const DocumentState& doc, const TNamedStream& s) {
    return ScriptWritten(doc, s) && (s.isnew || !s.hasstream || !LoadedNumberUsable(doc, s.streamobj));
}

bool AnyEmbeddedFile(const DocumentState& doc) {
    return std::any_of(doc.nametrees.EmbeddedFiles.begin(), doc.nametrees.EmbeddedFiles.end(),
                       [](const TNamedStream& s) { return !s.deleted; });
}
bool AnyScript(const DocumentState& doc) {
    return std::any_of(doc.nametrees.java.begin(), doc.nametrees.java.end(),
                       [&doc](const TNamedStream& s) { return ScriptWritten(doc, s); });
}

// A catalog that had no names dictionary gets none when it would hold only empty trees.
bool NamesLeftOut(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    if (c.namessetted || c.namesoverwritepossetted) return false;
    const bool othercontent = c.namesdircont.find_first_not_of(" \t\r\n") != std::string::npos;
    return !othercontent && !AnyEmbeddedFile(doc) && !AnyScript(doc);
}

// A new object must receive the number its record was given in the numbering pass.
void OpenReserved(SaveInProgress& save, int32_t expected) {
    const int32_t n = save.OpenObject();
    if (n != expected) {
        save.failed = true;
        save.failure = u"a name-tree object was written under another number than reserved";
    }
}

// The tree's /Names array line, keys sorted, deleted entries left out.
void WriteTree(SaveInProgress& save, const TDynaArray<TNamedStream>& list,
               const std::function<bool(const TNamedStream&)>& listed) {
    std::vector<const TNamedStream*> entries;
    for (const TNamedStream& s : list) {
        if (listed(s)) entries.push_back(&s);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TNamedStream* a, const TNamedStream* b) { return a->name < b->name; });
    std::string line = "/Names [";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) line += ' ';
        line += NameTreeKeyString(entries[i]->name) + " " + Ref(entries[i]->specobj, entries[i]->specgen);
    }
    line += "]";
    save.WritePDFLine("<<");
    save.WritePDFLine(line);
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

std::string_view DataOf(const TNamedStream& s) {
    const size_t len = std::min(s.data.size(), static_cast<size_t>(std::max(s.datalen, 0)));
    return {reinterpret_cast<const char*>(s.data.data()), len};
}

// /F of an embedded file's dictionary: the escaped name, or the name as a UTF-16 string when it holds
// characters a byte string cannot.
std::string FileSpecName(std::u16string_view name) {
    const bool bytes = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 256; });
    if (bytes) return "(" + Utf16ToLatin1(EscapeLiteralW(name)) + ")";
    return NameTreeKeyString(name);
}

void WriteNewEmbeddedFile(SaveInProgress& save, const TNamedStream& s) {
    OpenReserved(save, s.specobj);
    save.WritePDFLine("<<");
    save.WritePDFLine("/EF <</F " + Ref(s.streamobj, s.streamgen) + " >>");
    save.WritePDFLine("/F " + FileSpecName(s.name));
    save.WritePDFLine("/Type /F");
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    OpenReserved(save, s.streamobj);
    const std::string z = ZlibCompress(DataOf(s));
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /EmbeddedFile");
    save.WritePDFLine("/Length " + std::to_string(z.size() + 1) + " /Filter /FlateDecode");
    save.WritePDFLine(">>");
    WriteStreamBody(save, z);
}

void WriteScript(const DocumentState& doc, SaveInProgress& save, const TNamedStream& s) {
    if (ScriptActionNew(doc, s)) {
        OpenReserved(save, s.specobj);
    } else {
        save.OpenObjectAs(s.specobj, s.specgen);
    }
    save.WritePDFLine("<<");
    save.WritePDFLine("/JS " + Ref(s.streamobj, s.streamgen));
    save.WritePDFLine("/S /JavaScript");
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    if (ScriptStreamNew(doc, s)) {
        OpenReserved(save, s.streamobj);
    } else {
        save.OpenObjectAs(s.streamobj, s.streamgen);
    }
    const std::string z = ZlibCompress(ScriptStreamBytes(s));
    save.WritePDFLine("<<");
    save.WritePDFLine("/Length " + std::to_string(z.size() + 1) + " /Filter /FlateDecode");
    save.WritePDFLine(">>");
    WriteStreamBody(save, z);
}

}  // namespace

std::string NameTreeKeyString(std::u16string_view name) { return "(" + Utf16ToLatin1(EncodePDFStringUTF16Octal(name)) + ")"; }

std::string ScriptStreamBytes(const TNamedStream& s) {
    const std::string_view data = DataOf(s);
    if (s.hasstream && !s.isnew) return std::string(data);
    std::u16string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8));
    }
    while (!text.empty() && text.back() == 0) text.pop_back();
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; })) return Utf16ToLatin1(text);
    std::string out = "\xFE\xFF";
    for (const char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

void ReserveNamesEntry(DocumentState& doc, SaveInProgress& save) {
    DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (NamesLeftOut(doc)) {
        n.nameswritten = false;
        n.namesobj = n.namesgen = 0;
        return;
    }
    n.nameswritten = doc.catalog.pagessetted;
    if (NamesKeepsLoadedNumber(doc)) {
        n.namesobj = doc.catalog.namesobj;
        n.namesgen = doc.catalog.namesgen;
        return;
    }
    n.namesobj = save.Reserve();
    n.namesgen = 0;
    save.namesentry = "/Names " + std::to_string(n.namesobj) + " 0 R\r\n";
}

void ReserveEmbeddedFiles(DocumentState& doc, SaveInProgress& save) {
    DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (!n.nameswritten) return;
    n.newembsettedobj = save.Reserve();
    n.newembsettedgen = 0;
    for (TNamedStream& s : doc.nametrees.EmbeddedFiles) {
        if (!s.isnew || s.deleted) continue;
        s.specobj = save.Reserve();
        s.specgen = 0;
        s.streamobj = save.Reserve();
        s.streamgen = 0;
    }
}

void ReserveJavaScripts(DocumentState& doc, SaveInProgress& save) {
    DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (!n.nameswritten) return;
    n.newjavasettedobj = save.Reserve();
    n.newjavasettedgen = 0;
    for (TNamedStream& s : doc.nametrees.java) {
        if (ScriptActionNew(doc, s)) {
            s.specobj = save.Reserve();
            s.specgen = 0;
        }
        if (ScriptStreamNew(doc, s)) {
            s.streamobj = save.Reserve();
            s.streamgen = 0;
        }
    }
}

bool NameTreeObjectWrittenAnew(const DocumentState& doc, int32_t objnr) {
    const CatalogState& c = doc.catalog;
    if (!doc.savenumbers.nameswritten || objnr <= 0) return false;
    if (c.namessetted && !c.namesoverwritepossetted && objnr == c.namesobj) return true;
    if (c.embsetted && c.embsettedknowobj && objnr == c.embsettedobj) return true;
    if (c.javasetted && c.javasettedknowobj && objnr == c.javasettedobj) return true;
    for (const TNamedStream& s : doc.nametrees.EmbeddedFiles) {
        if (s.isnew || !s.deleted) continue;
        if (objnr == s.specobj || (s.hasstream && objnr == s.streamobj)) return true;
    }
    for (const TNamedStream& s : doc.nametrees.java) {
        if (s.isnew) continue;
        if (objnr == s.specobj || (s.hasstream && objnr == s.streamobj)) return true;
    }
    return false;
}

void WriteNamesDictionary(DocumentState& doc, SaveInProgress& save) {
    const DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (!n.nameswritten) return;
    if (NamesKeepsLoadedNumber(doc)) {
        save.OpenObjectAs(n.namesobj, n.namesgen);
    } else {
        OpenReserved(save, n.namesobj);
    }
    save.WritePDFLine("<<");
    // A PDF/A file names no empty trees of kinds it may not hold; full ones stay and are found by
    // the PDF/A checks.
    const bool pdfa = doc.saveinputs.createpdfa;
    const bool files = AnyEmbeddedFile(doc);
    const bool scripts = AnyScript(doc);
    if (!pdfa || files) save.WritePDFLine("/EmbeddedFiles " + Ref(n.newembsettedobj, n.newembsettedgen) + " ");
    if (!pdfa || scripts) save.WritePDFLine("/JavaScript " + Ref(n.newjavasettedobj, n.newjavasettedgen) + " ");
    save.WritePDFLine(doc.catalog.namesdircont);
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

void WriteEmbeddedFiles(DocumentState& doc, SaveInProgress& save) {
    const DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (!n.nameswritten) return;
    OpenReserved(save, n.newembsettedobj);
    WriteTree(save, doc.nametrees.EmbeddedFiles, [](const TNamedStream& s) { return !s.deleted; });
    for (const TNamedStream& s : doc.nametrees.EmbeddedFiles) {
        if (s.isnew && !s.deleted) WriteNewEmbeddedFile(save, s);
    }
}

void WriteJavaScripts(DocumentState& doc, SaveInProgress& save) {
    const DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (!n.nameswritten) return;
    OpenReserved(save, n.newjavasettedobj);
    WriteTree(save, doc.nametrees.java, [&doc](const TNamedStream& s) { return ScriptWritten(doc, s); });
    for (const TNamedStream& s : doc.nametrees.java) {
        if (ScriptWritten(doc, s)) WriteScript(doc, save, s);
    }
}

}  // namespace halvora
