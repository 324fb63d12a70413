// New picture records and their release.
#include "model/picture_record.h"

#include "model/document_state.h"

namespace halvora {

uint32_t AddPictureRecord(PictureState& pictures) {
    TBild* b = pictures.bilder.Add();
    b->matrix = kIdentityMatrix;
    b->earlychange = 1;
    return pictures.bilder.count - 1;
}

uint32_t AddPictureRecord(DocumentState& doc) { return AddPictureRecord(doc.pictures); }

void DestBild(TBild& bild) {
    bild.toincludename.clear();
    FreeDib(bild.di);
    std::vector<uint8_t>().swap(bild.formpoi);
    bild.formlen = 0;
    std::vector<uint8_t>().swap(bild.rpal);
    std::vector<uint8_t>().swap(bild.jbig2globalsbuf);
    bild.picpages.Clear();
    bild.rres.Clear();
    ClearTextList(bild.texte);
    if (bild.ocposssetted) bild.ocprops.ocgs.Clear();
}

void PictureState::Clear() {
    for (TBild& b : bilder) DestBild(b);
    bilder.Clear();
}

}  // namespace halvora
