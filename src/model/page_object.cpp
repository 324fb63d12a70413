// Copying and releasing page object records.
#include "model/page_object.h"

namespace halvora {

// The two unique_ptr members make ttext move-only, so the copy is built member by member. A member
// added to ttext must be added here too, or copies silently keep its default value.
ttext CopyPageObject(const ttext& source) {
    ttext copy;
    copy.objtyp = source.objtyp;
    // A null sub-record stays null in the copy, so TfSize still gives 0 for it.
    if (source.textobj) copy.textobj = std::make_unique<ttextobj>(*source.textobj);
    if (source.rare) copy.rare = std::make_unique<ttextrare>(*source.rare);
    // Only raises the text block's reference count; the text is never changed in place, so sharing
    // it is enough.
    copy.textcommand = source.textcommand;
    copy.fsize = source.fsize;
    copy.xp = source.xp;
    copy.yp = source.yp;
    copy.hoch = source.hoch;
    copy.fontnr = source.fontnr;
    copy.streampos = source.streampos;
    copy.streamend = source.streamend;
    copy.streamend2 = source.streamend2;
    copy.page = source.page;
    copy.fsizeisnegativ = source.fsizeisnegativ;
    copy.selected = source.selected;
    copy.deletethis = source.deletethis;
    copy.highlighted = source.highlighted;
    copy.issh = source.issh;
    copy.inverted = source.inverted;
    copy.candeleteasvector = source.candeleteasvector;
    copy.restoreclippath = source.restoreclippath;
    copy.saveclippath = source.saveclippath;
    copy.stroke = source.stroke;
    copy.fill = source.fill;
    copy.setclip = source.setclip;
    copy.bildnr = source.bildnr;
    copy.alpha = source.alpha;
    copy.xw = source.xw;
    copy.yh = source.yh;
    copy.matrix0 = source.matrix0;
    // Unlike the command text, the points get a block of their own, cut to the path's size, since
    // they can be written through data().
    copy.path = source.path;
    copy.col1 = source.col1;
    copy.col2 = source.col2;
    copy.imask = source.imask;
    copy.smode = source.smode;
    copy.gstate = source.gstate;
    return copy;
}

void ClearTextList(TDynaArray<ttext>& texte) { texte.Clear(); }

}  // namespace halvora
