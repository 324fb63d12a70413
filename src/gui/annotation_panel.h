// The floating annotation panel: which of its controls an annotation shows (by its kind, its
// button kind and whether it is a choice field), and bringing the panel up to date when the
// current page's annotation was selected, created or changed. The panel's fields are filled by
// the panel itself; here it is only placed and its controls shown or hidden.
#pragma once

#include <QDialog>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

class QRect;

namespace halvora {

class DocumentState;

// The panel's controls whose visibility depends on the annotation, by object name.
std::span<const std::string_view> AnnotationPanelControls();

// Whether control (a name of AnnotationPanelControls) is shown for an annotation of kind k with
// button kind b (GetBtnType) that is a choice field when ch is set.
bool AnnotationControlVisible(std::string_view control, int32_t k, int32_t b, bool ch);

class TAnnotationForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAnnotationForm(QWidget* parent);
    QWidget* control(std::string_view name) const;
    // Shows or hides every control for the annotation; the text memo gets the focus when it
    // ends up visible and enabled.
    void ShowControlsFor(int32_t k, int32_t b, bool ch);

    bool placed = false;  // placed once per run, then left where the user moves it
    int32_t lastatvicecommentpage = 0;
    bool dontchangenow = false;  // the change handlers ignore changes while the panel is filled

private:
    std::map<std::string, QWidget*, std::less<>> controls_;
};

// After an annotation of the current page was selected, created or changed: shows the panel for
// the page's current annotation (placing it the first time 20 pixels inside the lower left of
// mainGeometry) or hides it when there is none; the document is marked modified either way.
void commentchanged(DocumentState& doc, TAnnotationForm& panel, const QRect& mainGeometry);

}  // namespace halvora
