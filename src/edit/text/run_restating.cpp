/*
 * Splices PDF operators into the stored page content on both sides of one run, leaving the bytes
 * of the run as they are. RunFontName supplies a resource name that can be passed as the font to
 * RestateTextRun, which builds both insertions from the run's record. The offsets in that record
 * describe the content before the splice, so they no longer fit once it is stored.
 */
#include "edit/text/run_restating.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/text_position.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "foundation/utf.h"

namespace halvora {

namespace {

std::string N(double v) { return FloatToStrFixed18(static_cast<float>(v)); }

}  // namespace

std::string RunFontName(const DocumentState& doc, const ttext& t, int32_t n, bool lastuse) {
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return "/Arial";
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    std::u16string name = f.resname;
    if (!f.newfont) {
        // The stored pages count from 0, so n = 3 matches an entry of 2; without a match the name
        // stays resname.
        for (uint32_t i = 0; i < f.resnames.count && i < f.respages.count; ++i) {
            if (f.respages[i] != n - 1) continue;
            name = f.resnames[i];
            if (!lastuse) break;
        }
    }
    return Utf16ToLatin1(name);
}

int32_t RestateTextRun(DocumentState& doc, const ttext& t, const std::string& stateline, const std::string& font,
                       float size) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n, false);
    if (page == nullptr || !t.textobj || t.page != n) return -1;
    const ttextobj& o = *t.textobj;
    const TMatrixx& m = t.matrix0;
    const float start = RunStart(t);
    // ET comes first because q may not stand inside a text object. The origin moves along the
    // baseline: start 10 with matrix 2 0 0 2 100 50 gives 120 50.
    const std::string prefix = " ET q BT " + N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " +
                               N(start * m[0] + m[4]) + " " + N(start * m[1] + m[5]) + " Tm\r" + N(o.charspacing) +
                               " Tc\r" + N(o.wordspacing) + " Tw\r" + N(o.hscaling) + " Tz\r0 TL\r" + stateline + "\r" +
                               font + " " + N(size) + " Tf\r";
    // Q does not bring back the text matrix, so Tm sets the old line start again, which later
    // relative moves count from, and the empty TJ advances by the jump alone.
    const std::string suffix = " ET Q BT " + N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " + N(m[4]) +
                               " " + N(m[5]) + " Tm\r[()" + N(RestoreJump(t)) + "]TJ\r";
    const std::span<const uint8_t> old = PageContent(*page);
    if (t.streampos < 0 || t.streamend2 < t.streampos || static_cast<size_t>(t.streamend2) > old.size()) return -1;
    StoreContent(*page, WithInsertions(old, {{t.streampos, 0, prefix}, {t.streamend2, 1, suffix}}));
    return static_cast<int32_t>(prefix.size());
}

}  // namespace halvora
