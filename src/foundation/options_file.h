// The program's settings between runs: the file "zoroptions.dat" in the per-user folder, a flat
// run of little-endian fields without header or count. Fields are only ever appended, and the
// reader tests for the end of the file between groups of fields, so older files still load.
// The settings are plain values here; the windows bind their controls to them.
#pragma once

#include "platform/services.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace halvora {

class Translation;

inline constexpr char kOptionsFileName[] = "zoroptions.dat";
inline constexpr char kStampsFileName[] = "zorstamps.dat";

// Number of the language, selection and style actions that the file can check.
inline constexpr int32_t kLanguageActions = 20;
inline constexpr int32_t kSelectionKinds = 8;
inline constexpr int32_t kStyleActions = 22;

// Default sizes of new form fields, links and stamps, inches (6 mm = 6 / 25.39995 inch).
inline constexpr float kSixMillimetres = static_cast<float>(6.0 / 25.39995);

struct TAddTextFormOptions {
    int32_t VarenColorComboBox2 = 0;  // colour value, blue in the high byte
    double LinieEd = 1;
    int32_t FillModeCombo = 0;        // item index
    bool EmbedCheck = false;
    bool UnicodeCheck = false;

    friend bool operator==(const TAddTextFormOptions&, const TAddTextFormOptions&) = default;
};

struct TFontFormOptions {
    bool EmbedCheck = false;
    bool UnicodeCheck = false;

    friend bool operator==(const TFontFormOptions&, const TFontFormOptions&) = default;
};

// The e-mail subject line: RadioButton2 checked uses Edit2, otherwise Edit1 (RadioButton1).
struct TPDFSubjectLineFormOptions {
    std::u16string Edit1 = u"PDF file";
    bool RadioButton2 = false;
    std::u16string Edit2 = u"I send you this pdf file";

    friend bool operator==(const TPDFSubjectLineFormOptions&, const TPDFSubjectLineFormOptions&) = default;
};

struct TAddPagesFormOptions {
    int32_t JamShellTree1Width = 200;
    int32_t PrefListBoxHeight = 100;

    friend bool operator==(const TAddPagesFormOptions&, const TAddPagesFormOptions&) = default;
};

struct TOptions {
    bool AnsichtVORLUNDLeiste1 = false;  // "Show Vorlund panel"
    // Language index read from the file; the window applies it at the first showing.
    int32_t languagesetto = 1;
    // The checked one of the twenty language actions (LanguageEnglish1 ... Russisch1), 0 ... 19.
    int32_t languageaction = 1;
    bool ShowPDFCheck = false;
    int32_t colorsetto = 0;              // text colour of the add-text dialog
    bool LanguageEnglish2 = false;       // "English (mm)"
    bool AddArialCheck = false;

    float printDPI = 150;
    float printzoom = 100;
    int32_t printscaletopage = 0;
    float printmovex = 0, printmovey = 0;
    float printmarginx = 0, printmarginy = 0;
    bool printusephysicalres = false;

    bool ScanMultipleAtOnceCheck = false;
    bool DivideFormsCheck = false;
    bool HintToDivideFormXobjects = true;
    bool ScanUsingWIAChecked = false;
    bool CompressAsJPEGCheck = false;
    bool SelectiontypeSelectionneedstosurroundobject1 = false;
    bool ShowSplash = false;
    bool UseCMYK = false;
    int32_t shape1colorsetto = 0x000000;  // line colour, black
    int32_t shape2colorsetto = 0x00FFFF;  // fill colour, yellow

    float predefwidthform = 2, predefheightform = kSixMillimetres;
    float predefwidthcheck = kSixMillimetres, predefheightcheck = kSixMillimetres;
    float predefwidthcombo = 2, predefheightcombo = kSixMillimetres;
    float predefwidthlist = 2, predefheightlist = 1;
    float predefwidthstamp = 3, predefheightstamp = 1;
    float predefwidthother = 1, predefheightother = 1;

    TPDFSubjectLineFormOptions PDFSubjectLineForm;
    bool ShowErrorMessagesCheck = false;
    bool Rulers1 = false;
    bool ShowNetWorkCheck = false;
    bool DonotFillonStartUp = false;
    TAddTextFormOptions AddTextForm;
    TFontFormOptions FontForm;
    double ZoomEd2 = 60;  // zoom of the page preview
    double ZoomEd3 = 60;  // zoom of the bookmark-destination preview
    bool SaveSpaceCheck = false;
    bool ShowStatusBarCheck = true;
    bool ShowtoolMenuCheck = true;
    bool ShowToolBar = true;
    bool ShowShadingCheck = true;
    bool ShowPageSizeDialogCheck = false;
    double TrennED = 50;  // black/white threshold in %, of the black/white dialog

    // Pane sizes in pixels.
    int32_t JamShellTree1Width = 200;
    int32_t Panel2Height = 200;
    int32_t ListView1Width = 200;
    int32_t Panel30Width = 200;
    TAddPagesFormOptions AddPagesForm;

    // The checked selection action: 0 selectallcheck, 1 SelectTextCheck, 2 SelectGraphicsCheck,
    // 3 SelectPicturesCheck, 4 SelectTextandGraphics, 5 SelectTextandPictures,
    // 6 SelectGraphicsandPictures, 7 SelectKommentsAction.
    int32_t selectionkind = 0;
    double CompressEd = 15;  // JPEG compression of the JPEG quality dialog
    bool SaveUndoAfterEveryCharCheck = false;
    bool EmbedallnewfontsCheck = false;
    double DefZoomEd = 100;  // default zoom of the default-zoom dialog
    bool DonotUseGDIPlusCheck = false;
    double LinieEd = 1;      // line width of the drawing tools
    bool NeverShowBorderCheck = false;
    bool NoIconsInMainMenu = false;
    bool UseFormGridCheck = false;
    bool AddStampToAllPagesCheck = false;
    bool CreateBackupCopyCheck = false;
    bool ShowVertexesCheck = false;
    // The checked style action, 0 (Windows1) ... 21 (TurquoiseGray1).
    int32_t styleindex = 0;
    bool ShowTransparentCheck = false;
    bool streifenbilder = false;

    friend bool operator==(const TOptions&, const TOptions&) = default;
};

// The per-user folder: $XDG_DATA_HOME (else ~/.local/share) + "Vorlund/Halvora 3/", or the
// program folder when neither names a folder. Always ends in a separator. With create set the
// folder and its missing parents are created.
std::filesystem::path GetProgramDir(bool create, const std::filesystem::path& progpath);

// The whole file's bytes for these settings; TranslationLanguage is the language written.
std::string OptionsFileBytes(const TOptions& options, int32_t TranslationLanguage);

// Writes the file into the per-user folder. A failure is silent (false) and leaves the old file
// as it was.
bool SaveOptions(const TOptions& options, int32_t TranslationLanguage, const std::filesystem::path& progpath);

// Sets the language defaults (languagesetto, TranslationLanguage and the checked action to 1),
// then, unless noconfig, reads the file group by group. A missing file is silent; a file that
// fails inside a group shows text 27 with the file's name and keeps the groups read before.
// Returns the number of groups applied (0 ... 45).
int32_t LoadOptions(TOptions& options, Translation& translation, MessageSink& messages,
                    const std::filesystem::path& progpath, bool noconfig);

// The commands that erase "zoroptions.dat" or "zorstamps.dat": ask text 183, and on Yes erase the
// file, ignoring a failure. True on Yes: the program is then to end without writing the options.
bool DeleteConfigBtnExecute(Translation& translation, Prompter& prompter, const std::filesystem::path& progpath);
bool DelStampsBtnExecute(Translation& translation, Prompter& prompter, const std::filesystem::path& progpath);

}  // namespace halvora
