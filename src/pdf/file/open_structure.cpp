// The document-structure steps of the opening: information, catalog, name trees, form, page tree
// with every page's resources and content, and outlines, in this order; with the rebuild of the
// table by scanning the whole file when the catalog cannot be reached through it.
#include "pdf/file/open_document.h"

#include "pdf/file/annotation_reader_hook.h"
#include "model/document_state.h"
#include "model/parsed_dictionary_keys.h"
#include "model/progress_status.h"
#include "foundation/utf.h"
#include "pdf/content/font_record.h"
#include "pdf/file/catalog.h"
#include "pdf/file/document_info.h"
#include "pdf/file/name_tree.h"
#include "pdf/file/outline.h"
#include "pdf/file/page_resources.h"
#include "pdf/file/page_tree.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/page_resource_pass.h"
#include "pdf/resources/pattern_reader.h"
#include "pdf/resources/shading_reader.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/file/xref_table.h"
#include "platform/resident_pages.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

namespace {

bool HasEntry(const ParsedObjectStack& parse, std::string_view key, std::string_view value) {
    for (const TDirEntry& e : parse.dirs) {
        if (e.tokens.size() >= 2 && e.tokens[0] == key && e.tokens[1] == value) return true;
    }
    return false;
}

// Parses the catalog at rootobj; true when it could not be parsed even on the second try.
bool CatalogFails(DocumentState& doc) {
    XRefState& x = doc.xref;
    ParsedObjectStack& parse = doc.parse;
    if (!x.rootsetted || parse.er) {
        parse.er = true;
        return true;
    }
    if (!findobjstart(doc, x.rootobj, x.rootgen)) {
        parse.er = true;
        return true;
    }
    parse.ParseDictionary(doc.fb);
    if (!parse.er) return false;
    parse.er = false;
    parse.FreeParsedObject();
    parse.ParseDictionary(doc.fb);
    return parse.er;
}

// Where each object's bytes end: at the next object header of the table, or at the end of the
// file. Parsing no further than that keeps a file full of dictionaries without their end from
// making a loop over objects read the rest of the file once per object.
class ObjectEnds {
public:
    explicit ObjectEnds(const DocumentState& doc) { Find(doc); }

    // Parses the dictionary at the lexer, which stands after the header of the object at offset.
    void Parse(DocumentState& doc, int32_t offset) {
        FileBuffer& fb = doc.fb;
        // Objects cut out of an object stream since are placed after what was known.
        if (offset >= flen_) Find(doc);
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
        fb.flen = next == starts_.end() ? flen_ : std::min(flen_, *next);
        doc.parse.ParseDictionary(fb);
        fb.flen = flen_;
    }

private:
    void Find(const DocumentState& doc) {
        flen_ = doc.fb.flen;
        starts_.clear();
        for (const TXRefEntry& e : doc.xref.objs) {
            if (e.inuse && e.kind != 2) starts_.push_back(e.offset);
        }
        std::sort(starts_.begin(), starts_.end());
    }

    int32_t flen_ = 0;
    std::vector<int32_t> starts_;
};

// The first object, by number, whose dictionary has /Type /Catalog; 0 when there is none. The
// parse errors of objects that are not the catalog say nothing about the document.
int32_t SearchCatalog(DocumentState& doc) {
    ParsedObjectStack& parse = doc.parse;
    XRefState& x = doc.xref;
    ObjectEnds ends(doc);
    const bool er = parse.er;
    int32_t found = 0;
    for (int32_t n = x.Next(1); n < x.aobs() && found == 0; n = x.Next(n + 1)) {
        if (!findobjstart(doc, n, 0)) continue;
        parse.FreeParsedObject();
        ends.Parse(doc, x.objs[static_cast<size_t>(n)].offset);
        if (HasEntry(parse, "/Type", "/Catalog")) found = n;
        parse.FreeParsedObject();
    }
    parse.er = er;
    return found;
}

// Rebuild after the table failed: the last trailer of the file names the catalog, the objects
// are found by their headers (the first of a number wins), and a catalog the trailers do not
// name is looked for by its /Type.
void RebuildByScanning(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    XRefState& x = doc.xref;
    doc.parse.er = false;
    fb.SetLexPos(0);
    while (fb.GetLexPos() < fb.flen) {
        if (fb.ReadRawWord() == "trailer") {
            x.rootsetted = false;
            x.infosetted = false;
            x.encryptsetted = false;
            ReadTrailer(doc);
        }
    }
    x.objs.clear();
    x.alreadyscanned = false;
    ScanneGanzeDatei(doc, false);
    if (x.rootobj == 0) x.rootobj = SearchCatalog(doc);
}

// The /D entry of each named destination's object, as text: every token followed by CR LF.
void ReadNamedDestinations(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& parse = doc.parse;
    if (doc.nametrees.DestNames.count == 0) return;
    ObjectEnds ends(doc);
    bool scanned = doc.xref.alreadyscanned;
    for (TDestName& d : doc.nametrees.DestNames) {
        const int32_t saved = fb.GetLexPos();
        if (findobjstart(doc, d.obj, d.gen)) {
            // A look-up may have rebuilt the table by scanning.
            if (scanned != doc.xref.alreadyscanned) {
                ends = ObjectEnds(doc);
                scanned = doc.xref.alreadyscanned;
            }
            ends.Parse(doc, doc.xref.objs[static_cast<size_t>(d.obj)].offset);
            for (const TDirEntry& e : parse.dirs) {
                if (e.tokens.empty() || e.tokens[0] != "/D") continue;
                std::u16string text;
                for (const std::string& t : e.tokens) text += Latin1ToUtf16(t) + u"\r\n";
                d.dest = std::move(text);
            }
            parse.FreeParsedObject();
        }
        fb.SetLexPos(saved);
    }
}

// The catalog may name a single page instead of a page-tree node: then the page's parent is the
// root, and new catalog entries go where its /Parent entry stands.
void TakeParentOfSinglePage(DocumentState& doc) {
    CatalogState& c = doc.catalog;
    ParsedObjectStack& parse = doc.parse;
    parse.FreeParsedObject();
    // Only these two entries are looked at: the /Kids of a long document's root are passed over.
    static constexpr std::string_view kKeys[] = {"/Type", "/Parent"};
    if (findobjstart(doc, c.pagesobj, c.pagesgen)) ParseDictionaryKeeping(parse, doc.fb, kKeys);
    if (HasEntry(parse, "/Type", "/Page")) {
        for (const TDirEntry& e : parse.dirs) {
            if (e.tokens.size() < 4 || e.tokens[0] != "/Parent" || e.tokens[3] != "R") continue;
            int32_t obj = 0, gen = 0;
            if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) continue;
            c.pagesobj = obj;
            c.pagesgen = gen;
            c.pagemodeinsertpos = c.acroforminsertpos = c.Namesinsertpos = c.metadatainsertpos =
                c.outlinesinsertpos = e.keypos;
        }
    }
    parse.FreeParsedObject();
}

void ReadPageTreeFromCatalog(DocumentState& doc, OpeningRun& run) {
    CatalogState& c = doc.catalog;
    if (!c.pagessetted) {
        doc.parse.er = true;
        return;
    }
    TakeParentOfSinglePage(doc);
    if (findobjstart(doc, c.pagesobj, c.pagesgen)) {
        ReadPagesAndResources(doc, run);
        // Pages written in place in the tree are read through the pre-pass's copy.
        if (doc.pagetree.kidsinplace) run.result = kOpenGaveUp;
    } else {
        doc.parse.er = true;
    }
    SetProStatus(doc, 0);
}

}  // namespace

void ReadDocumentStructure(DocumentState& doc, OpeningRun& run) {
    XRefState& x = doc.xref;
    ParsedObjectStack& parse = doc.parse;

    const bool catalogfailed = CatalogFails(doc);
    if (parse.er && run.inplace) {
        run.result = kOpenGaveUp;
        return;
    }
    if (parse.er && !run.xrefstreamfound) {
        RebuildByScanning(doc);
        if (catalogfailed) x.rootsetted = true;
    }
    if (x.encryptsetted) {
        run.result = kOpenGaveUp;
        parse.er = true;
    }
    parse.FreeParsedObject();
    if (x.infosetted && !parse.er && findobjstart(doc, x.infoobj, x.infogen)) ReadDocumentInfo(doc);

    if (!x.rootsetted || parse.er || !findobjstart(doc, x.rootobj, x.rootgen)) {
        parse.er = true;
        return;
    }
    ReadCatalog(doc);
    const CatalogState& c = doc.catalog;
    if (c.destsetted) ReadDestNameTree(doc);
    if (c.embsetted) ReadEmbeddedFiles(doc);
    if (c.javasetted) ReadDocumentScripts(doc);
    ReadNamedDestinations(doc);
    InstalledAnnotationReaders().readform(doc);
    ReadPageTreeFromCatalog(doc, run);
    parse.FreeParsedObject();
    ReadOutlines(doc);
}

void ReadPagesAndResources(DocumentState& doc, OpeningRun&) {
    ReadPageTree(doc);
    ReadPageObjects(doc);
    ReadPageResourceDicts(doc);
    ReadPageResourcesAndAnnotations(doc);
    ReadPicturesAndSoftMasks(doc);
    ReadInColors(doc);
    ReadInFonts(doc);
    ReadInExtGState(doc);
    ReadInProperties(doc);
    ReadinPatterns(doc);
    ReadinShadings(doc);
    InstalledAnnotationReaders().interpretappearances(doc);
    // Every page's object and resources were read: the file's pages are given back, and the
    // work that follows reads again only those of the pages it shows or writes.
    const std::span<const uint8_t> file = doc.fb.FileBytes();
    DropResidentFilePages(file.data(), file.size());
}

}  // namespace halvora
