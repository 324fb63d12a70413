#include "export/text_layout.h"

#include "export/export_pages.h"
#include "export/record_text.h"
#include "export/repeated_codes.h"
#include "export/text_lines.h"
#include "foundation/ligatures.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "pdf/content/placed_form_text.h"
#include "pdf/content/word_gaps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>

namespace halvora {

namespace {

// Gaps from broken coordinates must not turn into millions of blanks or lines.
constexpr double kMaxFill = 1000;

// How many steps of `unit` it takes from `from` to reach or pass `to`.
int32_t StepsToReach(double from, double to, double unit) {
    if (!(unit > 0) || !(to > from)) return 0;
    return static_cast<int32_t>(std::min(std::ceil((to - from) / unit), kMaxFill));
}

// The whole part of gap / unit, 0 when it is no positive number.
int32_t WholeUnits(double gap, double unit) {
    if (!(unit > 0)) return 0;
    const double n = std::trunc(gap / unit);
    return n > 0 ? static_cast<int32_t>(std::min(n, kMaxFill)) : 0;
}

// Whether two numbers have the same number text. Between 1E-4 and 1E15 the text is plain with 15
// significant digits, which tell any two singles apart; elsewhere (zeros, tiny or huge values)
// distinct singles may share a text, so the texts are compared.
bool SameNumberText(float a, float b) {
    if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) return true;
    const auto plain = [](float x) { return std::fabs(x) >= 1e-4f && std::fabs(x) < 1e15f; };
    if (plain(a) && plain(b)) return false;
    return FloatToStrPlain(a) == FloatToStrPlain(b);
}

}  // namespace

namespace {

void Append(LayoutRun& to, const LayoutRun& from) {
    to.spacing.resize(to.text.size(), 0);
    to.wordgap.resize(to.text.size(), false);
    to.text += from.text;
    for (size_t k = 0; k < from.text.size(); ++k) {
        to.spacing.push_back(k < from.spacing.size() ? from.spacing[k] : 0);
        to.wordgap.push_back(k < from.wordgap.size() && from.wordgap[k]);
    }
}

// Words of a right-to-left script that stand as runs of their own are read from the right: the
// runs of one line from a right-to-left run to the last one before a left-to-right run become one
// run in reading order, at the left of the first. Lines without right-to-left text keep their runs.
void JoinRightToLeftRuns(std::vector<LayoutRun>& runs) {
    // Most pages have none: their runs stay where they are, with no second list beside them.
    if (std::none_of(runs.begin(), runs.end(),
                     [](const LayoutRun& r) { return DirectionOf(r.text) == RunDirection::kRightToLeft; })) {
        return;
    }
    std::vector<LayoutRun> out;
    out.reserve(runs.size());
    for (size_t i = 0; i < runs.size();) {
        size_t last = i;
        if (DirectionOf(runs[i].text) == RunDirection::kRightToLeft) {
            for (size_t j = i + 1; j < runs.size() && runs[j].line == runs[i].line; ++j) {
                const RunDirection d = DirectionOf(runs[j].text);
                if (d == RunDirection::kLeftToRight) break;
                if (d == RunDirection::kRightToLeft) last = j;
            }
        }
        if (last == i) {
            out.push_back(std::move(runs[i++]));
            continue;
        }
        LayoutRun joined;
        joined.xp = runs[i].xp;
        joined.yp = runs[i].yp;
        joined.line = runs[i].line;
        for (size_t k = last + 1; k-- > i;) {
            const LayoutRun& r = runs[k];
            joined.hoch = std::max(joined.hoch, r.hoch);
            // Words set apart only by their places get a blank between them.
            if (!joined.text.empty() && joined.text.back() != u' ' && !r.text.empty() && r.text.front() != u' ') {
                LayoutRun blank;
                blank.text = u" ";
                Append(joined, blank);
            }
            Append(joined, r);
        }
        out.push_back(std::move(joined));
        i = last + 1;
    }
    runs = std::move(out);
}

// Whether run b, drawn right after a, carries a's line on: it starts where a ends, or up to a
// word's blank further, and either has about a's size with its top within a quarter of that size
// of a's, or is a sub- or superscript of a (or a's line after one): the smaller of the two, at
// least 0.4 of the other's size, stands within the larger's height band widened by half its own
// height. Runs whose ends are not known (turned text) never do.
bool ContinuesLine(const LayoutRun& a, const LayoutRun& b) {
    if (!(a.right > 0) || !(a.fontsize > 0) || !(b.fontsize > 0)) return false;
    const double size = std::max(a.fontsize, b.fontsize);
    const double gap = b.xp - a.right;
    if (!(gap > -0.2 * size && gap < size)) return false;
    if (std::min(a.fontsize, b.fontsize) >= 0.8 * size) return std::fabs(b.yp - a.yp) <= 0.25 * size;
    if (std::min(a.fontsize, b.fontsize) < 0.4 * size) return false;
    const LayoutRun& large = a.fontsize > b.fontsize ? a : b;
    const LayoutRun& small = a.fontsize > b.fontsize ? b : a;
    const double slack = 0.5 * small.hoch;
    return small.yp <= large.yp + slack && small.yp - small.hoch >= large.yp - large.hoch - slack;
}

}  // namespace

void TextLayout::SetFont(double hoch) {
    const double px = std::nearbyint(hoch * dpi_ / 72.0);
    measure_.SetHeight(std::isfinite(px) && px >= 1 ? static_cast<int32_t>(std::min(px, 20000.0)) : 1);
}

double TextLayout::Width(std::u16string_view text) { return measure_.TextWidth(text) * 72.0 / dpi_; }

double TextLayout::TextHeight() { return measure_.TextHeight() * 72.0 / dpi_; }

// The run's characters, with blanks where a move parts two words (WordGapsAfter judges that by
// the font size, as pdftotext does): as many as the move is wide in the layout font, at least
// one. Kerning and letter spacing never give a blank, however much of it a line adds up.
std::u16string TextLayout::SpacedText(const LayoutRun& run) {
    const double blank = BlankWidth();
    std::u16string out;
    out.reserve(run.text.size());
    for (size_t k = 0; k < run.text.size(); ++k) {
        out += run.text[k];
        const bool gap = k < run.wordgap.size() && run.wordgap[k] && k + 1 < run.text.size();
        if (!gap) {
            spacing_ = 0;
            continue;
        }
        if (k < run.spacing.size() && std::isfinite(run.spacing[k])) spacing_ += run.spacing[k];
        // The blanks of which one more would reach the spacing.
        const int32_t n = std::max(StepsToReach(0, spacing_, blank) - 1, 0);
        out.append(static_cast<size_t>(n), u' ');
        spacing_ -= n * blank;
        // A move that parts two words narrower than the layout font's blank still gives one.
        if (n == 0 && run.text[k] != u' ' && run.text[k + 1] != u' ') {
            out += u' ';
            spacing_ = std::max(spacing_ - blank, 0.0);
        }
    }
    return out;
}

std::u16string TextLayout::Blanks(double from, double to) {
    return std::u16string(static_cast<size_t>(StepsToReach(from, to, BlankWidth())), u' ');
}

void TextLayout::AddEmptyLines(double gap, double unit) {
    lines_.insert(lines_.end(), static_cast<size_t>(WholeUnits(gap, unit)), std::u16string());
}

void TextLayout::LayoutPage(std::vector<LayoutRun> runs, double pagetop, bool trailing) {
    if (runs.empty()) return;
    double minx = runs.front().xp;
    for (const LayoutRun& r : runs) minx = std::min(minx, r.xp);
    minx = std::max(minx, 0.0);
    OrderIntoLines(runs, ContinuesLine);
    JoinRightToLeftRuns(runs);

    double lasty = 0, lasth = 0, linewidth = 0, lineheight = 0, trailinggap = pagetop, lastright = 0, lastsize = 0;
    int32_t lastline = 0;
    spacing_ = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const LayoutRun& r = runs[i];
        SetFont(r.hoch);
        const std::u16string text = SpacedText(r);
        if (i == 0) {
            AddEmptyLines(pagetop - r.yp, TextHeight());
            // A page starts on a line of its own, also when the page before filled its last line.
            if (lines_.empty() || !lines_.back().empty()) lines_.emplace_back();
        }
        if (i == 0 || r.line == lastline) {
            std::u16string blanks;
            if (!SameNumberText(static_cast<float>(r.xp - minx), static_cast<float>(linewidth))) {
                blanks = Blanks(linewidth + minx, r.xp);
            }
            // The layout font's widths are not the page's: whether two runs of a line are one
            // word is judged by their gap on the page against the font size, as pdftotext does.
            if (i > 0 && lastright > 0 && r.fontsize > 0 && !text.empty()) {
                const bool parted = r.xp - lastright >= kWordGapEm * std::max(lastsize, r.fontsize);
                const bool blankbetween = lines_.back().empty() || lines_.back().back() == u' ' || text.front() == u' ';
                if (!parted) {
                    blanks.clear();
                } else if (blanks.empty() && !blankbetween) {
                    blanks = u" ";
                }
            }
            const std::u16string piece = blanks + text;
            linewidth += Width(piece);
            lineheight = std::max(lineheight, TextHeight());
            lines_.back() += piece;
        } else {
            if (lasth > 0) {
                const int32_t n = WholeUnits(lasty - r.yp, lasth);
                if (n > 1) lines_.insert(lines_.end(), static_cast<size_t>(n - 1), std::u16string());
            }
            trailinggap = r.yp - lineheight;
            const std::u16string piece = Blanks(minx, r.xp) + text;
            linewidth = Width(piece);
            lineheight = TextHeight();
            lines_.push_back(piece);
        }
        lasty = r.yp;
        lasth = r.hoch;
        lastline = r.line;
        lastright = r.right;
        lastsize = r.fontsize;
    }
    if (trailing) AddEmptyLines(trailinggap, TextHeight());
}

namespace {

// Where the last glyph of an upright text record ends on the page (its advances with the spacing
// between them, not the spacing after the last); 0 for turned or slanted text.
double RunRight(const ttext& t) {
    const ttextobj& o = *t.textobj;
    const TMatrixx& m = o.matrix2;
    if (m[1] != 0 || m[2] != 0 || !(m[0] > 0) || o.wids.empty()) return 0;
    const double scale = (o.hscaling > 0 ? o.hscaling : 100.0) / 100.0;
    double advance = 0;
    for (size_t k = 0; k < o.wids.size(); ++k) {
        advance += o.wids[k];
        if (k + 1 < o.wids.size() && k < o.adds.size()) advance += o.adds[k];
    }
    const double right = t.xp + advance * scale * m[0];
    return std::isfinite(right) && right > 0 ? right : 0;
}

// The layout run of text record t of a page with box `box`; empty text when it writes nothing.
LayoutRun RunOfRecord(DocumentState& doc, const ttext& t, const TPageBox& box) {
    LayoutRun run;
    run.xp = t.xp;
    run.yp = t.yp;
    run.hoch = t.hoch;
    RecordText shown = ExportedRecordText(doc, t);
    std::vector<size_t>& starts = shown.starts;
    const std::u16string& text = shown.text;
    const std::vector<bool> on = GlyphsOnPage(t, box);
    const std::vector<float>& adds = t.textobj->adds;
    const size_t codes = t.textobj->codetext.size();
    const std::vector<bool> gaps = WordGapsAfter(t);
    // The text of each code (a glyph of several letters gives them all); where the text does not
    // part by codes, each character stands for the code at its place.
    const bool bycode = starts.size() == codes;
    if (!bycode) {
        starts.resize(text.size());
        for (size_t k = 0; k < starts.size(); ++k) starts[k] = k;
    }
    // Codes that write no character still move the text: their spacing counts.
    double pending = 0;
    bool pendinggap = false;
    const std::vector<bool> repeated = bycode ? CodesRepeatedOnTheSameSpot(*t.textobj) : std::vector<bool>();
    auto repeats = [&](size_t k) { return k < repeated.size() && repeated[k]; };
    run.text.reserve(text.size());
    run.spacing.reserve(text.size());
    run.wordgap.reserve(text.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        // The move back to a repeat on the same spot goes with the repeat, which is left out.
        if (k < adds.size() && k < codes && !repeats(k + 1)) pending += static_cast<double>(adds[k]) * t.matrix0[0];
        if (k < gaps.size()) pendinggap = pendinggap || gaps[k];
        if (repeats(k) || (k < on.size() && !on[k])) continue;
        const size_t end = std::min(k + 1 < starts.size() ? starts[k + 1] : text.size(), text.size());
        bool wrote = false;
        for (size_t c = starts[k]; c < end; ++c) {
            if (!IsWrittenCharacter(text[c])) continue;
            wrote = true;
            // A ligature gives its letters.
            const std::u16string_view glyph(&text[c], 1);
            if (HasLigature(glyph)) {
                for (const char16_t letter : ExpandLigatures(glyph)) {
                    run.text += letter;
                    run.spacing.push_back(0);
                    run.wordgap.push_back(false);
                }
            } else {
                run.text += text[c];
                run.spacing.push_back(0);
                run.wordgap.push_back(false);
            }
        }
        // What follows the code follows its last letter; a code that writes nothing passes it on.
        if (!wrote) continue;
        run.spacing.back() = pending;
        run.wordgap.back() = pendinggap;
        pending = 0;
        pendinggap = false;
    }
    // A span's text is given in reading order already.
    if (!shown.actual) PutInReadingOrder(run.text, run.spacing, run.wordgap);
    // The spacing counts only after a word gap: a run without one (most runs of a table of
    // contents' dot leaders, say) keeps neither list, which read as no gap and no spacing.
    if (std::none_of(run.wordgap.begin(), run.wordgap.end(), [](bool gap) { return gap; })) {
        std::vector<double>().swap(run.spacing);
        std::vector<bool>().swap(run.wordgap);
    }
    run.right = RunRight(t);
    run.fontsize = run.right > 0 ? t.fsize : 0;
    return run;
}

}  // namespace

namespace {

// The layout runs of one page's text records, in the order they are added.
class PageRuns {
public:
    PageRuns(DocumentState& doc, int32_t page, bool invisible) : doc_(doc), page_(page), invisible_(invisible) {}

    // Room for n runs; none when it cannot be had (the list then grows as it goes).
    void Reserve(size_t n) {
        try {
            runs_.reserve(n);
        } catch (const std::exception&) {
        }
    }

    // Text record t of the page: its run, when it is visible (or invisible text is taken) and
    // writes something.
    void Add(const ttext& t) { AddTo(runs_, t); }

    // The text that the forms placed by these records draw, where readers see it (a figure's
    // labels), after the page's own; then the runs, without those repeated on the same spot. Each
    // form's text records become runs as its content is interpreted.
    std::vector<LayoutRun> Finish(const std::vector<const ttext*>& placements) {
        PlacedFormText forms(doc_);
        FormRuns reader(*this);
        for (const ttext* placed : placements) forms.Stream(*placed, page_, reader);
        DropRunsRepeatedOnTheSameSpot(runs_);
        return std::move(runs_);
    }

private:
    void AddTo(std::vector<LayoutRun>& to, const ttext& t) {
        if (t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) return;
        if (t.textobj->rendermode == 3 && !invisible_) return;
        const TPageBox& box = doc_.pages[static_cast<size_t>(page_ - 1)].pagebox;
        if (LayoutRun run = RunOfRecord(doc_, t, box); !run.text.empty()) to.push_back(std::move(run));
    }

    // The runs of the forms' text, added to the page's in the order of the forms' text records,
    // where a form placed inside another has its text at its placement: a form's runs wait
    // until the text of the forms placed among them has been added.
    class FormRuns final : public FormTextReader {
    public:
        explicit FormRuns(PageRuns& page) : page_(page) {}
        void Begin() override { forms_.emplace_back(); }
        void Text(const ttext& t) override { page_.AddTo(forms_.back().runs, t); }
        void Placement() override { forms_.back().placements.push_back(forms_.back().runs.size()); }
        void Nested(size_t i) override {
            const Form& f = forms_.back();
            AddUpTo(i < f.placements.size() ? f.placements[i] : f.runs.size());
        }
        void End() override {
            AddUpTo(forms_.back().runs.size());
            forms_.pop_back();
        }

    private:
        struct Form {
            std::vector<LayoutRun> runs;
            std::vector<size_t> placements;  // how many runs came before each placement
            size_t added = 0;                // how many runs went to the page
        };

        void AddUpTo(size_t n) {
            Form& f = forms_.back();
            for (; f.added < n; ++f.added) page_.runs_.push_back(std::move(f.runs[f.added]));
        }

        PageRuns& page_;
        std::vector<Form> forms_;  // the forms being read, outermost first
    };

    DocumentState& doc_;
    int32_t page_;
    bool invisible_;
    std::vector<LayoutRun> runs_;
};

bool PlacesPictureOrForm(const ttext& t) { return t.objtyp == kObjPicture && t.bildnr >= 0; }

}  // namespace

std::vector<LayoutRun> PageLayoutRuns(DocumentState& doc, int32_t page, bool invisible, bool selectedonly) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return {};
    PageRuns runs(doc, page, invisible);
    size_t records = 0;
    for (const ttext& t : doc.texte) records += t.page == page && t.objtyp == kObjText;
    runs.Reserve(records);
    std::vector<const ttext*> placements;
    for (const ttext& t : doc.texte) {
        if (t.page != page || (selectedonly && !t.selected)) continue;
        if (t.objtyp == kObjText) {
            runs.Add(t);
        } else if (PlacesPictureOrForm(t)) {
            placements.push_back(&t);
        }
    }
    return runs.Finish(placements);
}

std::vector<LayoutRun> InterpretPageLayoutRuns(DocumentState& doc, int32_t page, bool invisible) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return {};
    PageRuns runs(doc, page, invisible);
    // Text records become runs as they are made and go; only the pictures and forms the page
    // places stay, for the text of its forms. Nothing else of the page is read for its text.
    bool first = true;
    InterpretPageAfresh(doc, page, [&](ttext& t) {
        if (first) {
            // Room for as many runs as the interpreter made room for records (a page has no
            // more runs than records), taken once: only the part filled is ever touched.
            runs.Reserve(doc.Ltexte.capacity());
            first = false;
        }
        if (t.objtyp == kObjText) runs.Add(t);
        return !PlacesPictureOrForm(t);
    });
    std::vector<const ttext*> placements;
    for (const ttext& t : doc.texte) {
        if (t.page == page && PlacesPictureOrForm(t)) placements.push_back(&t);
    }
    return runs.Finish(placements);
}

namespace {

double PageTop(const DocumentState& doc, int32_t page) {
    const TPageBox& box = doc.pages[static_cast<size_t>(page - 1)].pagebox;
    return std::max(box.y1, box.y2);
}

}  // namespace

bool LayoutDocumentText(DocumentState& doc, const TextLayoutOptions& options, TextLines& lines,
                        const std::function<void(TextLines&)>& pagedone) {
    lines.clear();
    FaceMeasure measure(options.family, false, false);
    TextLayout layout(measure, options.dpi, lines);
    const auto count = static_cast<int32_t>(doc.pages.count);
    bool cancelled = false;
    for (int32_t i = 1; i <= count; ++i) {
        ShowPageProgress(doc, i, count);
        TurnRotatedPage(doc, i);
        doc.view.pageed = i;
        if (doc.services().progress.cancelled()) {
            cancelled = true;
            break;
        }
        std::vector<LayoutRun> runs = InterpretPageLayoutRuns(doc, i, options.exportinvisible);
        // The runs hold all the layout needs: the page's remaining objects go before it works.
        ReleasePageAfterExport(doc, i);
        layout.LayoutPage(std::move(runs), PageTop(doc, i), true);
        if (pagedone) pagedone(lines);
    }
    doc.services().progress.step(0);
    doc.view.pageed = 1;
    return !cancelled;
}

void LayoutSelectedText(DocumentState& doc, const TextLayoutOptions& options, TextLines& lines) {
    lines.clear();
    const double pageed = doc.view.pageed;
    if (!std::isfinite(pageed) || pageed < 1 || pageed >= static_cast<double>(doc.pages.count) + 1) return;
    const auto page = static_cast<int32_t>(pageed);
    FaceMeasure measure(options.family, false, false);
    TextLayout layout(measure, options.dpi, lines);
    layout.LayoutPage(PageLayoutRuns(doc, page, false, true), PageTop(doc, page), false);
}

std::u16string JoinLines(const TextLines& lines) {
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += u'\n';
        out += lines[i];
    }
    return out;
}

}  // namespace halvora
