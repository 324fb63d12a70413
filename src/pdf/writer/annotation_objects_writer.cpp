// Annotation objects written from their records.
#include "pdf/writer/annotation_objects_writer.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/writer/annotation_copies.h"
#include "pdf/writer/annotation_lines.h"
#include "pdf/writer/annotation_save_state.h"
#include "pdf/writer/field_objects_writer.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/shape_appearances.h"
#include "pdf/writer/stamp_appearance_writer.h"

namespace halvora {

namespace {

// WrittenFromRecord refuses this kind and those above it, whether the record is new or loaded.
constexpr int32_t kFirstCopiedKind = 18;

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

std::u16string Literal(std::u16string_view text) { return u"(" + EncodePDFStringUTF16OctalW(text) + u")"; }

// A point of the record (inches from the page's top-left corner) in PDF units.
std::string PointText(double x, double y, float top) { return AnnotNumber(x * 72) + " " + AnnotNumber(top - y * 72); }

// Taken by pointer because an initializer list of strings would copy each text.
void Lines(SaveInProgress& save, std::initializer_list<const std::u16string*> texts) {
    for (const std::u16string* t : texts) WriteTextLine(save, *t);
}

void LeaderLines(SaveInProgress& save, const TComment& c) {
    if (c.ll != 0) save.WritePDFLine("/LL " + AnnotNumber(c.ll));
    if (c.llo != 0) save.WritePDFLine("/LLO " + AnnotNumber(c.llo));
    if (c.lle != 0) save.WritePDFLine("/LLE " + AnnotNumber(c.lle));
}

std::string QuadPointsLine(const TComment& c, float top) {
    std::string q = "/QuadPoints [ ";
    for (const TTextMark& m : c.quads) {
        // Each mark gives eight numbers, its corners in the order the record holds them. With top
        // 792 a corner at x = 1, y = 2 becomes "72 648".
        for (const auto& [x, y] : {std::pair{m.x1, m.y1}, {m.x2, m.y2}, {m.x3, m.y3}, {m.x4, m.y4}}) {
            q += PointText(x, y, top) + " ";
        }
    }
    return q + "]";
}

void TextMarkup(SaveInProgress& save, const TComment& c, float top) {
    static const char* const kNames[] = {"/Subtype /StrikeOut", "/Subtype /Highlight", "/Subtype /Underline"};
    // Indexing works only while the strike-out, highlight and underline kinds are consecutive and
    // in this order, so a change to the enumeration must keep to it.
    save.WritePDFLine(kNames[c.kind - kAnnotStrikeOut]);
    save.WritePDFLine(QuadPointsLine(c, top));
    save.WritePDFLine(RecordRect(c, top));
    save.WritePDFLine(ColourEntry("/C", c.color));
    if (c.textsetted) save.WritePDFLine(u"/Contents " + Literal(c.text));
    if (c.captionsetted) save.WritePDFLine(u"/T " + Literal(c.caption));
    save.WritePDFLine(InteriorColourLine(c));
    save.WritePDFLine(BorderStyleLine(c));
    // The appearance goes out as the stored text c.appear, not through AppearanceLine; accordingly
    // WriteOne writes no appearance streams for these three kinds.
    Lines(save, {&c.appear, &c.texts->appearstate, &c.action, &c.texts->aactions, &c.texts->le, &c.texts->it, &c.border});
    LeaderLines(save, c);
    Lines(save, {&c.texts->paction, &c.dirrest});
    save.WritePDFLine(PopupLine(c));
    // Ends the object here, so WriteDictionary must not go on to CommonTail for these kinds.
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

// The colour line of a record. One that came without /C keeps having none: no colour draws no
// border or icon background, black would.
std::string ColourLine(const TComment& c) { return !c.readed || c.colorpresent ? ColourEntry("/C", c.color) : std::string(); }

// Whether the record's appearances are written (a standard stamp has its generated one). A caret
// has none of its own making, but keeps the one it came with: without it other viewers lose the mark.
bool AppearanceBlock(const TComment& c) { return c.kind != kAnnotStamp || c.appobj == 0; }

void GeneralKeys(SaveInProgress& save, const TComment& c, float top, const std::string& rect) {
    save.WritePDFLine(c.subtype.empty() ? u"/Subtype /Text" : u"/Subtype " + c.subtype);
    if (c.kind == kAnnotLine) {
        // The line ends are stored as offsets in inches from the record's top-left corner. With x1
        // = 1 and lline[0] = 0.5 the first x is 108; y is then measured down from the page top.
        save.WritePDFLine(LineEntry((double{c.x1} + c.lline[0]) * 72, top - (double{c.y1} + c.lline[1]) * 72,
                                    (double{c.x1} + c.lline[2]) * 72, top - (double{c.y1} + c.lline[3]) * 72));
    }
    // The squiggly line and the link's areas are drawn over their quadrilaterals.
    if (c.quads.count > 0) save.WritePDFLine(QuadPointsLine(c, top));
    if (c.kind == kAnnotInk || c.kind == kAnnotPolygon || c.kind == kAnnotPolyLine) {
        // /InkList is an array of strokes, hence the double brackets, and all points go into a
        // single stroke. /Vertices is one flat array. Points are offsets from the top-left corner,
        // as for lines.
        std::string s = c.kind == kAnnotInk ? "/InkList [[ " : "/Vertices [ ";
        for (const TInkPoint& p : ListsOf(c).ink) s += PointText(double{p.x} + c.x1, double{p.y} + c.y1, top) + " ";
        save.WritePDFLine(s + (c.kind == kAnnotInk ? "]]" : "]"));
    }
    save.WritePDFLine(PopupLine(c));
    if (c.parentsetted) save.WritePDFLine("/Parent " + Ref(c.parentobj, c.parentgen));
    save.WritePDFLine(InteriorColourLine(c));
    save.WritePDFLine(BorderStyleLine(c));
    static const char* const kIcons[] = {"/Name /Comment", "/Name /Insert",       "/Name /Note", "/Name /Paragraph",
                                         "/Name /NewParagraph", "/Name /Key", "/Name /Help"};
    // The range test keeps the index inside the seven names; outside it no /Name is written.
    if (c.kind == kAnnotText && c.name >= 0 && c.name <= 6) save.WritePDFLine(kIcons[c.name]);
    save.WritePDFLine(c.openit ? "/Open true" : "/Open false");
    // Not always the record's own rectangle: for a new shape WriteOne passes the one that belongs
    // to its generated appearance.
    save.WritePDFLine(rect);
    save.WritePDFLine(ColourLine(c));
    // The border as loaded: its width draws lines and shapes that have no appearance.
    WriteTextLine(save, c.border);
}

void StampKeys(SaveInProgress& save, const TComment& c, float top) {
    static const char* const kStamps[] = {"Approved",  "AsIs",    "Confidential",     "Departmental",        "Draft",
                                          "Experimental", "Expired", "Final", "ForComment", "ForPublicRelease",
                                          "NotApproved", "NotForPublicRelease", "Sold", "TopSecret"};
    save.WritePDFLine("/Subtype /Stamp");
    save.WritePDFLine(PopupLine(c));
    // The table has 14 names and the upper bound is 20, so kFirstStampName must not be below 7, or
    // the index would run past the end.
    if (c.name >= kFirstStampName && c.name <= 20) save.WritePDFLine(std::string("/Name /") + kStamps[c.name - kFirstStampName]);
    save.WritePDFLine(RecordRect(c, top));
    save.WritePDFLine(ColourLine(c));
    // Only for the generated appearance, whose number WriteOne has set in appobj. AppearanceBlock
    // is false in that case, so CommonTail adds no second /AP.
    if (c.appobj != 0 && c.name >= kFirstStampName) save.WritePDFLine("/AP << /N " + std::to_string(c.appobj) + " 0 R >>");
    save.WritePDFLine(InteriorColourLine(c));
    save.WritePDFLine(BorderStyleLine(c));
    WriteTextLine(save, c.border);
}

void CommonTail(DocumentState& doc, SaveInProgress& save, TComment& c) {
    // Links get neither /Contents nor /T, even when the record has such texts.
    if (c.kind != kAnnotLink) {
        if (c.textsetted) {
            const std::u16string body =
                c.kind == kAnnotFreeText ? EncodePDFStringUTF16OctalNoLF(c.text) : EncodePDFStringUTF16OctalW(c.text);
            save.WritePDFLine(u"/Contents (" + body + u")");
        }
        if (c.captionsetted) save.WritePDFLine(u"/T " + Literal(c.caption));
    }
    const bool appearances = AppearanceBlock(c);
    if (appearances) {
        if (!c.texts->dastring.empty()) save.WritePDFLine(c.texts->dastring);
        if (!c.texts->drstring.empty()) save.WritePDFLine(c.texts->drstring);
        // Reads the object numbers from the entries, so NumberAppearanceEntries must have run, as
        // it has in WriteOne.
        if (c.apps.count > 0) save.WritePDFLine(AppearanceLine(c));
    }
    Lines(save, {&c.action, &c.texts->aactions});
    // Either part alone is enough to write the entry: an empty bes with bei = 2 gives "/BE<</I
    // 2>>".
    if (c.kind == kAnnotPolygon && (!c.texts->bes.empty() || c.bei != 0)) {
        std::u16string be = u"/BE<<";
        if (!c.texts->bes.empty()) be += u"/S " + c.texts->bes + u" ";
        if (c.bei != 0) be += u"/I " + FromUtf8(AnnotNumber(c.bei));
        save.WritePDFLine(be + u">>");
    }
    // The state a loaded annotation shows among its appearances.
    if (appearances && c.apps.count > 0) WriteTextLine(save, c.texts->appearstate);
    Lines(save, {&c.texts->le, &c.texts->it});
    LeaderLines(save, c);
    Lines(save, {&c.texts->paction, &c.dirrest});
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

// In a file written with object streams the dictionary just written goes into one, as the
// loaded annotations did; its appearance streams stay objects of their own.
void PackWritten(SaveInProgress& save, int32_t objnr, size_t start, size_t xrefs) {
    // The first carriage return after start ends the line that opens the object, and the
    // dictionary runs from there to the last endobj. If either is not found, the object stays in
    // the output as written.
    const size_t body = save.out.find('\r', start);
    const size_t end = save.out.rfind("endobj");
    if (body == std::string::npos || end == std::string::npos || end <= body) return;
    std::string dict = save.out.substr(body + 1, end - body - 1);
    // Takes the object back out of the output together with its cross-reference entries, so that
    // it exists only in the packed list. Everything after start is cut off, so this must run
    // before any appearance stream is written.
    save.out.resize(start);
    save.xrefs.resize(xrefs);
    save.packed.push_back({objnr, std::move(dict)});
}

void WriteDictionary(DocumentState& doc, SaveInProgress& save, TComment& c, CommentPos at, float top,
                     const AnnotationSaveState& state, const std::string& rect);

void WriteOne(DocumentState& doc, SaveInProgress& save, uint32_t page, uint32_t index, float top) {
    TComment& c = doc.pages[page].comments[index];
    const AnnotationSaveState& state = AnnotationSaveStateOf(doc, save);
    // Both sizes are taken before anything is written, as PackWritten cuts back to them.
    const size_t start = save.out.size(), xrefs = save.xrefs.size();
    // PDF allows only objects of generation 0 in an object stream; others are written directly.
    const bool pack = save.packing && c.comgen == 0;
    // A parent field is no annotation: it gets no /Type /Annot, flags or date and has no
    // appearance, so it leaves before those steps.
    if (c.kind == kAnnotNone) {
        WriteFieldParent(doc, state.Locator(), save, {page, index});
        if (pack) PackWritten(save, c.comobj, start, xrefs);
        return;
    }
    // Numbers above the reserved range for what the numbering pass could not foresee.
    // A standard stamp without an appearance of its own gets the generated one.
    c.appobj = c.kind == kAnnotStamp && c.name >= kFirstStampName && c.apps.count == 0 ? save.NextUnreserved() : 0;
    // A new shape carries the appearance the page view shows, for this save only: the record
    // keeps being drawn from its own values.
    std::optional<ShapeAppearance> shape = NewShapeAppearance(c, top);
    if (shape) {
        if (TComAppearance* a = c.apps.Add()) *a = std::move(shape->appearance);
    }
    // Comes after the shape's entry is added, so that it gets a number too, and before the
    // dictionary, which refers to the numbers.
    NumberAppearanceEntries(save, c);
    save.OpenObjectAs(c.comobj, c.comgen);
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Annot");
    save.WritePDFLine("/F " + std::to_string(c.flags));
    save.WritePDFLine(DateLine(c.date, doc.program.timezone.Bias));
    WriteDictionary(doc, save, c, {page, index}, top, state, shape ? shape->rect : RecordRect(c, top));
    // Must stay ahead of the streams below: they may not stand in an object stream, and packing
    // would cut them off.
    if (pack) PackWritten(save, c.comobj, start, xrefs);
    if (c.kind == kAnnotWidget) {
        WriteAppearanceObjects(save, c, true);
    } else if (c.kind != kAnnotStrikeOut && c.kind != kAnnotHighlight && c.kind != kAnnotUnderline) {
        // A stamp has either the generated appearance or its own entries, never both: with appobj
        // set, AppearanceBlock is false.
        if (c.kind == kAnnotStamp && c.appobj > 0) WriteStampAppearance(doc, save, c);
        if (AppearanceBlock(c)) WriteAppearanceObjects(save, c, false);
    }
    // Takes the temporary entry off the end again, once its stream is written.
    if (shape && c.apps.count > 0) c.apps.Delete(static_cast<int32_t>(c.apps.count - 1));
}

void WriteDictionary(DocumentState& doc, SaveInProgress& save, TComment& c, CommentPos at, float top,
                     const AnnotationSaveState& state, const std::string& rect) {
    switch (c.kind) {
        case kAnnotStrikeOut:
        case kAnnotHighlight:
        // TextMarkup closes its own object; a break here would let CommonTail add a second ">>"
        // and endobj.
        case kAnnotUnderline: TextMarkup(save, c, top); return;
        case kAnnotWidget: WriteWidgetAnnot(doc, state.Locator(), save, at, top); return;
        case kAnnotFreeText:
            save.WritePDFLine("/Subtype /FreeText");
            save.WritePDFLine(PopupLine(c));
            // A loaded one keeps its own border, or the default one (viewers draw it) it had.
            if (c.readed) {
                WriteTextLine(save, c.border);
            } else {
                save.WritePDFLine("/Border [0 0 0]");
            }
            save.WritePDFLine(RecordRect(c, top));
            // Unlike ColourLine, this asks for the flag on new records too, so a new free text
            // without it gets no /C.
            if (c.colorpresent) save.WritePDFLine(ColourEntry("/C", c.color));
            save.WritePDFLine(InteriorColourLine(c));
            save.WritePDFLine(BorderStyleLine(c));
            break;
        case kAnnotStamp: StampKeys(save, c, top); break;
        case kAnnotLink:
            save.WritePDFLine("/Subtype /Link");
            if (c.quads.count > 0) save.WritePDFLine(QuadPointsLine(c, top));
            save.WritePDFLine(RecordRect(c, top));
            save.WritePDFLine(ColourLine(c));
            WriteTextLine(save, c.border);
            save.WritePDFLine(PopupLine(c));
            // Must precede the writing of c.dest below, which it refills for links to a page of
            // this document. Other links keep the text they have.
            BuildLinkDest(doc, c);
            save.WritePDFLine(InteriorColourLine(c));
            save.WritePDFLine(BorderStyleLine(c));
            WriteTextLine(save, c.dest);
            break;
        default: GeneralKeys(save, c, top, rect); break;
    }
    CommonTail(doc, save, c);
}

}  // namespace

bool WrittenFromRecord(const TComment& c) {
    if (c.kind >= kFirstCopiedKind) return false;
    // A new record is written unless it is of kind kAnnotNone with compossetted set.
    if (!c.readed) return c.kind != kAnnotNone || !c.compossetted;
    // A loaded record needs both its full reading and an object number to be written under;
    // otherwise its loaded object is copied.
    if (!c.ReadInWasActive || c.comobj <= 0) return false;
    // A /Subtype the table lacks reads as kind 0 like a parent field: it is copied whole.
    return c.kind != kAnnotNone || (c.fromparent && c.subtype.empty());
}

// The second test catches new parent fields, which lack the fromparent mark. A loaded record of
// kind 0 that is no parent field is copied, not written, so it stays listed.
bool ListedInAnnots(const TComment& c) { return !c.fromparent && !(c.kind == kAnnotNone && WrittenFromRecord(c)); }

float RecordPageTop(const TPageRec& page) {
    // A box may name its corners in either order, so the larger y is the top.
    return CommentPageTop(page.croppresent, std::max(page.cropbox.y1, page.cropbox.y2), std::max(page.mediabox.y1, page.mediabox.y2));
}

void BuildLinkDest(const DocumentState& doc, TComment& c) {
    // linkpage counts from 1. With 0, or a number past the last page, c.dest stays unchanged.
    if (c.linkmode != 1 || c.linkpage < 1 || static_cast<uint32_t>(c.linkpage) > doc.pages.count) return;
    const TPageRec& target = doc.pages[static_cast<uint32_t>(c.linkpage - 1)];
    // linkyp is already in points, measured down from the target page's top: with top 792 and
    // linkyp 100 the destination is y = 692. The final null keeps the viewer's current zoom. The
    // page's object number is read now, so it must be the one the save uses.
    c.dest = FromUtf8("/Dest [ " + Ref(target.obj, target.gen) + " /XYZ " + AnnotNumber(c.linkxp) + " " +
                      AnnotNumber(RecordPageTop(target) - c.linkyp) + " null ]");
}

void WriteAnnotationObjects(DocumentState& doc, SaveInProgress& save, uint32_t page) {
    TPageRec& p = doc.pages[page];
    const float top = RecordPageTop(p);
    for (uint32_t k = 0; k < p.comments.count; ++k) {
        const TComment& c = p.comments[k];
        // A later listing of a shared annotation is skipped, because WriteAnnotationCopies writes
        // it under a number of its own. Its comobj still names the object of the first page, so
        // writing it here would put out that number twice.
        if (!WrittenFromRecord(c) || AnnotationCopyNumber(save, page, k) > 0) continue;
        WriteOne(doc, save, page, k, top);
    }
}

}  // namespace halvora
