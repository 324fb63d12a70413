// The copy of the loaded objects with their insertions.
#include "pdf/writer/loaded_object_copy.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/pending_save_steps.h"
#include "pdf/writer/plate_objects.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/token_tree.h"
#include "pdf/file/xref_streams_in_place.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace halvora {

namespace {

constexpr std::string_view kEndStream = "endstream";

bool IsInteger(const std::string& t) {
    int32_t v = 0;
    return TokenToInt(t, v);
}

// The value of a /Length: a direct integer, or the integer an "n g R" names.
void ReadLengthValue(DocumentState& doc, LoadedObjectExtent& x, int64_t& length) {
    FileBuffer& fb = doc.fb;
    const int32_t at = fb.GetLexPos();
    const std::string a = fb.ReadToken();
    const int32_t afterA = fb.GetLexPos();
    const std::string b = fb.ReadToken();
    const std::string c = fb.ReadToken();
    int32_t v = 0;
    if (c == "R" && IsInteger(a) && IsInteger(b)) {
        // Just after the "R": the lexer may have passed the blanks behind it.
        int64_t end = fb.GetLexPos();
        while (end > 0 && (fb.fi[end - 1] == ' ' || fb.fi[end - 1] == '\r' || fb.fi[end - 1] == '\n' || fb.fi[end - 1] == '\t')) --end;
        x.lengthvalueend = end;
        if (const std::optional<int32_t> p = ObjectPosition(doc, a, b)) {
            const int32_t back = fb.GetLexPos();
            fb.SetLexPos(*p);
            if (TokenToInt(fb.ReadToken(), v) && v >= 0) length = v;
            fb.SetLexPos(back);
        }
        return;
    }
    fb.SetLexPos(afterA);
    if (TokenToInt(a, v) && v >= 0) {
        length = v;
        x.lengthvalueend = at + static_cast<int64_t>(a.size());
    }
}

// From the first data byte: the end of the data by the checked length, else by a search.
// Returns the position after "endstream", or -1 when there is none.
int64_t SkipStreamData(const FileBuffer& fb, int64_t data, int64_t length, LoadedObjectExtent& x) {
    const int64_t flen = fb.flen;
    if (length >= 0 && length <= flen - data) {
        int64_t q = data + length;
        while (q < flen && (fb.fi[q] == '\r' || fb.fi[q] == '\n' || fb.fi[q] == ' ' || fb.fi[q] == '\t' || fb.fi[q] == 0 ||
                            fb.fi[q] == '\f')) {
            ++q;
        }
        if (q + static_cast<int64_t>(kEndStream.size()) <= flen &&
            std::memcmp(fb.fi + q, kEndStream.data(), kEndStream.size()) == 0) {
            x.streamend = q;
            x.checkedlength = length;
            return q + static_cast<int64_t>(kEndStream.size());
        }
    }
    const uint8_t* begin = fb.fi + data;
    const uint8_t* end = fb.fi + flen;
    const uint8_t* found = std::search(begin, end, kEndStream.begin(), kEndStream.end());
    if (found == end) return -1;
    x.streamend = found - fb.fi;
    return x.streamend + static_cast<int64_t>(kEndStream.size());
}

// Where the token that the lexer reads from p begins: ReadToken passes white space and
// comments first, and an object's end must not be placed inside a comment before "endobj".
int64_t TokenStart(const FileBuffer& fb, int64_t p) {
    while (p < fb.flen) {
        const uint8_t c = fb.fi[p];
        if (c == '%') {
            while (p < fb.flen && fb.fi[p] != '\r' && fb.fi[p] != '\n') ++p;
        } else if (c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == ' ') {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// Walks the object's tokens from its body to "endobj"; the lexer is left where it stopped.
void ScanObject(DocumentState& doc, LoadedObjectExtent& x) {
    FileBuffer& fb = doc.fb;
    int depth = 0;
    int64_t length = -1;
    std::string prev1, prev2;
    int64_t prev1pos = -1, prev2pos = -1;
    for (;;) {
        const int32_t from = fb.GetLexPos();
        if (from >= fb.flen) {
            x.end = fb.flen;
            return;
        }
        const std::string t = fb.ReadToken();
        if (fb.GetLexPos() <= from) fb.SetLexPos(from + 1);
        const int64_t p0 = TokenStart(fb, from);
        if (t == "endobj") {
            x.end = p0 + 6;
            x.terminated = true;
            return;
        }
        if ((t == "obj" && IsInteger(prev1) && IsInteger(prev2)) || t == "xref" || t == "trailer" || t == "startxref") {
            x.end = t == "obj" ? prev2pos : p0;
            return;
        }
        if (depth == 0 && t.size() > 6 && t.ends_with("endobj") && IsInteger(t.substr(0, t.size() - 6)))
            x.gluedend = p0 + static_cast<int64_t>(t.size()) - 6;
        if (t == "stream") {
            x.streamdata = fb.GetLexPos();
            const int64_t after = SkipStreamData(fb, x.streamdata, length, x);
            if (after < 0) {
                x.end = fb.flen;
                return;
            }
            fb.SetLexPos(static_cast<int32_t>(after));
            length = -1;
            continue;
        }
        if (t == "<<") ++depth;
        if (t == ">>") --depth;
        if (depth == 1 && t == "/Length") {
            x.lengthkey = p0;
            x.lengthvalueend = -1;
            ReadLengthValue(doc, x, length);
        }
        prev2 = std::move(prev1);
        prev2pos = prev1pos;
        prev1 = t;
        prev1pos = p0;
    }
}

struct CopyRun {
    DocumentState& doc;
    SaveInProgress& save;
    const FileBuffer& fb;
    bool filtering = false;

    void Source(int64_t from, int64_t to) {
        if (to > from) save.out.append(reinterpret_cast<const char*>(fb.fi + from), static_cast<size_t>(to - from));
    }

    // The entries of the dictionary whose inside starts at pos, without those of removed fonts
    // and unused names; returns the source bytes replaced (up to the closing ">>").
    int64_t FilteredEntries(int64_t pos);
    int64_t Apply(const TPatchPosition& patch, int64_t limit);
    void InsertMissingResourceKinds(const TPageRec& page);
};

int64_t CopyRun::FilteredEntries(int64_t pos) {
    FileBuffer& lexer = doc.fb;
    const int32_t saved = lexer.GetLexPos();
    lexer.SetLexPos(static_cast<int32_t>(pos));
    std::vector<std::string> tokens{"<<"};
    int depth = 0;
    int64_t close = -1;
    while (lexer.GetLexPos() < lexer.flen) {
        const int32_t p0 = lexer.GetLexPos();
        const std::string t = lexer.ReadToken();
        if (t == ">>" && depth == 0) {
            close = p0;
            break;
        }
        if (t == "<<" || t == "[") ++depth;
        if (t == ">>" || t == "]") --depth;
        if (t == "stream" || t == "endobj") break;
        tokens.push_back(t);
    }
    lexer.SetLexPos(saved);
    if (close < 0) return 0;
    tokens.push_back(">>");
    size_t from = 0;
    const TokenNode dict = ParseTokenValue(tokens, from);
    std::string kept;
    AppendKeptResourceEntries(doc, dict, kept);
    save.Write(kept);
    save.Write(" ");
    return close - pos;
}

void CopyRun::InsertMissingResourceKinds(const TPageRec& page) {
    if (!page.fontsetted) save.Write("/Font << " + save.fontres + " >> ");
    if (!page.xobjectsetted) save.Write("/XObject << " + save.xobjres + " >> ");
    if (!page.colorspacesetted) save.Write("/ColorSpace << " + save.csres + " >> ");
    if (!page.shadingsetted) save.Write("/Shading << " + save.shadingres + " >> ");
    if (!page.patternsetted) save.Write("/Pattern << " + save.patternres + " >> ");
    if (!page.extgstatesetted) save.Write("/ExtGState << " + save.gsres + " >> ");
}

int64_t CopyRun::Apply(const TPatchPosition& patch, int64_t limit) {
    const CatalogState& c = doc.catalog;
    const std::string* shared = nullptr;
    switch (patch.kind) {
        case PatchKind::ResourceDict: InsertMissingResourceKinds(doc.pages[static_cast<uint32_t>(patch.page)]); return 0;
        case PatchKind::FontDict: shared = &save.fontres; break;
        case PatchKind::XObjectDict: shared = &save.xobjres; break;
        case PatchKind::ColorSpaceDict: shared = &save.csres; break;
        case PatchKind::ShadingDict: shared = &save.shadingres; break;
        case PatchKind::PatternDict: shared = &save.patternres; break;
        case PatchKind::ExtGStateDict: shared = &save.gsres; break;
        case PatchKind::NamesEntry: save.Write(save.namesentry); return 0;
        case PatchKind::AcroFormEntry: save.Write(save.acroformentry); return 0;
        case PatchKind::MetadataEntry: save.Write(save.metadataentry); return 0;
        case PatchKind::OutlinesEntry: save.Write(save.outlinesentry); return 0;
        case PatchKind::PageModeInsert: save.Write("/PageMode " + c.pagemode + "\r\n"); return 0;
        case PatchKind::PageModeOverwrite:
            save.Write("/PageMode " + c.pagemode + "\r\n");
            return std::clamp<int64_t>(c.pagemodeoverwritelen, 0, limit - patch.pos);
        case PatchKind::RenameOldKey: save.Write("old"); return 0;
        case PatchKind::Literal:
            save.Write(patch.insert);
            return std::clamp<int64_t>(patch.skip, 0, limit - patch.pos);
    }
    save.Write(*shared);
    save.Write(" ");
    return filtering ? std::min(FilteredEntries(patch.pos), limit - patch.pos) : 0;
}

// The length of the stream data: its /Length when that leads to "endstream" (the data may end
// in a CR or LF byte of its own), else as found, without the line end before "endstream".
int64_t FoundDataLength(const FileBuffer& fb, const LoadedObjectExtent& x) {
    if (x.checkedlength >= 0) return x.checkedlength;
    int64_t e = x.streamend;
    if (e > x.streamdata && fb.fi[e - 1] == '\n') --e;
    if (e > x.streamdata && fb.fi[e - 1] == '\r') --e;
    return e - x.streamdata;
}

// PDF/A-1 wants "stream" followed by CR LF or LF and a line end before "endstream"; readers
// take a lone CR or blanks after the keyword, and data that runs into "endstream", which a
// loaded file may hold. The line ends are written anew around the unchanged data (whose
// length excludes them); returns where the copy goes on.
int64_t StreamLinesForPdfa(CopyRun& run, const LoadedObjectExtent& x, int64_t from, int64_t end) {
    if (x.streamdata <= from || x.streamend < x.streamdata || x.streamend >= end) return from;
    const uint8_t* fi = run.fb.fi;
    int64_t keyword = x.streamdata;  // the end of the "stream" keyword
    while (keyword > from && (fi[keyword - 1] == '\r' || fi[keyword - 1] == '\n' || fi[keyword - 1] == ' ')) --keyword;
    const std::string_view eol(reinterpret_cast<const char*>(fi) + keyword,
                               static_cast<size_t>(x.streamdata - keyword));
    if (keyword - from >= 6 && std::memcmp(fi + keyword - 6, "stream", 6) == 0 && eol != "\r\n" && eol != "\n") {
        run.Source(from, keyword);
        run.save.Write("\r\n");
        from = x.streamdata;
    }
    if (x.streamdata + FoundDataLength(run.fb, x) == x.streamend) {
        run.Source(from, x.streamend);
        run.save.Write("\n");
        from = x.streamend;
    }
    return from;
}

// The object's body from the loaded file with its insertions, up to end.
void CopyBody(CopyRun& run, const LoadedObjectExtent& x, int64_t end) {
    SaveInProgress& save = run.save;
    const auto& patches = save.patchpositions;
    auto it = std::lower_bound(patches.begin(), patches.end(), x.body,
                               [](const TPatchPosition& p, int64_t pos) { return p.pos < pos; });
    int64_t from = x.body;
    for (; it != patches.end() && it->pos < end; ++it) {
        if (it->pos < from) continue;
        run.Source(from, it->pos);
        from = it->pos + run.Apply(*it, end);
    }
    // The repair command rewrites every length; any save mends one that does not fit its data.
    const bool repairLength = (run.doc.saveinputs.RewriteStreamLength || x.checkedlength < 0) && x.streamend >= 0 &&
                              x.lengthkey >= from && x.lengthvalueend > x.lengthkey;
    if (repairLength) {
        run.Source(from, x.lengthkey);
        save.Write("/Length " + std::to_string(FoundDataLength(run.fb, x)));
        from = x.lengthvalueend;
    }
    if (run.doc.saveinputs.createpdfa) from = StreamLinesForPdfa(run, x, from, end);
    run.Source(from, end);
}

void CopyOne(CopyRun& run, int32_t objnr, int32_t gen, const LoadedObjectExtent& x) {
    SaveInProgress& save = run.save;
    save.OpenObjectAs(objnr, gen);
    // A PDF/A file must read cleanly: a value run into its "endobj" (an indirect length written
    // as "58endobj", which readers take for one unknown word) is parted from it.
    const bool glued = run.doc.saveinputs.createpdfa && x.gluedend > x.body;
    CopyBody(run, x, glued ? x.gluedend : x.end);
    if (glued) {
        save.Write(" endobj");
    } else if (!x.terminated) {
        save.Write("\rendobj");
    }
    save.Write("\r");
}

// An object the loaded file held in an object stream goes into one again: its body is kept for
// the object streams written at the end of the save.
void PackOne(CopyRun& run, int32_t objnr, const LoadedObjectExtent& x) {
    SaveInProgress& save = run.save;
    const size_t start = save.out.size();
    CopyBody(run, x, x.terminated ? x.end - 6 : x.end);
    save.packed.push_back({objnr, save.out.substr(start)});
    save.out.resize(start);
}

// Only objects without a stream and of generation 0 may lie in an object stream.
bool Packable(const SaveInProgress& save, const TXRefEntry& e, const LoadedObjectExtent& x) {
    return save.packing && e.packed && e.generation == 0 && x.streamdata < 0;
}

// A shading, coloured pattern or form of a plate's save, written in the plate's grey; false when
// the object is none of these (it is copied as loaded).
bool CopyPlateForm(SaveInProgress& save, int32_t plate, int32_t objnr, const TXRefEntry& e, const LoadedObjectExtent& x,
                   const PlateGlyphProcs& glyphs, DocumentState& doc) {
    const std::optional<PlateForm> form =
        PlateObjectBody(doc, plate, objnr, x, glyphs, [&] { return save.NextUnreserved(); });
    if (!form) return false;
    for (const auto& [number, body] : form->added) {
        save.OpenObjectAs(number, 0);
        save.Write(body);
        save.Write("endobj\r");
    }
    if (Packable(save, e, x)) {
        save.packed.push_back({objnr, form->body});
        return true;
    }
    save.OpenObjectAs(objnr, e.generation);
    save.Write(form->body);
    save.Write("endobj\r");
    return true;
}

}  // namespace

bool FindLoadedObjectExtent(DocumentState& doc, int32_t objnr, LoadedObjectExtent& extent) {
    FileBuffer& fb = doc.fb;
    XRefState& xr = doc.xref;
    if (objnr <= 0 || objnr >= xr.aobs()) return false;
    const TXRefEntry& e = xr.objs[static_cast<size_t>(objnr)];
    if (e.inuse && e.kind == 2) CutObjectStream(doc, e.offset);
    if (!e.inuse || e.kind == 2 || e.offset < 0 || e.offset >= fb.flen) return false;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(e.offset);
    int32_t n = -1;
    const bool header = TokenToInt(fb.ReadToken(), n) && n == objnr && IsInteger(fb.ReadToken()) && fb.ReadToken() == "obj";
    if (header) {
        extent = LoadedObjectExtent{};
        extent.body = fb.GetLexPos();
        ScanObject(doc, extent);
    }
    fb.SetLexPos(saved);
    return header;
}

std::vector<std::string> LoadedObjectTokens(DocumentState& doc, const LoadedObjectExtent& x) {
    std::vector<std::string> tokens;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    const int64_t stop = x.streamdata >= 0 ? x.streamdata : x.end;
    fb.SetLexPos(static_cast<int32_t>(x.body));
    while (fb.GetLexPos() < stop && fb.GetLexPos() < fb.flen) {
        std::string t = fb.ReadToken();
        if (t.empty() || t == "endobj" || t == "stream") break;
        tokens.push_back(std::move(t));
    }
    fb.SetLexPos(saved);
    return tokens;
}

namespace {

// A loaded object stream or cross-reference stream: a PDF/A-1 file holds none (its objects are
// written one by one and its table is a classic one).
bool StructureStream(const DocumentState& doc, const LoadedObjectExtent& x) {
    if (x.streamdata < 0 || x.streamdata <= x.body || x.streamdata > doc.fb.flen) return false;
    const std::string_view dict(reinterpret_cast<const char*>(doc.fb.fi) + x.body, static_cast<size_t>(x.streamdata - x.body));
    for (const std::string_view type : {std::string_view("/ObjStm"), std::string_view("/XRef")}) {
        for (size_t at = dict.find(type); at != std::string_view::npos; at = dict.find(type, at + 1)) {
            const size_t after = at + type.size();
            if (after >= dict.size() || !std::isalnum(static_cast<unsigned char>(dict[after]))) return true;
        }
    }
    return false;
}

}  // namespace

void CopyLoadedObjects(DocumentState& doc, SaveInProgress& save) {
    // Content streams of pages neither deleted nor changed, and the first stream of a changed page
    // whose new content took a number of its own (the stream stays for what else draws it).
    std::set<int32_t> keptstreams;
    for (uint32_t k = 0; k < doc.pages.count; ++k) {
        const TPageRec& page = doc.pages[k];
        if (page.deleted) continue;
        if (PageContentChanged(doc, page)) {
            if (k < save.pagefields.size() && save.pagefields[k].sharedcontentnew && !page.contents.empty() &&
                page.contents[0].valid)
                keptstreams.insert(page.contents[0].obj);
            continue;
        }
        for (const TContentRef& c : page.contents) {
            if (c.valid) keptstreams.insert(c.obj);
        }
    }
    CopyRun run{doc, save, doc.fb, !doc.saveinputs.todellist.empty() || !doc.saveinputs.refnames.empty()};
    const int32_t plate = PlateOfFlags(doc.objectedit);
    const PlateGlyphProcs glyphs = plate >= 0 ? PlateGlyphProcedures(doc) : PlateGlyphProcs{};
    const PlateMaskObjects masks = plate >= 0 ? PlateSoftMaskObjects(doc) : PlateMaskObjects{};
    const int32_t aobs = doc.xref.aobs();
    int lastpercent = -1;
    // Numbers in blocks the table never wrote hold no object to copy.
    for (int32_t i = doc.xref.Next(1); i < aobs; i = doc.xref.Next(i + 1)) {
        const int percent = static_cast<int>(int64_t{i} * 100 / aobs);
        if (percent != lastpercent) doc.services().progress.step(lastpercent = percent);
        if (doc.catalog.pagessetted && i == doc.catalog.pagesobj) continue;
        // The cheap test first: a part of a large document leaves most objects out.
        const bool replaced = save.replaced[static_cast<size_t>(i)];
        if (replaced && !keptstreams.count(i)) continue;
        if (LoadedObjectWrittenAnew(doc, save, i)) continue;
        if (replaced) save.sharedcontents.insert(i);
        LoadedObjectExtent x;
        if (!FindLoadedObjectExtent(doc, i, x)) continue;
        if (doc.saveinputs.createpdfa && StructureStream(doc, x)) continue;
        const TXRefEntry& e = doc.xref.objs[static_cast<size_t>(i)];
        if (plate >= 0 && !masks.contains(i) && CopyPlateForm(save, plate, i, e, x, glyphs, doc)) continue;
        if (Packable(save, e, x)) {
            PackOne(run, i, x);
        } else {
            CopyOne(run, i, e.generation, x);
        }
    }
    doc.services().progress.step(0);
}

}  // namespace halvora
