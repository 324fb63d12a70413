// Text areas: creating and removing them, the pages they show on, and line indexes resolved
// along an area's chain.
#include "tools/word/word_document.h"

#include "tools/word/word_units.h"

#include <algorithm>

namespace halvora::word {

// Copies geometry, frame and type only. The page, the chain links and the lines of the target are
// left as they are.
void CopyAreaSettings(const TFeld& from, TFeld& to) {
    to.boxleft = from.boxleft, to.boxtop = from.boxtop, to.boxright = from.boxright, to.boxbottom = from.boxbottom;
    to.randlinks = from.randlinks, to.randoben = from.randoben, to.randrechts = from.randrechts;
    to.randunten = from.randunten;
    to.onall = from.onall, to.umfliessen = from.umfliessen, to.verankert = from.verankert;
    to.umflussart = from.umflussart, to.abstandx = from.abstandx, to.abstandy = from.abstandy;
    to.rahmenbreite = from.rahmenbreite, to.rahmenfarbe = from.rahmenfarbe;
    to.hintergrund = from.hintergrund, to.transparent = from.transparent;
    to.topfrombottom = from.topfrombottom, to.bottomfrombottom = from.bottomfrombottom;
    to.rightfromright = from.rightfromright, to.feldtyp = from.feldtyp;
    to.proportional = from.proportional;
}

// Pages count from 0 here, so the odd values of y are the second, fourth and further even-numbered
// sheets. Values of onall not listed, such as the 99 that CreateHeaderFooter sets, show the area
// on no page.
bool istOnAllPagesGedeckt(uint8_t onall, int32_t page, int32_t y) {
    switch (onall) {
        case 0: return y == page;
        case 1: return true;
        case 2: return y > 0;
        case 3:
        case 5: return y % 2 == 1;
        case 4: return y % 2 == 0;
        case 6: return y % 2 == 0 && y > 0;
        default: return false;
    }
}

void WordDocument::NewField() { felder.emplace_back(); }

void WordDocument::NewPage(bool lines) {
    if (felder.empty()) {
        felder.emplace_back();  // the body defaults are the record's own
    } else {
        // Built as a separate object because push_back may move the elements, felder[0] among
        // them.
        TFeld copy;
        CopyAreaSettings(felder[0], copy);
        copy.seite = felder[0].seite;
        felder.push_back(std::move(copy));
    }
    if (lines) felder.back().zeilen.push_back(TEinezeile{});
}

// Appends six areas, a header and then its footer in each of three pairs, all starting as copies
// of area 0's settings. Only the third pair shows at once, on all pages.
void WordDocument::CreateHeaderFooter() {
    for (int pair = 0; pair < 3; ++pair) {
        for (int footer = 0; footer < 2; ++footer) {
            NewPage(true);
            TFeld& f = felder.back();
            f.feldtyp = footer ? kFooterArea : kHeaderArea;
            // As the right edge is measured from the page's right, 0 and 0 span the full page
            // width.
            f.boxleft = 0, f.boxright = 0;
            f.randlinks = 25, f.randrechts = 25;
            f.rightfromright = 1;
            if (footer) {
                // Both edges count from the page bottom, so the footer box is 24.5 mm high.
                f.boxtop = 24.5, f.boxbottom = 0;
                f.randoben = 0, f.randunten = 11;
                f.topfrombottom = 1, f.bottomfrombottom = 1;
            } else {
                f.boxtop = 0, f.boxbottom = 24.5;
                f.randoben = 11, f.randunten = 0;
                f.topfrombottom = 0, f.bottomfrombottom = 0;
            }
            f.onall = pair < 2 ? 99 : 1;
        }
    }
}

// Removes an area and renumbers whatever refers to areas by index. Its neighbours are not joined:
// the chain ends before the gap and a new one starts after it.
void WordDocument::DeleteField(int32_t f) {
    if (f < 0 || static_cast<size_t>(f) >= felder.size()) return;
    const TFeld& gone = felder[static_cast<size_t>(f)];
    // The links are cut before the erase, while the indexes still hold and the reference is valid.
    if (gone.vorgaenger >= 0 && static_cast<size_t>(gone.vorgaenger) < felder.size())
        felder[static_cast<size_t>(gone.vorgaenger)].nachfolger = -1;
    if (gone.nachfolger >= 0 && static_cast<size_t>(gone.nachfolger) < felder.size())
        felder[static_cast<size_t>(gone.nachfolger)].vorgaenger = -1;
    felder.erase(felder.begin() + f);
    // Later areas moved down by one: after removing area 2, a link to 5 becomes 4.
    for (TFeld& other : felder) {
        if (other.vorgaenger > f) --other.vorgaenger;
        if (other.nachfolger > f) --other.nachfolger;
    }
    // The cursor is corrected before the second position, which takes over the cursor's place when
    // its own area is gone.
    if (cfeld > f) --cfeld;
    else if (cfeld == f) cfeld = 0, czeile = 0, cchar = 0;
    if (mfeld > f) --mfeld;
    else if (mfeld == f) mfeld = cfeld, mzeile = czeile, mchar = cchar;
}

void WordDocument::FreeFields() {
    felder.clear();
    // clear keeps the capacity; this asks for the memory back.
    felder.shrink_to_fit();
}

int32_t WordDocument::GetFieldofPage(int32_t page) const {
    // Searched from the end, so the last body area of the page wins. The 0 returned for no match
    // looks the same as a hit on area 0.
    for (size_t i = felder.size(); i-- > 0;)
        if (felder[i].feldtyp == kBodyArea && felder[i].seite == page) return static_cast<int32_t>(i);
    return 0;
}

// An empty document still counts as one page.
int32_t WordDocument::GetAnzPages() const {
    int32_t m = 0;
    for (const TFeld& f : felder) m = std::max(m, f.seite);
    return m + 1;
}

void WordDocument::GoToLine(int32_t& f, int32_t& z) const {
    auto valid = [this](int32_t i) { return i >= 0 && static_cast<size_t>(i) < felder.size(); };
    if (!valid(f)) return;
    // A chain visits each area once; the step limit only guards a cycle in a model from outside.
    size_t steps = felder.size();
    while (z < 0 && valid(felder[static_cast<size_t>(f)].vorgaenger) && steps-- > 0) {
        f = felder[static_cast<size_t>(f)].vorgaenger;
        z += felder[static_cast<size_t>(f)].anzzeilen();
    }
    steps = felder.size();
    while (z > felder[static_cast<size_t>(f)].anzzeilen() - 1 && valid(felder[static_cast<size_t>(f)].nachfolger) &&
           steps-- > 0) {
        z -= felder[static_cast<size_t>(f)].anzzeilen();
        f = felder[static_cast<size_t>(f)].nachfolger;
    }
}

void WordDocument::SetAllDirtyFlags() {
    for (TFeld& f : felder)
        for (size_t z = 0; z < f.zeilen.size(); ++z) f.zeilen[z].dirty = true;
}

void WordDocument::ClearAllDirtyFlags() {
    for (TFeld& f : felder)
        for (size_t z = 0; z < f.zeilen.size(); ++z) f.zeilen[z].dirty = false;
}

bool WordDocument::StartsParagraph(int32_t f, int32_t z) const {
    const TEinezeile& line = felder[static_cast<size_t>(f)].zeilen[static_cast<size_t>(z)];
    if (line.tabletop) return true;
    // Steps back tablecols lines, possibly into an earlier area of the chain.
    int32_t pf = f, pz = z - line.tablecols;
    GoToLine(pf, pz);
    // With no line before it, the line starts a paragraph.
    if (pz < 0 || pz >= felder[static_cast<size_t>(pf)].anzzeilen()) return true;
    const TEinezeile& prev = felder[static_cast<size_t>(pf)].zeilen[static_cast<size_t>(pz)];
    return prev.breakkind == 1 || prev.breakkind == 3 || prev.tablebottom;
}

double WordDocument::LayoutPageWidthMm() const {
    // Printer dots are first cut to whole screen pixels: 4960 dots at 600 dpi are 793.6 pixels at
    // 96 dpi, counted as 793.
    return Trunc(static_cast<double>(printerpagewidth) * screendpi / printerdpi) / static_cast<double>(screendpi) *
           kMmPerInch;
}

double WordDocument::LayoutPageHeightMm() const {
    return Trunc(static_cast<double>(printerpageheight) * screendpi / printerdpi) / static_cast<double>(screendpi) *
           kMmPerInch;
}

double WordDocument::TextWidthMm(const TFeld& feld) const {
    // On a 210 mm page, a header with both edges at 0 and margins of 25 leaves 160 mm.
    const double right = feld.rightfromright ? LayoutPageWidthMm() - feld.boxright : feld.boxright;
    return right - feld.boxleft - feld.randlinks - feld.randrechts;
}

// Three cases: both edges from the top, both from the bottom, or one from each, where the page
// height is needed. Unlike the width, the inner margins are not taken off.
double WordDocument::AvailableHeightMm(const TFeld& feld) const {
    if (!feld.bottomfrombottom) return feld.boxbottom - feld.boxtop;
    if (feld.topfrombottom) return feld.boxtop - feld.boxbottom;
    return LayoutPageHeightMm() - feld.boxbottom - feld.boxtop;
}

}  // namespace halvora::word
