// The main window: owns the document state and the window's services, builds the menus, tool
// bars, tabs and the page view, carries out the command line at the first showing, and asks
// before a modified document is closed.
#pragma once

#include "gui/gui_services.h"
#include "gui/page_view.h"
#include "render/view_host.h"

#include <QImage>
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QSettings;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace halvora {

class DocumentState;
class FileBrowser;
class ProgressPanel;
class ToolSelection;
class PageViewTools;
class DocumentTabs;
class DxfPanel;
class PalettePanel;
class TAnnotationForm;
class TBookmarksTab;
class TPagesTab;
class TDXFExportForm;
struct CommandLine;

// Tab indices of the main page control.
enum MainTab {
    kOpenTab = 0,
    kEditTab = 1,
    kPagesTab = 2,
    kBookmarksTab = 3,
    kInformationTab = 4,
    kSecurityTab = 5,
    kSavePdfTab = 6,
    kDxfTab = 7
};

class TMainForm final : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    // Runs the start-up of the document state (favourites, recent files, word lists...).
    TMainForm(std::vector<std::string> params, const std::filesystem::path& progpath);
    ~TMainForm() override;

    DocumentState& doc() { return *doc_; }
    PageView& view() { return *view_; }
    QAction* action(std::string_view name) const;
    QMenu* menuAnchor(std::string_view caption) const;
    QTabWidget* pageControl() const { return tabs_; }
    ErrorMessagesForm& errorMessages() { return *errors_; }
    ToolSelection& tools() { return *toolSelection_; }
    // The page view's mouse and key gestures.
    PageViewTools& pageTools() { return *pageTools_; }
    // The object context menus (text objects, pictures).
    QMenu* textPopupMenu() const { return textPopup_; }
    QMenu* picPopupMenu() const { return picPopup_; }
    DocumentTabs& documentTabs() { return *docTabs_; }
    PalettePanel& palettePanel() { return *palette_; }
    DxfPanel& dxfPanel() { return *dxfPanel_; }
    TDXFExportForm& dxfExportForm() { return *dxfForm_; }
    TAnnotationForm& annotationPanel() { return *annotationPanel_; }
    TPagesTab& pagesTab() { return *pagesTab_; }
    TBookmarksTab& bookmarksTab() { return *bookmarksTab_; }
    // After the page list, the bookmarks or a page command changed the document.
    void documentChangedByPages();

    // After an annotation of the current page was selected, created or changed.
    void commentchanged();
    // The window caption: the file name and the modified mark.
    void UpdateCaption();
    // The DXF export command: asks for the file name and exports.
    void DoExportasDXF();
    // The export of the chosen page range into fname; message 161 when no path was found.
    bool DXFExportFile(const std::string& fname);
    // Drops every cached page bitmap and repaints the view of the active tab.
    void RefreshActiveView();
    // Answers of the DXF file dialog; tests replace it. Empty: cancelled.
    std::function<QString(const QString& proposed)> askDxfFileName;
    // The progress dialog of long commands (Escape cancels them).
    OpeningDialog& openingDialog() { return *opening_; }

    // The first showing's work: options, language, command line. Runs once.
    void FirstShow();
    // Opens a PDF file the way every command does; false leaves the window empty with the reader's
    // message.
    bool OpenFile(const std::string& name);
    // The page box text: "<page> of <count>".
    QString PageBoxText() const;
    QLineEdit* pageEdit() const { return pageEdit_; }
    FileBrowser* fileBrowser() const { return browser_; }
    ProgressPanel* progressPanel() const { return progressPanel_; }
    // Rebuilds the recent-files items below "Recently opened files...".
    void ListLastOpenedFiles();
    // The recent-file actions in menu order.
    QList<QAction*> recentFileActions() const { return recentActions_; }
    // Files dropped on the page view.
    void DropFiles(const std::vector<std::string>& files);
    // Runs work on the whole document under the progress dialog (Escape cancels), then shows the
    // document again.
    void RunDocumentWork(const std::function<void()>& work);
    // The stored settings of the program's windows (placements).
    static std::unique_ptr<QSettings> FormStorage();

    // ViewHost
    void SetStatusText(int panel, const std::u16string& text) override;
    bool ScrollBoxHasFocus() const override;
    void HideCaret() override {}
    void ShowCaret() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void BuildTabs();
    void BuildStatusBar();
    void BuildToolActions();
    void BuildToolMenus();
    void ConnectTools(QWidget* leftPanel, QToolBar* toolBar, QToolBar* leftBar);
    void BuildDocumentTabs();
    void BuildPageTabs();
    void RefillPageTabs();
    void ConnectPageCommands();
    void BuildOptionToggles();
    void ConnectOptionToggles();
    void OpenTabShowHide();
    void CrossInsteadOfCheckmark();
    void ShowSettingsAfterOptions();
    void StoreDxfExportForm();
    void ConnectCommands();
    void ConnectViewCommands();
    void ConnectViewToggles();
    void ApplyOptions();
    void StoreOptions();
    void Redraw();
    void ShowSpellErrorsCheckExecute(bool on);
    void CarryOutCommandLine(const CommandLine& cmd);
    void UpdatePageBox();

    // Services first: the document state refers to them.
    BoxMessageSink messages_;
    DialogPrompter prompter_;
    OpeningDialog* opening_ = nullptr;
    ErrorMessagesForm* errors_ = nullptr;
    std::unique_ptr<DocumentState> doc_;

    std::map<std::string, QAction*, std::less<>> actions_;
    std::map<std::string, QMenu*, std::less<>> anchors_;
    QTabWidget* tabs_ = nullptr;
    PageView* view_ = nullptr;
    QLineEdit* pageEdit_ = nullptr;
    QSpinBox* zoomBox_ = nullptr;
    FileBrowser* browser_ = nullptr;
    ProgressPanel* progressPanel_ = nullptr;
    QList<QAction*> recentActions_;
    ToolSelection* toolSelection_ = nullptr;
    PageViewTools* pageTools_ = nullptr;
    QToolBar* toolsBar_ = nullptr;
    QMenu* textPopup_ = nullptr;
    QMenu* picPopup_ = nullptr;
    DocumentTabs* docTabs_ = nullptr;
    TPagesTab* pagesTab_ = nullptr;
    TBookmarksTab* bookmarksTab_ = nullptr;
    PalettePanel* palette_ = nullptr;
    DxfPanel* dxfPanel_ = nullptr;
    TDXFExportForm* dxfForm_ = nullptr;
    TAnnotationForm* annotationPanel_ = nullptr;
    std::vector<QWidget*> topPanels_;  // Panel23 (tool bars), Panel1 (tool menu)
    bool shown_ = false;
    // The colour picker's palette picture.
    QImage pal24dib_;
};

}  // namespace halvora
