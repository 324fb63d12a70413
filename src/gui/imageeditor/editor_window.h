// The raster image editor's window: one picture in the frame, the menus and tool bars, the two
// ways back to the document ("use changes", "don't use changes"), new pictures, files in thirteen
// formats, the clipboard, scanning and printing. Made once, kept for the whole run and shown
// modally on a copy of a page picture; its placement and the values of its dialogs are stored in
// the program's settings.
#pragma once

#include "gui/gui_services.h"
#include "imageeditor/image_frame.h"
#include "imageeditor/print_layout.h"
#include "platform/dib/dib_library.h"
#include "platform/scanner.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QToolBar;
class QToolButton;
class QPrinter;

namespace halvora {

class EditorColourPanel;
class TImageScrollBox;
class ToolOptionPanel;
class Translation;

// The private clipboard type of a selection's exact shape.
inline constexpr char kSelectionMimeType[] = "application/x-quillmar-selection";
inline constexpr char kBmpMimeType[] = "image/bmp";

// What "New..." asks: the size and the depth item (0 "2 bits" .. 3 "24 bits").
struct NewPictureChoice {
    int32_t width = 320, height = 200;
    int depthItem = 3;
};

class TDIBMainForm final : public QDialog {
    Q_OBJECT
public:
    TDIBMainForm(Translation& translation, const std::filesystem::path& progpath, QWidget* parent = nullptr);
    ~TDIBMainForm() override;

    // The frame: the picture, selection, floating selection, zoom and undo levels.
    ImageFrame& frame() { return *frame_; }
    TImageScrollBox& scrollBox() { return *scrollBox_; }

    // Makes the picture the editor's picture (nothing for one without pixels); the zoom becomes
    // 1:1, the selection and undo levels go, col1 becomes 0 and col2 the last colour.
    void NewWindow(dib picture, const std::u16string& name, bool setname = false);
    // Leaves the editor ready for its next use: no selection, no undo level, a white 320 x 200
    // true-colour picture, nothing changed.
    void ResetForNextUse();
    // The picture back to the document: set only by "use changes", cleared at every showing.
    bool overtake = false;

    void UpdateMenuItems();
    void UpdateAllColors();
    void UpdateCaption();
    void SetZoom(int32_t zin, int32_t zout);
    // The save question before the picture is replaced; true: go on.
    bool AskSaveChanges();
    bool OpenPictureFile(const QString& name);

    // The commands of the menus and buttons.
    void UseChanges();
    void DontUseChanges();
    void NewPicture();
    void OpenFile();
    void SaveFile();
    void SaveFileAs();
    void Undo();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteAsNewPicture();
    void PasteAsSelection(bool transparent);
    void EmptyClipboard();
    void Print();
    void PrinterSetup();
    void ScanPicture();
    void SelectScanner();

    // The file the picture is saved to with "Save", and its format code (3..15).
    bool cansave = false;
    QString SaveFilename;
    int32_t SaveFormat = 3;

    // A menu item or button by object name, or a menu item by its caption ("Mirror"); in a
    // sub-menu by "sub-menu/caption" ("Edge filters/Enhance"). Null when there is none.
    QAction* action(std::string_view name) const;
    QAction* actionByCaption(const QString& caption) const;
    QMenu* menu(std::string_view name) const;

    // Runs the command behind a menu item of the filters, colours, depth and picture commands by
    // its caption and (sub-)menu: the editor's command table, with its dialogs owned by this window.
    std::function<bool(const std::u16string& caption, const std::u16string& menu)> runCommand;
    // The text tool's press at a paint-box point: the "Add text" dialog, then the text follows the
    // mouse until the next press puts it down.
    std::function<void(int32_t X, int32_t Y)> textToolPressed;

    // Answers of the dialogs; tests replace them. nullopt: cancelled.
    std::function<std::optional<QString>()> askOpenFile;
    // The chosen file and the save dialog's filter index (1..13).
    std::function<std::optional<std::pair<QString, int>>()> askSaveFile;
    std::function<std::optional<int>()> askJpegQuality;
    std::function<std::optional<NewPictureChoice>()> askNewPicture;
    std::function<std::optional<PrintChoice>()> askPrint;
    // The printer "Print..." uses; tests print to a PDF file.
    QPrinter& printer();
    // Message boxes of the window and its commands.
    MessageSink& messages() { return *messages_; }
    void setMessageSink(MessageSink* sink);
    // The scanner "Scan picture..." uses; tests choose SANE's test device.
    Scanner& scanner();
    void setScanner(std::unique_ptr<Scanner> scanner) { scanner_ = std::move(scanner); }
    // The options of "Scan picture..." (none: the scanner's own).
    ScanSettings scanSettings;
    DibSettings dibSettings;

    // Status bar panels and the progress bar.
    QString statusText(int panel) const;
    // The colour side panel and the tool option panel.
    EditorColourPanel& colourPanel() { return *colourPanel_; }
    ToolOptionPanel& toolOptions() { return *toolOptions_; }
    // Set while "Scan picture..." runs: Escape then cancels the scan.
    bool scanning() const { return scanning_; }
    QProgressBar* ShowProzent = nullptr;
    QComboBox* ZoomBox = nullptr;
    // The colour panel (right) and the tool option panel (below the picture); ZoomBox is the
    // option panel's zoom box.
    QWidget* RightSidePanel = nullptr;
    QWidget* Panel4 = nullptr;
    // The 48 x 96 colour picker shown for true-colour pictures.
    dib pal24dib;
    bool Introshowed = false;
    // The tool buttons by tool.
    QToolButton* toolButton(FrameTool tool) const;

signals:
    // A scanned picture is ready (delivered through the event queue).
    void scannedPicture(std::shared_ptr<dib> picture);

protected:
    // Status panel 0 shows the hint of the control or menu item under the mouse.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildToolButtons(QToolBar* bar);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcut = {});
    QMenu* AddMenu(QMenuBar* bar, QMenu* parent, const char* name, const QString& caption);
    void AddCommandItems(QMenu* menu, const char* menuName, std::initializer_list<const char*> captions);
    void ReleaseFrameState();
    void LoadIntoFrame(dib picture, const std::u16string& name);
    void Repaint();
    void SetStatus(int panel, const QString& text);
    bool WritePicture(const QString& file, int32_t format);
    // The picture open dialog of "Open..." (or askOpenFile); nullopt when cancelled.
    std::optional<QString> AskPictureFile();
    // The pipette's reading of picture point (x, y) in the colour panel.
    void ProbeColour(int32_t x, int32_t y);
    void WireCommands();
    std::optional<int> JpegQuality();
    void RestorePlacement();
    void StorePlacement();

    Translation& translation_;
    std::filesystem::path progpath_;
    std::unique_ptr<BoxMessageSink> boxes_;
    MessageSink* messages_ = nullptr;
    class ForwardSink;
    std::unique_ptr<ForwardSink> forward_;
    class BarProgress;
    std::unique_ptr<BarProgress> progress_;
    std::mt19937 random_;
    std::unique_ptr<ImageFrame> frame_;
    TImageScrollBox* scrollBox_ = nullptr;
    EditorColourPanel* colourPanel_ = nullptr;
    ToolOptionPanel* toolOptions_ = nullptr;
    bool scanning_ = false;
    QMenuBar* menuBar_ = nullptr;
    QLabel* status_[2] = {nullptr, nullptr};
    std::map<std::string, QAction*, std::less<>> actions_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    std::map<FrameTool, QToolButton*> toolButtons_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<Scanner> scanner_;
    QString openFolder_, saveFolder_;
};

}  // namespace halvora
