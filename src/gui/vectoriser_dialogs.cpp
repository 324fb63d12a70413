/*
 * Builds two modal dialogs that each ask for one number and hand it out through a getter. The
 * caller runs the dialog and reads the getter after it was accepted; the spin boxes keep the
 * number within its range.
 */
#include "gui/vectoriser_dialogs.h"

#include "gui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

TScaleDXFForm::TScaleDXFForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ScaleDXFForm");
    setWindowTitle(tr("Setup scale"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("The length of this segment in DXF coordinates is:"), this));
    ScaleEd = new QDoubleSpinBox(this);
    ScaleEd->setObjectName("ScaleEd");
    ScaleEd->setDecimals(5);
    // The decimals must be set first: a spin box rounds its limits to them, and with the default
    // of two the lower limit would become 0. As it is, zero and negative lengths cannot be
    // entered.
    ScaleEd->setRange(0.00001, 1000000000.0);
    ScaleEd->setValue(1.0);
    column->addWidget(ScaleEd);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

double TScaleDXFForm::value() const { return ScaleEd->value(); }

// Selects the number so that typing replaces it at once.
void TScaleDXFForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ScaleEd->setFocus();
    ScaleEd->selectAll();
}

TBitmapResolutionSimpleForm::TBitmapResolutionSimpleForm(QWidget* parent) : QDialog(parent) {
    setObjectName("BitmapResolutionSimpleForm");
    setWindowTitle(tr("Choose bitmap resulution and quality"));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Image resolution:"), this));
    ResEd = new QSpinBox(this);
    ResEd->setObjectName("ResEd");
    ResEd->setRange(10, 1440);
    ResEd->setSingleStep(5);
    ResEd->setValue(200);
    row->addWidget(ResEd);
    row->addWidget(new QLabel(tr("DPI"), this));
    column->addLayout(row);
    auto* presets = new QHBoxLayout;
    for (const int dpi : {72, 96, 150, 200, 300}) {
        auto* b = new QPushButton(tr("%1 DPI").arg(dpi), this);
        b->setObjectName(QString("Res%1Btn").arg(dpi));
        // Keeps Enter for the dialog's own buttons; a push button in a dialog would otherwise
        // become a candidate for it.
        b->setAutoDefault(false);
        // dpi is captured by value, since the loop variable is gone when the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, dpi] { ResEd->setValue(dpi); });
        presets->addWidget(b);
    }
    column->addLayout(presets);
    column->addWidget(OkCancel(this));
}

int TBitmapResolutionSimpleForm::resolution() const { return ResEd->value(); }

}  // namespace halvora
