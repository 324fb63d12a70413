/*
 * Lets the user choose how large a picture is printed, shows that choice on a miniature page, and
 * sends the result to a QPrinter. The dialog's controls are the only store of the choice: choice()
 * reads them afresh, both for each repaint of the preview and once more after the dialog is
 * accepted. Preview and print job take the page size from the same printer object, so a change
 * made in the page setup dialog reaches both. The two percentage boxes drive each other while the
 * aspect ratio is kept, and inedit_ stops that from looping.
 */
#include "gui/imageeditor/editor_print.h"

#include "foundation/translation.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/translate_components.h"
#include "render/picture_painter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

// Only the reference is kept here. The form is still being constructed and its check boxes and
// spin boxes do not exist yet, so nothing may be read from it before the first paint.
PrintPreviewBox::PrintPreviewBox(TPrintForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("PrintPaintBox");
    setMinimumSize(220, 220);
}

void PrintPreviewBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const dib& d = form_.picture();
    // The layout is worked out anew at each paint from the widget size, the printer's page and the
    // controls, so a plain update() is enough after a change to one of them.
    const PreviewPlacement at = PreviewOf(width(), height(), form_.pageWidth(), form_.pageHeight(), DibWidth(d),
                                          DibHeight(d), form_.choice());
    p.fillRect(QRect(at.page.x, at.page.y, at.page.w, at.page.h), Qt::white);
    // Without pixels, or when the picture shrinks to nothing at this scale, the empty white page
    // stays as the preview.
    if (d.poi == nullptr || at.picture.w <= 0 || at.picture.h <= 0) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(at.picture.x, at.picture.y, at.picture.w, at.picture.h), DibToImage(d));
}

TPrintForm::TPrintForm(const dib& picture, QPrinter& printer, QWidget* parent)
    : QDialog(parent), di_(picture), printer_(printer) {
    setObjectName("PrintForm");
    setWindowTitle(tr("Print picture..."));
    // Created first because the change handlers called from this constructor update it. The form
    // is its parent and deletes it.
    PrintPaintBox = new PrintPreviewBox(*this, this);
    auto* setup = new QPushButton(tr("Setup printer..."), this);
    setup->setObjectName("PrintSetupBtn");
    auto* size = new QGroupBox(tr("Print size"), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other without
    // a QButtonGroup.
    UseFullCheck = new QRadioButton(tr("Use full page"), size);
    UseFullCheck->setObjectName("UseFullCheck");
    UseFullCheck->setChecked(true);
    UserdefCheck = new QRadioButton(tr("User-defined"), size);
    UserdefCheck->setObjectName("UserdefCheck");
    // Range and start value are set before the signals are connected further down, so building the
    // boxes does not run the coupling. The range also limits what the coupling can write: a
    // computed 130 would be stored as 100.
    auto spin = [size](const char* name) {
        auto* s = new QSpinBox(size);
        s->setObjectName(name);
        s->setRange(1, 100);
        s->setValue(50);
        return s;
    };
    BreitEdit = spin("BreitEdit");
    HochEdit = spin("HochEdit");
    auto* sizeForm = new QFormLayout(size);
    sizeForm->addRow(UseFullCheck);
    sizeForm->addRow(UserdefCheck);
    sizeForm->addRow(tr("Width in %:"), BreitEdit);
    sizeForm->addRow(tr("Height in %:"), HochEdit);
    auto* options = new QGroupBox(tr("Print options"), this);
    SverhCheck = new QCheckBox(tr("Maintain aspect ratio"), options);
    SverhCheck->setObjectName("SverhCheck");
    SverhCheck->setChecked(true);
    ZentrCheck = new QCheckBox(tr("Centered output"), options);
    ZentrCheck->setObjectName("ZentrCheck");
    ZentrCheck->setChecked(true);
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->addWidget(SverhCheck);
    optionColumn->addWidget(ZentrCheck);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Preview:"), this));
    left->addWidget(PrintPaintBox, 1);
    left->addWidget(setup);
    auto* right = new QVBoxLayout;
    right->addWidget(size);
    right->addWidget(options);
    right->addStretch();
    right->addWidget(buttons);
    auto* row = new QHBoxLayout(this);
    row->addLayout(left, 1);
    row->addLayout(right);

    auto repaint = [this] { PrintPaintBox->update(); };
    connect(UseFullCheck, &QRadioButton::toggled, this, repaint);
    connect(SverhCheck, &QCheckBox::toggled, this, repaint);
    connect(ZentrCheck, &QCheckBox::toggled, this, repaint);
    connect(UserdefCheck, &QRadioButton::toggled, this, [this](bool on) {
        // Switching to percentages brings the height in line with the width first, so the preview
        // starts from a matching pair when the aspect ratio is kept.
        if (on) BreitEditChange();
        PrintPaintBox->update();
    });
    connect(BreitEdit, &QSpinBox::valueChanged, this, [this] { BreitEditChange(); });
    connect(HochEdit, &QSpinBox::valueChanged, this, [this] { HochEditChange(); });
    connect(setup, &QPushButton::clicked, this, [this] {
        // The dialog edits the printer object itself, so the new page size is there for the
        // repaint as soon as exec() returns.
        QPageSetupDialog dialog(&printer_, this);
        dialog.exec();
        PrintPaintBox->update();
    });
    // Couples the starting values: the width stays at 50 and the height is computed from it, since
    // SverhCheck is already ticked.
    BreitEditChange();
}

// Asked from the printer at each call and not cached, because the page setup can change paper and
// orientation while the form is open.
int32_t TPrintForm::pageWidth() const { return printer_.width(); }
int32_t TPrintForm::pageHeight() const { return printer_.height(); }

PrintChoice TPrintForm::choice() const {
    PrintChoice c;
    c.fullPage = UseFullCheck->isChecked();
    c.keepAspect = SverhCheck->isChecked();
    c.centred = ZentrCheck->isChecked();
    c.widthPercent = BreitEdit->value();
    c.heightPercent = HochEdit->value();
    return c;
}

void TPrintForm::BreitEditChange() {
    // Setting HochEdit below emits valueChanged, which calls HochEditChange. The flag makes that
    // call return at once; otherwise it would compute the width back from the rounded height and
    // could alter the number being typed.
    if (inedit_) return;
    inedit_ = true;
    if (SverhCheck->isChecked())
        HochEdit->setValue(CoupledHeight(BreitEdit->value(), pageWidth(), pageHeight(), DibWidth(di_), DibHeight(di_)));
    PrintPaintBox->update();
    inedit_ = false;
}

// Mirror of BreitEditChange: here the height leads and the width follows, under the same flag.
void TPrintForm::HochEditChange() {
    if (inedit_) return;
    inedit_ = true;
    if (SverhCheck->isChecked())
        BreitEdit->setValue(CoupledWidth(HochEdit->value(), pageWidth(), pageHeight(), DibWidth(di_), DibHeight(di_)));
    PrintPaintBox->update();
    inedit_ = false;
}

// Also returns false for a picture without pixels and when finishing the job fails. The name is
// set before begin(), which starts the print job.
bool PrintPictureOn(QPrinter& printer, const dib& picture, const PrintChoice& choice, const QString& title) {
    if (picture.poi == nullptr) return false;
    printer.setDocName(title);
    QPainter p;
    if (!p.begin(&printer)) return false;
    const PrintRect r = PrintPlacement(printer.width(), printer.height(), DibWidth(picture), DibHeight(picture), choice);
    // Unlike the preview, the print is scaled without smoothing, so enlarged picture points keep
    // hard edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(r.x, r.y, r.w, r.h), DibToImage(picture));
    return p.end();
}

void TDIBMainForm::Print() {
    std::optional<PrintChoice> choice;
    // When askPrint is set it replaces the dialog. Either way an empty optional means the user
    // backed out, and nothing is printed or reported.
    if (askPrint) {
        choice = askPrint();
    } else {
        TPrintForm form(frame_->di, printer(), this);
        TranslateComponents(&form, translation_);
        // The choice is copied out while the form still exists, as its controls are destroyed at
        // the end of this block.
        if (form.exec() == QDialog::Accepted) choice = form.choice();
    }
    if (!choice) return;
    const QString title = QString::fromStdU16String(translation_.LanguageMessage(85) + u" " +
                                                    translation_.LanguageMessage(90));
    if (!PrintPictureOn(printer(), frame_->di, *choice, title))
        messages_->show(MessageKind::Error, translation_.TranslateText(u"The picture could not be printed."));
}

// Works on the same printer object that Print() uses, so the settings hold for later prints from
// this window.
void TDIBMainForm::PrinterSetup() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

}  // namespace halvora
