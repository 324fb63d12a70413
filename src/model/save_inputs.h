// What the document save reads besides the loaded file and the page records: the save options of
// the main window and the lists that editing commands fill (deleted annotations and fonts, pages
// whose content was regenerated, the clean-up and unused-resource results). Editing subsystems
// fill these lists; a save only reads them.
#pragma once

#include "platform/dib/dib_library.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace halvora {

struct SaveInputs {
    // The save tab: page mode item 0..6 (-1: no selection, the loaded mode stays), backups,
    // showing the saved file.
    int32_t PageModeCombo = -1;
    bool ShowPDFCheck = false;
    // Non-zero keeps the document's name and modified state after a save (saves to a temporary).
    int32_t notrealsave = 0;
    // Set for one save by the repair command: stream lengths are written from the data found.
    bool RewriteStreamLength = false;
    bool removeopenaction = false;  // page objects lose their /AA entries
    bool createpdfa = false;
    bool embedallfonts = false;
    bool removeallembeddedfonts = false;
    bool shrinkpdfnow = false;

    // Pictures: true-colour pictures written as CMYK; the shrink's reduction (reducerate percent
    // of the size when below 100, largest width and height maxpicwidth when limitpicwidth) and its
    // dialog lists (TrueColorPics 0 JPEG 2000, 1 JPEG; PalettePics 0 to true colour, 1 Flate;
    // BWList 0 JBIG2, 1 CCITT); the JPEG and JPEG 2000 qualities of the picture library.
    bool saveascmykpictures = false;
    int32_t reducerate = 100;
    bool limitpicwidth = false;
    int32_t maxpicwidth = 0;
    int32_t TrueColorPics = 0;
    int32_t PalettePics = 0;
    int32_t BWList = 0;
    DibSettings dibsettings = [] {
        DibSettings s;
        s.RestoreStandingQualities(15);
        return s;
    }();

    // Object numbers of annotations and appearances deleted by editing (dels), of fonts removed
    // from the document (todellist), and of the objects the clean-up reached (parsed).
    std::vector<int32_t> dels;
    std::vector<int32_t> todellist;
    std::set<int32_t> parsed;
    int32_t removedobjects = 0;
    // Resource names to keep; filled only by the command that removes unused resources.
    std::set<std::string> refnames;
    // Object numbers of the pages whose content was regenerated since opening (contentchanged):
    // the save writes a new content stream from the page's decoded content.
    std::set<int32_t> contentchanged;
};

}  // namespace halvora
