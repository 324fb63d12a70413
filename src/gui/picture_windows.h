// The screen magnifier (a tool window showing the area around the mouse four times larger) and
// the crop-picture window (the picture at a zoom, two clicks set the crop rectangle).
#pragma once

#include "edit/objects/picture_crop.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <optional>

class QScrollArea;
class QSpinBox;

namespace halvora {

class TMagnifyForm final : public QWidget {
    Q_OBJECT
public:
    explicit TMagnifyForm(QWidget* parent = nullptr);
    // The screen area the page view grabbed: a quarter of the paint box in each direction.
    void setBitmap(const QImage& bit);
    // The size of the area to grab for the current window size.
    QSize grabSize() const;
    const QImage& bitmap() const { return bit_; }
    // The screen around the global point gp, grabSize() large; null where the desktop refuses to
    // let programs read the screen (Wayland).
    QImage GrabScreenAround(QPoint gp) const;
    // A line shown under the picture (why the screen is not what is magnified); empty for none.
    void setNote(const QString& note);
    const QString& note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bit_;
    QString note_;
};

// The shown picture with the crop rectangle's guide lines; clicks go to the crop state.
class CropPicturePaintBox final : public QWidget {
    Q_OBJECT
public:
    CropPicturePaintBox(const QImage& picture, PictureCrop& crop, const QSpinBox& zoom, QWidget* parent);
    void Sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QImage& picture_;
    PictureCrop& crop_;
    const QSpinBox& zoom_;
};

class TCropPictureForm final : public QDialog {
    Q_OBJECT
public:
    TCropPictureForm(QImage picture, QWidget* parent = nullptr);
    void setCrop(const PictureCrop& crop);
    const PictureCrop& crop() const { return crop_; }
    QSpinBox* zoomEdit() const { return ZoomEd_; }
    CropPicturePaintBox* paintBox() const { return PaintBox1_; }

private:
    QImage di_;
    PictureCrop crop_;
    QSpinBox* ZoomEd_ = nullptr;
    CropPicturePaintBox* PaintBox1_ = nullptr;
};

// The crop rectangle chosen on picture, starting from start; nothing when cancelled.
std::optional<TRect> AskPictureCrop(QWidget* parent, const QImage& picture, const TRect& start);

}  // namespace halvora
