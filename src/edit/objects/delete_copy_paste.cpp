/*
 * Edits page content by byte positions and by written operators. Deletion marks the bytes of the
 * chosen records in a mask as long as the content, and one pass over both writes the new content.
 * Copying puts records into doc.copytexte; pasting turns them back into operator text and selects
 * the new records by counting. Restacking is copy, cut and paste in that order. Record positions
 * belong to the content last interpreted, so a page has to be interpreted again before its records
 * can mark another edit.
 */
#include "edit/objects/delete_copy_paste.h"

#include "pdf/content/content_splice.h"
#include "pdf/content/source_colour_command.h"
#include "edit/objects/selection.h"
#include "edit/objects/text_position.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter_selection.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <random>
#include <vector>

namespace halvora {

namespace {

// A mask byte holds one of these three or, with another value, the very byte to write instead:
// MarkRecord puts 'n' and ' ' there for paths. Text bytes are filtered by ApplyMask, which keeps
// what stands outside the strings.
constexpr uint8_t kKeep = 0;
constexpr uint8_t kTextByte = 1;
constexpr uint8_t kDrop = 2;

// Marks how the selected record's bytes change.
void MarkRecord(const ttext& t, std::vector<uint8_t>& mask, std::span<const uint8_t> content) {
    const auto length = static_cast<int32_t>(mask.size());
    const auto set = [&](int32_t from, int32_t to, uint8_t v) {
        for (int32_t i = std::max(from, 0); i <= std::min(to, length - 1); ++i) mask[static_cast<size_t>(i)] = v;
    };
    switch (t.objtyp) {
        case kObjText: set(t.streampos, t.streamend, kTextByte); break;
        case kObjPath: {
            if (t.streampos <= 0 || t.streampos >= length || IsStateMarker(t)) break;
            // The operator's own bytes become "n" and blanks; the byte after it stays.
            mask[static_cast<size_t>(t.streampos)] = 'n';
            set(t.streampos + 1, t.streamend - 1, ' ');
            // The operand has to go too, because n takes none: in "/Sh1 sh", with the operator at
            // 5 and streamend 7, the operator becomes 'n' and a blank, and the bytes from the
            // operand's start to 4 are dropped.
            if (t.issh) set(OperandStartBefore(content, t.streampos), t.streampos - 1, kDrop);
            break;
        }
        case kObjPicture:
            // An inline image's end is the byte after "EI"; an XObject's the "o" of "Do".
            set(t.streampos, t.bildnr == -1 ? t.streamend - 1 : t.streamend, kDrop);
            break;
        default: break;
    }
}

// The content with the mask applied: string operands of text bytes become "()".
std::vector<uint8_t> ApplyMask(std::span<const uint8_t> content, const std::vector<uint8_t>& mask) {
    // State, depth and escape move only on text bytes. With all bytes marked as text, "[(A) -20
    // (B(c))] TJ" becomes "[() -20 ()] TJ": brackets, numbers and operators are copied, so the
    // text position still advances by the numbers though no glyph is shown.
    ContentBuilder out;
    out.Reserve(content.size());
    int state = 0;  // 0 outside a string, 1 literal, 2 hex
    int depth = 0;
    bool escape = false;
    for (size_t i = 0; i < content.size(); ++i) {
        const uint8_t m = mask[i];
        const uint8_t c = content[i];
        if (m == kKeep) {
            out.AppendContentByte(c);
            continue;
        }
        if (m == kDrop) continue;
        if (m != kTextByte) {
            out.AppendContentByte(m);
            continue;
        }
        if (state == 0) {
            if (c == '(') {
                state = 1;
                depth = 0;
                escape = false;
            } else if (c == '<') {
                state = 2;
                depth = 0;
                escape = false;
            } else {
                out.AppendContentByte(c);
            }
            continue;
        }
        // The byte after a backslash is swallowed unread, so in (a\)b) the escaped parenthesis
        // does not end the string.
        if (escape) {
            escape = false;
            continue;
        }
        if (c == '\\') {
            escape = true;
        } else if (c == '(') {
            ++depth;
        } else if ((c == ')' && state == 1) || (c == '>' && state == 2)) {
            // In a literal string only the parenthesis at depth 0 is the end: in (a(b)c) the inner
            // pair takes depth to 1 and back, and the last one writes the single "()".
            if (depth == 0) {
                out.Append("()");
                state = 0;
            } else if (c == ')') {
                --depth;
            }
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return out.Take();
}

std::string N(float v) { return FloatToStrPlain(v); }

// Draws seven random digits until taken reports the name free. The prefix brings the slash, so the
// result can be written as an operand and compared with stored names directly.
std::string NewName(DocumentState& doc, const char* prefix, const std::function<bool(const std::u16string&)>& taken) {
    std::uniform_int_distribution<int32_t> digit(0, 9);
    for (;;) {
        std::string name = prefix;
        for (int i = 0; i < 7; ++i) name += static_cast<char>('0' + digit(doc.objectedit.namerandom));
        if (!taken(std::u16string(name.begin(), name.end()))) return name;
    }
}

// The lines that set the record's graphics state name(s) on page n.
std::string GStateText(DocumentState& doc, const ttext& t, int32_t n) {
    // gstatenr counts from 1, and 0 or less gives no line; the pages of a name count from 0, hence
    // n - 1 below.
    if (t.gstate->gstatenr <= 0 || static_cast<uint32_t>(t.gstate->gstatenr) > doc.GStates.count) return {};
    std::string s;
    for (const TPicPage& p : doc.GStates[static_cast<size_t>(t.gstate->gstatenr - 1)].pages) {
        if (p.page == n - 1) s += Utf16ToLatin1(p.name) + " gs\r\n";
    }
    return s;
}

bool PictureNameTaken(const DocumentState& doc, const std::u16string& name) {
    for (const TBild& b : doc.pictures.bilder) {
        if (b.toincludename == name) return true;
        for (const TPicPage& p : b.picpages) {
            if (p.name == name) return true;
        }
    }
    return false;
}

bool FontNameTaken(const DocumentState& doc, const std::u16string& name) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.resname == name) return true;
        for (const std::u16string& r : f.resnames) {
            if (r == name) return true;
        }
    }
    return false;
}

// The picture's name on page n: its own when the page already uses it, else a new unique name
// recorded with the picture for that page.
std::string PictureName(DocumentState& doc, int32_t bildnr, int32_t n) {
    TBild& b = doc.pictures.bilder[static_cast<size_t>(bildnr)];
    if (b.toinclude && !b.toincludename.empty()) return Utf16ToLatin1(b.toincludename);
    for (const TPicPage& p : b.picpages) {
        if (p.page == n - 1) return Utf16ToLatin1(p.name);
    }
    const std::string name = NewName(doc, "/Pic", [&](const std::u16string& s) { return PictureNameTaken(doc, s); });
    TBild& again = doc.pictures.bilder[static_cast<size_t>(bildnr)];
    *again.picpages.Add() = TPicPage{n - 1, std::u16string(name.begin(), name.end())};
    again.donotdeletewhendeletepage = true;
    return name;
}

std::string FontName(DocumentState& doc, int32_t fontnr, int32_t n) {
    TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    // resnames and respages run in parallel: entry i of one belongs to entry i of the other. Both
    // are extended together below, and the loop stops at the shorter.
    for (uint32_t i = 0; i < f.resnames.count && i < f.respages.count; ++i) {
        if (f.respages[i] == n - 1) return Utf16ToLatin1(f.resnames[i]);
    }
    const std::string name = NewName(doc, "/Font", [&](const std::u16string& s) { return FontNameTaken(doc, s); });
    TPDFFont& again = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    *again.resnames.Add() = std::u16string(name.begin(), name.end());
    *again.respages.Add() = n - 1;
    return name;
}

// Writes a path without q and Q of its own. It therefore adds nothing to PasteText::extra, and its
// colours, line style or clip stay in force for what follows until a Q, which may be one copied
// from a state record.
void PathText(DocumentState& doc, SourceColourCommands& colours, const ttext& t, int32_t n, std::string& s) {
    const std::string crlf = "\r\n";
    if (t.saveclippath) {
        s += "q" + crlf;
        return;
    }
    if (t.restoreclippath) {
        s += "Q" + crlf;
        return;
    }
    if (t.path.empty()) return;
    s += crlf + colours.Command(t, false) + crlf + colours.Command(t, true) + crlf + GStateText(doc, t, n);
    bool firstmove = true;
    for (const TPathPoint& p : t.path) {
        if (p.closes) {
            s += "h" + crlf;
        } else if (p.draws) {
            s += N(std::fabs(p.style->pagewidth)) + " w" + crlf;
            if (p.curve) {
                s += N(p.c1x) + " " + N(p.c1y) + " " + N(p.c2x) + " " + N(p.c2y) + " " + N(p.endx) + " " + N(p.endy) +
                     " c" + crlf;
            } else {
                s += N(p.endx) + " " + N(p.endy) + " l" + crlf;
            }
        } else {
            if (firstmove) {
                firstmove = false;
                s += std::to_string(p.style->cap) + " J" + crlf + std::to_string(p.style->join) + " j" + crlf + "[";
                for (const float d : DashLengths(p)) s += N(d) + " ";
                s += "]" + std::to_string(p.style->dashphase) + " d" + crlf;
            }
            s += N(p.endx) + " " + N(p.endy) + " m" + crlf;
        }
    }
    s += " " + Utf16ToLatin1(t.textcommand) + crlf;
}

// The run's operand shown with Tj or TJ: the line-moving operators would take operands or move
// the run away from the matrix just set.
std::string ShowText(const ttext& t) {
    std::string s = Utf16ToLatin1(t.textcommand);
    if (s.ends_with("\"")) return s.substr(0, s.size() - 1) + "Tj";
    if (s.ends_with("'")) return s.substr(0, s.size() - 1) + "Tj";
    return s;
}

std::string SixNumbers(const TMatrixx& m) {
    return N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " + N(m[4]) + " " + N(m[5]);
}

}  // namespace

std::vector<uint8_t> WithEmptyStrings(std::span<const uint8_t> bytes) {
    return ApplyMask(bytes, std::vector<uint8_t>(bytes.size(), kTextByte));
}

bool DelSelectedObjects(DocumentState& doc) {
    const int32_t n = SelectionPage(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const std::span<const uint8_t> content = PageContent(*page);
    // One mask collects all selected records before anything is written. Editing record by record
    // would shift the bytes behind each cut and leave later streampos values pointing at the wrong
    // place.
    std::vector<uint8_t> mask(content.size(), kKeep);
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        if (t.page == n && t.selected) MarkRecord(t, mask, content);
    }
    StoreContent(*page, ApplyMask(content, mask));
    InterpretPageAgain(doc, n - 1);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    SetStateToModified(doc);
    return true;
}

void CopyObjectClick(DocumentState& doc) {
    const int32_t n = SelectionPage(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    bool cleared = false;
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        if (t.page != n || !t.selected) continue;
        if (!cleared) {
            ClearTextList(doc.copytexte);
            cleared = true;
        }
        *doc.copytexte.Add() = CopyPageObject(doc.texte[i]);
    }
    if (cleared) {
        doc.flags.EditPaste1 = doc.flags.PasteinBackBtn = doc.flags.PasteInPlaceBtn = true;
    }
}

PasteText PasteOperators(DocumentState& doc, int32_t n) {
    PasteText out;
    const std::string crlf = "\r\n";
    std::string& s = out.text;
    // The copies keep the colours as their source set them (CMYK, or a space of page n's own).
    SourceColourCommands colours(doc, n);
    // Runs backwards over a list that CopyObjectClick filled backwards, which restores the
    // painting order: records 3, 5 and 8 are stored as 8, 5, 3 and written as 3, 5, 8.
    for (size_t i = doc.copytexte.count; i-- > 0;) {
        const ttext& t = doc.copytexte[i];
        if (t.objtyp == kObjPath) {
            PathText(doc, colours, t, n, s);
        } else if (t.objtyp == kObjPicture && t.bildnr >= 0 &&
                   static_cast<uint32_t>(t.bildnr) < doc.pictures.bilder.count) {
            const std::string name = PictureName(doc, t.bildnr, n);
            s += crlf + "q" + crlf + colours.Command(t, false) + crlf + SixNumbers(t.matrix0) + " cm" + crlf +
                 GStateText(doc, t, n) + name + " Do" + crlf + "Q" + crlf;
            out.extra += 2;
        } else if (t.objtyp == kObjText && t.textobj && t.fontnr >= 0 &&
                   static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
            const ttextobj& o = *t.textobj;
            const std::string font = FontName(doc, t.fontnr, n);
            const TMatrixx& m = t.matrix0;
            const float start = RunStart(t);
            // Moves the origin along the run's own x axis by RunStart: with matrix 2 0 0 2 100 700
            // and a start of 10, the Tm origin becomes 120 700. For turned text m[1] moves the y
            // as well.
            const float e = m[4] + start * m[0];
            const float f = m[5] + start * m[1];
            // Matrix, spacing, scaling, render mode, rise and font are set afresh inside q and Q,
            // so the run does not pick them up from earlier operators. matrix1 comes first, by cm,
            // as Tm builds on it.
            s += crlf + "q" + crlf + SixNumbers(o.matrix1) + " cm" + crlf + GStateText(doc, t, n) + "BT" + crlf +
                 N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " + N(e) + " " + N(f) + " Tm" + crlf +
                 colours.Command(t, false) + crlf + N(o.wordspacing) + " Tw" + crlf + N(o.hscaling) +
                 " Tz" + crlf + N(o.charspacing) + " Tc" + crlf + std::to_string(o.rendermode) + " Tr" + crlf +
                 N(o.textrise) + " Ts" + crlf + font + " " + N(t.fsizeisnegativ ? -t.textobj->fsizeTf : t.textobj->fsizeTf) + " Tf" +
                 crlf + ShowText(t) + crlf + "ET" + crlf + "Q" + crlf;
            out.extra += 4;
        }
    }
    return out;
}

namespace {

// Selects record i after a paste; true when the count of records to visit is used up.
bool SelectObjectPaste(DocumentState& doc, ttext& t, int32_t n, const ViewGeometry& v) {
    if (doc.objectedit.pastedobjectstoselect <= 0) return true;
    if (t.page != n) return false;
    // Counted before the filters, because q, Q and objects of a kind not allowed take up a place
    // among the pasted records too; leaving them uncounted would let the walk run into the page's
    // older objects.
    --doc.objectedit.pastedobjectstoselect;
    if (!KindAllowed(doc.objectedit.filter, t.objtyp)) return false;
    if (t.objtyp == kObjText && (!t.textobj || t.textobj->codetext.empty())) return false;
    if (!ComputeSelectionQuad(doc, t, v, QuadVariant::Pasted)) return false;
    t.selected = !t.selected;
    doc.interp.globalrrepage = n;
    return false;
}

}  // namespace

bool PasteObjects(DocumentState& doc, bool toback) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count || doc.copytexte.count == 0) return false;
    if (!PageToEdit(doc, n)) return false;
    PasteText pasted = PasteOperators(doc, n);
    const std::string head = "q\r\n";
    const std::string body = "\r\nQ\r\n";
    bool done = false;
    if (toback) {
        // The pasted text gets a q and Q around it, since copied paths set colours and line style
        // without restoring them; the page content that follows then starts from the same graphics
        // state as before.
        done = AddToPageSourceCode(doc, "q\r\n" + head + body + pasted.text + "Q\r\n", "");
        pasted.extra += 2;
    } else {
        // Here the page's own content is enclosed between the q of head and the Q of body, so a
        // matrix or colour it leaves set does not reach the pasted objects.
        done = AddToPageSourceCode(doc, head, body + pasted.text);
    }
    if (!done) return false;
    // A path and a picture pasted in front give 2 + 2 = 4 records to visit: the path, and the
    // picture with its q and Q.
    doc.objectedit.pastedobjectstoselect = static_cast<int32_t>(doc.copytexte.count) + pasted.extra;
    for (ttext& t : doc.texte) t.selected = false;
    const ViewGeometry v = TurnedQuadViewOf(doc, n);
    if (toback) {
        for (size_t i = 0; i < doc.texte.count; ++i) {
            if (SelectObjectPaste(doc, doc.texte[i], n, v)) break;
        }
    } else {
        for (size_t i = doc.texte.count; i-- > 0;) {
            if (SelectObjectPaste(doc, doc.texte[i], n, v)) break;
        }
    }
    PruefeObObjekteAusgewaehlt(doc);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return true;
}

namespace {

// Whether Paste can write the object again: others stay where they are when restacked.
bool Pastable(const DocumentState& doc, const ttext& t) {
    // These conditions have to match the ones in PasteOperators and PathText. A record let through
    // here but not written there would be cut by Restack and not come back.
    switch (t.objtyp) {
        case kObjPath: return !t.path.empty() || IsStateMarker(t);
        case kObjPicture: return t.bildnr >= 0 && static_cast<uint32_t>(t.bildnr) < doc.pictures.bilder.count;
        case kObjText:
            return t.textobj && t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count;
        default: return false;
    }
}

bool Restack(DocumentState& doc, bool toback) {
    const int32_t n = SelectionPage(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    if (!PageToEdit(doc, n)) return false;
    for (ttext& t : doc.texte) {
        if (t.page == n && t.selected && !Pastable(doc, t)) t.selected = false;
    }
    if (CountSelected(doc, n) == 0) return false;
    // Copy and cut go by SelectionPage but the paste by CurrentPageNumber, so the edited page is
    // set to n before them.
    doc.view.pageed = n;
    CopyObjectClick(doc);
    // Two content edits, one undoable command: the cut is not recorded on its own.
    const bool old = doc.undo.nosaveundo;
    doc.undo.nosaveundo = true;
    const bool cut = DelSelectedObjects(doc);
    doc.undo.nosaveundo = old;
    if (!cut) return false;
    return PasteObjects(doc, toback);
}

void DeleteByColour(DocumentState& doc, bool lines) {
    for (uint32_t i = 1; i <= doc.pages.count; ++i) {
        const auto n = static_cast<int32_t>(i);
        doc.view.pageed = n;
        doc.interp.globalrrepage = n;
        bool any = false;
        for (ttext& t : doc.texte) {
            // Cleared in the records of all pages, so that the cut for page n finds this page's
            // matches and nothing from an earlier selection.
            t.selected = false;
            if (t.page != n || t.objtyp != kObjPath || IsStateMarker(t)) continue;
            // With lines a path must be stroked and unfilled, so a filled shape bordered in the
            // line colour stays; otherwise a fill counts, stroked or not.
            t.selected = lines ? (t.stroke && t.fill == 0 && ColoursMatch(t.col1, doc.objectedit.Shape1))
                               : (t.fill != 0 && ColoursMatch(t.col2, doc.objectedit.Shape2));
            any = any || t.selected;
        }
        // Called after the loop over doc.texte, because it interprets the page again and the
        // records may then change under the loop.
        if (any) DelSelectedObjects(doc);
    }
}

}  // namespace

bool BringSelectedToTopExecute(DocumentState& doc) { return Restack(doc, false); }
bool BringSelectedToBackExecute(DocumentState& doc) { return Restack(doc, true); }

void DelLinesWithColorActionExecute(DocumentState& doc) { DeleteByColour(doc, true); }
void DelFilledObjectsBtnExecute(DocumentState& doc) { DeleteByColour(doc, false); }

// Works like DelSelectedObjects on the deletethis flag, but does not interpret the page. The
// content is stored and the document marked as modified even when no path was flagged.
bool DelMarkedVektors(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const std::span<const uint8_t> content = PageContent(*page);
    std::vector<uint8_t> mask(content.size(), kKeep);
    for (const ttext& t : doc.texte) {
        if (t.page != n || t.objtyp != kObjPath || !t.deletethis || IsStateMarker(t)) continue;
        // MarkRecord writes its 'n' at streampos without looking at streamend, so a record with a
        // reversed range is left out here.
        if (t.streamend < t.streampos) continue;
        MarkRecord(t, mask, content);
    }
    StoreContent(*page, ApplyMask(content, mask));
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
