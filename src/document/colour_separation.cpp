#include "document/colour_separation.h"

#include "annotations/annotation_values.h"
#include "annotations/appearance_text.h"
#include "document/merge/document_merger.h"
#include "edit/objects/picture_maintenance.h"
#include "document/temp_document.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/page_regeneration.h"
#include "pdf/writer/plate_objects.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace halvora {

namespace {

constexpr char16_t kSeparationFailed[] = u"The colour separation could not be made; the document is as it was.";

enum class Plate { Cyan, Magenta, Yellow, Black };

bool& PlateFlag(ObjectEditState& e, Plate p) {
    switch (p) {
    case Plate::Cyan: return e.tocyan;
    case Plate::Magenta: return e.tomagenta;
    case Plate::Yellow: return e.toyellow;
    case Plate::Black: break;
    }
    return e.toblack;
}

// Sets one plate's flag for the time of its conversion.
class PlateConversion {
public:
    PlateConversion(DocumentState& doc, Plate p) : flag_(PlateFlag(doc.objectedit, p)) { flag_ = true; }
    ~PlateConversion() { flag_ = false; }
    PlateConversion(const PlateConversion&) = delete;
    PlateConversion& operator=(const PlateConversion&) = delete;

private:
    bool& flag_;
};

// The plate's grey of an RGB colour, as an RGB colour (red in the low byte).
uint32_t PlateGreyRgb(DocumentState& doc, int32_t plate, uint32_t rgb) {
    const auto g = static_cast<uint32_t>(std::lround(PlateGrey(doc, plate, rgb) * 255.0f));
    return g | (g << 8) | (g << 16);
}

// Annotations without an appearance stream are drawn by viewers from their colour entries (the
// border and interior colours, a widget's /MK colours, the text colour of /DA): these take the plate's grey, as the
// page's own fills do. One with an appearance keeps its entries; the appearance's content is
// turned into the plate when the save copies it.
void PlateAnnotationColours(DocumentState& doc) {
    const int32_t plate = PlateOfFlags(doc.objectedit);
    if (plate < 0) return;
    for (uint32_t k = 0; k < doc.pages.count; ++k) {
        for (TComment& c : doc.pages[k].comments) {
            if (c.apps.count > 0) continue;
            if (c.colorpresent) c.color = PlateGreyRgb(doc, plate, c.color);
            if (c.icolorpresent) c.icolor = PlateGreyRgb(doc, plate, c.icolor);
            if (c.bccolorsetted) c.bccolor = PlateGreyRgb(doc, plate, c.bccolor);
            if (c.bgcolorsetted) c.bgcolor = PlateGreyRgb(doc, plate, c.bgcolor);
            // Free text and fields are drawn with the text colour of their default appearance.
            if (!c.texts->dastring.empty()) {
                c.textcolor = PlateGreyRgb(doc, plate, DefaultAppearanceColour(doc, c.texts->dastring));
                c.texts.Edit().dastring = ReplaceDAColour(c.texts->dastring, c.textcolor);
            }
        }
    }
}

// The plates into their files, each converted from the document as it was. The plate's flag
// stays set for its save, which writes the shadings and patterns in the plate's grey.
bool WritePlates(DocumentState& doc, const std::string& copy, const std::array<TempFile, 4>& plates) {
    constexpr std::array kPlates = {Plate::Cyan, Plate::Magenta, Plate::Yellow, Plate::Black};
    for (size_t i = 0; i < kPlates.size(); ++i) {
        if (i > 0 && !ReopenOwnCopy(doc, copy)) return false;
        PlateConversion conversion(doc, kPlates[i]);
        ConvertAllPics(doc);
        PlateAnnotationColours(doc);
        RepaitFileActionExecute(doc);
        if (SavePDFNEW(doc, plates[i].name()) != 1) return false;
    }
    return true;
}

}  // namespace

bool SeparateBtnExecute(DocumentState& doc) {
    const std::string name = doc.opening.afilename;
    std::optional<TempFile> copy = NewTempDocument(doc, "decrpt");
    if (!copy) return false;
    // The plates start from this copy, and a failure returns to it: it must open before the
    // document is changed.
    if (SavePDFNEW(doc, copy->name()) != 1 || !OwnCopyOpens(doc, copy->name())) {
        doc.opening.afilename = name;
        doc.services().messages.show(MessageKind::Error, doc.translation.TranslateText(kSeparationFailed));
        return false;
    }
    doc.opening.afilename = name;
    try {
        const std::array<TempFile, 4> plates = {TempFile("decrptc", ".pdf"), TempFile("decrptm", ".pdf"),
                                                TempFile("decrpty", ".pdf"), TempFile("decrptk", ".pdf")};
        TempFile merged("decrptsep", ".pdf");
        if (WritePlates(doc, copy->name(), plates)) {
            std::vector<std::string> inputs;
            for (const TempFile& p : plates) inputs.push_back(p.name());
            MergeResult details;
            if (AddPDFs2One(doc, merged.name(), inputs, &details) == 1 && details.failed.empty() &&
                ReopenOwnCopy(doc, merged.name())) {
                doc.opening.afilename.clear();
                SetStateToNotModified(doc);
                return true;
            }
        }
    } catch (const std::exception& e) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(e.what()));
    }
    // Never the plates or a temporary name under the user's name: the document from before.
    ReopenOwnCopy(doc, copy->name());
    doc.opening.afilename = name;
    SetStateToModified(doc);
    doc.services().messages.show(MessageKind::Error, doc.translation.TranslateText(kSeparationFailed));
    return false;
}

}  // namespace halvora
