// The creation and object tools of the page view in the window: their routines handed to the
// gestures, the window's controls and dialogs they read (line style, fill mode, table size,
// dimension label, vector text), and the previews drawn while their points are placed.
#pragma once

#include "edit/tools/annotation_tools.h"
#include "edit/tools/area_tools.h"
#include "edit/tools/add_text_preview.h"
#include "edit/tools/creation_preview.h"
#include "edit/tools/hover_marks.h"
#include "edit/tools/picture_tools.h"
#include "edit/tools/text_tools.h"
#include "edit/tools/vector_tools.h"

#include <QDialog>
#include <QObject>

#include <optional>
#include <utility>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QPoint;

namespace halvora {

class TAddPicForm;
class TMainForm;
class TVarenColorComboBox;

// "Create table": the columns and rows of a new table.
class TCreateTableForm final : public QDialog {
    Q_OBJECT
public:
    explicit TCreateTableForm(QWidget* parent = nullptr);
    QSpinBox* RxSpinEdit1 = nullptr;  // columns
    QSpinBox* RxSpinEdit2 = nullptr;  // rows
};

// "Change graphics area": zoom, turn, and the line width, line colour and fill colour that are
// set only when their boxes are checked.
class TChangeGraphicsForm final : public QDialog {
    Q_OBJECT
public:
    explicit TChangeGraphicsForm(QWidget* parent = nullptr);
    GraphicsChange values() const;
    QDoubleSpinBox* ZoomGraphicEd = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    QCheckBox* SetLineWidthCheck = nullptr;
    QDoubleSpinBox* LineWidthEd = nullptr;
    QCheckBox* SetLineColorCheck = nullptr;
    TVarenColorComboBox* LineColor = nullptr;
    QCheckBox* SetFillColorCheck = nullptr;
    TVarenColorComboBox* FillColor = nullptr;
};

class CreationTools final : public QObject {
    Q_OBJECT
public:
    explicit CreationTools(TMainForm& form);

    VectorTools& vector() { return vector_; }
    AnnotationTools& annotations() { return annotations_; }
    AreaTools& areas() { return areas_; }
    PictureTools& pictures() { return pictures_; }
    TextTools& texts() { return texts_; }
    TCreateTableForm& tableForm() { return *table_; }
    TChangeGraphicsForm& changeForm() { return *change_; }
    // The preview of the creation gesture under way on the current page.
    CreationPreview Preview() const;
    static bool IsAreaTool(const ToolModel& t);
    // "Add text", "Add text to all pages...", "Add text and edit directly in document..." and
    // "Add vector text (full unicode support)...": a band shows where the text goes.
    static bool AddsText(const ToolModel& t);
    // A move of the pointer over the page (the previews follow it).
    void Moved(const PressValues& p);
    // The Pointer's hover.
    void PointerMoved(const PressValues& p);
    // The hover marks taken again at the last pointer position, for objects that changed under
    // a pointer that did not move.
    void RefreshHover();
    const HoverMarks& hover() const { return hover_; }
    // The add-picture dialog, made on first use; it keeps its choices between uses.
    TAddPicForm& AddPictureDialog();
    // The screen magnifier follows every movement over the page view: the paint box's own picture
    // around the pointer (a quarter of the magnifier's size each way) with a red cross.
    void UpdateMagnifier(QPoint at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:

private:
    void MovedTool(const PressValues& p);
    // The text tools' band under the pointer (the add-text dialog's size and angle).
    void AddTextMoved(const PressValues& p);
    // The active user stamp's picture at the pointer; nothing for a text stamp.
    std::optional<PreviewPicture> StampPicture(const PressValues& p) const;
    void ConnectPictureDialogs();
    void ConnectTextDialogs();
    // The dragged object's box where the pointer puts it (moves of pictures, paths, texts, blocks).
    std::optional<QRect> DraggedBox(const PressValues& p) const;
    bool AddPictureInRect(const PictureRect& r);
    void DimensionLabel(const PressValues& p, const DimensionTextPlace& place, std::pair<float, float> from,
                        std::pair<float, float> to);

    TMainForm& form_;
    VectorTools vector_;
    AnnotationTools annotations_;
    AreaTools areas_;
    PictureTools pictures_;
    TextTools texts_;
    PressValues lastMove_;
    HoverMarks hover_;
    std::optional<AddTextPreviewBand> addText_;
    PreviewText addTextHint_;
    // The last stamp picture shown, kept while the same picture is active.
    mutable const void* stampPixels_ = nullptr;
    mutable QImage stampImage_;
    TCreateTableForm* table_ = nullptr;
    TChangeGraphicsForm* change_ = nullptr;
};

// Creates the tools on the window and hands their routines to the page view's gestures.
void ConnectCreationTools(TMainForm& form);
CreationTools& FormCreationTools(TMainForm& form);

}  // namespace halvora
