// The XObject directory: the pages' /XObject entries collected into the picture list, each
// record's stream dictionary read, form XObjects decoded and their resources merged.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPageRec;
struct TBild;

// Adds the page's /XObject entries (0-based pageindex) to bilder: a record whose pos is the
// entry's object position gains the page and name, any other entry a new record. Sets
// page.xobjectinsertpos.
void CollectPageXObjects(DocumentState& doc, TPageRec& page, int32_t pageindex);

// Reads the stream dictionary of the current picture (abild) into the record.
void ReadInPicInfoDir(DocumentState& doc);
void ReadInPicInfoDir(DocumentState& doc, TBild& bild);

// Reads every record not read yet, decodes forms when "Read in pictures" is set, merges the
// forms' resources and renames the names in their content; repeats while the merging found new
// XObjects (at most kMaxMergePasses times). True when any pass found new XObjects.
inline constexpr int32_t kMaxMergePasses = 64;
bool LoadAllPictures(DocumentState& doc);

// The picture step of the opening, after the page resource pass: the graphics-state, property,
// pattern and shading readers and LoadAllPictures, then a mask record for every picture with a
// soft mask, repeated until the number of pictures stays.
void ReadPicturesAndSoftMasks(DocumentState& doc);

// Decodes the current picture (an image into di, a form into formpoi/formlen).
void LoadOnePicture(DocumentState& doc);
void LoadOnePicture(DocumentState& doc, TBild& bild);

}  // namespace halvora
