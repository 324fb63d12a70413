// The DXF panel and the DXF Export window.
#include "gui/dxf_panel.h"

#include "model/document_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

// Makes, names and connects the rows so that an edit of a control comes out as the one signal
// changed. The defaults are shown last because showOptions touches all the controls, which must
// exist by then.
DxfOptionControls::DxfOptionControls(QWidget* parent) : QWidget(parent) {
    setObjectName("DxfOptionControls");
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    auto check = [&](const char* name, const char* caption) {
        auto* box = new QCheckBox(tr(caption), this);
        box->setObjectName(name);
        form->addRow(box);
        connect(box, &QCheckBox::toggled, this, &DxfOptionControls::changed);
        return box;
    };
    auto spin = [&](const char* name, const char* label, int low, int high, int step) {
        auto* box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setSingleStep(step);
        form->addRow(tr(label), box);
        connect(box, &QSpinBox::valueChanged, this, &DxfOptionControls::changed);
        return box;
    };
    CurrentPageCheck = new QRadioButton(tr("Export only current page"), this);
    CurrentPageCheck->setObjectName("CurrentPageCheck");
    AllPagesCheck = new QRadioButton(tr("Export all pages"), this);
    AllPagesCheck->setObjectName("AllPagesCheck");
    form->addRow(CurrentPageCheck);
    form->addRow(AllPagesCheck);
    // One connection is enough: the two buttons share a parent and exclude each other, so picking
    // AllPagesCheck toggles this one too. Connecting both would send changed twice per click.
    connect(CurrentPageCheck, &QRadioButton::toggled, this, &DxfOptionControls::changed);
    ConvertTextCheck = check("ConvertTextCheck", "Convert text objects");
    TextasVectorCheck = check("TextasVectorCheck", "Convert text to vector");
    FontBox = new QComboBox(this);
    FontBox->setObjectName("FontBox");
    // Editable, so that a stored name stays as it is even where no face of that name is installed.
    FontBox->setEditable(true);
    // Filled before the connection below, so the list's first text does not count as a change.
    FontBox->addItems(QFontDatabase::families());
    form->addRow(tr("Font:"), FontBox);
    connect(FontBox, &QComboBox::currentTextChanged, this, &DxfOptionControls::changed);
    UsemmCheck = check("UsemmCheck", "Use mm instead of inch");
    // The range also bounds stored values: a ScaleFontEd of 250 shows as 100, and read() then
    // returns 100.
    ScaleFontEd = spin("ScaleFontEd", "Scale font:", 1, 100, 10);
    DivideEd = spin("DivideEd", "Divide splines into:", 1, 100, 1);
    createarcsCheck = check("createarcsCheck", "Create arcs");
    DoNoExportFilledCheck = check("DoNoExportFilledCheck", "Do not export filled objects with no border line");
    DonotExportWhiteLinesCheck = check("DonotExportWhiteLinesCheck", "Do not export white lines");
    showOptions(DxfExportOptions{});
}

// Only AllPagesCheck set on its own picks all pages; with both page flags set, or neither, the
// current page is chosen.
void DxfOptionControls::showOptions(const DxfExportOptions& o) {
    // Silences only this widget's own changed signal until the function returns; the child
    // controls still signal as usual.
    const QSignalBlocker quiet(this);
    (o.AllPagesCheck && !o.CurrentPageCheck ? AllPagesCheck : CurrentPageCheck)->setChecked(true);
    ConvertTextCheck->setChecked(o.ConvertTextCheck);
    TextasVectorCheck->setChecked(o.TextasVectorCheck);
    FontBox->setCurrentText(QString::fromStdString(o.FontBox));
    UsemmCheck->setChecked(o.UsemmCheck);
    ScaleFontEd->setValue(o.ScaleFontEd);
    DivideEd->setValue(o.DivideEd);
    createarcsCheck->setChecked(o.createarcsCheck);
    DoNoExportFilledCheck->setChecked(o.DoNoExportFilledCheck);
    DonotExportWhiteLinesCheck->setChecked(o.DonotExportWhiteLinesCheck);
}

// Builds the full option set from the controls. As the page choice is a radio pair, one of the two
// page flags comes back true even if the set shown before had neither.
DxfExportOptions DxfOptionControls::read() const {
    DxfExportOptions o;
    o.CurrentPageCheck = CurrentPageCheck->isChecked();
    o.AllPagesCheck = AllPagesCheck->isChecked();
    o.ConvertTextCheck = ConvertTextCheck->isChecked();
    o.TextasVectorCheck = TextasVectorCheck->isChecked();
    // Takes the text and not the index, so a typed name that is not in the list is kept.
    o.FontBox = FontBox->currentText().toStdString();
    o.UsemmCheck = UsemmCheck->isChecked();
    o.ScaleFontEd = ScaleFontEd->value();
    o.DivideEd = DivideEd->value();
    o.createarcsCheck = createarcsCheck->isChecked();
    o.DoNoExportFilledCheck = DoNoExportFilledCheck->isChecked();
    o.DonotExportWhiteLinesCheck = DonotExportWhiteLinesCheck->isChecked();
    return o;
}

// Keeps a reference to doc, which must outlive the panel. There is no apply step: a change of a
// control writes the complete option set into the document state at once.
DxfPanel::DxfPanel(DocumentState& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName("Panel25");
    auto* column = new QVBoxLayout(this);
    controls_ = new DxfOptionControls(this);
    column->addWidget(controls_);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(tr(caption), this);
        b->setObjectName(name);
        column->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", "DXF Export...");
    BitBtn2 = button("BitBtn2", "Click on a picture and recognize lines in the picture and save as DXF file");
    BitBtn3 = button("BitBtn3", "Co&nvert page into a picture, recognize lines and export as DXF file");
    BitBtn4 = button("BitBtn4", "Convert all text objects in vector objects...");
    // Enabled by the commands that take them over (the page-to-picture route by the vectoriser).
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4}) b->setEnabled(false);
    column->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // The callback is set from outside, and calling an empty std::function would throw.
        if (onExport) onExport();
    });
    connect(controls_, &DxfOptionControls::changed, this, [this] {
        if (!showing_) doc_.program.dxfexport = controls_->read();
    });
    // Replaces the defaults the controls started with; otherwise the first edit would write those
    // defaults over the stored options.
    ShowOptions();
}

void DxfPanel::ShowOptions() {
    // The options are passed by reference and are the very struct the changed handler writes. The
    // flag keeps that handler from overwriting them from half-filled controls, in addition to the
    // blocker inside showOptions.
    showing_ = true;
    controls_->showOptions(doc_.program.dxfexport);
    showing_ = false;
}

// Unlike the panel's, these controls are not tied to the document state: values go in and out
// through controls() with showOptions() and read().
TDXFExportForm::TDXFExportForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DXFExportForm");
    setWindowTitle(tr("DXF Export"));
    auto* column = new QVBoxLayout(this);
    controls_ = new DxfOptionControls(this);
    column->addWidget(controls_);
}

}  // namespace halvora
