// The measure window's figures.
#include "gui/measure_commands.h"

#include "annotations/measuring.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/annotation_creation.h"
#include "gui/creation_tools.h"
#include "gui/main_form.h"
#include "gui/measure_window.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "model/document_state.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace halvora {

// Keeps the measure window's figures in step with a measuring chain that lives in the page view's
// gesture state. An event filter on the paint box sees mouse moves and presses while measuring is
// on; moves, presses that add points, changes of the scale and the finishing commands lead to
// CalcMeasure, which writes the labels. CalcMeasure remembers the last end point, so a change of
// scale can be computed again without a mouse event. AddAsComment turns the chain and the shown
// figures into a polyline annotation and ends the measuring.
MeasureCommands::MeasureCommands(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("MeasureCommands");
    window_ = new TMeasureForm(&form);
    window_->Restore();
    // Assigned only after Restore, so the box changes made by Restore cannot start a calculation
    // while this object is still being built.
    window_->onChanged = [this] { CalcMeasure(lastendx_, lastendy_); };
    window_->onAddComment = [this] { AddAsComment(); };
    for (const char* name : {"MeasureAction", "DimensionAction"}) {
        if (QAction* a = form.action(name)) {
            connect(a, &QAction::triggered, this, [this] {
                window_->show();
                CalcMeasure(lastendx_, lastendy_);
            });
        }
    }
    popup_ = new QMenu(&form);
    popup_->setObjectName("MeasurePopupMenu");
    const struct {
        const char* name;
        const char* caption;
        void (MeasureCommands::*work)();
    } items[] = {{"Closepath2", "Close path...", &MeasureCommands::Closepath},
                 {"Cancelmeasure1", "Cancel measure...", &MeasureCommands::Cancelmeasure},
                 {"Finishmeasure1", "Finish measure...", &MeasureCommands::Finishmeasure}};
    for (const auto& item : items) {
        QAction* a = popup_->addAction(tr(item.caption));
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, item.work);
    }
    box_ = form.view().paintBox();
    box_->installEventFilter(this);
}

bool MeasureCommands::eventFilter(QObject* watched, QEvent* event) {
    // Only the box is asked (the window may be half destroyed when other events come).
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseMove) || watched != box_) return false;
    const GestureState& g = form_.pageTools().gestures().state;
    if (!g.inmeasure) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::RightButton) {
            popup_->popup(mouse->globalPosition().toPoint());
            return true;  // the menu instead of the view's context menus
        }
        // The press adds its point after this filter; the figures follow once it is there.
        QMetaObject::invokeMethod(this, [this] { CalcMeasure(lastendx_, lastendy_); }, Qt::QueuedConnection);
        return false;
    }
    // After finishing, a mouse move must not replace the remembered end point or the figures.
    if (g.measurefinished) return false;
    const std::optional<PressValues> p = form_.pageTools().PressAt(mouse->position().toPoint(), Qt::NoButton, mouse->modifiers());
    if (!p) return false;
    // Page points from the top-left, as the chain's points; Ctrl keeps the last point's height,
    // Alt its x, as the press does.
    const double k = p->k();
    auto x = static_cast<float>(p->X * k), y = static_cast<float>(p->Y * k);
    // An empty chain has no last point to align with, and back() on it would be undefined.
    if (!g.measure.empty()) {
        // Ctrl is tested first: with both keys held, only the height is kept.
        if (p->ctrl()) {
            y = g.measure.back().second;
        } else if (p->alt()) {
            x = g.measure.back().first;
        }
    }
    CalcMeasure(x, y);
    return false;
}

MeasureScale MeasureCommands::Scale() const {
    const MeasureValues v = window_->values();
    // The values are passed by position, so their order must follow the fields of MeasureScale.
    // They are read from the window for each calculation; no copy is kept here.
    return {v.scale1, v.scale2, v.unit1, v.unit2, v.digits};
}

void MeasureCommands::CalcMeasure(float endx, float endy) {
    lastendx_ = endx, lastendy_ = endy;
    const GestureState& g = form_.pageTools().gestures().state;
    std::optional<std::pair<float, float>> live;
    // The mouse point counts as an end only while the chain is open; afterwards the figures come
    // from the stored points alone.
    if (!g.measurefinished) live = std::pair{endx, endy};
    // The qualified name is needed: a plain CalcMeasure would find this method and not the free
    // function.
    const MeasureLabels l = halvora::CalcMeasure(g.measure, live, Scale());
    window_->setResults(QString::fromStdString(l.segment), QString::fromStdString(l.perimeter),
                        QString::fromStdString(l.area));
}

QString MeasureCommands::GetMeasureText(std::pair<float, float> from, std::pair<float, float> to) {
    // Remembered like a mouse point, so a later change of scale is computed with this end.
    lastendx_ = to.first, lastendy_ = to.second;
    return QString::fromStdString(halvora::GetMeasureText(from, to, Scale()));
}

void MeasureCommands::Finishmeasure() {
    // Set before the calculation, which then leaves out the mouse point.
    form_.pageTools().gestures().state.measurefinished = true;
    CalcMeasure(lastendx_, lastendy_);
}

void MeasureCommands::Closepath() {
    GestureState& g = form_.pageTools().gestures().state;
    // The first point is added again as the last: (0,0), (10,0), (10,10) becomes four points
    // ending at (0,0), so the closing side is a segment like the others.
    if (!g.measure.empty()) g.measure.push_back(g.measure.front());
    g.measurefinished = true;
    CalcMeasure(lastendx_, lastendy_);
    box_->update();
}

void MeasureCommands::AddAsComment() {
    DocumentState& doc = form_.doc();
    const int32_t page = CurrentPageNumber(doc);
    // Pages count from 1. The test for page < 1 is needed beside the upper limit, because 0 would
    // pass that one.
    if (doc.pages.count == 0 || page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return;
    GestureState& g = form_.pageTools().gestures().state;
    const double z = doc.view.zoomed;
    const auto s = static_cast<int32_t>(form_.view().dpi());
    // The chain's page points as page pixels at the view's zoom, as the polyline tool collects them.
    std::vector<PixelPoint>& points = g.brushcords;
    // points refers to the gestures' own brushcords, so whatever was collected there before is
    // dropped.
    points.clear();
    for (const auto& [x, y] : g.measure) {
        // Zoom is in percent and a point is 1/72 inch: x = 72 at zoom 150 and 96 dpi gives 150 *
        // 72 / 100 * 96 / 72 = 144 pixels.
        points.push_back(PixelPoint{static_cast<int32_t>(std::nearbyint(z * x / 100.0 * s / 72.0)),
                                    static_cast<int32_t>(std::nearbyint(s * (z * y / 100.0) / 72.0))});
    }
    const std::u16string text =
        (window_->resultText(4) + QStringLiteral("\r\n") + window_->resultText(5)).toStdU16String();
    AnnotationTools& tools = FormCreationTools(form_).annotations();
    const int32_t made =
        CreatePolyLine(doc, page, 13, false, points, InchScaleOf(doc, page, z, s), tools.Inputs(), text);
    // Measuring ends whatever CreatePolyLine returned; its result is passed on to Done.
    g.inmeasure = false;
    g.measure.clear();
    tools.Done(made);
    box_->update();
}

void MeasureCommands::Cancelmeasure() {
    // With the flag off, eventFilter lets the mouse events through, so neither the pop-up menu nor
    // the figures answer the mouse until measuring starts again.
    form_.pageTools().gestures().state.inmeasure = false;
    box_->update();
}

}  // namespace halvora
