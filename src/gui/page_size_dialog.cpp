// The page size dialog.
#include "gui/page_size_dialog.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/length_fields.h"
#include "gui/number_boxes.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halvora {

TPageSizeForm::TPageSizeForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PageSizeForm");
    setWindowTitle(tr("Change page size"));
    auto* panels = new QHBoxLayout;
    panels->addWidget(MakePanel(media_, tr("Media box"), ""));
    usecropcheck = new QCheckBox(tr("Use the following crop box:"), this);
    usecropcheck->setObjectName("usecropcheck");
    auto* cropColumn = new QVBoxLayout;
    cropColumn->addWidget(usecropcheck);
    cropColumn->addWidget(MakePanel(crop_, tr("Crop box"), "c"));
    panels->addLayout(cropColumn);

    UseFreeZoomCheck = new QRadioButton(tr("Use free zoom value"), this);
    UseFreeZoomCheck->setObjectName("UseFreeZoomCheck");
    // One of the two radio buttons has to start checked. As children of the same parent they
    // exclude each other.
    UseFreeZoomCheck->setChecked(true);
    ZoomProportionalCheck = new QRadioButton(tr("Zoom content proportional to page width"), this);
    ZoomProportionalCheck->setObjectName("ZoomProportionalCheck");
    zoomed = LengthBox(this, "zoomed", 2, 1, 10000);
    zoomed->setValue(100);
    zoomed->setSuffix(" %");
    auto* zoom = new QFormLayout;
    zoom->addRow(UseFreeZoomCheck);
    zoom->addRow(tr("Zoom content:"), zoomed);
    zoom->addRow(ZoomProportionalCheck);

    auto* column = new QVBoxLayout(this);
    column->addLayout(panels);
    column->addLayout(zoom);
    column->addWidget(OkCancel(this));
}

// Fills the caller's Panel with its widgets and connects them. The handlers keep a reference to
// the panel, so it has to live as long as the widgets do, which holds for the members media_ and
// crop_. An empty prefix selects the media box names, another one the crop box names.
QGroupBox* TPageSizeForm::MakePanel(Panel& panel, const QString& title, const char* prefix) {
    auto* group = new QGroupBox(title, this);
    const bool isCrop = *prefix != 0;
    panel.width = LengthBox(group, isCrop ? "cbreited" : "BreitEd", 4, kPageSizeMin, kPageSizeMax);
    panel.height = LengthBox(group, isCrop ? "choched" : "HochEd", 4, kPageSizeMin, kPageSizeMax);
    panel.left = LengthBox(group, isCrop ? "clefted" : "LeftEd", 4, -kPageOffsetMax, kPageOffsetMax);
    panel.bottom = LengthBox(group, isCrop ? "cbottomed" : "BottomEd", 4, -kPageOffsetMax, kPageOffsetMax);
    panel.maintainAspect = new QCheckBox(tr("Maintain aspect ratio"), group);
    panel.maintainAspect->setObjectName(isCrop ? "MaintainAspect2Check" : "MaintainAspect1Check");
    auto* form = new QFormLayout;
    form->addRow(tr("Width:"), panel.width);
    form->addRow(tr("Height:"), panel.height);
    form->addRow(tr("Start of the page from left:"), panel.left);
    form->addRow(tr("Start of the page from bottom:"), panel.bottom);
    form->addRow(panel.maintainAspect);
    auto* presets = new QHBoxLayout;
    // The index serves as PaperPreset too, so the names must stand in the enum's order, and there
    // may be no more of them than Panel::presets has places.
    for (size_t i = 0; i < kPaperPresetNames.size(); ++i) {
        // The length is passed along because the characters need not end in a zero.
        const QString name = QString::fromLatin1(kPaperPresetNames[i].data(), static_cast<qsizetype>(kPaperPresetNames[i].size()));
        auto* button = new QPushButton(name, group);
        button->setObjectName((isCrop ? "c" : "") + name + "Btn");
        panel.presets[i] = button;
        presets->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, &panel, i] {
            // The preset works on a copy of the fields, and unit_ is read at the click, so it is
            // the unit last given to setValues.
            PageBox box = BoxOf(panel);
            ApplyPreset(box, static_cast<PaperPreset>(i), unit_);
            // The box is cleared first, so the width's handler leaves the preset's height alone.
            panel.maintainAspect->setChecked(box.maintainAspect);
            panel.width->setValue(box.width);
            panel.height->setValue(box.height);
        });
    }
    auto* column = new QVBoxLayout(group);
    column->addLayout(form);
    column->addLayout(presets);
    connect(panel.width, &QDoubleSpinBox::valueChanged, this, [this, &panel] { SideChanged(panel, true); });
    connect(panel.height, &QDoubleSpinBox::valueChanged, this, [this, &panel] { SideChanged(panel, false); });
    // Ticking the box counts as a change of width: the height is adapted to the width and not the
    // other way round.
    connect(panel.maintainAspect, &QCheckBox::toggled, this, [this, &panel] { SideChanged(panel, true); });
    return group;
}

// Adapts the other side while the aspect ratio is kept. The ratio comes from oldWidth and
// oldHeight, fixed in setValues, so rounding does not build up over many edits. If AspectPartner
// gives no value, the other side stays as it is.
void TPageSizeForm::SideChanged(Panel& panel, bool width) {
    if (inchange_ || !panel.maintainAspect->isChecked()) return;
    // Setting the partner emits its own valueChanged. Without this flag that handler would
    // calculate back and alter the side the user is typing.
    inchange_ = true;
    if (width) {
        if (const auto h = AspectPartner(panel.width->value(), panel.oldWidth, panel.oldHeight)) panel.height->setValue(*h);
    } else {
        if (const auto w = AspectPartner(panel.height->value(), panel.oldHeight, panel.oldWidth)) panel.width->setValue(*w);
    }
    inchange_ = false;
}

PageBox TPageSizeForm::BoxOf(const Panel& p) {
    return {p.width->value(), p.height->value(), p.left->value(), p.bottom->value(), p.maintainAspect->isChecked()};
}

void TPageSizeForm::setValues(const PageSizeValues& v) {
    unit_ = v.unit;
    // Holds back SideChanged while the fields are filled, or a ticked aspect box would overwrite
    // the given height using the previous page's proportion.
    inchange_ = true;
    // The limits are millimetres; in inches they are converted, or no ISO page would fit.
    const double scale = v.unit == LengthUnit::Inch ? 1 / kMillimetresPerInch : 1;
    for (auto [panel, box] : {std::pair{&media_, &v.media}, std::pair{&crop_, &v.crop}}) {
        // The ranges come before the values, because setValue clamps to the range in force. In
        // inches a limit of 254 mm becomes 10.
        for (QDoubleSpinBox* side : {panel->width, panel->height}) side->setRange(kPageSizeMin * scale, kPageSizeMax * scale);
        for (QDoubleSpinBox* offset : {panel->left, panel->bottom}) {
            offset->setRange(-kPageOffsetMax * scale, kPageOffsetMax * scale);
        }
        panel->width->setValue(box->width);
        panel->height->setValue(box->height);
        panel->left->setValue(box->left);
        panel->bottom->setValue(box->bottom);
        panel->maintainAspect->setChecked(box->maintainAspect);
        // The proportion kept is the page's as shown.
        panel->oldWidth = panel->width->value();
        // Both sides are read back from the boxes, so any clamping is already part of the
        // proportion.
        panel->oldHeight = panel->height->value();
    }
    inchange_ = false;
    usecropcheck->setChecked(v.usecrop);
    // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair, so
    // with useFreeZoom false it is checking the other one that makes the switch.
    UseFreeZoomCheck->setChecked(v.useFreeZoom);
    ZoomProportionalCheck->setChecked(!v.useFreeZoom);
    zoomed->setValue(v.zoom);
}

// The unit is handed back as it came, since the dialog has no field for it. The crop sides are
// filled in even when usecrop is false, so callers have to look at that flag.
PageSizeValues TPageSizeForm::values() const {
    PageSizeValues v;
    v.unit = unit_;
    v.media = BoxOf(media_);
    v.usecrop = usecropcheck->isChecked();
    v.crop = BoxOf(crop_);
    v.useFreeZoom = UseFreeZoomCheck->isChecked();
    v.zoom = zoomed->value();
    return v;
}

std::optional<PageSizeValues> AskPageSize(QWidget* parent, const PageSizeValues& current) {
    TPageSizeForm form(parent);
    return AskValues(form, current);
}

}  // namespace halvora
