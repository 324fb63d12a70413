// Reading the catalog and the names dictionary: the first entry of each kind counts, positions
// are recorded for the writer, and a number that does not convert ends that entry's rule.
#include "pdf/file/catalog.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/file/catalog_optional_content.h"

namespace halvora {

namespace {

// A reference entry's object and generation; false when either does not convert.
bool ReferenceNumbers(const TDirEntry& e, int32_t& obj, int32_t& gen) {
    return TokenToInt(EntryToken(e, 1), obj) && TokenToInt(EntryToken(e, 2), gen);
}

// An object number as the catalog's readers take it. Numbers below 1 name no object and are
// refused like text, so that no later look-up takes them for its move-to-position form.
bool ObjectNumber(const std::string& token, int32_t& obj) {
    int32_t v = 0;
    if (!TokenToInt(token, v) || v < 1) return false;
    obj = v;
    return true;
}

void ReadPagesEntry(CatalogState& c, const TDirEntry& e) {
    if (c.pagessetted || !IsReferenceEntry(e)) return;
    c.pagemodeinsertpos = c.acroforminsertpos = c.Namesinsertpos = c.metadatainsertpos = c.outlinesinsertpos =
        e.keypos;
    if (!ObjectNumber(e.tokens[1], c.pagesobj) || !TokenToInt(e.tokens[2], c.pagesgen)) return;
    c.pagessetted = true;
}

void ReadPageModeEntry(CatalogState& c, const TDirEntry& e) {
    if (c.pagemodesetted || e.tokens.size() < 2) return;
    c.pagemodesetted = true;
    c.pagemodeoverwritepos = e.keypos;
    c.pagemodeoverwritelen = e.endpos - e.keypos;
    c.pagemode = e.tokens[1];
    c.oldpagemode = e.tokens[1];
}

// /Metadata and /AcroForm: a reference, or a dictionary written inside the catalog.
void ReadReferenceOrDirect(const TDirEntry& e, bool& setted, int32_t& obj, int32_t& gen, bool& directsetted,
                           int32_t& directpos) {
    if (setted || e.tokens.size() < 4) return;
    if (e.tokens[3] == "R") {
        if (!ObjectNumber(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) return;
        setted = true;
    } else if (e.tokens[1] == "<<") {
        directpos = e.keypos + 1;
        directsetted = true;
    }
}

void ReadOutlinesEntry(CatalogState& c, const TDirEntry& e) {
    if (c.outsetted || !IsReferenceEntry(e)) return;
    if (!ObjectNumber(e.tokens[1], c.outobj)) return;
    if (!TokenToInt(e.tokens[2], c.outgen)) return;
    c.outsetted = true;
    if (e.keypos >= 0 && e.endpos > e.keypos) {
        c.outlinesentrypos = e.keypos;
        c.outlinesentrylen = e.endpos - e.keypos;
    }
}

void ReadNamesEntry(DocumentState& doc, const TDirEntry& e) {
    CatalogState& c = doc.catalog;
    if (c.namessetted || e.tokens.size() < 2) return;
    if (e.tokens.size() >= 4 && e.tokens[3] == "R") {
        int32_t obj = 0, gen = 0;
        if (!ReferenceNumbers(e, obj, gen)) return;
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        c.namesobj = obj;
        c.namesgen = gen;
        c.namessettedpos = *pos;
        c.namesoverwritepossetted = false;
        c.namessetted = true;
    } else if (e.tokens[1] == "<<") {
        c.namessettedpos = e.keypos + 1;
        c.namessetted = true;
        c.namesoverwritepossetted = true;
    }
}

void ReadOCPropertiesEntry(DocumentState& doc, const TDirEntry& e) {
    CatalogState& c = doc.catalog;
    if (c.OCPropertiessetted || e.tokens.size() < 4) return;
    if (e.tokens[3] == "R") {
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        c.OCPropertiespos = *pos;
        c.OCPropertiessetted = true;
    } else if (e.tokens[1] == "<<") {
        c.OCPropertiespos = e.keypos + 1;
        c.OCPropertiessetted = true;
    }
}

// Where the entry's key itself begins: the parse records the position before the white space
// and comments that precede it, and a rename must land on the key, not inside a comment.
int32_t KeyStart(const FileBuffer& fb, const TDirEntry& e) {
    int32_t p = e.keypos;
    while (p >= 0 && p < fb.flen) {
        const uint8_t ch = fb.fi[p];
        if (ch == '%') {
            while (p < fb.flen && fb.fi[p] != '\r' && fb.fi[p] != '\n') ++p;
        } else if (ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == ' ') {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// Keeps the position of the first key of a kind the writer may insert anew.
void NoteKey(const FileBuffer& fb, int32_t& keypos, const TDirEntry& e) {
    if (keypos < 0 && e.keypos >= 0) keypos = KeyStart(fb, e) + 1;
}

void VisitCatalogEntry(DocumentState& doc, const TDirEntry& e) {
    CatalogState& c = doc.catalog;
    const std::string& key = EntryToken(e, 0);
    if (key == "/Metadata") NoteKey(doc.fb, c.metadatakeypos, e);
    if (key == "/AcroForm") NoteKey(doc.fb, c.acroformkeypos, e);
    if (key == "/Names") NoteKey(doc.fb, c.nameskeypos, e);
    if (key == "/Outlines") NoteKey(doc.fb, c.outlineskeypos, e);
    if (key == "/Pages") {
        ReadPagesEntry(c, e);
    } else if (key == "/PageMode") {
        ReadPageModeEntry(c, e);
    } else if (key == "/Perms") {
        if (e.tokens.size() >= 4 && !c.permsoverwritepossetted) {
            c.permsoverwritepos = e.keypos + 1;
            c.permsoverwritepossetted = true;
        }
    } else if (key == "/Metadata") {
        ReadReferenceOrDirect(e, c.metadatasetted, c.metadataobj, c.metadatagen, c.metaoverwritepossetted,
                              c.metaoverwritepos);
    } else if (key == "/AcroForm") {
        ReadReferenceOrDirect(e, c.acroformsetted, c.acroformobj, c.acroformgen, c.acroformoverwritepossetted,
                              c.acroformoverwritepos);
    } else if (key == "/Outlines") {
        ReadOutlinesEntry(c, e);
    } else if (key == "/Names") {
        ReadNamesEntry(doc, e);
    } else if (key == "/OCProperties") {
        ReadOCPropertiesEntry(doc, e);
    }
}

// A name-tree root in the names dictionary: its position, and its numbers when it is a
// separate object. False when the entry names nothing that can be read.
bool ReadNameTreeRoot(DocumentState& doc, const TDirEntry& e, int32_t& pos, bool& knowobj, int32_t& obj,
                      int32_t& gen) {
    if (IsReferenceEntry(e)) {
        int32_t o = 0, g = 0;
        if (!ReferenceNumbers(e, o, g)) return false;
        const auto found = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!found) return false;
        pos = *found;
        knowobj = true;
        obj = o;
        gen = g;
        return true;
    }
    if (EntryToken(e, 1) == "<<") {
        pos = e.keypos + 1;
        knowobj = false;
        return true;
    }
    return false;
}

void AppendTokens(std::string& text, const TDirEntry& e) {
    for (const std::string& t : e.tokens) {
        if (!text.empty()) text += ' ';
        text += t;
    }
}

void VisitNamesEntry(DocumentState& doc, const TDirEntry& e) {
    CatalogState& c = doc.catalog;
    const std::string& key = EntryToken(e, 0);
    if (key == "/JavaScript") {
        if (!c.javasetted) {
            c.javasetted = ReadNameTreeRoot(doc, e, c.javasettedpos, c.javasettedknowobj, c.javasettedobj,
                                            c.javasettedgen);
        }
        return;
    }
    if (key == "/EmbeddedFiles") {
        if (!c.embsetted) {
            c.embsetted =
                ReadNameTreeRoot(doc, e, c.embsettedpos, c.embsettedknowobj, c.embsettedobj, c.embsettedgen);
        }
        return;
    }
    if (key == "/Dests" && !c.destsetted) {
        bool knowobj = false;
        int32_t obj = 0, gen = 0;
        c.destsetted = ReadNameTreeRoot(doc, e, c.destsettedpos, knowobj, obj, gen);
    }
    // The writer rebuilds /JavaScript and /EmbeddedFiles itself and copies everything else.
    AppendTokens(c.namesdircont, e);
}

void ReadNamesDictionary(DocumentState& doc) {
    VisitDictionaryEntriesAt(doc.parse, doc.fb, doc.catalog.namessettedpos,
                             [&](const TDirEntry& e) { VisitNamesEntry(doc, e); });
}

}  // namespace

void ReadCatalog(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    ps.ParseDictionary(fb);
    if (ps.er) {
        ps.er = false;
        ps.FreeParsedObject();
        ps.ParseDictionary(fb);
    }
    for (const TDirEntry& e : ps.dirs) VisitCatalogEntry(doc, e);
    ps.FreeParsedObject();

    if (doc.catalog.namessetted) ReadNamesDictionary(doc);
    if (doc.catalog.OCPropertiessetted) ReadOptionalContentProperties(doc);
}

}  // namespace halvora
