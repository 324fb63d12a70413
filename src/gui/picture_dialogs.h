// "Set compression method for pictures...", the picture viewer and "Add picture to the
// background...".
#pragma once

#include "app/dialogs/link_values.h"
#include "app/dialogs/picture_list.h"

#include <QDialog>

#include <functional>
#include <QImage>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTreeWidget;

namespace halvora {

class DocumentState;

class TShowPicSizeForm final : public QDialog {
    Q_OBJECT
public:
    TShowPicSizeForm(QWidget* parent, DocumentState& doc);
    // The list and the totals from the document's pictures.
    void Refill();
    // The selected row's picture gets the compression; message 190 without a selection.
    void SetCompression(PictureCompression compression);
    // "Edit picture..." (also a double-click on a row): the selected row's picture in the raster
    // image editor; message 190 without a selection. The button is enabled by whoever sets it.
    void EditPicture();
    std::function<void(size_t picture)> editPicture;

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QSpinBox* Jpeg2000ED = nullptr;
    QSpinBox* JpegEd = nullptr;
    QPushButton* EditPicBtn = nullptr;
    QTreeWidget* ListView1 = nullptr;

private:
    DocumentState& doc_;
};

void ShowPictureCompression(QWidget* parent, DocumentState& doc);

// A picture in a zoomable window that stays on top and is dragged with the mouse.
class PictureBox final : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    QImage picture;
    double zoom = 100;
    bool donotpaitnow = false;
    QScrollArea* area = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool ziehen_ = false;
    QPoint zieh_;
    QPoint ziehpos_;
};

class TViewPicForm final : public QDialog {
    Q_OBJECT
public:
    TViewPicForm(QWidget* parent, QImage picture);
    QSpinBox* ZoomEd = nullptr;
    QPushButton* ReadyBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    PictureBox* PaintBox1 = nullptr;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// Shows the picture in a window of its own that is freed when closed.
TViewPicForm* ShowPicture(QWidget* parent, QImage picture);

class TAddPicToBackForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddPicToBackForm(QWidget* parent);
    void setValues(const BackgroundPictureValues& values);
    BackgroundPictureValues values() const;

    QRadioButton* AddPicCheck = nullptr;
    QRadioButton* AddPicToOnePageCheck = nullptr;
    QSpinBox* PicPageEd = nullptr;
    QSpinBox* PicPageEd2 = nullptr;
    QSpinBox* FOpaEd = nullptr;
    QSlider* TrackBar2 = nullptr;
    QCheckBox* PasteinBackCheck = nullptr;
    QCheckBox* SverHCheck = nullptr;
};

std::optional<BackgroundPictureValues> AskBackgroundPicture(QWidget* parent, const BackgroundPictureValues& current);

}  // namespace halvora
