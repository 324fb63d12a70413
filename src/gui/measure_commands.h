// The measure window beside the measuring tools: shown by "Measure..." and "Draw Dimension", its
// figures computed again for every change of the scale and for every mouse move over the page
// while a chain is open, and the measuring pop-up menu (right button while measuring) with
// "Close path...", "Cancel measure..." and "Finish measure...".
#pragma once

#include <QObject>
#include <QString>

#include <utility>

class QAction;
class QMenu;
class QWidget;

namespace halvora {

class TMainForm;
class TMeasureForm;
struct MeasureScale;

class MeasureCommands final : public QObject {
    Q_OBJECT
public:
    explicit MeasureCommands(TMainForm& form);

    TMeasureForm& window() { return *window_; }
    // The measuring pop-up menu with "Finish measure...".
    QMenu* popupMenu() const { return popup_; }
    // The figures for the mouse at (endx, endy), page points from the top-left.
    void CalcMeasure(float endx, float endy);
    // The label of a dimension line; the end becomes the last mouse point.
    QString GetMeasureText(std::pair<float, float> from, std::pair<float, float> to);
    void Finishmeasure();
    void Closepath();
    void Cancelmeasure();
    // "Add area and perimeter as comment...": the chain becomes a polyline annotation on the
    // current page carrying the perimeter and area lines, and the measuring ends.
    void AddAsComment();

protected:
    // The page view's mouse while measuring; the points themselves are the gestures' work.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MeasureScale Scale() const;

    TMainForm& form_;
    TMeasureForm* window_ = nullptr;
    QMenu* popup_ = nullptr;
    QWidget* box_ = nullptr;  // the page view's paint box
    float lastendx_ = 0, lastendy_ = 0;
};

}  // namespace halvora
