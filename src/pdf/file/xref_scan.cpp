// The rebuild of the cross-reference table from the object headers found in the whole file, for
// tables that do not fit the bytes. One pass over the raw words keeps it linear in the file size.
#include "pdf/file/xref_table.h"

#include "model/document_state.h"

#include <string>
#include <utility>

namespace halvora {

namespace {

// A raw word and where it starts.
struct Word {
    std::string text;
    int32_t start = 0;
};

// Records the header "n g obj" whose number word is `number` and generation word `generation`.
void NoteHeader(XRefState& x, const Word& number, const Word& generation, bool uselastfoundobject) {
    int32_t n = 0;
    if (!TokenToInt(number.text, n) || n < 1 || n > kMaxObjectNumber) return;
    x.Grow(int64_t(n) + 1);
    TXRefEntry& e = x.objs[static_cast<size_t>(n)];
    if (e.kind == 2 || e.freed) return;
    // The table was emptied of in-use marks before the scan, so an entry in use was found by this
    // scan: keep it unless the last header is to win.
    if (e.inuse && !uselastfoundobject) return;
    int32_t g = 0;
    if (!TokenToInt(generation.text, g)) g = 0;
    e.offset = number.start;
    e.generation = g;
    e.inuse = true;
}

// Drops entries whose header position does not begin with their own number.
void VerifyFoundHeaders(FileBuffer& fb, XRefState& x) {
    for (int32_t i = x.Next(1); i < x.aobs(); i = x.Next(i + 1)) {
        TXRefEntry& e = x.objs[static_cast<size_t>(i)];
        if (!e.inuse || e.kind == 2) continue;
        if (e.offset < 0 || e.offset >= fb.flen) {
            e.inuse = false;
            e.offset = 0;
            continue;
        }
        fb.SetLexPos(e.offset);
        int32_t n = 0;
        if (TokenToInt(fb.ReadToken(), n) && n != i) {
            e.inuse = false;
            e.offset = 0;
        }
    }
}

}  // namespace

void ScanneGanzeDatei(DocumentState& doc, bool uselastfoundobject) {
    XRefState& x = doc.xref;
    if (x.alreadyscanned || x.complete) return;
    x.alreadyscanned = true;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();

    for (TXRefEntry& e : x.objs) {
        if (e.kind != 2) e.inuse = false;
    }

    Word twoBack, oneBack;
    fb.SetLexPos(0);
    while (fb.GetLexPos() < fb.flen) {
        Word w;
        w.start = fb.GetLexPos();
        w.text = fb.ReadRawWord();
        if (w.text == "obj") NoteHeader(x, twoBack, oneBack, uselastfoundobject);
        twoBack = std::move(oneBack);
        oneBack = std::move(w);
    }

    VerifyFoundHeaders(fb, x);
    fb.SetLexPos(saved);
    doc.parse.er = false;
}

}  // namespace halvora
