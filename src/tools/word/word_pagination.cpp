// The second half of a layout run: footnote areas, one body area per page, linked frames passing
// their overflow on, balanced text columns, and the removal of what became empty.
#include "tools/word/word_document.h"

#include "tools/word/word_units.h"

#include <algorithm>

namespace halvora::word {

namespace {

// The gap widths are compared exactly, so adjacent lines belong to one column block only while
// count, property and gap are all equal.
bool SameColumns(const TEinezeile& a, const TEinezeile& b) {
    return a.anzspalten == b.anzspalten && a.spaltenprop == b.spaltenprop && a.spaltenabst == b.spaltenabst;
}

// The cells of a table row are separate entries in the list. Only the first cell advances the
// height, so a three-cell row 10 mm high adds 10, not 30.
bool AdvancesRow(const TEinezeile& line) { return line.tablecols < 2 || line.Tablecol == 0; }

struct BlockWalk {
    double h = 0;
    std::vector<int32_t> col;      // per entry
    std::vector<double> jumpy;     // per entry: the sum left behind when it starts a column
    std::vector<bool> startscol;   // per entry
    std::vector<int32_t> sinf;     // per column after the first: the entry that starts it
    double finalsum = 0;
    bool failed = false;
};

// Fills columns greedily at trial height h. Rows of 10, 10 and 10 in two columns at h = 20 give
// sums 10, 20, then 30 > 20: the third entry starts column 1 with jumpy 20, and finalsum is 10.
// The first entry never starts a column, so a first row taller than h stays in column 0 and only
// sets failed. The range must not be empty.
BlockWalk Walk(const LineList& lines, size_t first, size_t last, int32_t columns, double h) {
    BlockWalk w;
    w.h = h;
    const size_t n = last - first + 1;
    w.col.assign(n, 0);
    w.jumpy.assign(n, 0);
    w.startscol.assign(n, false);
    w.sinf.assign(static_cast<size_t>(std::max(columns, 1)), 0);
    double sum = 0;
    int32_t col = 0;
    for (size_t k = 0; k < n; ++k) {
        const TEinezeile& line = lines[first + k];
        if (AdvancesRow(line)) {
            const double eh = line.spacebefore + line.themaxh + line.spaceafter;
            if (eh > h) w.failed = true;
            sum += eh;
            if (sum > h && k > 0) {
                w.jumpy[k] = sum - eh;
                w.startscol[k] = true;
                sum = eh;
                ++col;
                // Columns beyond the last one still get numbers in col, which InfoOf reads as a
                // need for a new page, but they have no slot in sinf.
                if (col <= columns - 1) w.sinf[static_cast<size_t>(col)] = static_cast<int32_t>(k);
            }
        }
        w.col[k] = col;
    }
    if (col > columns - 1) w.failed = true;
    w.finalsum = sum;
    return w;
}

// The lowest whole-millimetre height that fits the block into its columns, or the available
// height for a block that runs to the area's end.
BlockWalk Balance(const LineList& lines, size_t first, size_t last, int32_t columns, double heightmm, bool uptotheend) {
    // A block reaching the area's end takes the full height in a single walk. Others grow from 1
    // mm: three 10 mm rows in two columns fail up to 19 and fit at 20. A failed walk is returned
    // once h reaches heightmm, so callers must check for columns past the last.
    double h = uptotheend ? heightmm : 1;
    for (;;) {
        BlockWalk w = Walk(lines, first, last, columns, h);
        if (!w.failed || h >= heightmm) return w;
        h += 1;
    }
}

void BlockAround(const LineList& lines, size_t z, size_t& first, size_t& last) {
    first = z, last = z;
    while (first > 0 && SameColumns(lines[first - 1], lines[z])) --first;
    while (last + 1 < lines.size() && SameColumns(lines[last + 1], lines[z])) ++last;
}

// Turns the walk into the facts for one line. jumpy is the height to go back up when a column
// starts; afterjumpy, set on the block's last line, goes from the end of the last column down to
// the block's bottom. With h = 20 and finalsum = 10 it is 10.
SpaltenInfo InfoOf(const BlockWalk& w, size_t first, size_t last, size_t z, size_t count, int32_t columns) {
    SpaltenInfo s;
    const size_t k = z - first;
    s.anzlines = static_cast<int32_t>(last - first + 1);
    s.theline = static_cast<int32_t>(k);
    s.veryfirst = first == 0;
    s.uptotheend = last + 1 == count;
    s.sinf = w.sinf;
    s.empfh = w.h;
    s.thecol = w.col[k];
    s.jumpy = w.startscol[k] ? w.jumpy[k] : 0;
    s.firstcolline = k == 0 || w.startscol[k];
    s.lastcolline = z == last || w.startscol[k + 1];
    s.mustbeanewpage = w.col[k] > columns - 1;
    s.lastcol = std::min(w.col.back(), columns - 1);
    s.afterjumpy = z == last ? w.h - w.finalsum : 0;
    return s;
}

}  // namespace

bool WordDocument::isfirstSpaltenrow(int32_t f, int32_t z) const {
    const LineList& lines = felder[static_cast<size_t>(f)].zeilen;
    return z == 0 || !SameColumns(lines[static_cast<size_t>(z) - 1], lines[static_cast<size_t>(z)]);
}

// Balances the whole block again on each call; Paginate instead keeps one walk for as long as
// block and height stay the same. f and z must be valid indexes.
SpaltenInfo WordDocument::getspalteninfo(int32_t f, int32_t z, double heightmm) const {
    const LineList& lines = felder[static_cast<size_t>(f)].zeilen;
    size_t first = 0, last = 0;
    BlockAround(lines, static_cast<size_t>(z), first, last);
    const int32_t columns = lines[static_cast<size_t>(z)].anzspalten;
    const BlockWalk w = Balance(lines, first, last, columns, heightmm, last + 1 == lines.size());
    return InfoOf(w, first, last, static_cast<size_t>(z), lines.size(), columns);
}

// The number is stored in 16 bits, while the text handed to RenderChar is made from the full
// value. Its digits are ASCII, so widening them one by one is enough.
void WordDocument::MeasureFootnoteNumber(Teinzeichen& ch, int32_t number) {
    ch.dispFootNote = static_cast<uint16_t>(number);
    const std::string s = std::to_string(number);
    RenderChar(ch, false, std::u16string(s.begin(), s.end()));
}

// Sizes the footnote areas, then fills each area line by line, moves what does not fit to its
// successor, and finally deletes areas left without a use. Line heights and spacing must already
// be set, since they are only read here.
void WordDocument::Paginate() {
    for (TFeld& fa : felder) {
        if (fa.feldtyp != kFooterArea || fa.fussnote <= 0) continue;
        fa.unclaimed = true;
        double height = 0;
        for (size_t z = 0; z < fa.zeilen.size(); ++z)
            if (fa.zeilen[z].Tablecol == 0) height += fa.zeilen[z].themaxh;
        // A footnote area takes at most half the page: on a 297 mm page, 148.5 mm. The box edges
        // count up from the page's bottom, so top minus bottom is the height.
        height = std::min(height, pageheightmm / 2);
        fa.boxtop = fa.boxbottom + height;
    }

    struct PageNotes {
        std::vector<int32_t> areas;
        double height = 0;
    };
    std::vector<PageNotes> notes(felder.size());
    // Grows the list on demand, which can move its entries, so a returned reference holds only
    // until the next call with a higher page.
    auto notesOf = [&notes](int32_t page) -> PageNotes& {
        const auto p = static_cast<size_t>(std::max(page, 0));
        if (notes.size() <= p) notes.resize(p + 1);
        return notes[p];
    };
    // One count runs through the whole document in the order references are placed, so those met
    // in the first pass are numbered before those in body text.
    int32_t running = 1;

    // Headers, footers and linked frames go first, so that their footnotes have already reduced
    // the page's room when the body is filled. The inner loop reads the size afresh each time, so
    // body areas appended on the way are paginated in the same pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t f = 0; f < felder.size(); ++f) {
            const uint8_t kind = felder[f].feldtyp;
            if (pass == 0 ? (kind < kHeaderArea || kind > kLinkedFrame) : kind != kBodyArea) continue;
            const int32_t page = felder[f].seite;
            double room = AvailableHeightMm(felder[f]) - notesOf(page).height;
            // Starting with both margins lets y be compared with room directly: margins of 25 and
            // 25 mm start it at 50.
            double y = felder[f].randoben + felder[f].randunten;
            const double W = TextWidthMm(felder[f]);
            int32_t prevend = 1;
            double ys = y;
            // Zero means no break. The first line always stays, even if it is too tall, so each
            // continuation holds fewer lines than the area before it and the splitting ends.
            size_t breakat = 0;
            // Column balance of the block in hand, kept while its key stays the same.
            size_t bfirst = 0, blast = 0;
            double bheight = -1;
            BlockWalk bwalk;
            for (size_t z = 0; z < felder[f].zeilen.size(); ++z) {
                TEinezeile& line = felder[f].zeilen[z];
                const LineList& lines = felder[f].zeilen;
                if (line.spacebefore > 0) y += line.spacebefore;
                bool mustbeanewpage = false;
                if (line.anzspalten > 1) {
                    if (isfirstSpaltenrow(static_cast<int32_t>(f), static_cast<int32_t>(z))) ys = y;
                    // Balance raises the height in whole millimetres and can pass this limit by
                    // less than 1; the millimetre held back covers that.
                    const double heightmm = room - 1 - ys;
                    if (z < bfirst || z > blast || heightmm != bheight) {
                        BlockAround(lines, z, bfirst, blast);
                        bheight = heightmm;
                        bwalk = Balance(lines, bfirst, blast, line.anzspalten, heightmm, blast + 1 == lines.size());
                    }
                    const SpaltenInfo s = InfoOf(bwalk, bfirst, blast, z, lines.size(), line.anzspalten);
                    const double cw = (W - (line.anzspalten - 1) * line.spaltenabst) / line.anzspalten;
                    line.thecolumn = s.thecol;
                    line.lastcolumn = s.lastcol;
                    line.firstrow = s.firstcolline && s.veryfirst;
                    line.lastrow = s.lastcolline && s.uptotheend;
                    line.sezx = (cw + line.spaltenabst) * s.thecol;
                    // Neighbouring columns meet in the middle of the gap. With W = 160, two
                    // columns and a gap of 10, cw is 75: column 0 spans -5 to 80 and column 1,
                    // whose text starts at 85, spans 80 to 165.
                    line.startcx = line.sezx - line.spaltenabst / 2;
                    line.endcx = (cw + line.spaltenabst) * (s.thecol + 1) - line.spaltenabst / 2;
                    line.sezy = s.jumpy;
                    line.aftersezy = s.afterjumpy;
                    // For three 10 mm rows balanced at 20, y runs 10, 20, then 20 - 20 + 10 = 10,
                    // and the last row brings it to 20, the block's bottom.
                    y = y - line.sezy + line.aftersezy;
                    mustbeanewpage = s.mustbeanewpage;
                }
                if (AdvancesRow(line)) {
                    y += line.themaxh;
                    if (line.spaceafter > 0) y += line.spaceafter;
                } else if (line.spacebefore > 0) {
                    // Takes back the space added above for a cell that is not the first, so a row
                    // counts it once.
                    y -= line.spacebefore;
                }
                // Footnotes of the line count against the room; they are placed only when the
                // line stays, so that a line moving on takes its footnotes and numbers along.
                double notesheight = 0;
                for (const Teinzeichen& ch : line.zeichen) {
                    if (ch.typ != kCharFootnoteRef) continue;
                    const int32_t fa = GetFootNoteField(ch.footnote);
                    if (fa >= 0) notesheight += felder[static_cast<size_t>(fa)].boxtop - felder[static_cast<size_t>(fa)].boxbottom;
                }
                if ((z > 0 && y > room - notesheight) || (z > 0 && mustbeanewpage) || prevend == 3) {
                    breakat = z;
                    break;
                }
                for (Teinzeichen& ch : line.zeichen) {
                    if (ch.typ != kCharFootnoteRef) continue;
                    const int32_t fa = GetFootNoteField(ch.footnote);
                    if (fa < 0) continue;
                    TFeld& note = felder[static_cast<size_t>(fa)];
                    const double fh = note.boxtop - note.boxbottom;
                    PageNotes& pn = notesOf(page);
                    // room limits the remaining lines of this area, while the page's total limits
                    // areas handled later on the same page.
                    room -= fh;
                    pn.height += fh;
                    note.firstonpage = pn.areas.empty();
                    note.seite = page;
                    note.boxbottom = felder[static_cast<size_t>(GetFieldofPage(page))].randunten;
                    note.boxtop = note.boxbottom + fh;
                    note.unclaimed = false;
                    MeasureFootnoteNumber(ch, running);
                    for (size_t nz = 0; nz < note.zeilen.size(); ++nz)
                        for (Teinzeichen& num : note.zeilen[nz].zeichen)
                            if (num.typ == kCharFootnoteNumber && num.dispFootNote != running) MeasureFootnoteNumber(num, running);
                    ++running;
                    // The new note goes lowest and earlier ones move up. With a margin of 25, a 5
                    // mm note sits at 25 to 30; an 8 mm note then takes 25 to 33 and the first
                    // moves to 33 to 38.
                    for (const int32_t earlier : pn.areas) {
                        felder[static_cast<size_t>(earlier)].boxbottom += fh;
                        felder[static_cast<size_t>(earlier)].boxtop += fh;
                    }
                    pn.areas.push_back(fa);
                }
                prevend = line.breakkind;
            }
            if (breakat == 0) continue;
            // Headers, footers and linked frames without a successor keep their overflow; only
            // body text gets new pages.
            if (kind != kBodyArea && !(kind == kLinkedFrame && felder[f].nachfolger >= 0)) continue;
            int32_t target = felder[f].nachfolger;
            if (target < 0 || static_cast<size_t>(target) >= felder.size()) {
                if (kind != kBodyArea) continue;
                NewPage(false);
                // References into the area list are taken only after NewPage, which adds to that
                // list.
                TFeld& fresh = felder.back();
                TFeld& self = felder[f];
                CopyAreaSettings(self, fresh);
                fresh.seite = self.seite + 1;
                fresh.vorgaenger = static_cast<int32_t>(f);
                fresh.nachfolger = -1;
                target = static_cast<int32_t>(felder.size() - 1);
                self.nachfolger = target;
            }
            TFeld& to = felder[static_cast<size_t>(target)];
            if (to.feldtyp >= kLinkedFrame && to.zeilen.size() == 1 && to.zeilen[0].breakkind == 0) to.zeilen.clear();
            const auto movedfrom = static_cast<int32_t>(breakat);
            const int32_t movedcount = felder[f].anzzeilen() - movedfrom;
            // The moved lines go before the target's own, which keeps the text in order.
            to.zeilen.Prepend(felder[f].zeilen.SplitTail(breakat));
            auto follow = [&](int32_t& cf, int32_t& cz) {
                if (cf == target) cz += movedcount;
                else if (cf == static_cast<int32_t>(f) && cz >= movedfrom) cf = target, cz -= movedfrom;
            };
            follow(cfeld, czeile);
            follow(mfeld, mzeile);
        }
    }

    // Removes footnote areas that no reference placed. Going backwards, a deletion does not
    // disturb the lower indexes still to be visited.
    for (size_t f = felder.size(); f-- > 0;)
        if (felder[f].feldtyp == kFooterArea && felder[f].fussnote > 0 && felder[f].unclaimed) DeleteField(static_cast<int32_t>(f));
    // Only continuations are removed: an area without a predecessor stays even when empty, and so
    // do linked frames.
    for (size_t f = felder.size(); f-- > 0;)
        if (felder[f].vorgaenger >= 0 && felder[f].feldtyp < kLinkedFrame && felder[f].zeilen.empty())
            DeleteField(static_cast<int32_t>(f));
}

}  // namespace halvora::word
