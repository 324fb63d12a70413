// New picture records and their release.
#include "model/picture_record.h"

#include "model/document_state.h"

namespace halvora {

namespace {

// Nearly every picture is used by one page or a few: a list that grows by the general step of 100
// took a block of 4 KB for each picture, which a file of hundreds of pictures paid in page faults.
constexpr uint32_t kPicPagesStep = 4;

}  // namespace

uint32_t AddPictureRecord(PictureState& pictures) {
    TBild* b = pictures.bilder.Add();
    b->matrix = kIdentityMatrix;
    b->earlychange = 1;
    b->picpages.buffersize = kPicPagesStep;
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
