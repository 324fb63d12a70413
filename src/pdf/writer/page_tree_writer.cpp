// The page tree, page objects and annotation arrays of the save.
#include "pdf/writer/page_tree_writer.h"

#include "model/document_state.h"
#include "foundation/number_text.h"
#include "pdf/file/page_content.h"
#include "pdf/file/page_tree.h"
#include "pdf/writer/annotation_copies.h"
#include "pdf/writer/annotation_objects_writer.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/pending_save_steps.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/shared_resources.h"
#include "pdf/writer/token_tree.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <set>
#include <string_view>

namespace halvora {

namespace {

// Writes the page part of a saved PDF: the pages are numbered, one flat root is emitted, and then
// each kept page gets its new content stream, if it has one, its page object, its annotation array
// and its annotations. Numbering has to run first, because the root's /Kids and the page objects
// both take their numbers from save.pagefields, which is indexed like doc.pages. Loaded page
// entries travel as token lists that are parsed into trees, filtered and written back as text,
// while boxes, rotation, parent and annotations come from the records. Deleted pages are handled
// last, when their numbers go to the free list.
std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// A box corner as the shortest text that reads back to the same single value: the boxes are kept
// in single precision, and their 15-digit form ("595.280029296875" for 595.28) would move the
// page's edges and change how it renders.
std::string BoxNumber(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string text(buffer, result.ptr);
    // PDF numbers have no exponent notation, so a value that to_chars gives as 1e-05 takes the
    // plain form instead. The letters searched for also catch inf and nan.
    if (result.ec != std::errc() || text.find_first_of("eni") != std::string::npos) return FloatToStrPlain(value);
    return text;
}

std::string BoxText(const TPageBox& b) {
    return "[ " + BoxNumber(b.x1) + " " + BoxNumber(b.y1) + " " + BoxNumber(b.x2) + " " + BoxNumber(b.y2) + " ]";
}

// Finds the shared entries for a resource kind. Null means a kind that has no shared text, such as
// /ProcSet, and AppendResources then copies its value as it stands.
const std::string* SharedText(const SaveInProgress& save, const std::string& key) {
    if (key == "/Font") return &save.fontres;
    if (key == "/XObject") return &save.xobjres;
    if (key == "/ColorSpace") return &save.csres;
    if (key == "/Shading") return &save.shadingres;
    if (key == "/Pattern") return &save.patternres;
    if (key == "/ExtGState") return &save.gsres;
    return nullptr;
}

// A resource sub-dictionary: the shared entries, then the page's own that are kept.
void AppendResourceKind(const DocumentState& doc, const std::string& shared, const TokenNode& dict, std::string& out) {
    out += " <<";
    if (!shared.empty()) out += " " + shared;
    AppendKeptResourceEntries(doc, dict, out);
    out += " >>";
}

// Writes the /Resources of a page whose content is unchanged. A kind whose setted flag is off gets
// a dictionary of shared entries up front. A kind whose flag is on is skipped there and left to
// the loop, where the page's own key brings the shared text in; doing both would put the same key
// into the dictionary twice.
void AppendResources(const DocumentState& doc, const SaveInProgress& save, const TPageRec& page, const TokenNode& res,
                     std::string& out) {
    // A value that is no direct dictionary offers no sub-dictionaries to merge into, so it is
    // passed through.
    if (res.kind != TokenNode::Kind::Dictionary) {
        AppendTokenText(res, out);
        return;
    }
    out += " <<";
    if (!page.xobjectsetted && !save.xobjres.empty()) out += " /XObject << " + save.xobjres + " >> ";
    if (!page.colorspacesetted && !save.csres.empty()) out += " /ColorSpace << " + save.csres + " >> ";
    if (!page.shadingsetted && !save.shadingres.empty()) out += " /Shading << " + save.shadingres + " >> ";
    if (!page.patternsetted && !save.patternres.empty()) out += " /Pattern << " + save.patternres + " >> ";
    if (!page.extgstatesetted && !save.gsres.empty()) out += " /ExtGState << " + save.gsres + " >> ";
    if (!page.fontsetted && !save.fontres.empty()) out += " /Font << " + save.fontres + " >> ";
    // Keys and values alternate in items. The bound i + 1 keeps a last key without a value out of
    // the loop, and it is written after it.
    for (size_t i = 0; i + 1 < res.items.size(); i += 2) {
        const TokenNode& key = res.items[i];
        const TokenNode& value = res.items[i + 1];
        AppendTokenText(key, out);
        const std::string* shared = key.tokens.empty() ? nullptr : SharedText(save, key.tokens[0]);
        if (shared && value.kind == TokenNode::Kind::Dictionary) {
            AppendResourceKind(doc, *shared, value, out);
        } else {
            AppendTokenText(value, out);
        }
    }
    if (res.items.size() % 2) AppendTokenText(res.items.back(), out);
    out += " >>";
}

// Names the loaded entries that must not be copied, mostly because WriteOnePage writes them from
// the record and the dictionary would otherwise hold them twice. /Contents is dropped only when a
// new stream is written; for an unchanged page the loaded entry is its link to the content.
bool LeftOut(const DocumentState& doc, const std::string& key, bool contentchanged) {
    return key == "/Parent" || key == "/Annots" || key == "/Rotate" || key == "/MediaBox" || key == "/CropBox" ||
           (key == "/Contents" && contentchanged) || (key == "/AA" && doc.saveinputs.removeopenaction);
}

// Compression comes before any output, so a failure leaves no half-written object behind; it is
// reported through save.failed and save.failure.
void WriteNewContentStream(DocumentState& doc, SaveInProgress& save, const TPageRec& page, TPageSaveFields& f) {
    std::string data;
    // Only the first contentlen bytes count, held between 0 and the buffer's size: a length of -1
    // gives an empty stream, and 500 on a buffer of 300 bytes gives 300.
    const size_t used = std::min(page.content.size(), static_cast<size_t>(std::max(page.contentlen, 0)));
    try {
        data = ZlibCompress(std::string_view(reinterpret_cast<const char*>(page.content.data()), used));
    } catch (const std::exception&) {
        save.failed = true;
        save.failure = u"a page content could not be compressed";
        return;
    }
    f.contentpos = save.Position();
    // Either the number reserved for this page is used or that of its first content stream is
    // taken over. WriteOnePage calls this only if one of the two exists, so contents[0] is there
    // in the second case. Its /Contents line makes the same choice and must stay in step.
    if (f.sharedcontentnew) {
        save.WritePDFLine(std::to_string(f.newcontentobj) + " 0 obj");
        ++save.counter;
    } else {
        save.WritePDFLine(std::to_string(page.contents[0].obj) + " " + std::to_string(page.contents[0].gen) + " obj");
    }
    (void)doc;
    // The length includes the line feed written after the data, so 100 compressed bytes give
    // /Length 101.
    save.WritePDFLine("<< /Length " + std::to_string(data.size() + 1) + " /Filter /FlateDecode >>");
    save.WritePDFLineLF("stream");
    save.Write(data);
    save.Write("\n");
    save.WritePDFLine("endstream");
    save.WritePDFLine("endobj");
}

// An annotation dictionary written inline in the loaded /Annots array, as its bytes.
std::string InlineAnnotation(DocumentState& doc, int32_t at) {
    FileBuffer& fb = doc.fb;
    if (at < 0 || at >= fb.flen) return {};
    // The lexer position belongs to the shared file buffer, so it is put back before either of the
    // later returns.
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(at);
    int depth = 0;
    int32_t end = at;
    // Counting the brackets keeps a nested dictionary from ending the copy: in << /BS << /W 1 >>
    // >> the depth runs 1, 2, 1, 0, and only the last bracket stops the loop.
    while (fb.GetLexPos() < fb.flen) {
        const int32_t p0 = fb.GetLexPos();
        const std::string t = fb.ReadToken();
        // A read that does not advance would repeat forever, so the loop gives up.
        if (fb.GetLexPos() <= p0) break;
        if (t == "<<") ++depth;
        if (t == ">>" && --depth == 0) {
            end = p0 + 2;
            break;
        }
        if (t == "endobj" || t == "stream") break;
    }
    fb.SetLexPos(saved);
    // A dictionary that was never closed yields nothing rather than a torn piece that would break
    // the array.
    if (depth != 0) return {};
    return std::string(reinterpret_cast<const char*>(fb.fi + at), static_cast<size_t>(end - at));
}

// The page's /Annots array: its annotations, by number or written inline.
std::string AnnotsArrayText(DocumentState& doc, const SaveInProgress& save, uint32_t index) {
    const TPageRec& page = doc.pages[index];
    std::string line = "[ ";
    for (uint32_t k = 0; k < page.comments.count; ++k) {
        const TComment& c = page.comments[k];
        if (c.fromparent || !ListedInAnnots(c)) continue;  // a field of the tree, no annotation
        // The order matters: a copy made for this page goes before the annotation's own object
        // number, and the inline bytes are used only when neither applies. An annotation that fits
        // no case is left out of the array.
        if (const int32_t copy = AnnotationCopyNumber(save, index, k); copy > 0) {
            line += Ref(copy, 0) + " ";
        } else if ((c.readed || WrittenFromRecord(c)) && c.comobj > 0) {
            line += Ref(c.comobj, c.comgen) + " ";
        } else if (c.compossetted) {
            const std::string dict = InlineAnnotation(doc, c.compos);
            if (!dict.empty()) line += dict + " ";
        }
    }
    return line + "]";
}

void WriteAnnotsArray(SaveInProgress& save, int32_t annots, const std::string& line) {
    // When packing, the array is handed over with its number and no object is written at this
    // point.
    if (save.packing) {
        save.packed.push_back({annots, line});
        return;
    }
    save.OpenObjectAs(annots, 0);
    save.WritePDFLine(line);
    save.WritePDFLine("endobj");
}

// PDF objects cannot nest, so the content stream is written before the page object is opened, and
// the annotation array, whose number is drawn while the page dictionary is still open, follows
// after endobj.
void WriteOnePage(DocumentState& doc, SaveInProgress& save, uint32_t index) {
    TPageRec& page = doc.pages[index];
    TPageSaveFields& f = save.pagefields[index];
    // A changed page without a content stream of its own had one reserved for it.
    const bool changed = PageContentChanged(doc, page) && (!page.contents.empty() || f.sharedcontentnew);
    if (changed) {
        // The content must be loaded first, since WriteNewContentStream compresses page.content.
        LoadPageContent(doc, page);
        WriteNewContentStream(doc, save, page, f);
    }
    // Taken after the content stream, so that it marks the start of the page object itself.
    f.pagepos = save.Position();
    save.WritePDFLine(std::to_string(f.pageobj) + " " + std::to_string(f.pagegen) + " obj");
    save.WritePDFLine("<<");
    bool resources = false;
    EnsurePageEntries(doc, page);
    for (const TDirEntry& e : page.entries) {
        resources = resources || (!e.tokens.empty() && e.tokens[0] == "/Resources");
        const std::string text = PageEntryText(doc, save, page, e.tokens, changed);
        if (!text.empty()) save.WritePDFLine(text);
    }
    if (changed && !resources) {
        // New content may name shared resources though the page had none.
        const std::string text = PageEntryText(doc, save, page, {"/Resources", "<<", ">>"}, true);
        if (text != "/Resources << >>") save.WritePDFLine(text);
    }
    // A page without annotations gets no empty array.
    const std::string annotsline = AnnotsArrayText(doc, save, index);
    // With no annotation listed, the opening "[ " and the closing bracket give exactly "[ ]". No
    // number is drawn then, and 0 stands for no array in the tests below.
    const int32_t annots = annotsline == "[ ]" ? 0 : save.NextUnreserved();
    // PageEntryText dropped the loaded /Contents under the same flag, so the entry appears once.
    if (changed) {
        save.WritePDFLine("/Contents " + (f.sharedcontentnew ? Ref(f.newcontentobj, 0)
                                                             : Ref(page.contents[0].obj, page.contents[0].gen)));
    }
    save.WritePDFLine("/MediaBox " + BoxText(page.mediabox));
    if (page.croppresent) save.WritePDFLine("/CropBox " + BoxText(page.cropbox));
    if (annots > 0) save.WritePDFLine("/Annots " + Ref(annots, 0));
    save.WritePDFLine("/Rotate " + std::to_string(page.rotate));
    if (doc.catalog.pagessetted) save.WritePDFLine("/Parent " + Ref(doc.catalog.pagesobj, doc.catalog.pagesgen));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    if (annots > 0) WriteAnnotsArray(save, annots, annotsline);
    // The record's page box follows the boxes just written: a crop box reaching to x2 = 700 on a
    // media box ending at 595 gives a page box ending at 595.
    page.pagebox = page.mediabox;
    if (page.croppresent) {
        page.pagebox = page.cropbox;
        page.pagebox.x2 = std::min(page.cropbox.x2, page.mediabox.x2);
        page.pagebox.y2 = std::min(page.cropbox.y2, page.mediabox.y2);
    }
    WritePageAnnotations(doc, save, index);
}

// Every kept page hangs directly from this node, so /Count is simply the number of kids listed.
// The object keeps the number in the catalog state, which each page's /Parent names too.
void WriteRoot(DocumentState& doc, SaveInProgress& save) {
    const CatalogState& c = doc.catalog;
    save.pagesrootpos = save.Position();
    save.WritePDFLine(std::to_string(c.pagesobj) + " " + std::to_string(c.pagesgen) + " obj");
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Pages");
    std::string kids = "/Kids [ ";
    int32_t count = 0;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        if (doc.pages[i].deleted) continue;
        kids += Ref(save.pagefields[i].pageobj, save.pagefields[i].pagegen) + " ";
        ++count;
    }
    save.WritePDFLine(kids + "]");
    save.WritePDFLine("/Count " + std::to_string(count));
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

}  // namespace

std::string PageEntryText(DocumentState& doc, SaveInProgress& save, const TPageRec& page,
                          const std::vector<std::string>& tokens, bool contentchanged) {
    if (tokens.empty() || LeftOut(doc, tokens[0], contentchanged)) return {};
    std::string out = tokens[0];
    size_t i = 1;
    // ParseTokenValue moves i past the value it has read, which is what ends this loop.
    while (i < tokens.size()) {
        const TokenNode value = ParseTokenValue(tokens, i);
        if (tokens[0] == "/Resources" && contentchanged) {
            AppendRewrittenResources(doc, save, page, value, out);
        } else if (tokens[0] == "/Resources") {
            AppendResources(doc, save, page, value, out);
        } else {
            AppendTokenText(value, out);
        }
    }
    return out;
}

namespace {

// The number each page is written under; a deleted page keeps 0 when a kept page is written
// under its number (that number is not freed).
void NumberPageObjects(DocumentState& doc, SaveInProgress& save) {
    // Numbers taken by kept pages. With kept pages numbered 5, 7 and 5, the third insertion fails,
    // and that page gets a fresh number with generation 0 while the first keeps 5.
    std::set<int32_t> written;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        TPageSaveFields& f = save.pagefields[i];
        f.pageobj = page.obj;
        f.pagegen = page.gen;
        if (page.deleted || written.insert(page.obj).second) continue;
        // A page object the tree lists twice is read as two pages: the second is written as a
        // copy under a number of its own, or the file would hold two objects of one number.
        f.pageobj = save.NextUnreserved();
        f.pagegen = 0;
    }
    // This needs a pass of its own: a kept page with the same number may come after the deleted
    // one, and the set is complete only now.
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        if (doc.pages[i].deleted && written.count(doc.pages[i].obj)) save.pagefields[i].pageobj = 0;
    }
}

}  // namespace

void WritePageTree(DocumentState& doc, SaveInProgress& save) {
    NumberPageObjects(doc, save);
    // Without a page root in the catalog no root is written, and WriteOnePage then leaves out
    // /Parent as well.
    if (doc.catalog.pagessetted) WriteRoot(doc, save);
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        if (!doc.pages[i].deleted) WriteOnePage(doc, save, i);
    }
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        if (!page.deleted) continue;
        // A zero from NumberPageObjects means a kept page is written under this number; freeing it
        // would mark a live object as free.
        if (save.pagefields[i].pageobj > 0) save.freenumbers.push_back(page.obj);
        for (const TContentRef& c : page.contents) {
            if (c.valid) save.freenumbers.push_back(c.obj);
        }
    }
}

}  // namespace halvora
