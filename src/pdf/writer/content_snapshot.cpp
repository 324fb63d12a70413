// Taking and restoring the pages' content around a regenerating save.
#include "pdf/writer/content_snapshot.h"

#include "model/document_state.h"
#include "pdf/content/interpreter.h"

namespace halvora {

SaveSwitchesKept::~SaveSwitchesKept() {
    in_.RewriteStreamLength = saved_.RewriteStreamLength;
    in_.createpdfa = saved_.createpdfa;
    in_.shrinkpdfnow = saved_.shrinkpdfnow;
    in_.saveascmykpictures = saved_.saveascmykpictures;
    in_.reducerate = saved_.reducerate;
    in_.limitpicwidth = saved_.limitpicwidth;
    in_.TrueColorPics = saved_.TrueColorPics;
    in_.PalettePics = saved_.PalettePics;
    in_.BWList = saved_.BWList;
    in_.dibsettings = saved_.dibsettings;
    in_.notrealsave = saved_.notrealsave;
}

ContentSnapshot::ContentSnapshot(const DocumentState& doc)
    : contentchanged_(doc.saveinputs.contentchanged), modified_(doc.flags.modifieddocument) {
    pages_.reserve(doc.pages.count);
    for (const TPageRec& p : doc.pages)
        pages_.push_back({p.content, p.contentlen, p.loaded, p.contentpending, p.contentdecoded, p.contentchanged});
    picturesChanged_.reserve(doc.pictures.bilder.count);
    for (const TBild& b : doc.pictures.bilder) picturesChanged_.push_back(b.changed);
}

void ContentSnapshot::Restore(DocumentState& doc) {
    deinterpretall(doc);
    for (uint32_t i = 0; i < doc.pages.count && i < pages_.size(); ++i) {
        TPageRec& p = doc.pages[i];
        Page& s = pages_[i];
        p.content = std::move(s.content);
        p.contentlen = s.contentlen;
        p.loaded = s.loaded;
        p.contentpending = s.contentpending;
        p.contentdecoded = s.contentdecoded;
        p.contentchanged = s.contentchanged;
    }
    for (uint32_t i = 0; i < doc.pictures.bilder.count && i < picturesChanged_.size(); ++i)
        doc.pictures.bilder[i].changed = picturesChanged_[i];
    doc.saveinputs.contentchanged = contentchanged_;
    doc.flags.modifieddocument = modified_;
}

}  // namespace halvora
