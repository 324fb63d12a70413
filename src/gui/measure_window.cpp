// The measuring tools' window.
#include "gui/measure_window.h"

#include "gui/main_form.h"
#include "gui/number_boxes.h"

#include <algorithm>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Builds the measuring tool window and keeps its settings in the input boxes themselves; only the
// line colour has a field of its own. setValues and values translate between the boxes and
// MeasureValues, and Store and Restore use them to reach the form storage. The window computes no
// figures: an edit of the scale, units or digits calls onChanged, and the owner hands finished
// lines back through setResults. The callbacks may be left unset, as each is tested before its
// call.
QDoubleSpinBox* Scale(QWidget* parent, const char* name) {
    QDoubleSpinBox* box = LengthBox(parent, name, 4, 0.0001, 1e9);
    // Without this the box would start at its lower limit of 0.0001, because the default 0 lies
    // outside the range.
    box->setValue(1);
    return box;
}

QComboBox* Units(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // An entry's place in the list is the index into kMeasureUnits, and that index is what gets
    // stored; reordering the units would change the meaning of saved settings.
    for (const char* unit : kMeasureUnits) box->addItem(QString::fromLatin1(unit));
    return box;
}

}  // namespace

TMeasureForm::TMeasureForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("MeasureForm");
    setWindowTitle(tr("Measure"));
    Label1_ = new QLabel(this);
    Label1_->setObjectName("Label1");
    Label4_ = new QLabel(this);
    Label4_->setObjectName("Label4");
    Label5_ = new QLabel(this);
    Label5_->setObjectName("Label5");
    Shape1_ = new QFrame(this);
    Shape1_->setObjectName("Shape1");
    Shape1_->setFixedSize(40, 16);
    Shape1_->setFrameShape(QFrame::Box);
    // Needed for the swatch to paint the palette's Window colour, which setValues changes.
    Shape1_->setAutoFillBackground(true);
    // A QFrame has no click signal, so its mouse presses are caught in eventFilter.
    Shape1_->installEventFilter(this);
    RxSpinEdit1_ = Scale(this, "RxSpinEdit1");
    RxSpinEdit2_ = Scale(this, "RxSpinEdit2");
    ComboBox1_ = Units(this, "ComboBox1");
    ComboBox2_ = Units(this, "ComboBox2");
    DigitsEd_ = NumberBox(this, "DigitsEd", 0, 15, 1, 4);
    // Filled before the signals are connected, so the start values do not count as changes.
    setValues(MeasureValues{});
    for (QDoubleSpinBox* box : {RxSpinEdit1_, RxSpinEdit2_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TMeasureForm::Changed);
    for (QComboBox* box : {ComboBox1_, ComboBox2_})
        connect(box, &QComboBox::currentIndexChanged, this, &TMeasureForm::Changed);
    connect(DigitsEd_, &QSpinBox::valueChanged, this, &TMeasureForm::Changed);
    auto* comment = new QPushButton(tr("Add area and perimeter as comment..."), this);
    comment->setObjectName("CommentBtn");
    connect(comment, &QPushButton::clicked, this, [this] {
        if (onAddComment) onAddComment();
    });

    auto* scale = new QHBoxLayout;
    scale->addWidget(RxSpinEdit1_);
    scale->addWidget(ComboBox1_);
    scale->addWidget(new QLabel("=", this));
    scale->addWidget(RxSpinEdit2_);
    scale->addWidget(ComboBox2_);
    auto* form = new QFormLayout;
    form->addRow(tr("Scale:"), scale);
    form->addRow(tr("Digits after decimal:"), DigitsEd_);
    auto* column = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(Label4_), static_cast<QWidget*>(Label5_),
                       static_cast<QWidget*>(Shape1_)})
        column->addWidget(w);
    column->addLayout(form);
    column->addWidget(comment);
}

void TMeasureForm::setValues(const MeasureValues& v) {
    // Once the signals are connected, each box whose value differs reports its own change, so
    // onChanged may run several times, at first with a mix of old and new values. A new line
    // colour alone does not call it.
    RxSpinEdit1_->setValue(v.scale1);
    RxSpinEdit2_->setValue(v.scale2);
    ComboBox1_->setCurrentIndex(v.unit1);
    ComboBox2_->setCurrentIndex(v.unit2);
    DigitsEd_->setValue(v.digits);
    linecolour_ = v.linecolour;
    QPalette p = Shape1_->palette();
    // fromRgb ignores the alpha byte, so 0xFF0000 shows as opaque red although its top byte is 0.
    p.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(linecolour_)));
    Shape1_->setPalette(p);
}

MeasureValues TMeasureForm::values() const {
    MeasureValues v;
    // The result can differ from what setValues was given, as the boxes round to four decimals and
    // keep to their range: 1.23456 comes back as 1.2346.
    v.scale1 = RxSpinEdit1_->value();
    v.scale2 = RxSpinEdit2_->value();
    v.unit1 = ComboBox1_->currentIndex();
    v.unit2 = ComboBox2_->currentIndex();
    v.digits = DigitsEd_->value();
    v.linecolour = linecolour_;
    return v;
}

void TMeasureForm::setResults(const QString& label1, const QString& label4, const QString& label5) {
    Label1_->setText(label1);
    Label4_->setText(label4);
    Label5_->setText(label5);
}

QString TMeasureForm::resultText(int label) const {
    // Label numbers other than 1 and 4 give the text of Label5.
    return label == 1 ? Label1_->text() : label == 4 ? Label4_->text() : Label5_->text();
}

void TMeasureForm::Store() const {
    const auto s = TMainForm::FormStorage();
    const MeasureValues v = values();
    // Group and keys must match those in Restore, or the saved values are not found again.
    s->beginGroup("MeasureForm");
    s->setValue("RxSpinEdit1", v.scale1);
    s->setValue("RxSpinEdit2", v.scale2);
    s->setValue("ComboBox1", v.unit1);
    s->setValue("ComboBox2", v.unit2);
    s->setValue("DigitsEd", v.digits);
    s->setValue("Shape1", v.linecolour);
    s->endGroup();
}

void TMeasureForm::Restore() {
    const auto s = TMainForm::FormStorage();
    const MeasureValues d;
    MeasureValues v;
    s->beginGroup("MeasureForm");
    // A missing key falls back to the default in d. The scales need no clamp here, since the boxes
    // limit them: a stored 0 becomes 0.0001.
    v.scale1 = s->value("RxSpinEdit1", d.scale1).toDouble();
    v.scale2 = s->value("RxSpinEdit2", d.scale2).toDouble();
    // Keeps the index inside the unit list: -1 would leave the box without a selection, so it
    // becomes 0, and a number that is too large becomes the last unit.
    v.unit1 = std::clamp(s->value("ComboBox1", d.unit1).toInt(), 0, static_cast<int>(kMeasureUnits.size()) - 1);
    v.unit2 = std::clamp(s->value("ComboBox2", d.unit2).toInt(), 0, static_cast<int>(kMeasureUnits.size()) - 1);
    v.digits = std::clamp(s->value("DigitsEd", d.digits).toInt(), 0, 15);
    // Only the 24 colour bits are kept: 0xFFFF0000 becomes 0xFF0000.
    v.linecolour = s->value("Shape1", d.linecolour).toUInt() & 0xFFFFFF;
    s->endGroup();
    setValues(v);
}

void TMeasureForm::Changed() {
    if (onChanged) onChanged();
}

bool TMeasureForm::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before the cast, which is valid only for mouse events. The press is
    // not consumed; it goes on to the base class and the swatch.
    if (watched == Shape1_ && event->type() == QEvent::MouseButtonPress && onPickColour &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        onPickColour();
    return QWidget::eventFilter(watched, event);
}

}  // namespace halvora
