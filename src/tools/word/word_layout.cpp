// A layout run: folding the page chains back, joining soft-ended lines that must be laid out
// again, and breaking them into display lines that fit their text column.
#include "tools/word/word_document.h"

#include "tools/word/word_units.h"

#include <algorithm>

namespace halvora::word {

namespace {

// Codes 13, 14 and 15 correspond to breakkind 1, 2 and 3; JoinLines and BreakLines convert by
// adding or subtracting 12.
bool IsBreakChar(const Teinzeichen& ch) { return ch.typ == kCharText && ch.c >= 13 && ch.c <= 15; }
bool IsTab(const Teinzeichen& ch) { return ch.typ == kCharText && ch.c == 9; }

// A row whose cells are not `tablecols` consecutive lines numbered 0 up (a model from outside)
// is laid out as plain lines, so that no look-up along a row leaves the area.
void PlainLinesForBrokenRows(LineList& lines) {
    size_t z = 0;
    while (z < lines.size()) {
        TEinezeile& line = lines[z];
        if (line.tablecols <= 1) {
            // A count of zero or less becomes 1 too, since later steps move through the lines by
            // tablecols.
            line.tablecols = 1, line.Tablecol = 0;
            ++z;
            continue;
        }
        const auto tc = static_cast<size_t>(line.tablecols);
        // A row of 3 starting at index 5 of 7 lines fails here, as 8 is more than 7.
        bool valid = line.Tablecol == 0 && z + tc <= lines.size();
        for (size_t k = 1; valid && k < tc; ++k)
            valid = lines[z + k].tablecols == line.tablecols && lines[z + k].Tablecol == static_cast<int32_t>(k);
        if (valid) {
            z += tc;
            continue;
        }
        // Just this line turns plain. The next one is tested on its own, so a complete row further
        // down is still recognised.
        line.tablecols = 1, line.Tablecol = 0;
        line.tabletop = line.tablebottom = line.tablemiddle = false;
        ++z;
    }
}

// The width a tab character takes at position x, and its filling.
void SetTabWidth(TEinezeile& line, size_t i, double x) {
    Teinzeichen& tab = line.zeichen[i];
    const TAbsatz& a = line.Absatz;
    const size_t count = std::min(a.tabs.size(), kMaxTabs);
    for (size_t t = 0; t < count; ++t) {
        const TTab& stop = a.tabs[t];
        // The first listed stop beyond x is taken, so the stops must be in ascending order for it
        // to be the nearest.
        if (stop.tabpos <= x) continue;
        double w = stop.tabpos - x;
        tab.ztabfill = static_cast<uint8_t>(stop.tabfill);
        if (stop.tabtyp >= 1 && stop.tabtyp <= 3) {
            // Adds up the text that the stop aligns: up to the next tab, or for type 3 up to a
            // comma. With the stop at 100, x at 40 and 20 of text, type 1 centres with a tab of 50
            // and type 2 aligns right with 40.
            double s = 0;
            for (size_t k = i + 1; k < line.zeichen.size(); ++k) {
                const Teinzeichen& next = line.zeichen[k];
                if (IsTab(next) || (stop.tabtyp == 3 && next.typ == kCharText && next.c == u',')) break;
                s += next.w;
            }
            w -= stop.tabtyp == 1 ? s / 2 : s;
        }
        // Text wider than the gap would give a negative width; the tab then shrinks to nothing.
        tab.w = std::max(w, 0.0);
        return;
    }
    const double step = a.sttab > 0 ? a.sttab : 12.5;
    // Without a stop the tab goes to the next multiple of the step: from 30 with 12.5 it reaches
    // 37.5, so its width is 7.5. Exactly on a multiple, it takes a whole step.
    tab.w = (Trunc(x / step) + 1) * step - x;
    tab.ztabfill = 0;
}

}  // namespace

// Moves the lines of all followers back into the head of their chain, so that JoinLines and
// BreakLines see each chain's text as one list.
void WordDocument::FoldChains() {
    for (size_t head = 0; head < felder.size(); ++head) {
        if (felder[head].vorgaenger >= 0) continue;
        int32_t next = felder[head].nachfolger;
        // Limits the walk to the number of areas, so that links forming a loop that misses the
        // head still end.
        size_t steps = felder.size();
        while (next >= 0 && static_cast<size_t>(next) < felder.size() && next != static_cast<int32_t>(head) && steps-- > 0) {
            TFeld& follower = felder[static_cast<size_t>(next)];
            const int32_t oldcount = felder[head].anzzeilen();
            if (cfeld == next) cfeld = static_cast<int32_t>(head), czeile += oldcount;
            if (mfeld == next) mfeld = static_cast<int32_t>(head), mzeile += oldcount;
            felder[head].zeilen.Append(std::move(follower.zeilen));
            follower.zeilen.clear();
            // A linked frame is left with one empty line instead of none.
            if (follower.feldtyp >= kLinkedFrame) follower.zeilen.push_back(TEinezeile{});
            next = follower.nachfolger;
        }
    }
}

// Undoes earlier line breaks so that BreakLines can set them anew. It runs from the last line up,
// so a paragraph of several display lines collapses step by step into its first and an erased line
// does not shift those still to come.
void WordDocument::JoinLines(int32_t f) {
    LineList& lines = felder[static_cast<size_t>(f)].zeilen;
    for (size_t z = lines.size(); z-- > 1;) {
        // The same cell in the line-row above; for plain lines, with tablecols 1, simply the
        // previous line.
        const int32_t i = static_cast<int32_t>(z) - lines[z].tablecols;
        if (i < 0) continue;
        TEinezeile& prev = lines[static_cast<size_t>(i)];
        const TEinezeile& cur = lines[z];
        if (cur.tabletop || prev.tablebottom) continue;
        // Plain lines join if the upper one ended softly and needs layout. Lines inside a table
        // join even across a hard break, which the next step keeps as a character.
        if (!((prev.breakkind == 0 && prev.dirty) || (prev.tablemiddle && cur.tablemiddle))) continue;
        // Turns the hard break back into a character, 1 into 13 for instance, for BreakLines to
        // split at again. For 13 it carries the lower line's paragraph format, which would
        // otherwise vanish with that line.
        if (prev.breakkind > 0) {
            Teinzeichen mark;
            mark.c = static_cast<char16_t>(prev.breakkind + 12);
            mark.w = mark.h = 0;
            mark.font = prev.zeichen.empty() ? (cur.zeichen.empty() ? 0 : cur.zeichen.front().font) : prev.zeichen.back().font;
            if (mark.c == 13 || mark.c == 15) mark.TempAbsatz.emplace(cur.Absatz);
            prev.zeichen.push_back(std::move(mark));
        }
        // Counted after the break character was added, so cursor offsets include it: 5 characters
        // and a break move offset 2 to 8.
        const int32_t oldcount = prev.anz();
        TEinezeile gone = std::move(lines[z]);
        prev.dirty = true;
        // The joined line ends the way its lower part did.
        prev.breakkind = gone.breakkind;
        prev.tablebottom = gone.tablebottom;
        if (prev.Anker == 0) prev.Anker = gone.Anker;
        prev.zeichen.insert(prev.zeichen.end(), std::make_move_iterator(gone.zeichen.begin()),
                            std::make_move_iterator(gone.zeichen.end()));
        lines.erase(z);
        if (cfeld == f && czeile == static_cast<int32_t>(z)) czeile = i, cchar += oldcount;
        else if (cfeld == f && czeile > static_cast<int32_t>(z)) --czeile;
        if (mfeld == f && mzeile == static_cast<int32_t>(z)) mzeile = i, mchar += oldcount;
        else if (mfeld == f && mzeile > static_cast<int32_t>(z)) --mzeile;
    }
}

// Handles one display line per step and passes what does not fit to the next line of the same
// cell, marked dirty. The loop reads the size anew each time, so inserted lines get their turn.
// Numbering in counters goes by table column.
void WordDocument::BreakLines(int32_t f, std::vector<int32_t>& counters) {
    TFeld& feld = felder[static_cast<size_t>(f)];
    LineList& lines = feld.zeilen;
    const double W = TextWidthMm(feld);
    for (size_t z = 0; z < lines.size(); ++z) {
        const bool start = StartsParagraph(f, static_cast<int32_t>(z));
        {
            TEinezeile& line = lines[z];
            const auto col = static_cast<size_t>(std::max(line.Tablecol, 0));
            if (counters.size() <= col) counters.resize(col + 1, 1);
            if (start) {
                // Runs ahead of the dirty test, so unchanged paragraphs are counted too. Numbered,
                // numbered, plain, numbered gives 1, 2, then 1 again, as the plain paragraph
                // resets its column.
                if (line.Absatz.aufztyp == 2) line.Absatz.aufznummer = counters[col]++;
                else counters[col] = 1;
            }
            if (!line.dirty) continue;
        }
        TEinezeile* line = &lines[z];
        line->silbentrennung = false;
        // A width of 170 with two columns and a gap of 10 leaves 80 each.
        double D = line->anzspalten < 2 ? W : (W - (line->anzspalten - 1) * line->spaltenabst) / line->anzspalten;
        const size_t rowstart = z - static_cast<size_t>(line->Tablecol);
        const auto tc = static_cast<size_t>(line->tablecols);
        if (tc > 1) {
            double sum = 0;
            for (size_t k = 0; k < tc; ++k) sum += lines[rowstart + k].tablewidthpro;
            // Cells share the width by proportion: 170 less 10 of margins, with shares 1 and 3,
            // gives 40 and 120. A zero sum gives zero width, not a division by zero.
            D = sum != 0 ? (D - line->tablestartmm - line->tableendmm) * line->tablewidthpro / sum : 0;
        }
        const TAbsatz& a = line->Absatz;
        double x = a.ezlinks;
        if (start) {
            x += a.ezlinksfl;
            if (a.aufztyp != 0) x += a.aufzez;
        }
        double tallest = -1;
        // K is -1 while all fits, 0 for a soft break and 1 to 3 for a hard one; v is the index of
        // the first character that moves on.
        int32_t K = -1;
        size_t v = 0;
        for (size_t i = 0; i < line->zeichen.size(); ++i) {
            Teinzeichen& ch = line->zeichen[i];
            if (IsBreakChar(ch)) {
                K = ch.c - 12;
                v = i + 1;
                if (ch.c == 13 && ch.TempAbsatz) TempAbsatz0 = *ch.TempAbsatz;
                break;
            }
            // A tab's width depends on where it starts, so it is set here, before the test whether
            // it fits.
            if (IsTab(ch)) SetTabWidth(*line, i, x);
            x += ch.preaddcx;
            // The first character stays even when too wide; otherwise the line would pass on
            // everything and the loop would not end. A blank may hang over the right edge.
            if (x + ch.w > D - a.ezrechts && i > 0 && !(ch.typ == kCharText && ch.c == 32)) {
                K = 0;
                v = i;
                break;
            }
            x += ch.w;
            // Text keeps its face's leading above it; a picture is as tall as it is.
            tallest = std::max(tallest, ch.h + (ch.typ == kCharPicture ? 0 : LeadingMm(ch.font)));
            // Remembered beyond this line, so that an empty line takes its height from the last
            // character measured before it.
            measurefont_ = ch.font;
        }
        double r = tallest;
        if (r < 0) {
            const TMyFont font = measurefont_ >= 0 && static_cast<size_t>(measurefont_) < GlobalFonts.size()
                                     ? GlobalFonts[static_cast<size_t>(measurefont_)]
                                     : DefaultFont();
            r = (SpaceHeightPx(font) + metrics_->ExternalLeading(SelFont(font), EmPixels(printerdpi, font.Size, 100))) /
                static_cast<double>(printerdpi) * kMmPerInch;
        }
        // Type 0 multiplies, 1 sets a minimum and 2 a fixed height: a height of 5 becomes 7.5 with
        // factor 1.5, 6 with minimum 6, and 4 with fixed 4.
        switch (a.zeilenabtyp) {
            case 0: r *= a.zeilenab; break;
            case 1: r = std::max(r, a.zeilenab); break;
            case 2: r = a.zeilenab; break;
            default: break;
        }
        line->themaxh = r;
        // At the last cell the others have been measured, so the row takes its largest height and
        // spacing and all cells get the same values.
        if (static_cast<size_t>(line->Tablecol) + 1 == tc) {
            double abvor = 0, abnach = 0;
            for (size_t k = 0; k < tc; ++k) {
                const TEinezeile& cell = lines[rowstart + k];
                r = std::max(r, cell.themaxh);
                abvor = std::max(abvor, cell.Absatz.abvor);
                abnach = std::max(abnach, cell.Absatz.abnach);
            }
            for (size_t k = 0; k < tc; ++k) {
                TEinezeile& cell = lines[rowstart + k];
                cell.themaxh = r;
                cell.Absatz.abvor = abvor;
                cell.Absatz.abnach = abnach;
            }
        }
        if (K < 0) continue;

        // Moves the break back to a word boundary. For "ab cd" overflowing at d, v goes from 4 to
        // 3: "ab " stays and "cd" moves on. A tab goes along to the next line, unless it is the
        // first character, which would leave this one empty. Without a boundary the word is split.
        if (K == 0) {
            for (size_t j = v; j-- > 0;) {
                const Teinzeichen& ch = line->zeichen[j];
                if (ch.typ != kCharText) continue;
                if (ch.c == 9 && j > 0) {
                    v = j;
                    break;
                }
                if (ch.c == 32 || ch.c == 45) {
                    v = j + 1;
                    break;
                }
            }
        }
        // The same cell in the next line-row. A new row is needed if this line has an ending of
        // its own, the table row or the list ends here, or a hard break would run into a line
        // already in use. Otherwise the rest goes in front of the next line's text.
        size_t n = z + tc;
        const bool newrow = (K > 0 && n < lines.size() && (!lines[n].zeichen.empty() || lines[n].breakkind != 0)) ||
                            line->breakkind != 0 || n >= lines.size() || line->tablebottom;
        if (newrow) {
            // A complete line-row is inserted even if one cell overflows, since look-ups along a
            // row rely on tablecols consecutive lines. The bottom mark passes to the new row, so
            // another cell that overflows later can use that row too.
            for (size_t k = 0; k < tc; ++k) {
                TEinezeile& src = lines[rowstart + k];
                TEinezeile fresh;
                fresh.tablemiddle = src.tablemiddle;
                fresh.tablecols = src.tablecols;
                fresh.Tablecol = src.Tablecol;
                fresh.tablestartmm = src.tablestartmm;
                fresh.tableendmm = src.tableendmm;
                fresh.tablewidthpro = src.tablewidthpro;
                fresh.design = src.design;
                fresh.Absatz = src.Absatz;
                fresh.anzspalten = src.anzspalten;
                fresh.spaltenprop = src.spaltenprop;
                fresh.spaltenabst = src.spaltenabst;
                fresh.tablebottom = src.tablebottom;
                // Every cell of a new line-row is measured, so that the row gets its height.
                fresh.dirty = true;
                src.tablebottom = false;
                lines.insert(rowstart + tc + k, std::move(fresh));
            }
            // Cursor and mark below the insertion move down with their text.
            if (cfeld == f && czeile >= static_cast<int32_t>(rowstart + tc)) czeile += static_cast<int32_t>(tc);
            if (mfeld == f && mzeile >= static_cast<int32_t>(rowstart + tc)) mzeile += static_cast<int32_t>(tc);
        }
        // Fetched again, as a pointer from before the insertions need not be valid any more.
        line = &lines[z];
        TEinezeile& next = lines[n];
        next.dirty = true;
        if (K == 1) next.Absatz = TempAbsatz0;
        if (K == 0) {
            // After a soft break the old ending belongs to the line that now holds the tail.
            if (newrow) next.breakkind = line->breakkind;
            line->breakkind = 0;
        } else {
            line->breakkind = K;
        }
        std::vector<Teinzeichen> moved;
        moved.reserve(line->zeichen.size() - v + next.zeichen.size());
        moved.insert(moved.end(), std::make_move_iterator(line->zeichen.begin() + static_cast<std::ptrdiff_t>(v)),
                     std::make_move_iterator(line->zeichen.end()));
        moved.insert(moved.end(), std::make_move_iterator(next.zeichen.begin()), std::make_move_iterator(next.zeichen.end()));
        next.zeichen = std::move(moved);
        // A hard break's character is dropped, as breakkind now stands for it: with the break at
        // index 2, v is 3 and 2 characters remain.
        line->zeichen.resize(K > 0 ? v - 1 : v);
        const auto keep = static_cast<int32_t>(v);
        // Lets a position move with its character: with 10 kept, offset 13 becomes 3 in the next
        // line. At exactly 10, a hard break sends it on, while after a soft one cursorende holds
        // it at this line's end. It needs the final lengths of both lines, so it runs after the
        // characters have moved.
        auto follow = [&](int32_t& cf, int32_t& cz, int32_t& cc) {
            if (cf != f || cz != static_cast<int32_t>(z)) return;
            if (cc > keep || (cc == keep && K == 0 && !cursorende) || (K > 0 && cc >= keep)) {
                cz = static_cast<int32_t>(n);
                cc = std::min(cc - keep, next.anz());
            } else {
                cc = std::min(cc, line->anz());
            }
        };
        follow(cfeld, czeile, cchar);
        follow(mfeld, mzeile, mchar);
    }
}

// Space before a paragraph goes above its first display line, space after below its last: a
// paragraph that wraps is not spread out by its spacing between its own lines.
void WordDocument::SetParagraphSpacing(int32_t f) {
    LineList& lines = felder[static_cast<size_t>(f)].zeilen;
    for (size_t z = 0; z < lines.size(); ++z) {
        TEinezeile& line = lines[z];
        // Kinds 1 and 3 close a paragraph here; kind 2 and soft breaks do not get the space after.
        const bool ends = line.breakkind == 1 || line.breakkind == 3 || line.tablebottom || z + 1 == lines.size();
        line.spacebefore = StartsParagraph(f, static_cast<int32_t>(z)) ? line.Absatz.abvor : 0;
        line.spaceafter = ends ? line.Absatz.abnach : 0;
        // A cell's padding lies between its edges and its first and last line-rows.
        if (line.tabletop) line.spacebefore += line.design.padtop;
        if (line.tablebottom) line.spaceafter += line.design.padbottom;
        // The cells of a line-row share the row's largest spacing, so that the row advances once.
        const auto tc = static_cast<size_t>(std::max(line.tablecols, 1));
        // Waits for the last cell, when all cells of the row have their own values. The final test
        // keeps z + 1 - tc from going below zero.
        if (tc < 2 || static_cast<size_t>(line.Tablecol) + 1 != tc || z + 1 < tc) continue;
        double before = 0, after = 0;
        for (size_t k = z + 1 - tc; k <= z; ++k) {
            before = std::max(before, lines[k].spacebefore);
            after = std::max(after, lines[k].spaceafter);
        }
        for (size_t k = z + 1 - tc; k <= z; ++k) lines[k].spacebefore = before, lines[k].spaceafter = after;
    }
}

// The order matters: field texts fix the widths, folding gives whole chains, joining and breaking
// form the lines, and Paginate follows once heights and spacing are known. The dirty flags steer
// joining and breaking, so they are cleared last.
void WordDocument::MakeSoftEnters() {
    // Noted beforehand because cursor and mark are carried along separately; afterwards the mark
    // is set on the cursor so that an empty selection stays empty.
    const bool emptyselection = cfeld == mfeld && czeile == mzeile && cchar == mchar;
    measurefont_ = -1;
    FelderAktuallisieren();
    FoldChains();
    // Created once for the run, so numbering carries on from one area to the next.
    std::vector<int32_t> counters(1, 1);
    for (size_t f = 0; f < felder.size(); ++f) {
        if (felder[f].feldtyp > kLinkedFrame) continue;
        PlainLinesForBrokenRows(felder[f].zeilen);
        JoinLines(static_cast<int32_t>(f));
        BreakLines(static_cast<int32_t>(f), counters);
        SetParagraphSpacing(static_cast<int32_t>(f));
    }
    Paginate();
    if (emptyselection) mfeld = cfeld, mzeile = czeile, mchar = cchar;
    measurefont_ = -1;
    ClearAllDirtyFlags();
}

// With every line dirty, all soft breaks are undone and every line is measured again, not just the
// changed ones.
void WordDocument::CompleteRefresh() {
    SetAllDirtyFlags();
    MakeSoftEnters();
}

}  // namespace halvora::word
