// The picture records of the open document: one TBild per image or form XObject (and per soft
// mask made for a picture), in the list bilder. A record holds where its dictionary and stream
// are, what the dictionary said, and later the decoded bitmap or form content.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"
#include "model/optional_content_property.h"
#include "model/resource_page_entry.h"
#include "platform/dib/dib.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// One placement of a form on a page, written by the object painter: the index of the placing
// object in the object list and its rectangle in pixels.
struct TRresEntry {
    int32_t objindex = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Image filter codes (filter).
inline constexpr int32_t kPicFilterNone = 0;
inline constexpr int32_t kPicFilterDCT = 1;
inline constexpr int32_t kPicFilterFlate = 2;
inline constexpr int32_t kPicFilterCCITT = 3;
inline constexpr int32_t kPicFilterLZW = 4;
inline constexpr int32_t kPicFilterRunLength = 5;
inline constexpr int32_t kPicFilterJPX = 6;
inline constexpr int32_t kPicFilterJBIG2 = 7;

// Positions are byte offsets into the file buffer. A new record comes from NewPictureRecord.
struct TBild {
    TProperty ocprops;  // the /OC membership; its pos is ocpos
    std::u16string toincludename;  // resource name a picture added by editing is written under
    bool isnotfirstinterpet = false;
    bool ocposssetted = false;
    bool smaskisnormalmask = false;  // the mask fields describe a stencil /Mask stream
    bool isalreadyreaded = false;
    bool isrenamedfromXObject = false;
    bool indexisseparationcolor = false;
    bool decodeparamsssetted = false;
    bool smaskinterpreted = false;
    bool smasksetted = false;
    bool bildisasmask = false;
    bool isgroupobject = false;
    bool interpreted = false;  // dictionary read and form names replaced
    bool donotdeletewhendeletepage = false;
    bool EncodedByteAlign = false;
    bool separationcolor = false;
    bool imagemask = false;
    bool labcolor = false;
    int32_t smask = 0;  // 1-based index in bilder of the mask record, 0 none
    TBox bbox{};
    uint32_t sepcol = 0;
    int32_t compressmode = 0;
    int32_t ocpos = 0;
    int32_t indexisseparationcolornrs = 0;
    int32_t decodeparamspos = 0;
    int32_t smaskobj = 0, smaskgen = 0;
    int32_t smaskpos = 0;
    int32_t earlychange = 1;
    int32_t FarbMODE = 0;
    int32_t prebits = 0, precolumns = 0, precolors = 0, predictor = 0;
    int32_t obj = 0, gen = 0;  // 0 when not an indirect object
    int32_t rpallen = 0, pallen = 0;
    int32_t indexcount = 0;
    int32_t ikind = 0;
    int32_t colorspacepos = 0;
    int32_t filter = kPicFilterNone;  // code of the last filter name
    int32_t len = 0;
    int32_t width = 0, height = 0, bpp = 0;
    int32_t pos = 0;   // the dictionary (after "obj"); identifies the XObject
    int32_t pos2 = 0;  // right after the dictionary, where "stream" follows
    bool invertccittreadnew = false;
    bool decodeinvert = false;
    bool changed = false;
    bool invertccitt = false;
    bool pallensetted = false, palfiltersetted = false;
    bool readcolorspace = false;
    // A colour space no reader knows, by its name: the picture is left out (once reported).
    std::string unknowncolorspace;
    bool unknowncolorspacereported = false;
    bool toincludeonlyref = false;
    bool toinclude = false;
    bool filterssetted = false;
    bool isimage = false;
    std::vector<std::string> palfilters;
    std::vector<std::string> filters;  // every filter name of the stream, in order
    int32_t mina = -128, maxa = 127, minb = -128, maxb = 127;
    bool istransparent = false;
    std::array<int32_t, 8> transmask{};
    int32_t transmaskvalues = 0;
    bool isform = false;
    TMatrixx matrix = kIdentityMatrix;
    bool fressetted = false;
    int32_t frespos = 0;
    std::vector<uint8_t> formpoi;  // decoded, wrapped form content
    int32_t formlen = 0;
    TDynaArray<ttext> texte;       // the form's objects, filled by the interpreter
    int32_t fontpos = 0, objpos = 0, colorpos = 0, shadpos = 0, pattpos = 0, extgpos = 0;
    bool fontsetted = false, objsetted = false, colorsetted = false;
    bool shadsetted = false, pattsetted = false, extgsetted = false;
    dib di;
    TDynaArray<TPicPage> picpages;  // the pages that use the XObject, under which names
    std::vector<uint8_t> rpal;
    int32_t CCITTkparam = 0;
    int32_t jbig2globalspos = 0, jbig2globalslen = 0;
    bool jbig2globalssetted = false, jbig2globalslensetted = false;
    std::vector<uint8_t> jbig2globalsbuf;
    // Not bound to a cursor variable: records move when the list grows.
    TDynaArray<TRresEntry> rres;
};

// The document's picture list and the switches of picture reading.
struct PictureState {
    PictureState() = default;
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;

    TBild* abild = nullptr;
    TDynaArray<TBild> bilder{&abild};
    // "Read in pictures": form XObjects are decoded while the file opens.
    bool ReadPicsCheck = true;

    // Releases every record (DestBild) and empties the list.
    void Clear();
};

// Appends a record with the values of a new picture (identity matrix, early change 1, empty
// lists) and makes it current. Returns its 0-based index.
uint32_t AddPictureRecord(DocumentState& doc);
uint32_t AddPictureRecord(PictureState& pictures);

// Frees what the record owns; the record stays in the list.
void DestBild(TBild& bild);

}  // namespace halvora
