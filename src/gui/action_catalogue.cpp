// The table of the main window's commands.
#include "gui/action_catalogue.h"

#include <array>

namespace halvora {

namespace {

using namespace std::string_view_literals;

constexpr std::array kMenus = {"&File"sv, "&Advanced"sv, "&Color"sv, "&Selection"sv, "&Edit"sv, "&View"sv,
                               "&Page"sv, "&Options"sv, "&Menu style"sv, "&Language"sv, "&Help"sv};

// name, caption, menu, shortcut, list, checkable, checked, available
constexpr std::array kActions = {
    // File
    ActionSpec{"FileNewandemptyPDFfile1", "&New and empty PDF file", "&File", "", 1, false, false, false},
    ActionSpec{"FileOpen1", "&Open...", "&File", "Ctrl+O", 1, false, false, true},
    ActionSpec{"Recentlyopenedfiles1", "Recently opened files...", "&File", "", 1, false, false, true},
    ActionSpec{"SaveAction", "&Save", "&File", "Ctrl+S", 1, false, false, true},
    ActionSpec{"FileSaveas1", "Save &as...", "&File", "", 1, false, false, true},
    ActionSpec{"ExportBtn", "Export as Word file...", "&File", "", 1, false, false, false},
    ActionSpec{"ExportWord2", "Export some pages as Word file...", "&File", "", 1, false, false, false},
    ActionSpec{"ExcelExportBtn", "Export as Excel/CSV file...", "&File", "", 1, false, false, false},
    ActionSpec{"ExportFormAsCSV", "Export form fields as CSV file..", "&File", "", 1, false, false, false},
    ActionSpec{"FileExportastextfile1", "Export as text file...", "&File", "", 1, false, false, false},
    ActionSpec{"ExportInvisibleAction", "Export as text file with invisible text objects...", "&File", "", 1, false,
               false, false},
    ActionSpec{"FileSendasemailattachment1", "Send as email attachment...", "&File", "Ctrl+M", 1, false, false, false},
    ActionSpec{"FileImportWordfile1", "Import Word file...", "&File", "", 1, false, false, false},
    ActionSpec{"ShrinkPDF", "Compress pictures to shrink PDF...", "&File", "", 1, false, false, true},
    ActionSpec{"ExportAsSVGBtn", "Export vector graphics as SVG file...", "&File", "", 1, false, false, true},
    ActionSpec{"ExportASEMF", "Export vector graphics as EMF file...", "&File", "", 1, false, false, true},
    ActionSpec{"FileExportasbitmap1", "Export as picture...", "&File", "", 1, false, false, true},
    ActionSpec{"CopyPageasPictureBtn", "Copy the page as picture to the clipboard", "&File", "Ctrl+Shift+C", 1, false,
               false, true},
    ActionSpec{"FlippagesBtn", "Create flip pages website...", "&File", "", 1, false, false, true},
    ActionSpec{"FileReducefilesize1", "Reduce file size...", "&File", "", 1, false, false, false},
    ActionSpec{"FilePrint1", "&Print...", "&File", "Ctrl+P", 1, false, false, false},
    ActionSpec{"FilePrintAcrobat1", "Print with the PDF viewer...", "&File", "", 1, false, false, false},
    ActionSpec{"FileQuit1", "&Quit", "&File", "Ctrl+Q", 1, false, false, true},
    // Advanced
    ActionSpec{"ShowSpellErrorsCheck", "Show spell errors", "&Advanced", "", 1, true, false, true},
    ActionSpec{"RepaitFileAction", "Repair opened file (if you don't see all objects)...", "&Advanced", "", 1, false,
               false, true},
    ActionSpec{"AddwordAction", "Add word to the word list...", "&Advanced", "", 1, false, false, true},
    // Color
    ActionSpec{"ChangeColorAction", "Change color...", "&Color", "", 1, false, false, false},
    // Selection
    ActionSpec{"SelectAllAction", "Select all objects", "&Selection", "Ctrl+A", 1, false, false, false},
    ActionSpec{"SelectTextCheck", "Select only text objects", "&Selection", "", 1, true, false, false},
    ActionSpec{"AlignObjectsLeft", "Align to the left", "&Selection", "Ctrl+Alt+1", 1, false, false, true},
    ActionSpec{"Alignhorizontalcenters", "Align horizontal centers", "&Selection", "Ctrl+Alt+2", 1, false, false, true},
    ActionSpec{"AlignObjectsRight", "Align to the right", "&Selection", "Ctrl+Alt+3", 1, false, false, true},
    ActionSpec{"AlignObjectsTop", "Align to the top", "&Selection", "Ctrl+Alt+4", 1, false, false, true},
    ActionSpec{"AlignObjectsBottom", "Align to the bottom", "&Selection", "Ctrl+Alt+6", 1, false, false, true},
    // Edit
    ActionSpec{"EditUndo1", "&Undo", "&Edit", "Ctrl+Z", 1, false, false, false},
    ActionSpec{"EditUndogobacktothesavedstate1", "Undo (go back to the saved state)", "&Edit", "", 1, false, false,
               false},
    ActionSpec{"EditCopy1", "&Copy", "&Edit", "Ctrl+C", 1, false, false, false},
    ActionSpec{"EditPaste1", "&Paste", "&Edit", "Ctrl+V", 1, false, false, false},
    ActionSpec{"PasteinBackBtn", "Paste in back", "&Edit", "", 1, false, false, true},
    ActionSpec{"PasteInPlaceBtn", "Paste in place", "&Edit", "", 1, false, false, false},
    ActionSpec{"EditDelete1", "&Delete", "&Edit", "Del", 1, false, false, false},
    // View
    ActionSpec{"Action8", "Zoom to page width", "&View", "Ctrl+Alt+W", 4, false, false, true},
    ActionSpec{"Action7", "Zoom to page height", "&View", "Ctrl+Alt+H", 4, false, false, true},
    ActionSpec{"Zoom100Procent", "No zoom (1:1)", "&View", "Ctrl+Alt+D", 4, false, false, true},
    ActionSpec{"ZoomInAction", "Change size (++)", "&View", "", 4, false, false, true},
    ActionSpec{"ZoomOutAction", "Change size (--)", "&View", "", 4, false, false, true},
    ActionSpec{"Action1", "First page", "&View", "Ctrl+Alt+F", 4, false, false, true},
    ActionSpec{"PreviousPageAction", "Previous page", "&View", "Ctrl+Alt+P", 4, false, false, true},
    ActionSpec{"NextPageAction", "Next page", "&View", "Ctrl+Alt+N", 4, false, false, true},
    ActionSpec{"Action4", "Last page", "&View", "Ctrl+Alt+L", 4, false, false, true},
    ActionSpec{"ViewRotateview901", "Rotate view -90\u00b0", "&View", "", 1, false, false, true},
    ActionSpec{"ViewRotateview902", "Rotate view +90\u00b0", "&View", "", 1, false, false, true},
    ActionSpec{"Rulers1", "Rulers", "&View", "", 1, true, false, true},
    ActionSpec{"ShowErrorMessagesCheck", "Show error message window", "&View", "", 1, true, false, true},
    ActionSpec{"ShowShadingCheck", "Show shadings (slower)", "&View", "", 1, true, true, true},
    ActionSpec{"ShowTransparentCheck", "Show transparency", "&View", "", 1, true, true, true},
    ActionSpec{"ShowVertexesCheck", "Show vertex points for vector objects", "&View", "", 1, true, true, true},
    ActionSpec{"ShowSplash", "Show splash screen", "&View", "", 1, true, true, true},
    ActionSpec{"ShowStatusBarCheck", "Show status bar", "&View", "", 1, true, true, true},
    ActionSpec{"ShowToolBar", "Show tool bar", "&View", "", 1, true, true, true},
    ActionSpec{"ShowtoolMenuCheck", "Show tool menu", "&View", "", 1, true, true, true},
    // Page
    ActionSpec{"AddPagesAction", "Add pages...", "&Page", "", 3, false, false, false},
    ActionSpec{"DeletePagesAction", "Delete pages", "&Page", "", 3, false, false, false},
    ActionSpec{"RotPagesRightBtn", "Rotate pages +90\u00b0", "&Page", "", 3, false, false, false},
    ActionSpec{"RotPagesLeftBtn", "Rotate pages -90\u00b0", "&Page", "", 3, false, false, false},
    ActionSpec{"CropPagesAction", "Crop pages...", "&Page", "", 3, false, false, false},
    // Options
    ActionSpec{"HintToDivideFormXobjects", "Ask if form XObjects should be splitted", "&Options", "", 1, true, true,
               true},
    ActionSpec{"ShowPageSizeDialogCheck", "Show page size dialog after adding a new and empty page", "&Options", "",
               1, true, false, false},
    // Menu style
    ActionSpec{"NoIconsInMainMenu", "No icons in main menu and for tab sheets", "&Menu style", "", 1, true, false,
               true},
    ActionSpec{"SaveSpaceCheck", "Small icons", "&Menu style", "", 1, true, false, true},
    ActionSpec{"Windows1", "Windows", "&Menu style", "", 1, true, true, true},
    ActionSpec{"Amakrits1", "Amakrits", "&Menu style", "", 1, true, false, true},
    ActionSpec{"AmethystKamri1", "Amethyst Kamri", "&Menu style", "", 1, true, false, true},
    ActionSpec{"AquaGraphite1", "Aqua Graphite", "&Menu style", "", 1, true, false, true},
    ActionSpec{"AquaLightSlate1", "Aqua Light Slate", "&Menu style", "", 1, true, false, true},
    ActionSpec{"Auric1", "Auric", "&Menu style", "", 1, true, false, true},
    ActionSpec{"Carbon1", "Carbon", "&Menu style", "", 1, true, false, true},
    ActionSpec{"CharcoalDarkSlate1", "Charcoal Dark Slate", "&Menu style", "", 1, true, false, true},
    ActionSpec{"CobaltXEMedia1", "Cobalt XEMedia", "&Menu style", "", 1, true, false, true},
    ActionSpec{"CyanDusk1", "Cyan Dusk", "&Menu style", "", 1, true, false, true},
    ActionSpec{"CyanNight1", "Cyan Night", "&Menu style", "", 1, true, false, true},
    ActionSpec{"EmeraldLightSlate1", "Emerald Light Slate", "&Menu style", "", 1, true, false, true},
    ActionSpec{"GoldenGraphite1", "Golden Graphite", "&Menu style", "", 1, true, false, true},
    ActionSpec{"IcebergClassico1", "Iceberg Classico", "&Menu style", "", 1, true, false, true},
    ActionSpec{"LavenderClassico1", "Lavender Classico", "&Menu style", "", 1, true, false, true},
    ActionSpec{"MetroBlack1", "Metro Black", "&Menu style", "", 1, true, false, true},
    ActionSpec{"MetroBlue1", "Metro Blue", "&Menu style", "", 1, true, false, true},
    ActionSpec{"MetroGreen1", "Metro Green", "&Menu style", "", 1, true, false, true},
    ActionSpec{"SapphireKamri1", "Sapphire Kamri", "&Menu style", "", 1, true, false, true},
    ActionSpec{"SlateClassico1", "Slate Classico", "&Menu style", "", 1, true, false, true},
    ActionSpec{"SmokeyQuartzKamri1", "Smokey Quartz Kamri", "&Menu style", "", 1, true, false, true},
    ActionSpec{"TurquoiseGray1", "Turquoise Gray", "&Menu style", "", 1, true, false, true},
    // Language
    ActionSpec{"LanguageEnglish1", "English (inch)", "&Language", "", 1, true, true, true},
    ActionSpec{"LanguageEnglish2", "English (mm)", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageDeutsch1", "Deutsch", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageFrensh1", "Fran\u00e7ais", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageEspaol1", "Espa\u00f1ol", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageItaliano1", "Italiano", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageJapanese1", "\u65e5\u672c\u8a9e", "&Language", "", 1, true, false, true},
    ActionSpec{"Russisch1", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguagePortugues", "Portugu\u00eas", "&Language", "", 1, true, false, true},
    ActionSpec{"Brazilian1", "Portugu\u00eas brasileiro ", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageNorsk1", "Norsk", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageSweden1", "Svenska", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageCatalan1", "Catalan", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageNederlands1", "Nederlands", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageFinnish1", "Finnish", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageSerbisch1", "Srpski", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageRomance1", "Romana", "&Language", "", 1, true, false, true},
    ActionSpec{"Polish1", "J\u0119zyk polski", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageTschechisch1", "\u010cesky", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageChineseTraditional1", "\u4e2d\u6587 \u7e41\u9ad4", "&Language", "", 1, true, false, true},
    ActionSpec{"Languagechinesevereinfacht", "\u4e2d\u6587(\u7b80\u4f53)", "&Language", "", 1, true, false, true},
    ActionSpec{"LanguageTranslation1", "Translation...", "&Language", "", 1, false, false, true},
    // Help
    ActionSpec{"HelpContents1", "&Contents", "&Help", "F1", 1, false, false, true},
    ActionSpec{"HelpTutorials2", "Tutorials...", "&Help", "", 1, false, false, true},
    ActionSpec{"WebBtn", "Visit the web site", "&Help", "", 1, false, false, true},
    ActionSpec{"HelpAbouttheprogram1", "About the program...", "&Help", "", 1, false, false, true},
    // Tools
    ActionSpec{"CurrentToolAction", "Current tool", "", "", 2, false, false, false},
    ActionSpec{"AddStampToAllPagesCheck", "Add stamp to all pages", "", "", 2, true, false, false},
    ActionSpec{"QuitBtn", "Quit", "", "", 2, false, false, true},
};

}  // namespace

std::span<const std::string_view> MainMenuCaptions() { return kMenus; }
std::span<const ActionSpec> ActionCatalogue() { return kActions; }

}  // namespace halvora
