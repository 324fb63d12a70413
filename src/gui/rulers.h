// The rulers above and left of the page view: they measure the current page in centimetres or
// inches, following the zoom and the scroll position, and show the mouse position as a line.
#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

namespace halvora {

enum class RulerMarkKind { Label, Long, Short };

struct RulerMark {
    int32_t pos = 0;       // pixel along the ruler
    RulerMarkKind kind = RulerMarkKind::Short;
    double label = 0;      // the label's value (centimetres or inches) for Label marks
};

// Metric (millimetres, labels in centimetres) unless the language is English (0) and "English
// (mm)" is not checked.
bool RulerIsMetric(int32_t language, bool englishMillimetres);

// The marks of a ruler length pixels long whose first pixel lies offset pixels right of (below)
// the page's left (top) edge. A horizontal ruler leaves out marks left of its start. A ruler too
// short for one 50-pixel piece has no marks.
std::vector<RulerMark> RulerMarks(int32_t length, int32_t offset, bool metric, double dpi, double zoom,
                                  bool vertical);

// One ruler: the off-screen picture of its marks and the mouse marker drawn by XOR.
class Ruler final : public QWidget {
    Q_OBJECT
public:
    Ruler(Qt::Orientation orientation, QWidget* parent);

    // Where the page starts in the ruler's pixels and how it is measured.
    void setScale(int32_t offset, bool metric, double dpi, double zoom);
    // The mouse marker's position along the ruler.
    void setMarker(int32_t pos);
    const std::vector<RulerMark>& marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Recompute();

    Qt::Orientation orientation_;
    int32_t offset_ = 0;
    bool metric_ = true;
    double dpi_ = 96, zoom_ = 100;
    int32_t marker_ = -1;
    std::vector<RulerMark> marks_;
};

}  // namespace halvora
