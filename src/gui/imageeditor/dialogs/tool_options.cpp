// The editor's tool option panel and the "Toolbars" dialog.
#include "gui/imageeditor/dialogs/tool_options.h"

#include "foundation/translation.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_services.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "platform/dib/dib_library.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

// Builds the strip of controls that configures the current drawing tool and copies their values
// into the frame's settings, and also asks which toolbars to show. The constructor creates the
// controls first, connects them next and selects the zoom tool last, because Apply and
// ZoomBtnClick reach into the finished set. A value change runs Apply, which rewrites the whole
// group of option fields rather than the one that changed. Choosing a tool goes through
// ZoomBtnClick, which switches visibility, records the tool and then calls Apply. The zoom box
// stays outside that path and reports through onZoomChosen, while AskToolbars is a separate modal
// dialog that shares no state with the panel.
std::optional<BrushPreset> BrushKindPreset(int kind) {
    // Rows follow the brush kind box from its second item on, each as hardness, density,
    // transparency. Reordering the items of BrushTypBox without these rows would attach presets to
    // the wrong kind.
    static constexpr BrushPreset kPresets[] = {{50, 100, 0}, {0, 100, 0},  {90, 50, 0}, {100, 95, 0},
                                               {100, 11, 50}, {90, 33, 20}, {90, 33, 0}, {0, 90, 87}};
    // Index 0 has no preset, and -1, which Qt reports for an empty selection, is turned away by
    // the same test before it can index the table. Kind 8 is the last row, giving hardness 0,
    // density 90 and transparency 87.
    if (kind < 1 || kind > 8) return std::nullopt;
    return kPresets[kind - 1];
}

namespace {

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* box = new QComboBox(parent);
    // The object name is functional, since ZoomBtnClick finds the optional controls and labels by
    // it.
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(index);
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

ToolOptionPanel::ToolOptionPanel(ImageFrame& frame, Translation& translation, QWidget* parent)
    : QWidget(parent), frame_(frame), translation_(translation) {
    setObjectName("Panel4");
    auto* row = new QHBoxLayout(this);
    // Places one labelled control as a column in the row; label may be null, as it is for
    // LoadPattBtn, which carries its own text.
    auto add = [&](QLabel* label, QWidget* control) {
        auto* cell = new QVBoxLayout;
        if (label) cell->addWidget(label);
        cell->addWidget(control);
        row->addLayout(cell);
    };
    BrushTypBox = Combo(this, "BrushTypBox",
                        {tr("Pen"), tr("Brush"), tr("Feather"), tr("Pencil"), tr("Marker"), tr("Colored pencil"),
                         tr("Chalk"), tr("Charcoal"), tr("Aerosol can")},
                        0);
    FormBox = Combo(this, "FormBox", {tr("Square"), tr("Circle"), tr("Quer1"), tr("Quer2"), tr("Horizontal"), tr("Vertical")}, 1);
    SizeEdit = EditorSpin(this, "SizeEdit", 1, 200, 7);
    HardEdit = EditorSpin(this, "HardEdit", 0, 100, 50);
    DensEdit = EditorSpin(this, "DensEdit", 1, 100, 100);
    OpaCityEdit = EditorSpin(this, "OpaCityEdit", 0, 99, 0);
    // Each slider has the same range and start value as its spin box. With different ranges one
    // side would clamp the value and send the clamped number back to the other.
    TrackBar1 = EditorSlider(this, "TrackBar1", 1, 200, 7);
    TrackBar2 = EditorSlider(this, "TrackBar2", 0, 100, 50);
    TrackBar3 = EditorSlider(this, "TrackBar3", 1, 100, 100);
    TrackBar4 = EditorSlider(this, "TrackBar4", 0, 99, 0);
    for (QSlider* bar : {TrackBar1, TrackBar2, TrackBar3, TrackBar4}) bar->setMinimumWidth(80);
    QLabel* p1 = Label(this, "p1", tr("Brush kind:"));
    QLabel* p2 = Label(this, "p2", tr("Brush shape:"));
    QLabel* p3 = Label(this, "p3", tr("Brush size:"));
    QLabel* p4 = Label(this, "p4", tr("Brush hardness:"));
    QLabel* p5 = Label(this, "p5", tr("Brush density"));
    QLabel* p6 = Label(this, "p6", tr("Transparency:"));
    add(p1, BrushTypBox);
    add(p2, FormBox);
    const std::pair<QSpinBox*, QSlider*> pairs[] = {{SizeEdit, TrackBar1}, {HardEdit, TrackBar2}, {DensEdit, TrackBar3},
                                                    {OpaCityEdit, TrackBar4}};
    QLabel* labels[] = {p3, p4, p5, p6};
    for (size_t i = 0; i < 4; ++i) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(labels[i]);
        cell->addWidget(pairs[i].first);
        cell->addWidget(pairs[i].second);
        row->addLayout(cell);
        QSpinBox* spin = pairs[i].first;
        QSlider* bar = pairs[i].second;
        // The two-way link does not loop, because Qt emits valueChanged only when the value really
        // changes. Moving the slider to 30 sets the spin box to 30, whose signal sets the slider
        // to 30 again and ends there.
        connect(spin, &QSpinBox::valueChanged, bar, &QSlider::setValue);
        connect(bar, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    }
    // The array holds exactly 12 widgets, so another brush control needs a larger size in the
    // header. p3 to p6 are not in it and are switched by name in ZoomBtnClick.
    brushControls_ = {BrushTypBox, FormBox, SizeEdit, HardEdit, DensEdit, OpaCityEdit,
                      TrackBar1, TrackBar2, TrackBar3, TrackBar4, p1, p2};
    // The other four labels go with their spin edits.
    for (QLabel* l : {p3, p4, p5, p6}) l->setBuddy(nullptr);

    BreitEdit = EditorSpin(this, "BreitEdit", 1, 100, 1);
    TypBox = Combo(this, "TypBox", {tr("Rectangle"), tr("Square"), tr("Ellipse"), tr("Circle")}, 0);
    StilBox = Combo(this, "StilBox", {tr("Outlined"), tr("Filled")}, 0);
    TolEdit = EditorSpin(this, "TolEdit", 0, 200, 25);
    QStringList zooms;
    // Fifteen enlargements fill indexes 0 to 14, "1:1" takes 15 and fifteen reductions fill 16 to
    // 30. The start index 15 below and the arithmetic in the activated handler both depend on this
    // layout.
    for (int n = 16; n >= 2; --n) zooms << QString("%1:1").arg(n);
    zooms << "1:1";
    for (int n = 2; n <= 16; ++n) zooms << QString("1:%1").arg(n);
    ZoomBox = Combo(this, "ZoomBox", zooms, 15);
    FillStyleBox = Combo(this, "FillStyleBox",
                         {tr("Uniform color"), tr("Sample"), tr("Linear downward gradient"),
                          tr("Rectangular downward gradient"), tr("Sun wheel gradient"), tr("Ray typed gradient")},
                         0);
    DirectBox = Combo(this, "DirectBox", {"NW-SO", "N-S", "NO-SW", "O-W", "SO-NW", "S-N", "SW-NO", "W-O"}, 0);
    RetouchBox = Combo(this, "RetouchBox", {tr("Lighten"), tr("Darken"), tr("Smear"), tr("Mix")}, 0);
    CloneBox = Combo(this, "CloneBox", {tr("Aligned"), tr("Not aligned")}, 0);
    LoadPattBtn = EditorButton(this, "LoadPattBtn", tr("Open sample"));
    add(Label(this, "BreitLabel", tr("Width:")), BreitEdit);
    add(Label(this, "TypLabel", tr("Kind:")), TypBox);
    add(Label(this, "StilLabel", tr("Style:")), StilBox);
    add(Label(this, "TolLabel", tr("Tolerance:")), TolEdit);
    add(Label(this, "ZoomLabel", tr("Zoom:")), ZoomBox);
    add(Label(this, "FillStyleLabel", tr("Filling style:")), FillStyleBox);
    add(Label(this, "DirectLabel", tr("Direction:")), DirectBox);
    add(Label(this, "RetouchLabel", tr("Retouch mode:")), RetouchBox);
    add(Label(this, "CloneLabel", tr("Clone mode:")), CloneBox);
    add(nullptr, LoadPattBtn);
    row->addStretch();

    connect(BrushTypBox, &QComboBox::currentIndexChanged, this, &ToolOptionPanel::BrushTypBoxChange);
    connect(LoadPattBtn, &QPushButton::clicked, this, &ToolOptionPanel::LoadPattBtnClick);
    // The activated signal fires only for a choice made by the user, so setting the box from code
    // does not call onZoomChosen.
    connect(ZoomBox, &QComboBox::activated, this, [this](int index) {
        // One of the two factors is always 1. Index 0 gives in 16 and out 1, index 14 gives 2 and
        // 1, index 15 gives 1 and 1, index 16 gives 1 and 2, and index 30 gives 1 and 16.
        const int in = index < 15 ? 16 - index : 1, out = index > 15 ? index - 14 : 1;
        if (onZoomChosen) onZoomChosen(in, out);
    });
    // These connections come after the start values are set, so Apply cannot run while some
    // control pointers are still unset. BrushTypBox is left out because its own handler ends in
    // Apply.
    for (QComboBox* box : {FormBox, TypBox, StilBox, FillStyleBox, DirectBox, RetouchBox, CloneBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ToolOptionPanel::Apply);
    // The sliders need no connection here, as they change their spin boxes, which then trigger
    // Apply.
    for (QSpinBox* spin : {SizeEdit, HardEdit, DensEdit, OpaCityEdit, BreitEdit, TolEdit})
        connect(spin, &QSpinBox::valueChanged, this, &ToolOptionPanel::Apply);
    // Puts panel and settings in step from the start: only the zoom controls stay visible, the
    // tool becomes Zoom, and the start values are written by the Apply at its end.
    ZoomBtnClick(FrameTool::Zoom);
}

void ToolOptionPanel::Apply() {
    // Hidden controls are copied as well, so an option keeps its value across tool changes. TypBox
    // and TolEdit each serve two tools, which therefore share one value.
    FrameSettings& s = frame_.settings;
    s.BreitEdit = BreitEdit->value();
    s.TolEdit = TolEdit->value();
    s.SizeEdit = SizeEdit->value();
    s.HardEdit = HardEdit->value();
    s.DensEdit = DensEdit->value();
    s.OpaCityEdit = OpaCityEdit->value();
    s.TypBox = TypBox->currentIndex();
    s.StilBox = StilBox->currentIndex();
    s.FormBox = FormBox->currentIndex();
    s.FillStyleBox = FillStyleBox->currentIndex();
    s.DirectBox = DirectBox->currentIndex();
    s.RetouchBox = RetouchBox->currentIndex();
    s.CloneBox = CloneBox->currentIndex();
}

void ToolOptionPanel::BrushTypBoxChange() {
    // The brush kind itself is not among the fields Apply writes; a kind takes effect through
    // these three values, and the user can still adjust them afterwards. Each setValue that
    // changes something already runs Apply and moves the paired slider.
    if (const auto preset = BrushKindPreset(BrushTypBox->currentIndex())) {
        HardEdit->setValue(preset->hardness);
        DensEdit->setValue(preset->density);
        OpaCityEdit->setValue(preset->transparency);
    }
    Apply();
}

void ToolOptionPanel::ZoomBtnClick(FrameTool tool) {
    // Must list every control and label that a case below can put into shown; one missing here
    // would stay visible after the next tool change.
    const char* optional[] = {"LoadPattBtn", "BreitEdit", "TypBox", "StilBox", "TolEdit", "CloneBox", "RetouchBox",
                              "ZoomBox", "FillStyleBox", "DirectBox", "ZoomLabel", "BreitLabel", "TypLabel",
                              "StilLabel", "TolLabel", "CloneLabel", "RetouchLabel", "FillStyleLabel", "DirectLabel"};
    // Hiding everything first means a case only has to name what its tool needs, whatever tool was
    // active before.
    for (const char* name : optional)
        if (auto* w = findChild<QWidget*>(name)) w->hide();
    std::vector<const char*> shown;
    bool brush = false;
    switch (tool) {
    // Replace shares the brush case and gets the same controls. Clone and Retouch set brush too,
    // and so show their own box next to the brush controls.
    case FrameTool::Replace:
    case FrameTool::Brush: brush = true; break;
    case FrameTool::Select: shown = {"TypBox", "TypLabel"}; break;
    case FrameTool::Magic: shown = {"TolEdit", "TolLabel"}; break;
    case FrameTool::Clone: shown = {"CloneBox", "CloneLabel"}, brush = true; break;
    case FrameTool::Retouch: shown = {"RetouchBox", "RetouchLabel"}, brush = true; break;
    case FrameTool::Fill:
        shown = {"TolEdit", "FillStyleBox", "DirectBox", "LoadPattBtn", "TolLabel", "FillStyleLabel", "DirectLabel"};
        break;
    case FrameTool::Line: shown = {"BreitEdit", "BreitLabel"}; break;
    case FrameTool::Shape: shown = {"BreitEdit", "TypBox", "StilBox", "BreitLabel", "TypLabel", "StilLabel"}; break;
    // Zoom and each tool without a case of its own end up with the zoom box.
    default: shown = {"ZoomBox", "ZoomLabel"}; break;
    }
    for (const char* name : shown)
        if (auto* w = findChild<QWidget*>(name)) w->show();
    for (QWidget* w : brushControls_) w->setVisible(brush);
    for (const char* name : {"p3", "p4", "p5", "p6"})
        if (auto* w = findChild<QWidget*>(name)) w->setVisible(brush);
    // The tool is stored here because Apply does not write it.
    frame_.settings.tool = tool;
    Apply();
}

void ToolOptionPanel::LoadPattBtnClick() {
    if (!askPictureFile) return;
    const std::filesystem::path file = askPictureFile();
    // An empty path means the user cancelled. Leaving before FreeDib keeps the current sample in
    // that case.
    if (file.empty()) return;
    FreeDib(frame_.settings.pattern);
    dib loaded;
    OpenDib(loaded, file.string(), 0);
    // A null poi after OpenDib is the sign of failure; the message is text 27 followed by the file
    // path.
    if (!loaded.poi) {
        frame_.messages().show(MessageKind::Error, translation_.LanguageMessage(27) + file.u16string());
        return;
    }
    frame_.settings.pattern = std::move(loaded);
}

std::optional<std::array<bool, 3>> AskToolbars(QWidget* parent, Translation& translation, std::array<bool, 3> shown) {
    QDialog dialog(parent);
    dialog.setObjectName("ConfigBars");
    dialog.setWindowTitle(QObject::tr("Toolbars"));
    auto* column = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("CheckListBox1");
    // The order must match the three flags of shown, since item i is both filled from and read
    // back into shown[i].
    const QString items[] = {QObject::tr("Standart tools (open...)"), QObject::tr("Drawing tools"),
                             QObject::tr("Color palette")};
    for (size_t i = 0; i < 3; ++i) {
        // Passing the list to the constructor appends the item and gives the list ownership, so
        // nothing is deleted by hand.
        auto* item = new QListWidgetItem(items[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(shown[i] ? Qt::Checked : Qt::Unchecked);
    }
    column->addWidget(list);
    column->addWidget(OkCancel(&dialog));
    FinishEditorDialog(dialog, translation);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // shown is a by-value copy, so it can be reused for the result without touching the caller's
    // flags; these are read only after OK.
    for (size_t i = 0; i < 3; ++i) shown[i] = list->item(static_cast<int>(i))->checkState() == Qt::Checked;
    return shown;
}

}  // namespace halvora
