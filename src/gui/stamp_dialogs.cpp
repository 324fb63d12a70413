// The stamp dialogs.
#include "gui/stamp_dialogs.h"

#include "foundation/translation.h"
#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/length_fields.h"
#include "gui/number_boxes.h"
#include "gui/small_controls.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "render/picture_painter.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The area takes ownership of inner and, as widgetResizable stays off, leaves it at the size given
// here; a layout would otherwise be free to stretch the preview. The minimum is 4 pixels larger
// each way to leave room for the frame, so a 300 by 300 preview gets a 304 by 304 area.
QScrollArea* Scrolled(QWidget* parent, QWidget* inner, QSize size) {
    auto* area = new QScrollArea(parent);
    area->setWidget(inner);
    inner->resize(size);
    area->setMinimumSize(size + QSize(4, 4));
    return area;
}

// A dib that holds nothing has no header; both helpers then report 0 instead of reading through a
// null pointer, so callers may pass an empty picture.
int32_t Width(const dib& d) { return d.pmi ? d.pmi->bmiHeader.biWidth : 0; }
// A top-down DIB stores its height as a negative number, so the sign is dropped: -200 and 200 both
// mean 200 rows.
int32_t Height(const dib& d) { return d.pmi ? std::abs(d.pmi->bmiHeader.biHeight) : 0; }

}  // namespace

StampPreview::StampPreview(QWidget* parent, bool fill) : QWidget(parent), fill_(fill) {
    setObjectName("PaintBox1");
}

// Draws from the picture pointer at each repaint and keeps no image of its own. Whoever changes
// the picture only has to call update(), but must keep the pointer valid or set it to null first.
void StampPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (fill_) p.fillRect(rect(), palette().color(QPalette::Dark));
    // The fill comes before this test, so a list preview without a picture still shows its dark
    // background.
    if (!picture || !picture->poi) return;
    const FittedSize size = FitPreview(width(), height(), Width(*picture), Height(*picture));
    // A picture or widget without extent gives nothing to draw, so the conversion to an image is
    // skipped.
    if (size.width <= 0 || size.height <= 0) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, size.width, size.height), DibToImage(*picture));
}

// Fields are created and filled first and connected last, so their starting values do not run the
// handlers below while members are still null. Until setValues is called the dialog has no picture
// and works in millimetres, which the two "mm" labels match.
TAddNewStampForm::TAddNewStampForm(QWidget* parent, Translation& translation)
    : QDialog(parent), translation_(translation) {
    setObjectName("AddNewStampForm");
    setWindowTitle(tr("Add new stamp..."));
    widthed = LengthBox(this, "widthed", 2, 0, 100000);
    heighted = LengthBox(this, "heighted", 2, 0, 100000);
    Label3 = new QLabel("mm", this);
    Label3->setObjectName("Label3");
    Label4 = new QLabel("mm", this);
    Label4->setObjectName("Label4");
    TransColorBox = new TVarenColorComboBox(this);
    TransColorBox->setObjectName("TransColorBox");
    TolEd = new QSpinBox(this);
    TolEd->setObjectName("TolEd");
    TolEd->setRange(0, 255);
    TranspCheck = new QCheckBox(tr("Picture is transparent"), this);
    TranspCheck->setObjectName("TranspCheck");
    AllPagesCheck = new QCheckBox(tr("Add picture on all pages"), this);
    AllPagesCheck->setObjectName("AllPagesCheck");
    Memo1 = new QLineEdit("Stamp1", this);
    Memo1->setObjectName("Memo1");
    OpenBtn = new QPushButton(tr("Open picture..."), this);
    OpenBtn->setObjectName("OpenBtn");
    SaveBtn = new QPushButton(tr("Save picture..."), this);
    SaveBtn->setObjectName("SaveBtn");
    PaintBox1 = new StampPreview(this, false);
    // The preview watches the member itself, not a copy. Moving a new picture into di_ keeps this
    // address, so OpenPicture and setValues need only an update().
    PaintBox1->picture = &di_;

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(tr("Width:"), this), 0, 0);
    form->addWidget(widthed, 0, 1);
    form->addWidget(Label3, 0, 2);
    form->addWidget(new QLabel(tr("Height:"), this), 1, 0);
    form->addWidget(heighted, 1, 1);
    form->addWidget(Label4, 1, 2);
    form->addWidget(new QLabel(tr("Transparent color:"), this), 2, 0);
    form->addWidget(TransColorBox, 2, 1, 1, 2);
    form->addWidget(new QLabel(tr("Transparency tolerance:"), this), 3, 0);
    form->addWidget(TolEd, 3, 1);
    form->addWidget(TranspCheck, 4, 0, 1, 3);
    form->addWidget(AllPagesCheck, 5, 0, 1, 3);
    form->addWidget(new QLabel(tr("Caption of the picture stamp:"), this), 6, 0, 1, 3);
    form->addWidget(Memo1, 7, 0, 1, 3);
    auto* files = new QHBoxLayout;
    files->addWidget(OpenBtn);
    files->addWidget(SaveBtn);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(files);
    left->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(Scrolled(this, PaintBox1, {300, 300}), 1);
    auto* buttons = OkCancel(this);
    okbtn = buttons->button(QDialogButtonBox::Ok);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);

    // Both size fields lead to SideChanged; the flag tells which one was changed and therefore
    // which one is recalculated.
    connect(widthed, &QDoubleSpinBox::valueChanged, this, [this] { SideChanged(true); });
    connect(heighted, &QDoubleSpinBox::valueChanged, this, [this] { SideChanged(false); });
    connect(Memo1, &QLineEdit::textChanged, this,
            [this](const QString& text) { okbtn->setEnabled(StampOkEnabled(text.toStdU16String())); });
    connect(OpenBtn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Open picture..."));
        if (!file.isEmpty()) OpenPicture(file);
    });
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, tr("Save picture..."));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters;
        // The filter string alternates description and pattern, so the even positions are the
        // names to offer: "A|*.a|B|*.b" gives A and B. A last entry without a partner is left out
        // by the i + 1 test.
        const QStringList parts = QString::fromStdString(GetDIBSaveFilter()).split('|');
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
        dialog.setNameFilters(filters);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        // SavePicture counts filters from 1, whereas indexOf counts from 0: choosing the second
        // name gives 1 + 1 = 2.
        SavePicture(dialog.selectedFiles()[0], static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
    });
}

// Recalculates the other side from the picture's proportion, in whatever unit the fields show,
// since a ratio needs no conversion. When the helper returns no value, the other field stays as it
// is.
void TAddNewStampForm::SideChanged(bool width) {
    // Setting the other field emits its valueChanged and comes back here; the flag stops that
    // second round. Without it a 300 by 100 picture with width 10 would set the height to 3.33,
    // and that would turn the typed width into 9.99.
    if (inch_) return;
    inch_ = true;
    if (width) {
        if (const auto h = StampHeightFor(widthed->value(), Width(di_), Height(di_))) heighted->setValue(*h);
    } else {
        if (const auto w = StampWidthFor(heighted->value(), Width(di_), Height(di_))) widthed->setValue(*w);
    }
    inch_ = false;
}

// The picture must be in di_ before the size fields are set, because their signals already
// calculate with its proportion. The height goes in before the width, so that the width given is
// the one that stays.
void TAddNewStampForm::setValues(PictureStampValues v, LengthUnit unit) {
    unit_ = unit;
    di_ = std::move(v.picture);
    SetLengthField(*heighted, Label4, translation_, unit, v.height);
    // The height follows from the width and the picture's proportion.
    SetLengthField(*widthed, Label3, translation_, unit, v.width);
    // Called directly because a width equal to the one already shown emits no valueChanged. If the
    // picture has a usable proportion, the height given in v is replaced by the one that fits the
    // width.
    SideChanged(true);
    TransColorBox->SetColorValue(v.transparentcolour);
    TolEd->setValue(v.tolerance);
    TranspCheck->setChecked(v.transparent);
    AllPagesCheck->setChecked(v.allpages);
    Memo1->setText(QString::fromStdU16String(v.caption));
    // The same holds for the caption: setText with the text already there, such as the initial
    // "Stamp1", emits nothing, so the button's state is set here too.
    okbtn->setEnabled(StampOkEnabled(v.caption));
    PaintBox1->update();
}

// The lengths go back to inches with the unit that setValues stored, so the two methods have to
// agree on unit_. Nothing is taken out of the dialog, and the method can be called more than once.
PictureStampValues TAddNewStampForm::values() const {
    PictureStampValues v;
    v.picture = di_;
    v.width = LengthFieldInches(*widthed, unit_);
    v.height = LengthFieldInches(*heighted, unit_);
    v.transparentcolour = TransColorBox->ColorValue();
    v.tolerance = TolEd->value();
    v.transparent = TranspCheck->isChecked();
    v.allpages = AllPagesCheck->isChecked();
    v.caption = Memo1->text().toStdU16String();
    return v;
}

bool TAddNewStampForm::OpenPicture(const QString& file) {
    // Reading goes into a local dib, so a file that cannot be read leaves the current picture, its
    // sizes and the preview untouched.
    dib opened;
    OpenDib(opened, file.toStdString(), kOpenByContent);
    if (!opened.poi) {
        QMessageBox::critical(this, "Fehler", "Die Datei konnte nicht geladen werden!");
        return false;
    }
    const int bits = opened.pmi->bmiHeader.biBitCount;
    // Pictures of 16 and 32 bits are brought to 24 before they are kept; other depths, such as 1,
    // 8 or 24 bits, stay as they were read.
    if (bits == 16 || bits == 32) DepthUpTo(opened, 24);
    di_ = std::move(opened);
    // The width is kept and the height adapted to the new picture: with width 40, a square picture
    // gives height 40.
    SideChanged(true);
    PaintBox1->update();
    return true;
}

// The one filter index decides both the file name and the format written, so they cannot disagree.
// On failure the message ends with the name actually tried, which PictureSaveName derived from the
// chosen one.
bool TAddNewStampForm::SavePicture(const QString& file, int filterIndex) {
    const std::u16string name = PictureSaveName(file.toStdU16String(), filterIndex);
    const QString target = QString::fromStdU16String(name);
    if (SaveDib(di_, target.toStdString(), PictureSaveType(filterIndex))) return true;
    QMessageBox::critical(this, windowTitle(),
                          QString::fromStdU16String(translation_.LanguageMessage(5)) + target);
    return false;
}

// Unlike the picture dialog this one has no lengths and needs no unit. The initial text and font
// size are placeholders for a caller that does not use setValues.
TAddNewTextStampForm::TAddNewTextStampForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddNewTextStampForm");
    setWindowTitle(tr("Add new stamp..."));
    Memo1 = new QPlainTextEdit("Stamp1", this);
    Memo1->setObjectName("Memo1");
    AddDatetoTextStamp = new QCheckBox(tr("Add the date to the text stamp"), this);
    AddDatetoTextStamp->setObjectName("AddDatetoTextStamp");
    FontSizeEd = LengthBox(this, "FontSizeEd", 1, 1, 1000);
    FontSizeEd->setValue(12);
    VarenColorComboBox1 = new TVarenColorComboBox(this);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    WinkelEd = LengthBox(this, "WinkelEd", 1, -360, 360);
    auto* form = new QFormLayout;
    form->addRow(AddDatetoTextStamp);
    form->addRow(tr("Font size:"), FontSizeEd);
    form->addRow(tr("Text color:"), VarenColorComboBox1);
    form->addRow(tr("Angle (turn left):"), WinkelEd);
    auto* buttons = OkCancel(this);
    okbtn = buttons->button(QDialogButtonBox::Ok);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Caption of the stamp and text for the stamp:"), this));
    column->addWidget(Memo1);
    column->addWidget(
        new QLabel(tr("You can use the placeholder [date] to insert the current date in the middle of the text"), this));
    column->addLayout(form);
    column->addWidget(buttons);
    // The signal carries no text, so the handler fetches it from the field; an OK state that
    // follows each keystroke depends on this connection.
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { okbtn->setEnabled(StampOkEnabled(Memo1->toPlainText().toStdU16String())); });
}

void TAddNewTextStampForm::setValues(const TextStampValues& v) {
    Memo1->setPlainText(QString::fromStdU16String(v.text));
    AddDatetoTextStamp->setChecked(v.adddate);
    FontSizeEd->setValue(v.fontsize);
    WinkelEd->setValue(v.angle);
    VarenColorComboBox1->SetColorValue(v.colour);
    okbtn->setEnabled(StampOkEnabled(v.text));
}

// The values are matched by position, not by name. Font size and angle both come from double
// fields, so exchanging them here could pass the compiler unnoticed.
TextStampValues TAddNewTextStampForm::values() const {
    return {Memo1->toPlainText().toStdU16String(), AddDatetoTextStamp->isChecked(), FontSizeEd->value(),
            WinkelEd->value(), VarenColorComboBox1->ColorValue()};
}

// Base for deleting and editing. The list is held by reference and changed at once, which is why
// there is an OK button but no Cancel. The button passed in does nothing until the derived class
// connects it.
TStampListForm::TStampListForm(QWidget* parent, std::vector<TStamp>& stamps, const QString& title,
                               const QString& button)
    : QDialog(parent), stamps_(stamps) {
    setWindowTitle(title);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PaintBox1 = new StampPreview(this, true);
    ActionBtn = new QPushButton(button, this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(ListBox1);
    row->addWidget(Scrolled(this, PaintBox1, {428, 236}));
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(ActionBtn, 0, Qt::AlignLeft);
    column->addWidget(ok);
    // Quick key repeats draw the preview once.
    connect(ListBox1, &QListWidget::currentRowChanged, Timer1, qOverload<>(&QTimer::start));
    connect(Timer1, &QTimer::timeout, this, &TStampListForm::ShowPreview);
    Refill();
}

// Keeps row i equal to stamp i, on which Selected, ShowPreview and EditSelected depend; call it
// after each change to the number or order of the stamps.
void TStampListForm::Refill() {
    ListBox1->clear();
    for (const TStamp& s : stamps_) ListBox1->addItem(QString::fromStdU16String(s.text));
    // Called directly, not through the timer, so the preview does not hold a pointer to an old
    // element for another 50 ms.
    ShowPreview();
}

// Returns one flag for each stamp, not for each row: three stamps with the first and last row
// selected give true, false, true. The double limit in the loop guards both list and vector if
// their lengths ever differ.
std::vector<bool> TStampListForm::Selected() const {
    std::vector<bool> selected(stamps_.size(), false);
    for (int i = 0; i < ListBox1->count() && static_cast<size_t>(i) < selected.size(); ++i) {
        selected[static_cast<size_t>(i)] = ListBox1->item(i)->isSelected();
    }
    return selected;
}

// The preview gets a pointer into the vector, valid only until stamps are added or removed.
// Without a current row, where currentRow() is -1, it gets null and shows just the background.
void TStampListForm::ShowPreview() {
    const int row = ListBox1->currentRow();
    PaintBox1->picture = row >= 0 && static_cast<size_t>(row) < stamps_.size() ? &stamps_[static_cast<size_t>(row)].picture
                                                                                : nullptr;
    PaintBox1->update();
}

TDeleteStampForm::TDeleteStampForm(QWidget* parent, std::vector<TStamp>& stamps)
    : TStampListForm(parent, stamps, tr("Delete stamp"), tr("Delete")) {
    setObjectName("DeleteStampForm");
    ActionBtn->setObjectName("BitBtn1");
    connect(ActionBtn, &QPushButton::clicked, this, &TDeleteStampForm::DeleteSelected);
}

// The pointer is cleared first because removing elements moves or destroys the picture it refers
// to. The selection is read before the stamps go, while rows and stamps still match; Refill then
// restores that match.
void TDeleteStampForm::DeleteSelected() {
    PaintBox1->picture = nullptr;
    DeleteSelectedStamps(stamps_, Selected());
    Refill();
}

TEditStampsForm::TEditStampsForm(QWidget* parent, std::vector<TStamp>& stamps, Translation& translation,
                                 LengthUnit unit)
    : TStampListForm(parent, stamps, tr("Edit stamps..."), tr("Edit...")), translation_(translation), unit_(unit) {
    setObjectName("EditStampsForm");
    ActionBtn->setObjectName("EditStampBtn");
    connect(ActionBtn, &QPushButton::clicked, this, &TEditStampsForm::EditSelected);
    // A double click runs the same method as the button, so it edits the whole selection and not
    // just the item clicked.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TEditStampsForm::EditSelected);
}

void TEditStampsForm::EditSelected() {
    // The selection is taken once, before a dialog opens, so the loop does not depend on what the
    // list shows meanwhile.
    const std::vector<bool> selected = Selected();
    // Runs from the last stamp to the first; testing before the decrement suits an unsigned index:
    // size 3 visits 2, 1, 0 and size 0 visits none. Each selected stamp gets its own dialog, and
    // Cancel skips only that one.
    for (size_t i = selected.size(); i-- > 0;) {
        if (!selected[i]) continue;
        // The reference stays valid while the dialog is open because the loop changes stamps in
        // place and does not resize the vector.
        TStamp& stamp = stamps_[i];
        if (stamp.istextstamp) {
            TAddNewTextStampForm form(this);
            form.setValues(TextStampOf(stamp));
            if (run(form)) ApplyTextStamp(stamp, form.values());
        } else {
            // The dialog works on a copy: after Cancel the stamp keeps its own picture.
            TAddNewStampForm form(this, translation_);
            form.setValues(PictureStampOf(stamp), unit_);
            if (run(form)) ApplyPictureStamp(stamp, form.values());
        }
        ListBox1->item(static_cast<int>(i))->setText(QString::fromStdU16String(stamp.text));
    }
    // The current stamp may have a new picture at the same address, so the preview has to be told
    // to draw again.
    ShowPreview();
}

// Returns nothing after Cancel. It runs the dialog itself because setValues needs the unit as well
// as the values; sizes are inches on the way in and out.
std::optional<PictureStampValues> AskPictureStamp(QWidget* parent, Translation& translation, LengthUnit unit,
                                                  PictureStampValues current) {
    TAddNewStampForm form(parent, translation);
    form.setValues(std::move(current), unit);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

std::optional<TextStampValues> AskTextStamp(QWidget* parent, const TextStampValues& current) {
    TAddNewTextStampForm form(parent);
    return AskValues(form, current);
}

// The result of exec() is of no use here: deletions have already reached the caller's list,
// however the dialog is closed.
void DeleteStamps(QWidget* parent, std::vector<TStamp>& stamps) {
    TDeleteStampForm form(parent, stamps);
    form.exec();
}

// As with deleting, accepted edits are in the list when this returns, and the caller has to
// refresh whatever it built from the stamps.
void EditStamps(QWidget* parent, std::vector<TStamp>& stamps, Translation& translation, LengthUnit unit) {
    TEditStampsForm form(parent, stamps, translation, unit);
    form.exec();
}

}  // namespace halvora
