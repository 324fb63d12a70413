// The editor's picture view: a scroll box whose viewport is the paint box, exactly the picture
// at zoomin:zoomout. It paints the visible part, the marching ants of the selection (a 250 ms
// timer moves them), the rubber bands, lasso and clone cross in XOR over the picture, picks the
// tool cursor, writes the status texts, and hands mouse gestures to the frame in paint-box pixels.
#pragma once

#include "imageeditor/image_frame.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <functional>

namespace halvora {

class Translation;

class TImageScrollBox final : public QAbstractScrollArea {
    Q_OBJECT
public:
    TImageScrollBox(ImageFrame& frame, Translation& translation, QWidget* parent);

    // The picture changed: the next paint converts it again.
    void PictureChanged();
    // Scroll bars and the paint box's size from the frame's zoom and view; the frame's view from
    // the scroll bars and the visible size.
    void SyncFromFrame();
    void SyncToFrame();

    // Status panel texts (panel 0: the point or the rubber band, panel 1: the picture).
    std::function<void(int panel, const QString& text)> statusText;
    // After every gesture: the window updates caption, zoom box and menus.
    std::function<void()> gestureDone;
    // A press of the text tool at paint-box point (X, Y).
    std::function<void(int32_t X, int32_t Y)> textToolPressed;
    // With the pipette, every move over the picture reads picture point (x, y).
    std::function<void(int32_t x, int32_t y)> pipetteProbe;

    // The marching ants' phase 0..9, moved by the timer.
    int selpos = 0;
    QTimer* Timer1 = nullptr;
    void Timer1Timer();
    // The number (1001..1018, or 1000 for the arrow) of the cursor the paint box shows.
    int cursorNumber() const { return cursorNumber_; }
    // The picture information of status panel 1.
    QString PictureInfo() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPoint PaintBoxPoint(const QPoint& viewportPoint) const;
    bool InsidePicture(const QPoint& p) const;
    void DrawPicture(QPainter& p);
    void DrawSelection(QPainter& p);
    void DrawRubberBand(QPainter& p);
    void MoveStatus(const QPoint& X, KeyState keys);
    void SetToolCursor(KeyState keys, const QPoint& X);

    ImageFrame& frame_;
    Translation& translation_;
    QImage picture_;
    bool dirty_ = true;
    int cursorNumber_ = 0;
};

KeyState KeysOf(Qt::KeyboardModifiers modifiers);

}  // namespace halvora
