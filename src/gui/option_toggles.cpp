// The table of option check marks.
#include "gui/option_toggles.h"

#include <array>

namespace halvora {

namespace {

// The array's length is deduced from the entries, so a row can be added without changing a count,
// but each row must be an OptionToggleSpec. Rows of one menu are not all adjacent: "&Options" rows
// appear again after those of "&Text", "&Color" and the forms menu. Code that fills the menus
// therefore has to go by the menu field and not by runs of rows. For example, ViewShowpictures1
// belongs to "&View", starts checked and is the only row with a shortcut. Both shrink options for
// extracted pages start off and are independent rows here.
constexpr std::array kToggles = {
    OptionToggleSpec{"vektorcheck", "Show vector graphics", "&View", "", true},
    OptionToggleSpec{"LowVectorQualCheck", "Low vector graphics quality (faster)", "&View", "", false},
    OptionToggleSpec{"colorscheck", "Interpret colors", "&View", "", true},
    OptionToggleSpec{"EmbFontCheck", "Embedded fonts (slower)", "&View", "", true},
    OptionToggleSpec{"ViewShowpictures1", "Show pictures", "&View", "Ctrl+Alt+B", true},
    OptionToggleSpec{"streifenbilder", "Show image stripes thicker (not for GDI plus)", "&View", "", false},
    OptionToggleSpec{"DonotUseGDIPlusCheck", "Do not use GDI plus to draw pictures", "&View", "", true},
    OptionToggleSpec{"NeverShowBorderCheck", "Never show border around form fields", "&View", "", false},
    OptionToggleSpec{"AnsichtVORLUNDLeiste1", "Show Vorlund panel", "&View", "", false},
    OptionToggleSpec{"EmbedallnewfontsCheck", "Embed all new fonts", "&Options", "", false},
    OptionToggleSpec{"DonotFillonStartUp", "Do not fill file browser tree on startup", "&Options", "", false},
    OptionToggleSpec{"AlwaysShrinkWhenExtract", "Shrink the PDF file automatically when extracting pages",
                     "&Options", "", false},
    OptionToggleSpec{"DonotShrinkWhenExtractChecked", "Do not shrink the pdf file when extracting pages", "&Options",
                     "", false},
    OptionToggleSpec{"CompressAsJPEGCheck",
                     "Compress new true color pictures as JPEG instead of ZIP (FlateDecode)", "&Options", "", true},
    OptionToggleSpec{"AddArialCheck", "Add the font Arial when opening a pdf file", "&Options", "", true},
    OptionToggleSpec{"ShowNetWorkCheck", "Show Network Neighbourhood ", "&Options", "", true},
    // Backups of the saved file in "__history" beside it: on unless the user turns them off.
    OptionToggleSpec{"CreateBackupCopyCheck", "Create automatic backup copies in the subfolder __history when saving",
                     "&Options", "", true},
    OptionToggleSpec{"TextBlockmode1", "Block mode", "&Text", "", false},
    OptionToggleSpec{"UseCMYK", "Use CMYK colors instead of RGB colors for new objects", "&Color", "", false},
    OptionToggleSpec{"UseFormGridCheck", "Use grid for form field positioning", "Annotations/&Forms", "", false},
    OptionToggleSpec{"OnlyHoldOneCopyCheck", "Only hold objects of one page in memory", "&Options", "", false},
    OptionToggleSpec{"ShowInvisibleTextCheck", "Show invisible text objects", "&View", "", false},
    OptionToggleSpec{"ShowPagePreviewinPages", "Show page preview in tabsheet pages", "&Options", "", true},
    OptionToggleSpec{"AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1",
                     "Use a cross instead of a  checkmark for the checkboxes", "Annotations/&Forms", "", true},
};

}  // namespace

// The span points straight into the constant table, which lives as long as the program, so callers
// may keep it and the string views inside it without copying. Rows come in table order and cannot
// be changed through it.
std::span<const OptionToggleSpec> OptionToggles() { return kToggles; }

}  // namespace halvora
