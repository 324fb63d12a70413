// Field texts, footnote and anchor look-ups, text flowing around frames, and the picture list.
#include "tools/word/word_document.h"

#include "tools/word/word_units.h"

#include <cmath>

namespace halvora::word {

namespace {

// to_string yields ASCII digits and perhaps a minus, so widening char by char is exact.
std::u16string Decimal(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// substr clamps its length, so a text shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The file-name part of a path.
std::u16string_view FilePart(std::u16string_view path) {
    const size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Brings the text of each field character up to date, walking the areas in list order.
// MakeSoftEnters calls it before any line is broken, because a new text can change a character's
// width and with it the line breaks.
void WordDocument::FelderAktuallisieren() {
    int32_t autonumber = 0;
    const TMyFont canvasfont = DefaultFont();
    const FontFace face = SelFont(canvasfont);
    const int32_t em = EmPixels(printerdpi, canvasfont.Size, 100);
    for (TFeld& feld : felder) {
        for (size_t z = 0; z < feld.zeilen.size(); ++z) {
            for (Teinzeichen& ch : feld.zeilen[z].zeichen) {
                if (ch.typ != kCharField) continue;
                if (!ch.field) ch.field.emplace();
                const std::u16string& formel = ch.field->feldformel;
                std::u16string text;
                if (formel == u"page") {
                    // Room for the widest page number this area can show; the drawing puts in the real one.
                    int32_t widest = -1;
                    // Tries 1 to seite + 1 in the default font at printer resolution; with seite
                    // 11 that is 1 to 12. The strict comparison keeps the first of equally wide
                    // numbers, so with equal digit widths 10 is stored.
                    for (int32_t n = 1; n <= feld.seite + 1; ++n) {
                        const int32_t w = metrics_->TextWidth(face, em, Decimal(n));
                        if (w > widest) widest = w, text = Decimal(n);
                    }
                } else if (formel == u"pagecount") {
                    text = Decimal(GetAnzPages());
                } else if (formel == u"autonumber") {
                    // The counter is shared by all areas of one run, so numbers start at 1 and
                    // follow the order of the area list, not the position on the page.
                    text = Decimal(++autonumber);
                } else if (formel == u"file") {
                    text = std::u16string(FilePart(caption));
                } else if (formel == u"filepath") {
                    text = caption;
                } else if (formel == u"dbase" || formel == u"dbasepath" || formel == u"dset" ||
                           StartsWith(formel, u"datetime") || StartsWith(formel, u"userinf")) {
                    text.clear();
                } else if (formel == u"dsetcount") {
                    text = u"{number of records}";
                } else if (StartsWith(formel, u"dbfield")) {
                    // Cuts off the seven letters of the prefix: dbfield3 becomes {data field 3}.
                    text = u"{data field " + formel.substr(7) + u"}";
                } else if (StartsWith(formel, u"docinf") && formel.size() > 6 && formel[6] >= u'1' && formel[6] <= u'8') {
                    // The seventh character picks the property: docinf1 reads entry 0, docinf8
                    // entry 7. The size test has to come before the index.
                    text = DokumentProps[static_cast<size_t>(formel[6] - u'1')];
                } else {
                    // An unknown formula keeps the content it already has.
                    continue;
                }
                // Unchanged text skips the rendering. The test compares with the text before an
                // empty one is replaced by a blank.
                if (text == ch.field->feldinhalt) continue;
                if (text.empty()) text = u" ";
                ch.field->feldinhalt = text;
                RenderChar(ch, false, text);
            }
        }
    }
}

// Searches from the back, so the last matching footer area wins if several carry the same footnote
// number. Gives -1 when there is none.
int32_t WordDocument::GetFootNoteField(int32_t fn) const {
    for (size_t i = felder.size(); i-- > 0;)
        if (felder[i].feldtyp == kFooterArea && felder[i].fussnote == fn) return static_cast<int32_t>(i);
    return -1;
}

// A negative startf begins at 0 and one past the end gives -1, so a caller can go on from the last
// result plus 1 to find further frames with the same id.
int32_t WordDocument::getfieldWithAnkerID(int32_t startf, int32_t id) const {
    for (size_t i = static_cast<size_t>(std::max(startf, 0)); i < felder.size(); ++i)
        if (felder[i].feldtyp > kFooterArea && felder[i].verankert && felder[i].ankerid == id) return static_cast<int32_t>(i);
    return -1;
}

// Finds an id from 100 up that no anchored frame uses. One pass is not enough because the ids come
// in any order: with 101 then 100, the first pass ends at 101, the second at 102, and the third
// changes nothing and returns 102.
int32_t WordDocument::getFreeAnkerID() const {
    int32_t candidate = 100;
    for (;;) {
        const int32_t before = candidate;
        for (const TFeld& f : felder)
            if (f.feldtyp > kFooterArea && f.verankert && f.ankerid == candidate) ++candidate;
        if (candidate == before) return candidate;
    }
}

// The indices come out ascending and stay valid while no area is added or removed. The second
// iscolladingwithfield takes such a list.
std::vector<int32_t> WordDocument::FramesOnPage(int32_t page0) const {
    std::vector<int32_t> frames;
    for (size_t i = 0; i < felder.size(); ++i)
        if (felder[i].feldtyp > kFooterArea && istOnAllPagesGedeckt(felder[i].onall, felder[i].seite, page0))
            frames.push_back(static_cast<int32_t>(i));
    return frames;
}

// Builds the frame list on each call; a caller testing many lines of one page can build it once
// and pass it to the overload below.
bool WordDocument::iscolladingwithfield(int32_t page0, int32_t pw, int32_t ph, int32_t dpi0, double& x, double y, double w,
                                        double h, int32_t tf, int32_t tz, double ccx, double ccy, bool firstabsline,
                                        bool onlyanker) {
    const std::vector<int32_t> frames = FramesOnPage(page0);
    return iscolladingwithfield(frames, page0, pw, ph, dpi0, x, y, w, h, tf, tz, ccx, ccy, firstabsline, onlyanker);
}

// Does two jobs for one line: notes it as the anchor of frames it is nearest to, and pushes x to
// the right of frames that text flows around. pw and ph are in units of dpi0, the line's position
// and size in millimetres; x is both input and result.
bool WordDocument::iscolladingwithfield(std::span<const int32_t> frames, int32_t page0, int32_t pw, int32_t ph, int32_t dpi0,
                                        double& x, double y, double w, double h, int32_t tf, int32_t tz, double ccx,
                                        double ccy, bool firstabsline, bool onlyanker) {
    bool moved = false;
    // For example, 720 units at 72 per inch are 10 inches, or 254 mm.
    const double pwmm = pw / static_cast<double>(dpi0) * kMmPerInch;
    const double phmm = ph / static_cast<double>(dpi0) * kMmPerInch;
    // Lines outside the body leave this pointer null: they can still be moved aside but do not
    // become anchors.
    const bool bodyline = tf >= 0 && static_cast<size_t>(tf) < felder.size() && felder[static_cast<size_t>(tf)].feldtyp == kBodyArea;
    const TEinezeile* line = bodyline && tz >= 0 && tz < felder[static_cast<size_t>(tf)].anzzeilen()
                                 ? &felder[static_cast<size_t>(tf)].zeilen[static_cast<size_t>(tz)]
                                 : nullptr;
    for (const int32_t k : frames) {
        // The list comes from the caller, so stale indices and frames that do not show on this
        // page are passed over here.
        if (k < 0 || static_cast<size_t>(k) >= felder.size()) continue;
        TFeld& frame = felder[static_cast<size_t>(k)];
        if (frame.feldtyp <= kFooterArea || !istOnAllPagesGedeckt(frame.onall, frame.seite, page0)) continue;
        const double left = frame.boxleft;
        // The top counts from the paper's lower edge if both flags are set; topfrombottom alone
        // has no effect. On 297 mm paper a boxtop of 100 then lies at 197.
        const double top = frame.topfrombottom && frame.bottomfrombottom ? phmm - frame.boxtop : frame.boxtop;
        const double right = frame.rightfromright ? pwmm - frame.boxright : frame.boxright;
        const double bottom = frame.bottomfrombottom ? phmm - frame.boxbottom : frame.boxbottom;
        if (line && frame.verankert && ((!line->tablemiddle && firstabsline) || line->tabletop)) {
            // Measured from the line's lower right corner to the frame's upper left. x may already
            // have been shifted by an earlier frame in the list.
            const double d = std::hypot(x + w - left, y + h - top);
            // -1 stands for no candidate yet. The distance stays in the frame between calls, so
            // over a series of lines the nearest one remains, and the earlier one on a tie.
            if (frame.ankerdist == -1 || d < frame.ankerdist) {
                frame.ankerdist = d;
                frame.ankerfeld = tf, frame.ankerzeile = tz;
                frame.ankerdx = left - ccx, frame.ankerdy = top - ccy;
            }
        }
        if (!frame.umfliessen || onlyanker) continue;
        // umflussart 1 drops both horizontal tests, 2 the left one and 3 the right one. Text from
        // 20 to 70 beside a frame starting at 100 with a gap of 5 misses it, as 70 is less than
        // 95, but counts as a hit with 1 or 2.
        const bool leftok = frame.umflussart == 1 || frame.umflussart == 2 || x + w >= left - frame.abstandx;
        const bool rightok = frame.umflussart == 1 || frame.umflussart == 3 || x <= right + frame.abstandx;
        // Touching edges count as a hit, so the returned x still matches the same frame if it is
        // tested again.
        if (leftok && y + h >= top - frame.abstandy && rightok && y <= bottom + frame.abstandy) {
            // Frames later in the list are tested with the shifted x, earlier ones are not tested
            // again; the result therefore depends on the list order.
            x = right + frame.abstandx;
            moved = true;
        }
    }
    return moved;
}

void WordDocument::FreeBilderListe() {
    Bilder.clear();
    Bilder.shrink_to_fit();
}

// Empties the entry but keeps its place, because picture characters refer to pictures by index and
// removing it would shift those behind it.
void WordDocument::FreeBildInListe(int32_t nr) {
    if (nr < 0 || static_cast<size_t>(nr) >= Bilder.size()) return;
    Bilder[static_cast<size_t>(nr)].Release();
}

// Marks each picture that some character in any area still shows, then releases the rest. An index
// past the end of the list is ignored.
void WordDocument::FreeBildInListeIfNotNeeded() {
    std::vector<bool> used(Bilder.size(), false);
    for (const TFeld& f : felder)
        for (size_t z = 0; z < f.zeilen.size(); ++z)
            for (const Teinzeichen& ch : f.zeilen[z].zeichen)
                if (ch.typ == kCharPicture && ch.bildindex < used.size()) used[ch.bildindex] = true;
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i]) FreeBildInListe(static_cast<int32_t>(i));
}

}  // namespace halvora::word
