#include "edit/text/search_replace.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/caret_model.h"
#include "edit/text/form_text_split.h"
#include "edit/text/char_insert.h"
#include "edit/text/new_font.h"
#include "edit/text/string_rewriting.h"
#include "edit/text/subset_glyphs.h"
#include "edit/text/text_flow.h"
#include "edit/text/text_operator_editing.h"
#include "foundation/ligatures.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace halvora {

namespace {

int32_t PageCount(const DocumentState& doc) { return static_cast<int32_t>(doc.pages.count); }

// Shows page p for a search: it becomes the current page and is interpreted unless it is.
void ShowPage(DocumentState& doc, int32_t p) {
    doc.view.pageed = p;
    if (!doc.pages[static_cast<size_t>(p - 1)].interpreted) InterpretPageAgain(doc, p - 1);
}

// Going to another page drops what the pages before were interpreted into, so that a long run
// holds one page at a time.
void GoToPage(DocumentState& doc, int32_t p, bool keepinterpreted) {
    if (p != CurrentPageNumber(doc) && !keepinterpreted) deinterpretall(doc);
    ShowPage(doc, p);
}

// Text as searches compare it: ligatures as their letters ("ﬃ" found by "ffi"), upper case.
std::u16string SearchForm(std::u16string_view text) { return UpperForSearch(ExpandLigatures(text)); }

bool IsTextOf(const ttext& t, int32_t p) { return t.page == p && t.objtyp == kObjText && t.textobj != nullptr; }

// The first character of the replacement that the object's font cannot draw, after glyphs of
// the installed font were added to a subset that lacks them; 0 when it draws them all.
char16_t UndrawnCharacter(DocumentState& doc, int32_t fontnr, std::u16string_view replacement) {
    for (const char16_t ch : replacement) {
        if (ch < 32 || ch == kStringMark) continue;
        if (!DrawingCode(doc, fontnr, ch, true)) return ch;
    }
    return 0;
}

enum class ObjectReplaced { No, Yes, LacksCharacter };

// The text-range editor over one object's strings, joined into one text, with the engine as its
// dialog: the object is rewritten only when the engine replaced something. A subset font gets
// the glyphs of the replacement it lacks where the installed font it was made from has them;
// with checkdrawn, an object whose font still cannot draw the replacement is left as it is
// (lacking then names the character).
ObjectReplaced ReplaceInObject(DocumentState& doc, const ttext& t, const ReplaceSettings& settings, bool interpret,
                               bool checkdrawn, char16_t* lacking = nullptr) {
    TextEditArgs a;
    a.gfrom = t.streampos;
    a.gtoo = t.streamend;
    a.fontnr = t.fontnr;
    a.fontnr2 = t.fontnr;
    a.zusammen = true;
    a.interpretnew = interpret;
    a.searchandreplace = true;
    TextDialogs engine;
    char16_t undrawn = 0;
    const int32_t fontnr = t.fontnr;
    engine.changetext = [&](const std::u16string& text) -> std::optional<std::u16string> {
        std::u16string changed = text;
        if (!SuchundErsetz(changed, settings)) return std::nullopt;
        // Prices are digits the font shows already; a plain replacement may bring new letters.
        if (!settings.prices) undrawn = UndrawnCharacter(doc, fontnr, settings.replacement);
        if (checkdrawn && undrawn != 0) return std::nullopt;
        return changed;
    };
    if (EditTextFromTo(doc, a, engine).written) return ObjectReplaced::Yes;
    if (!checkdrawn || undrawn == 0) return ObjectReplaced::No;
    if (lacking) *lacking = undrawn;
    return ObjectReplaced::LacksCharacter;
}

// Run index of the current page continues in the installed complete font (its text re-encoded
// in it), so that a replacement its own font cannot draw is drawn; the page is read again. The
// run's index after the reading, nothing when there is no such font or the run cannot be changed.
std::optional<size_t> RunToCompleteFont(DocumentState& doc, size_t index) {
    const int32_t complete = AddNewFontNow(doc);
    if (complete < 0 || static_cast<uint32_t>(complete) >= doc.fontrecords.fonts.count) return std::nullopt;
    const ttext& t = doc.texte[index];
    if (complete == t.fontnr || !t.textobj) return std::nullopt;
    const int32_t page = t.page, from = t.streampos;
    FontDialogValues v;
    v.fontnr2 = complete;
    v.resname = Utf16ToLatin1(doc.fontrecords.fonts[static_cast<size_t>(complete)].resname);
    v.colour = t.col2;
    v.scale = t.textobj->hscaling;
    v.charspace = t.textobj->charspacing;
    v.wordspace = t.textobj->wordspacing;
    if (!EditTextFont(doc, t, v)) return std::nullopt;
    // The run is now the first show in the complete font from where it stood (the new text
    // state in front of it adds records before it).
    std::optional<size_t> found;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& r = doc.texte[i];
        if (!IsTextOf(r, page) || r.fontnr != complete || r.streampos < from) continue;
        if (!found || r.streampos < doc.texte[*found].streampos) found = i;
    }
    return found;
}

// The text of one object as the text-range editor reads it: its strings joined by the mark.
std::u16string DecodedText(DocumentState& doc, const ttext& t) {
    TextEditArgs a;
    a.gfrom = t.streampos;
    a.gtoo = t.streamend;
    a.fontnr = t.fontnr;
    a.fontnr2 = t.fontnr;
    a.zusammen = true;
    a.gettext = true;
    a.nochange = true;
    a.searchandreplace = true;
    return EditTextFromTo(doc, a, {}).decodedtext;
}

// The codes [from, to) of run t that the replacement's matches take, from the first match to
// the last; nothing when the run's codes and its decoded characters do not pair one to one.
std::optional<std::pair<int32_t, int32_t>> MatchedCodes(DocumentState& doc, const ttext& t, const ReplaceSettings& settings) {
    if (!t.textobj) return std::nullopt;
    const std::u16string text = DecodedText(doc, t);
    const std::vector<std::pair<size_t, size_t>> matches = MatchedCharacters(text, settings);
    if (matches.empty()) return std::nullopt;
    // The code of each character: the marks between the run's strings have none.
    std::vector<int32_t> code(text.size() + 1);
    int32_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        code[i] = n;
        if (text[i] != kStringMark) ++n;
    }
    code[text.size()] = n;
    if (n != static_cast<int32_t>(t.textobj->codetext.size())) return std::nullopt;
    const int32_t from = code[matches.front().first], to = code[matches.back().second + 1];
    if (from >= to) return std::nullopt;
    return std::pair{from, to};
}

// Splits run index of the current page so that its codes [from, to) form a run of their own;
// that run's index, nothing when the run could not be found again after a split.
std::optional<size_t> IsolateCodes(DocumentState& doc, size_t index, int32_t from, int32_t to) {
    const ttext& t = doc.texte[index];
    const int32_t page = t.page, streampos = t.streampos, n = static_cast<int32_t>(t.textobj->codetext.size());
    // The first part keeps the run's place in the content after each split.
    const auto at = [&]() -> std::optional<size_t> {
        for (size_t i = 0; i < doc.texte.count; ++i) {
            if (IsTextOf(doc.texte[i], page) && doc.texte[i].streampos == streampos) return i;
        }
        return std::nullopt;
    };
    float mx = 0, my = 0;
    std::optional<size_t> run = index;
    if (to < n) {
        if (SplitTextObject(doc, static_cast<int32_t>(index), to - 1, mx, my) < 0) return std::nullopt;
        run = at();
    }
    if (run && from > 0) {
        // Should this split fail, the run from the start to the matches' end goes on alone.
        const int32_t second = SplitTextObject(doc, static_cast<int32_t>(*run), from - 1, mx, my);
        if (second >= 0) run = static_cast<size_t>(second);
    }
    return run;
}

// The advance of run t along its line in text space, before the horizontal scaling.
double RunAdvance(const ttext& t) {
    if (!t.textobj) return 0;
    const ttextobj& o = *t.textobj;
    double w = 0;
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        w += (i < o.wids.size() ? o.wids[i] : 0.0f) + (i < o.adds.size() ? o.adds[i] : 0.0f);
    }
    return w;
}

// The matches of a run replaced in another font (the run at streampos of page p, oldadvance
// long in the run's font fontnr before): the run's letters behind them, a show of their own
// right behind in font fontnr, move by the difference, so that they follow the replacement as
// they followed the matched letters.
void FollowReplacement(DocumentState& doc, int32_t p, int32_t streampos, double oldadvance, int32_t fontnr) {
    InterpretPageAgain(doc, p - 1);
    std::optional<size_t> replaced, behind;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& r = doc.texte[i];
        if (!IsTextOf(r, p)) continue;
        if (r.streampos == streampos) replaced = i;
        if (r.streampos > streampos && r.fontnr == fontnr && !r.textobj->codetext.empty() &&
            (!behind || r.streampos < doc.texte[*behind].streampos)) {
            behind = i;
        }
    }
    if (!replaced || !behind) return;
    const ttext& b = doc.texte[*behind];
    const float size = b.fsizeisnegativ ? -b.textobj->fsizeTf : b.textobj->fsizeTf;
    if (size == 0) return;
    const double grown = RunAdvance(doc.texte[*replaced]) - oldadvance;
    std::vector<float> widths = b.textobj->gwids;
    widths.resize(b.textobj->codetext.size(), 0.0f);
    const std::u16string codes = b.textobj->codetext;
    SetNewText(doc, static_cast<int32_t>(*behind), codes, widths, false,
               LeadingMove(b) - static_cast<float>(grown * 1000.0 / size));
}

// Marks a hit as the selection marks it.
void MarkHit(DocumentState& doc, ttext& t, int32_t p) {
    t.selected = true;
    doc.interp.globalrrepage = p;
    ComputeSelectionQuad(doc, t, PageViewOf(doc, p), QuadVariant::ReRender);
}

// The caret model of the flow operations: the page searched, and no limit to the flow.
CaretModel FlowCaret(int32_t p) {
    CaretModel c;
    c.cursorpage = p;
    c.maxflowx = 1e10f;
    c.maxflowy = 1e10f;
    c.maxflowx2 = -1e10f;
    c.maxflowy2 = -1e10f;
    return c;
}

// The texts of one page and the next object of each in reading direction, looked up once each
// until the page changes.
class FlowPage {
public:
    FlowPage(DocumentState& doc, int32_t p) : doc_(doc), caret_(FlowCaret(p)) { Reset(); }

    void Reset() {
        texts_.assign(doc_.texte.count, std::nullopt);
        next_.assign(doc_.texte.count, kUnknown);
        neighbours_.reset();
    }

    const std::u16string& Text(int32_t i) {
        auto& text = texts_[static_cast<size_t>(i)];
        if (!text) text = DecodedText(doc_, doc_.texte[static_cast<size_t>(i)]);
        return *text;
    }

    // The next object in reading direction: by the text angle above, below, on the left or on the
    // right; -1 for none.
    int32_t Next(int32_t i) {
        int32_t& next = next_[static_cast<size_t>(i)];
        if (next != kUnknown) return next;
        if (!neighbours_) neighbours_ = std::make_unique<FlowNeighbours>(doc_, caret_);
        switch (ClassOfAngle(RunAngle(doc_.texte[static_cast<size_t>(i)]))) {
            case TextClass::Up90: next = neighbours_->Top(i, true); break;
            case TextClass::Down90: next = neighbours_->Bottom(i); break;
            case TextClass::Down180: next = neighbours_->Left(i); break;
            case TextClass::Upright: next = neighbours_->Right(i); break;
        }
        return next;
    }

private:
    static constexpr int32_t kUnknown = -2;
    DocumentState& doc_;
    CaretModel caret_;
    std::vector<std::optional<std::u16string>> texts_;
    std::vector<int32_t> next_;
    std::unique_ptr<FlowNeighbours> neighbours_;
};

// Joins the texts that follow object i in reading direction until found(joined) holds; the
// objects joined, empty when the chain ended first or when the hit lies wholly in the objects
// that follow (they hold it on their own, and joining i to them would merge words that are
// not part of it).
template <typename Found>
std::vector<int32_t> JoinUntil(DocumentState& doc, FlowPage& page, int32_t i, std::u16string joined, Found found) {
    std::vector<int32_t> chain;
    std::u16string following;
    int32_t at = i;
    for (uint32_t steps = 0; steps < doc.texte.count; ++steps) {
        const int32_t next = page.Next(at);
        if (next < 0 || static_cast<uint32_t>(next) >= doc.texte.count || next == i) return {};
        chain.push_back(next);
        const ttext& t = doc.texte[static_cast<size_t>(next)];
        const bool text = t.objtyp == kObjText && t.textobj != nullptr;
        // Marks inside a joined object's text are dropped: its strings all go into object i.
        if (text) {
            const std::u16string part = WithoutMarks(page.Text(next));
            joined += part;
            following += part;
        }
        if (found(joined)) return found(following) ? std::vector<int32_t>{} : chain;
        if (!text) return {};
        at = next;
    }
    return {};
}

}  // namespace

bool SearchCancelled(DocumentState& doc) { return doc.flags.escapepressed || doc.services().progress.cancelled(); }

int32_t SearchandReplacewithinTextObjects(DocumentState& doc, const ReplaceSettings& settings) {
    int32_t written = 0;
    bool fallbacktold = false;
    doc.flags.escapepressed = false;
    for (int32_t p = 1; p <= PageCount(doc); ++p) {
        if (SearchCancelled(doc)) break;
        GoToPage(doc, p, settings.onlyselected);
        // Selected objects are the page's own; text in forms is reached when all is replaced.
        if (!settings.onlyselected) SplitFormsHoldingText(doc, p, UpperForSearch(settings.search));
        bool changed = false;
        for (size_t i = doc.texte.count; i-- > 0;) {
            if (i >= doc.texte.count) continue;
            const ttext& t = doc.texte[i];
            if (!IsTextOf(t, p) || (settings.onlyselected && !t.selected)) continue;
            char16_t lacking = 0;
            ObjectReplaced done = ReplaceInObject(doc, t, settings, false, true, &lacking);
            // A replacement the run's font cannot draw continues in the installed complete font:
            // the matched part of the run becomes a run of its own, which is switched to that
            // font (each step reads the page again), then replaced; the letters around it keep
            // their font.
            std::optional<size_t> moved;
            bool lettersbehind = false;  // the run's letters behind the matches are a run of their own
            double oldadvance = 0;
            const int32_t runfont = t.fontnr;  // t is gone once the page is read again
            if (done == ObjectReplaced::LacksCharacter) {
                size_t target = i;
                if (const auto codes = MatchedCodes(doc, t, settings)) {
                    lettersbehind = codes->second < static_cast<int32_t>(t.textobj->codetext.size());
                    if (const auto own = IsolateCodes(doc, i, codes->first, codes->second)) target = *own;
                }
                oldadvance = RunAdvance(doc.texte[target]);
                moved = RunToCompleteFont(doc, target);
            }
            if (moved) {
                const int32_t complete = doc.texte[*moved].fontnr;
                if (!fallbacktold) {
                    doc.services().messages.show(
                        MessageKind::Information,
                        u"The font of this text cannot draw \"" + std::u16string(1, lacking) +
                            u"\". The replacement continues in the installed font \"" +
                            doc.fontrecords.fonts[static_cast<size_t>(complete)].resname.substr(1) + u"\".");
                    fallbacktold = true;
                }
                changed = true;
                const ttext& own = doc.texte[*moved];
                const int32_t ownpos = own.streampos;
                done = ReplaceInObject(doc, own, settings, false, false);
                if (done == ObjectReplaced::Yes && lettersbehind) FollowReplacement(doc, p, ownpos, oldadvance, runfont);
            }
            if (done == ObjectReplaced::Yes) {
                ++written;
                changed = true;
            }
        }
        if (changed) InterpretPageAgain(doc, p - 1);
    }
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return written;
}

int32_t SearchWithinTextObjects(DocumentState& doc, std::u16string_view search, int32_t startpage) {
    const std::u16string pattern = SearchForm(WithoutMarks(search));
    doc.flags.escapepressed = false;
    for (int32_t p = std::max(startpage, 1); p <= PageCount(doc); ++p) {
        if (SearchCancelled(doc)) break;
        GoToPage(doc, p, false);  // one page at a time, also in a long document
        int32_t hits = 0;
        for (ttext& t : doc.texte) {
            if (!IsTextOf(t, p)) continue;
            const ttextobj& o = *t.textobj;
            const TPDFFont* font = t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count
                                       ? &doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)]
                                       : nullptr;
            bool hit = false;
            for (const std::u16string& text : {ProcessToUnicode(font, o.codetext), o.codetext, o.disptext, o.unitext}) {
                if ((hit = CompareWildString(pattern, SearchForm(text)))) break;
            }
            t.selected = false;
            if (hit) {
                MarkHit(doc, t, p);
                ++hits;
            }
        }
        if (hits > 0) return p;
    }
    return 0;
}

int32_t SearchwithTextFlow(DocumentState& doc, std::u16string_view search, int32_t firstpage) {
    const std::u16string pattern = SearchForm(search);
    doc.flags.escapepressed = false;
    for (int32_t p = std::max(firstpage, 1); p <= PageCount(doc); ++p) {
        if (SearchCancelled(doc)) break;
        GoToPage(doc, p, false);
        FlowPage page(doc, p);
        for (ttext& t : doc.texte) {
            if (t.page == p) t.selected = false;
        }
        const auto found = [&pattern](const std::u16string& text) {
            return CompareWildString(pattern, SearchForm(WithoutMarks(text)));
        };
        int32_t hits = 0;
        for (size_t k = doc.texte.count; k-- > 0;) {
            const auto i = static_cast<int32_t>(k);
            if (!IsTextOf(doc.texte[k], p)) continue;
            const std::u16string& text = page.Text(i);
            std::vector<int32_t> chain;
            if (!found(text)) {
                chain = JoinUntil(doc, page, i, WithoutMarks(text), found);
                if (chain.empty()) continue;
            }
            MarkHit(doc, doc.texte[k], p);
            for (const int32_t j : chain) MarkHit(doc, doc.texte[static_cast<size_t>(j)], p);
            ++hits;
        }
        if (hits > 0) {
            if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
            return p;
        }
    }
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return 0;
}

int32_t SearchandReplacewithTextFlow(DocumentState& doc, const ReplaceSettings& settings) {
    if (settings.search.empty()) return 0;
    const std::u16string pattern = UpperForSearch(settings.search);
    const auto found = [&pattern](const std::u16string& text) {
        return poswildcard(pattern, UpperForSearch(WithoutMarks(text))) > 0;
    };
    int32_t merged = 0;
    doc.flags.escapepressed = false;
    for (int32_t p = 1; p <= PageCount(doc) && !SearchCancelled(doc); ++p) {
        GoToPage(doc, p, false);
        // Text in forms is replaced in the page's content (the replacement below reads the
        // page's own text objects only).
        if (!settings.onlyselected) SplitFormsHoldingText(doc, p, pattern);
        FlowPage page(doc, p);
        bool changed = false;
        for (size_t k = doc.texte.count; k-- > 0;) {
            const auto i = static_cast<int32_t>(k);
            if (k >= doc.texte.count || !IsTextOf(doc.texte[k], p)) continue;
            if (settings.onlyselected && !doc.texte[k].selected) continue;
            const std::u16string text = page.Text(i);
            if (found(text)) continue;  // the replacement below finds it inside the object
            const std::vector<int32_t> chain = JoinUntil(doc, page, i, WithoutMarks(text), found);
            if (chain.empty()) continue;
            std::u16string joined = text;
            for (const int32_t j : chain) joined += WithoutMarks(page.Text(j));
            // The first object takes the joined text, the others lose theirs. Each edit reads the
            // page again; the objects keep their places in the list.
            ReplaceSettings merge;
            merge.search = text;
            merge.replacement = joined;
            // The joined letters come from the page; the final replacement below judges the font.
            if (ReplaceInObject(doc, doc.texte[k], merge, true, false) != ObjectReplaced::Yes) continue;
            for (const int32_t j : chain) {
                if (static_cast<uint32_t>(j) >= doc.texte.count || !IsTextOf(doc.texte[static_cast<size_t>(j)], p)) continue;
                const ttext& t = doc.texte[static_cast<size_t>(j)];
                TextEditArgs a;
                a.gfrom = t.streampos;
                a.gtoo = t.streamend;
                a.fontnr = t.fontnr;
                a.fontnr2 = t.fontnr;
                a.delit = true;
                a.zusammen = true;
                a.searchandreplace = true;
                EditTextFromTo(doc, a, {});
            }
            ++merged;
            changed = true;
            page.Reset();
        }
        if (changed) InterpretPageAgain(doc, p - 1);
    }
    return merged + SearchandReplacewithinTextObjects(doc, settings);
}

SourceReplaceResult SearchandReplacewithinsourcecode(DocumentState& doc, std::u16string_view search,
                                                     std::u16string_view replacement) {
    SourceReplaceResult result;
    const std::u16string find = konvertSlash(search);
    std::u16string put = konvertSlash(replacement);
    for (char16_t& c : put) c = c == kDecodedZero ? 0 : c;
    if (find.empty()) return result;
    std::vector<uint8_t> needle;
    for (const char16_t c : find) {
        const char16_t v = c == kDecodedZero ? 0 : c;
        if (v > 255) return result;  // a character above 255 matches no byte
        needle.push_back(static_cast<uint8_t>(v));
    }
    std::string bytes;
    for (const char16_t c : put) bytes += static_cast<char>(c & 0xFF);
    doc.flags.escapepressed = false;
    for (int32_t p = 1; p <= PageCount(doc); ++p) {
        if (SearchCancelled(doc)) {
            result.cancelled = true;
            break;
        }
        TPageRec* page = PageToEdit(doc, p, false);
        if (page == nullptr) {
            ++result.undecoded;
            continue;
        }
        const std::span<const uint8_t> content = PageContent(*page);
        ContentBuilder out;
        int32_t here = 0;
        size_t from = 0;
        for (size_t i = 0; i + needle.size() <= content.size();) {
            if (std::equal(needle.begin(), needle.end(), content.begin() + static_cast<std::ptrdiff_t>(i))) {
                out.Append(content.subspan(from, i - from));
                out.Append(bytes);
                i += needle.size();
                from = i;
                ++here;
            } else {
                ++i;
            }
        }
        if (here == 0) continue;
        out.Append(content.subspan(from));
        StoreContent(*page, out.Take());
        page->interpreted = false;
        result.replaced += here;
    }
    if (result.replaced > 0) SetStateToModified(doc);
    return result;
}

}  // namespace halvora
