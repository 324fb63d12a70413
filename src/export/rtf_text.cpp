/*
 * Builds the flowing text of a page in three steps that depend on their order. PageRtfRuns
 * collects the visible runs with a width and spacing for each UTF-16 unit, SnapAndOrderRuns puts
 * them on common base lines and sorts them, and AppendTextFlow writes a paragraph for each base
 * line. The writer recognises a line by neighbouring runs whose lower is exactly equal, which
 * snapping ensures by copying the value. Widths become character scaling by comparison with the
 * faces of RtfMeasures.
 */
#include "export/rtf_text.h"

#include "edit/objects/view_geometry.h"
#include "export/export_pages.h"
#include "export/record_text.h"
#include "export/repeated_codes.h"
#include "export/text_lines.h"
#include "foundation/surrogates.h"
#include "model/document_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace halvora {

namespace {

constexpr int32_t kMaxSnapPasses = 21;

// Looked at only between passes, so one long pass can overrun it.
constexpr auto kMaxSnapTime = std::chrono::milliseconds(4000);

std::u16string Decimal(int64_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// One pass of base-line snapping; true when it moved a run. The runs are ordered by falling base
// line, so those within the lower half of run i stand right before the runs sharing its line.
bool SnapPass(std::vector<RtfRun>& runs) {
    bool changed = false;
    size_t group = 0;  // the first run of the base line of run i
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || runs[i - 1].lower != runs[i].lower) group = i;
        // b lies half the run's height above its base line. For yp 712 and hoch 12, a is 700 and b
        // 706; a run with lower 703, yp 713 and hoch 10 is moved to yp 710 and lower 700, and its
        // raise grows by 3.
        const double a = runs[i].lower, b = runs[i].yp - runs[i].hoch * 0.5;
        while (group > 0 && runs[group - 1].lower > a && runs[group - 1].lower < b) {
            // Stepping group back takes the moved run into the line, so the falling order holds
            // and the next run of this line searches above it.
            RtfRun& k = runs[--group];
            k.raise += k.yp - (a + k.hoch);
            k.yp = a + k.hoch;
            k.lower = a;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

// Runs come back in the order of doc.texte, not yet sorted. The page number must be valid, as it
// indexes doc.pages directly.
std::vector<RtfRun> PageRtfRuns(DocumentState& doc, int32_t page) {
    const ViewGeometry view = PageViewOf(doc, page);
    const TPageBox& box = doc.pages[static_cast<size_t>(page - 1)].pagebox;
    // The box's corners may be stored in either order.
    const double top = std::max(box.y1, box.y2);
    std::vector<RtfRun> runs;
    for (const ttext& t : doc.texte) {
        if (t.page != page || t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) continue;
        // PDF render mode 3 neither fills nor strokes: the text is invisible.
        if (t.textobj->rendermode == 3) continue;
        RtfRun r;
        r.xp = t.xp;
        r.yp = t.yp;
        r.hoch = t.hoch;
        r.lower = r.yp - r.hoch;
        r.fsize = t.fsize;
        r.fsizeTf = t.textobj->fsizeTf;
        r.colour = t.col2;
        // Without a valid font record, or with a font name shorter than two characters, the run
        // stays regular.
        if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
            const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
            if (f.fontname.size() > 1) r.bold = f.bold, r.italic = f.italic;
        }
        const TRect rect = TextRunRect(t, view);
        // This value stands for no rectangle; the run then gets an empty box at its own position.
        if (rect.left == 999999999) {
            r.left = r.right = t.xp;
            r.top = r.bottom = t.yp;
        } else {
            // View pixels back to points from the page box's left and top edges.
            r.left = rect.left / view.z + view.apagefx;
            r.right = rect.right / view.z + view.apagefx;
            // View rows count down and points count up: with top 842 and zoom 2, row 100 is at
            // 792.
            r.top = top - rect.top / view.z;
            r.bottom = top - rect.bottom / view.z;
        }
        const RecordText shown = ExportedRecordText(doc, t);
        const std::u16string& text = shown.text;
        const std::vector<bool> on = GlyphsOnPage(t, box);
        const ttextobj& o = *t.textobj;
        const auto spans = CodeSpans(text.size(), shown.starts, o.codetext.size());
        // Repeats are flagged by code, so they are used only when there is one span for each code.
        // Otherwise the list stays empty and nothing counts as repeated.
        const std::vector<bool> repeated =
            spans.size() == o.codetext.size() ? CodesRepeatedOnTheSameSpot(o) : std::vector<bool>();
        auto repeats = [&](size_t k) { return k < repeated.size() && repeated[k]; };
        for (size_t k = 0; k < spans.size(); ++k) {
            // Codes beyond the end of the on list are kept.
            if (repeats(k) || (k < on.size() && !on[k])) continue;
            // A code's width is shared by the characters it gives (the letters of a ligature; the
            // two halves of a character beyond U+FFFF are one), the spacing after it goes with its
            // last unit.
            const auto second = [&](size_t u) { return u > spans[k].first && StartsSurrogatePair(text, u - 1); };
            size_t characters = 0;
            for (size_t u = spans[k].first; u < spans[k].second; ++u) {
                if (IsWrittenCharacter(text[u]) && !second(u)) ++characters;
            }
            // A code of width 9 that gives three letters yields 3 for each. A code without a width
            // or a written character yields 0.
            const float share =
                k < o.wids.size() && characters > 0 ? o.wids[k] / static_cast<float>(characters) : 0.0f;
            for (size_t u = spans[k].first; u < spans[k].second; ++u) {
                if (!IsWrittenCharacter(text[u])) continue;
                r.text += text[u];
                // wids and adds grow with every unit put into text, because AppendTextFlow uses
                // the same index for all three.
                r.wids.push_back(second(u) ? 0.0f : share);
                // A letter printed twice on one spot moves on as its repeat does.
                const size_t from = repeats(k + 1) ? k + 1 : k;
                r.adds.push_back(u + 1 == spans[k].second && from < o.adds.size() ? o.adds[from] : 0.0f);
            }
        }
        // A span's text takes the width of all its glyphs, shared by its characters.
        if (shown.actual && !r.text.empty()) {
            // Here the glyphs need not match the characters one to one, so the shares set above
            // are replaced by an average: a total of 20 over four units gives 5 each.
            double width = 0;
            for (const float w : o.wids) width += static_cast<double>(w);
            std::fill(r.wids.begin(), r.wids.end(), static_cast<float>(width / static_cast<double>(r.text.size())));
        }
        if (!r.text.empty()) runs.push_back(std::move(r));
    }
    DropRunsRepeatedOnTheSameSpot(runs);
    return runs;
}

void SnapAndOrderRuns(std::vector<RtfRun>& runs) {
    // SnapPass relies on this falling order: it looks only at the runs directly before a line and
    // stops at the first one out of reach.
    std::stable_sort(runs.begin(), runs.end(), [](const RtfRun& a, const RtfRun& b) { return a.lower > b.lower; });
    const auto start = std::chrono::steady_clock::now();
    for (int32_t pass = 0; pass < kMaxSnapPasses; ++pass) {
        // The first pass runs regardless of the time; a pass that moves nothing ends the loop
        // early.
        if (pass > 0 && std::chrono::steady_clock::now() - start > kMaxSnapTime) break;
        if (!SnapPass(runs)) break;
    }
    // Snapping joins runs to a line without regard to their horizontal position, so the order
    // within each line is settled only now.
    std::stable_sort(runs.begin(), runs.end(), [](const RtfRun& a, const RtfRun& b) {
        return a.lower != b.lower ? a.lower > b.lower : a.left < b.left;
    });
}

TextMeasure& RtfMeasures::For(bool bold, bool italic) {
    // Regular is 0, bold 1, italic 2 and bold italic 3. A face is made on first use and kept, so
    // the returned reference lasts as long as this object.
    std::unique_ptr<TextMeasure>& m = faces_[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (!m) {
        m = std::make_unique<FaceMeasure>("Times New Roman", bold, italic);
        // The divisor 1000 and the factor 100000 in AppendTextFlow depend on this height.
        m->SetHeight(1000);
    }
    return *m;
}

// Needs the runs as SnapAndOrderRuns leaves them. The first run of a base line opens a paragraph
// and sets its layout; the others follow on, after a tab where there is a gap.
void AppendTextFlow(RtfLines& out, RtfColours& colours, RtfMeasures& measures, const std::vector<RtfRun>& runs,
                    const RtfPaper& paper) {
    bool firstline = true;
    double prevlower = paper.top, prevbottom = paper.top, lastendx = 0, descentshift = 0;
    size_t lineend = 0;  // one past the last run on the current base line
    double linesize = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const RtfRun& x = runs[i];
        TextMeasure& measure = measures.For(x.bold, x.italic);
        // Looks ahead once per base line, because line height and tab stops are paragraph settings
        // that must be written before the text.
        if (i >= lineend) {
            lineend = i;
            linesize = std::fabs(x.fsize);
            while (lineend < runs.size() && runs[lineend].lower == x.lower) {
                linesize = std::max(linesize, std::fabs(runs[lineend].fsize));
                ++lineend;
            }
        }
        // The test for i == 0 is needed because prevlower starts as the paper's top, which the
        // first run's base line could equal.
        if (i == 0 || x.lower != prevlower) {
            double size = std::max(linesize, x.fsize);
            double gap = prevbottom - x.lower - size;
            // Space before a paragraph cannot be negative, so lines that overlap lose height
            // instead: a gap of -2 at size 12 becomes height 10 and gap 0.
            if (gap < 0) {
                size += gap;
                gap = 0;
            }
            descentshift = -x.hoch * measure.Descent() / 1000.0;
            if (!firstline) out.Append(u"\\par");
            firstline = false;
            // A negative \sl asks for exactly this line height, where a positive one would be a
            // minimum.
            out.Append(u"\\pard\\sa" + RtfRound(descentshift * -20) + u"\\sb" + RtfRound(gap * 20) + u"\\sl" +
                       RtfRound(size * -20) + u" \\li" + RtfRound((x.xp - paper.left) * 20));
            double tabend = -1000.0;
            for (size_t k = i + 1; k < lineend; ++k) {
                if (runs[k].xp - runs[k].hoch / 5 > tabend) out.Append(u"\\tx" + RtfRound((runs[k].xp - paper.left) * 20));
                tabend = runs[k].right;
            }
        } else if (x.xp - x.hoch / 5 > lastendx) {
            out.Append(u"\\tab");
        }
        const double tfsize = std::fabs(x.fsizeTf);
        const std::u16string colour = Decimal(colours.Index(x.colour));
        for (size_t k = 0; k < x.text.size(); ++k) {
            // A character beyond the first 65,536 is written whole: its two halves in one group.
            const bool pair = StartsSurrogatePair(x.text, k);
            const std::u16string_view c(&x.text[k], pair ? 2 : 1);
            double scale = 100;
            if (tfsize != 0 && k < x.wids.size()) {
                const int32_t w = measure.TextWidth(c);
                // The width wanted, as a percentage of the face's own: with tfsize 12, a width of
                // 6 and a measured 500, the scale is 100. A character measured as 0 keeps 100.
                if (w != 0) scale = 100000 / tfsize * x.wids[k] / w;
            }
            // Done after the width is read and before the spacing: PageRtfRuns stores a pair's
            // width with its first half and the spacing with its second.
            if (pair) ++k;
            const double spacing = x.fsize * (k < x.adds.size() ? x.adds[k] : 0) * 2;
            std::u16string group = u"{";
            group += x.bold ? u"\\b" : u"\\b0";
            // Each character has its own group, so none of its settings reach the next one.
            group += x.italic ? u"\\i" : u"\\i0";
            group += u"\\cf" + colour + u" ";
            const double offset = x.raise + descentshift;
            if (offset != 0) group += u"\\up" + RtfRound(offset * 2);
            // \fs is in half points, so 10.5 gives 21. \expnd and \expndtw state the same spacing
            // in quarter points and twips, five twips to the quarter point, hence the 0.2.
            group += u"\\fs" + RtfTrunc(std::fabs(x.fsize) * 2) + u"\\charscalex" +
                     RtfTrunc(std::isfinite(scale) ? std::clamp(scale, 1.0, 600.0) : 100.0) + u" \\expnd" +
                     RtfTrunc(spacing * 0.2) + u"\\expndtw" + RtfTrunc(spacing) + u" " +
                     EscapeRTFText(c) + u"}";
            out.Append(group);
        }
        prevlower = x.lower;
        // The next gap is measured from below the descent, since \sa already accounts for that
        // part.
        prevbottom = x.lower + descentshift;
        lastendx = x.right;
    }
}

}  // namespace halvora
