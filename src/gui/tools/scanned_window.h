// The scanned-page editor's window: the "Open/scan document" tab with the thresholds and the
// background and text pictures side by side, the "Edit" tab with the edit view, the tool bar,
// the menus and the text panel. The model (tools/scanned) does the work; the window turns mouse,
// keys and commands into its calls and draws it.
#pragma once

#include "tools/scanned/scanned_page.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace halvora {

class MessageSink;
class Prompter;
class Scanner;
class Translation;
class TScannedForm;
class TVarenColorComboBox;

// A picture of the model shown 1:1 (the background or the text picture of the first tab).
class ScannedPictureBox final : public QWidget {
    Q_OBJECT
public:
    ScannedPictureBox(TScannedForm& form, bool text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TScannedForm& form_;
    bool text_;
};

// The edit view (PaintBox3): the page at the zoom with the objects, the selection frames, the
// rubber band, the drag preview and the pending typed text.
class ScannedEditView final : public QWidget {
    Q_OBJECT
public:
    explicit ScannedEditView(TScannedForm& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The keys go to the window before the scroll box can take the arrows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TScannedForm& form_;
};

class TScannedForm final : public QDialog {
    Q_OBJECT
public:
    // progpath: the program's folder (help page); dataFolder: where "scaoptions.dat" lies.
    TScannedForm(Translation& translation, std::filesystem::path progpath, std::filesystem::path dataFolder,
                 QWidget* parent);
    ~TScannedForm() override;

    ScannedPage& page() { return page_; }
    void setMessageSink(MessageSink* sink);
    void setPrompter(Prompter* prompter) { prompter_ = prompter; }
    // The scanning library (tests hand in SANE's test device or a stand-in).
    void setScanner(std::unique_ptr<Scanner> scanner);
    Scanner& scanner() { return *scanner_; }

    // The main window's side: a copy of a page picture as the new source, and the edited page.
    bool OpenFromdib(dib picture);
    dib GetResultAsDIB();
    // Sets the zoom (10..300) and repaints.
    void SetZoom(int zoom);

    // File dialogs answer through these when set (tests); otherwise the Qt dialogs ask.
    std::function<std::optional<QString>(bool save, const QString& filter)> askProjectFile;
    std::function<std::optional<std::pair<QString, int>>()> askExportFile;
    std::function<std::optional<QString>()> askPictureFile;

    // Commands.
    bool OpenPic(const QString& file);
    bool SaveFile();
    void SaveAs();
    bool OpenProject();
    void ExportPicture(bool blackWhite);
    void RotateLeft();
    void RotateRight();
    void RenderAgain();
    void ScanNow();
    void SelectScanner();
    void ReturnToHalvora();
    void Undo();
    void Copy();
    void PasteShifted();
    void PasteAtPopup();
    void DeleteSelection();
    void AddTheText();
    // A scanned picture arrived (queued from the scanner's callback).
    void ScannedPictureArrived(dib picture);

    // The save question when the project is modified: true to go on.
    bool AskToSave();
    void UpdateCaption();
    void Repaint();
    // Ends text input and deselects.
    void DeSelectAll();

    // Controls (the names of the original window).
    QTabWidget* PageControl1 = nullptr;
    QSpinBox* SchwellEd = nullptr;
    QSpinBox* SchwellWert2Ed = nullptr;
    QSpinBox* ZoomEd = nullptr;
    QSpinBox* FontSizeEd = nullptr;
    QFontComboBox* FontComboBox1 = nullptr;
    QCheckBox* FettCheck = nullptr;
    QCheckBox* UnderLineCheck = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* RenderBlackWhiteBtn = nullptr;
    QPushButton* ScanNowBtn = nullptr;
    QPushButton* SelectScannerBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QScrollArea* ScrollBox3 = nullptr;
    ScannedPictureBox* PaintBox1 = nullptr;
    ScannedPictureBox* PaintBox2 = nullptr;
    ScannedEditView* PaintBox3 = nullptr;
    QMenuBar* menus = nullptr;
    QActionGroup* tools = nullptr;

    QAction* action(const char* name) const;

    // Tool and text state (view pixels unless said otherwise).
    bool inzeiger = false, moveselected = false, ziehen = false, bildeinf = false;
    int bildeinfmode = 0;
    int zeigx = 0, zeigy = 0, ziehx = 0, ziehy = 0, curx = 0, cury = 0, popupx = 0, popupy = 0;
    bool textinsertmode = false;
    std::u16string thetext;
    bool canreturnnow = false;
    QImage bit;  // the view as last rendered

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ScannedEditView;
    void BuildControls();
    void BuildMenus();
    QAction* AddAction(QMenu* menu, const char* name, const QString& caption, const QString& shortcut,
                       std::function<void()> run);
    void ToolChosen();
    void OptionsChanged();
    void Message(MessageKind kind, const std::u16string& text);
    void RenderView();
    void PaintEdit(QPainter& p);
    void PressEdit(QMouseEvent* event);
    void MoveEdit(QMouseEvent* event);
    void ReleaseEdit(QMouseEvent* event);
    void ZoomAt(int x, int y, bool in);
    void ShowPopup(QPoint global);
    void InsertPic(int x1, int y1, int x2, int y2);
    bool ToolIs(const char* name) const;

    Translation& translation_;
    std::filesystem::path progpath_;
    std::filesystem::path optionsFile_;
    MessageSink* messages_ = nullptr;
    std::unique_ptr<MessageSink> boxes_;
    Prompter* prompter_ = nullptr;
    std::unique_ptr<Prompter> questions_;
    std::unique_ptr<Scanner> scanner_;
    class Forward;
    std::unique_ptr<MessageSink> forward_;
    ScannedPage page_;
    bool thefirst_ = false;
};

}  // namespace halvora
