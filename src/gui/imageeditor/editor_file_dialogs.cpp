/*
 * Builds two small modal dialogs and turns a filter text into the form Qt's file dialogs expect.
 * The callers read the widgets directly after exec(), so the item order and the ranges set here
 * are part of the interface. The JPEG dialog starts from the value kept in the user's settings and
 * writes it back when it is accepted, not when it is cancelled.
 */
#include "gui/imageeditor/editor_file_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace halvora {

namespace {

// Opens the user's INI file anew at each call; the QSettings object writes its changes out when
// the temporary pointer is destroyed at the end of the statement.
std::unique_ptr<QSettings> Storage() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vorlund", "Halvora 3");
}

QDialogButtonBox* OkCancel(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

}  // namespace

TNewForm::TNewForm(QWidget* parent) : QDialog(parent) {
    setObjectName("NewForm");
    setWindowTitle(tr("New picture"));
    BreitEdit = new QSpinBox(this);
    BreitEdit->setObjectName("BreitEdit");
    BreitEdit->setRange(1, 32767);
    BreitEdit->setValue(320);
    HochEdit = new QSpinBox(this);
    HochEdit->setObjectName("HochEdit");
    HochEdit->setRange(1, 32767);
    HochEdit->setValue(200);
    TiefeBox = new QComboBox(this);
    TiefeBox->setObjectName("TiefeBox");
    // The position of an item is what the caller uses: NewPicture maps index 0 to 3 to 1, 4, 8 and
    // 24 bits, so items may not be reordered here alone.
    TiefeBox->addItems({tr("2 bits - black and white"), tr("4 bits - 16 colours"), tr("8 bits - 256 colours"),
                        tr("24 bits - 16.7 mill. colours")});
    TiefeBox->setCurrentIndex(3);
    auto* form = new QFormLayout;
    form->addRow(tr("Width:"), BreitEdit);
    form->addRow(tr("Height:"), HochEdit);
    form->addRow(tr("Colour depth:"), TiefeBox);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
}

TJPEGQForm::TJPEGQForm(QWidget* parent) : QDialog(parent) {
    setObjectName("JPEGQForm");
    setWindowTitle(tr("Choose JPEG compression rate"));
    auto* text = new QLabel(
        tr("The higher the compression factor, the lesser is the memory needed but the lower is the quality."), this);
    text->setWordWrap(true);
    auto* group = new QGroupBox(tr("Quality"), this);
    QualED1 = new QSlider(Qt::Horizontal, group);
    QualED1->setObjectName("QualED1");
    QualED1->setRange(1, 99);
    QualEd2 = new QSpinBox(group);
    QualEd2->setObjectName("QualEd2");
    QualEd2->setRange(1, 99);
    // The kept value comes from a file that can hold anything: text that is no number gives 0 and
    // is raised to 1, and 250 is lowered to 99.
    const int kept = std::clamp(Storage()->value("JPEGQForm/QualED1", 75).toInt(), 1, 99);
    QualED1->setValue(kept);
    QualEd2->setValue(kept);
    // Slider and number box set each other. The comparison ends the round trip: a new slider value
    // sets the box, whose own signal then finds the slider already equal.
    connect(QualED1, &QSlider::valueChanged, QualEd2, [this](int v) {
        if (QualEd2->value() != v) QualEd2->setValue(v);
    });
    connect(QualEd2, &QSpinBox::valueChanged, QualED1, [this](int v) {
        if (QualED1->value() != v) QualED1->setValue(v);
    });
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(tr("High quality"), group));
    ends->addStretch();
    ends->addWidget(new QLabel(tr("Low quality"), group));
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(tr("As number:"), group));
    number->addWidget(QualEd2);
    number->addWidget(new QLabel(tr("Default: 75"), group));
    auto* g = new QVBoxLayout(group);
    g->addWidget(QualED1);
    g->addLayout(ends);
    g->addLayout(number);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addWidget(group);
    column->addWidget(OkCancel(this));
}

void TJPEGQForm::accept() {
    Storage()->setValue("JPEGQForm/QualED1", QualED1->value());
    QDialog::accept();
}

QStringList DialogFilters(const std::string& pipes) {
    const QStringList parts = QString::fromStdString(pipes).split('|');
    QStringList out;
    // Parts are taken in pairs, so a last description without a pattern is dropped. "Bitmap
    // (*.bmp)|*.bmp;*.dib" becomes "Bitmap (*.bmp *.dib)": the semicolon turns into a blank, and
    // the bracket in the description is cut off before the patterns are added.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString description = parts[i];
        // Descriptions that already name their patterns keep them once.
        if (description.contains('(')) description = description.left(description.indexOf('(')).trimmed();
        out << description + " (" + patterns + ")";
    }
    return out;
}

}  // namespace halvora
