// The headless preview pass (see word_preview.h).
#include "tools/word/word_preview.h"

#include "tools/word/word_units.h"

namespace halvora::word {

namespace {

constexpr int32_t kPageMargin = 16;

void RenewAnchors(WordDocument& doc) {
    for (TFeld& frame : doc.felder) {
        if (frame.feldtyp <= kFooterArea || frame.ankerdist == -1) continue;
        if (frame.ankerfeld < 0 || static_cast<size_t>(frame.ankerfeld) >= doc.felder.size()) continue;
        LineList& lines = doc.felder[static_cast<size_t>(frame.ankerfeld)].zeilen;
        if (frame.ankerzeile < 0 || static_cast<size_t>(frame.ankerzeile) >= lines.size()) continue;
        TEinezeile& line = lines[static_cast<size_t>(frame.ankerzeile)];
        // A frame placed on the page keeps its place there, whichever line now anchors it.
        frame.offsetx = frame.pagex ? frame.boxleft : frame.ankerdx;
        frame.offsety = frame.pagey ? frame.boxtop : frame.ankerdy;
        if (line.Anker == 0) {
            line.Anker = doc.getFreeAnkerID();
        }
        frame.ankerid = line.Anker;
    }
}

bool HasFramesOrJumps(const WordDocument& doc) {
    for (const TFeld& f : doc.felder) {
        if (f.feldtyp > kFooterArea) return true;
        for (size_t z = 0; z < f.zeilen.size(); ++z)
            for (const Teinzeichen& ch : f.zeilen[z].zeichen)
                if (ch.preaddcx != 0) return true;
    }
    return false;
}

}  // namespace

PreviewSizes PreviewSizesOf(const WordDocument& doc, int32_t dpi, double zoom) {
    const PageGeometry g = PreviewGeometry(doc, dpi, zoom, kPageMargin, kPageMargin);
    PreviewSizes s;
    s.pw = g.pw, s.ph = g.ph;
    s.boxwidth = g.pw + 36;
    s.boxheight = (g.ph + 21) * (doc.GetAnzPages() - 1) + g.ph + 36;
    return s;
}

int PreviewPass(WordDocument& doc, WordSurface& surface, int32_t dpi) {
    int rounds = 0;
    if (doc.needRefreshTableWidths) {
        // While the flag is set every area is drawn on every page, so the first page brings
        // every table's cell widths into millimetres.
        ++rounds;
        DrawPage(doc, surface, 0, PreviewGeometry(doc, dpi, doc.zoom, kPageMargin, kPageMargin));
        doc.needRefreshTableWidths = false;
        doc.CompleteRefresh();
    }
    while (rounds < kMaxPreviewRounds) {
        // Without frames no text flows around anything and no anchor is found: a drawing would
        // change nothing unless characters still carry jumps from frames since removed.
        if (!HasFramesOrJumps(doc)) break;
        ++rounds;
        const PageGeometry g = PreviewGeometry(doc, dpi, doc.zoom, kPageMargin, kPageMargin);
        for (TFeld& f : doc.felder) f.ankerdist = -1;
        PreviewFindings findings;
        for (int32_t page = 0; page < doc.GetAnzPages(); ++page) DrawPage(doc, surface, page, g, &findings);
        if (!findings.relayout) {
            RenewAnchors(doc);
            break;
        }
        doc.MakeSoftEnters();
    }
    return rounds;
}

}  // namespace halvora::word
