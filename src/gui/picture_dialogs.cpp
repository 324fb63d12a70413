// The picture compression list, the picture viewer and the background picture dialog.
#include "gui/picture_dialogs.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"
#include "model/document_state.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Holds three picture windows: a list that shows the pictures' sizes and sets their compression, a
// zooming viewer, and the settings for a background picture. The list is rebuilt from the document
// after each change and finds a picture by its row, so its order must stay that of ListedPictures.
// In the viewer the zoom field only stores a value; the picture box takes its new size when it
// paints and moves the scroll bars around it when dragged. The background dialog changes no
// document; it carries a set of values in and out.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// A read-only field for a sum that Refill writes; the user can still select and copy its text.
QLineEdit* Total(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

TShowPicSizeForm::TShowPicSizeForm(QWidget* parent, DocumentState& doc) : QDialog(parent), doc_(doc) {
    setObjectName("ShowPicSizeForm");
    setWindowTitle(tr("Set compression method for pictures..."));
    Edit1 = Total(this, "Edit1");
    Edit2 = Total(this, "Edit2");
    Edit3 = Total(this, "Edit3");
    // Counts tenths of a percent of the uncompressed size, as the caption says: 50 asks for 5 %
    // and the upper limit of 1000 for the full size. A smaller number therefore means stronger
    // compression.
    Jpeg2000ED = NumberBox(this, "Jpeg2000ED", 1, 1000, 1, kJpeg2000EdDefault);
    JpegEd = NumberBox(this, "JpegEd", 1, 100, 1, kJpegEdDefault);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({tr("Name"), tr("Compressed size"), tr("Uncompressed size"), tr("Ratio"), tr("Width"),
                                tr("Height"), tr("Bits per pixel"), tr("Compression")});
    ListView1->setMinimumWidth(760);

    EditPicBtn = new QPushButton(tr("Edit picture..."), this);
    EditPicBtn->setObjectName("EditPicBtn");
    // A double click on a row leads to EditPicture too, without regard to this button, so that
    // method makes its own checks.
    EditPicBtn->setEnabled(false);
    connect(EditPicBtn, &QPushButton::clicked, this, [this] { EditPicture(); });
    struct Choice {
        const char* name;
        const char* caption;
        PictureCompression compression;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EditPicBtn);
    // The captions are plain literals here and go through tr() when the button is made.
    for (const Choice& c : {Choice{"Jpeg2000Btn", "Set compression to JPEG 2000...", PictureCompression::Jpeg2000},
                            Choice{"JpegBtn", "Set compression to JPEG...", PictureCompression::Jpeg},
                            Choice{"Jbig2Btn", "Set compression to JBIG2...", PictureCompression::Jbig2}}) {
        auto* b = new QPushButton(tr(c.caption), this);
        b->setObjectName(c.name);
        // The value is copied into the lambda because c is gone after the loop, long before a
        // click.
        connect(b, &QPushButton::clicked, this, [this, compression = c.compression] { SetCompression(compression); });
        buttons->addWidget(b);
    }

    auto* totals = new QFormLayout;
    totals->addRow(tr("Total size:"), Edit1);
    totals->addRow(tr("Uncompressed size:"), Edit2);
    totals->addRow(tr("Compression ratio:"), Edit3);
    totals->addRow(tr("JPEG 2000 compression (file size one-tenth of a percent of uncompressed size):"), Jpeg2000ED);
    totals->addRow(tr("JPEG compression (100=best quality; 1=best compression):"), JpegEd);
    // There is no Cancel, because a compression is set in the document as soon as its button is
    // clicked and not when the dialog closes.
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addLayout(totals);
    column->addWidget(ListView1, 1);
    column->addLayout(buttons);
    column->addWidget(new QLabel(tr("You need to save the file in order for the new compression to become active."), this));
    column->addWidget(ok);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditPicture(); });
    // Has to come last, as it writes to the list and the three total fields created above.
    Refill();
}

// Hands the selected picture to the editPicture callback. Without a callback it returns before the
// selection is checked, so no message appears.
void TShowPicSizeForm::EditPicture() {
    if (!editPicture) return;
    QTreeWidgetItem* item = ListView1->currentItem();
    // The current item may exist without being selected, for instance after the user has cleared
    // the selection, so both are tested.
    if (!item || !item->isSelected()) {
        doc_.services().messages.show(MessageKind::Error, doc_.translation.LanguageMessage(190));
        return;
    }
    // The rows hold only texts, so the pictures are listed again and matched by position. This
    // works as long as the list is not sorted or filtered on screen.
    const std::vector<PictureRow> rows = ListedPictures(doc_);
    const auto row = static_cast<size_t>(ListView1->indexOfTopLevelItem(item));
    // Catches a document that now has fewer pictures than rows shown. A position of -1 turns into
    // a huge number in the cast and is caught as well.
    if (row >= rows.size()) return;
    editPicture(rows[row].picture);
    // Editing can change size, depth and compression, and with them the totals.
    Refill();
}

// Rebuilds the rows and the totals from the document, which stays the only source of the figures.
void TShowPicSizeForm::Refill() {
    // Remembers the position and not the item, since clear() deletes the items. On the first call
    // there is no current item and the result is -1.
    const int current = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    ListView1->clear();
    int64_t stored = 0, raw = 0;
    for (const PictureRow& r : ListedPictures(doc_)) {
        // Passing the list as parent appends the row and gives the list ownership, so clear()
        // frees it.
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, Q(r.name));
        item->setText(1, Q(KBytesText(doc_.translation, r.stored)));
        item->setText(2, Q(KBytesText(doc_.translation, r.raw)));
        item->setText(3, Q(CompressionRatioText(r.stored, r.raw)));
        item->setText(4, QString::number(r.width));
        item->setText(5, QString::number(r.height));
        item->setText(6, QString::number(r.bpp));
        item->setText(7, Q(r.compression));
        // 64-bit sums, because the raw sizes of many large pictures together can pass the range of
        // 32 bits.
        stored += r.stored;
        raw += r.raw;
    }
    Edit1->setText(Q(KBytesText(doc_.translation, stored)));
    Edit2->setText(Q(KBytesText(doc_.translation, raw)));
    // The overall ratio comes from the sums and is not a mean of the rows: pictures of 10 out of
    // 100 and 900 out of 900 bytes give 910 out of 1000.
    Edit3->setText(Q(CompressionRatioText(stored, raw)));
    // Puts the selection back on the same row, so several settings can be tried on one picture in
    // turn. If the list became too short for that row, nothing is selected.
    if (current >= 0 && current < ListView1->topLevelItemCount()) ListView1->setCurrentItem(ListView1->topLevelItem(current));
}

// Sets the compression of the selected picture, or shows message 190 when none is selected.
void TShowPicSizeForm::SetCompression(PictureCompression compression) {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) {
        doc_.services().messages.show(MessageKind::Error, doc_.translation.LanguageMessage(190));
        return;
    }
    // The row number serves as the picture's index, which relies on Refill keeping the order of
    // ListedPictures. Both quality fields are passed along whichever button was clicked.
    SetPictureCompression(doc_, static_cast<size_t>(ListView1->indexOfTopLevelItem(item)),
                          compression, JpegEd->value(), Jpeg2000ED->value());
    Refill();
}

// Returns only when the dialog is closed. The dialog keeps a reference to doc, which must stay
// valid for that time.
void ShowPictureCompression(QWidget* parent, DocumentState& doc) {
    TShowPicSizeForm form(parent, doc);
    form.exec();
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox1");
    setCursor(Qt::PointingHandCursor);
}

// Brings the widget to the zoomed size first and draws only when the size already fits.
void PictureBox::paintEvent(QPaintEvent*) {
    if (donotpaitnow || picture.isNull()) return;
    // Rounds down to whole pixels: a picture of 333 by 200 at 50 % becomes 166 by 100.
    const QSize size(static_cast<int>(picture.width() * zoom / 100), static_cast<int>(picture.height() * zoom / 100));
    if (this->size() != size) {
        // Drawing waits for the paint that the new size brings. That one finds the sizes equal, so
        // it draws and does not resize again.
        resize(size);  // repaints
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into the whole widget does the scaling, as the widget has the zoomed size by now.
    p.drawImage(rect(), picture);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    ziehen_ = true;
    // Screen coordinates are needed because scrolling moves this widget under the pointer;
    // positions relative to it would shift with each step of the drag.
    zieh_ = event->globalPosition().toPoint();
    if (area) ziehpos_ = {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (!ziehen_ || !area) return;
    const QPoint at = event->globalPosition().toPoint();
    // Counts from the press and not from the last move, so rounding or clamping does not add up.
    // With the bar at 100, a drag from x 300 to x 260 gives 140, and the picture follows the
    // pointer to the left.
    for (auto [bar, pos] : {std::pair{area->horizontalScrollBar(), ziehpos_.x() + zieh_.x() - at.x()},
                            std::pair{area->verticalScrollBar(), ziehpos_.y() + zieh_.y() - at.y()}}) {
        // A picture that fits has a maximum of 0, so dragging leaves it in place.
        bar->setValue(std::clamp(pos, 0, bar->maximum()));
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent*) { ziehen_ = false; }

TViewPicForm::TViewPicForm(QWidget* parent, QImage picture) : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("ViewPicForm");
    setWindowTitle(tr("View picture..."));
    ZoomEd = NumberBox(this, "ZoomEd", 5, 9000, 10, 100);
    ZoomEd->setSuffix(" %");
    ReadyBtn = new QPushButton(tr("Close..."), this);
    ReadyBtn->setObjectName("ReadyBtn");
    connect(ReadyBtn, &QPushButton::clicked, this, &QDialog::close);
    StatusBar1 = new QStatusBar(this);
    PaintBox1 = new PictureBox(this);
    // Holds back painting until the box has its picture, its size and its scroll area; cleared at
    // the end of the constructor.
    PaintBox1->donotpaitnow = true;
    PaintBox1->picture = std::move(picture);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    // The scroll area takes ownership of the box here and becomes responsible for deleting it.
    ScrollBox1->setWidget(PaintBox1);
    PaintBox1->area = ScrollBox1;
    // Gives the scroll area the full picture size at once, before a first paint could set it.
    PaintBox1->resize(PaintBox1->picture.size());
    // Only stores the zoom and asks for a paint; paintEvent works out the new size and resizes the
    // box.
    connect(ZoomEd, &QSpinBox::valueChanged, this, [this](int zoom) {
        PaintBox1->zoom = zoom;
        PaintBox1->update();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Zoom:"), this));
    row->addWidget(ZoomEd);
    row->addStretch();
    row->addWidget(ReadyBtn);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(ScrollBox1, 1);
    column->addWidget(StatusBar1);
    resize(640, 480);
    PaintBox1->donotpaitnow = false;
}

void TViewPicForm::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // The step is 20 however far the wheel was turned; the scroll bar itself keeps the value
    // within its range.
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? 20 : -20));
    event->accept();
}

// Returns at once while the window stays open. Closing it deletes the form, so the returned
// pointer must not be used after that.
TViewPicForm* ShowPicture(QWidget* parent, QImage picture) {
    auto* form = new TViewPicForm(parent, std::move(picture));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

TAddPicToBackForm::TAddPicToBackForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddPicToBackForm");
    setWindowTitle(tr("Add picture to the background..."));
    // The two radio buttons share a parent, so Qt lets only one of them be checked.
    AddPicCheck = new QRadioButton(tr("Add picture (all pages)"), this);
    AddPicCheck->setObjectName("AddPicCheck");
    AddPicCheck->setChecked(true);
    AddPicToOnePageCheck = new QRadioButton(tr("Add picture on pages"), this);
    AddPicToOnePageCheck->setObjectName("AddPicToOnePageCheck");
    PicPageEd = NumberBox(this, "PicPageEd", 1, 10000000, 1, 1);
    PicPageEd2 = NumberBox(this, "PicPageEd2", 1, 10000000, 1, 1);
    FOpaEd = NumberBox(this, "FOpaEd", 1, 100, 1, 30);
    TrackBar2 = new QSlider(Qt::Horizontal, this);
    TrackBar2->setObjectName("TrackBar2");
    // Same range as FOpaEd; with a narrower one the slider would clamp a value and send it back to
    // the field.
    TrackBar2->setRange(1, 100);
    TrackBar2->setValue(FOpaEd->value());
    PasteinBackCheck = new QCheckBox(tr("Insert in back of all other objects"), this);
    PasteinBackCheck->setObjectName("PasteinBackCheck");
    SverHCheck = new QCheckBox(tr("Maintain aspect ratio"), this);
    SverHCheck->setObjectName("SverHCheck");
    // The field and the track bar follow each other.
    connect(FOpaEd, &QSpinBox::valueChanged, TrackBar2, [this](int v) {
        // Ends the circle between the two: the field sets the slider, the slider reports back, and
        // the field then already has the value.
        if (TrackBar2->value() != v) TrackBar2->setValue(v);
    });
    connect(TrackBar2, &QSlider::valueChanged, FOpaEd, [this](int v) {
        if (FOpaEd->value() != v) FOpaEd->setValue(v);
    });

    auto* pages = new QHBoxLayout;
    pages->addWidget(AddPicToOnePageCheck);
    pages->addWidget(PicPageEd);
    pages->addWidget(new QLabel(tr("to"), this));
    pages->addWidget(PicPageEd2);
    auto* opacity = new QHBoxLayout;
    opacity->addWidget(new QLabel(tr("Opacity for picture (1-100):"), this));
    opacity->addWidget(FOpaEd);
    opacity->addWidget(TrackBar2, 1);
    auto* note = new QLabel(tr("A transparent picture in the foreground looks better, but the objects below it are "
                               "harder to select."),
                            this);
    note->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(AddPicCheck);
    column->addLayout(pages);
    column->addLayout(opacity);
    column->addWidget(PasteinBackCheck);
    column->addWidget(SverHCheck);
    column->addWidget(note);
    column->addWidget(OkCancel(this));
}

void TAddPicToBackForm::setValues(const BackgroundPictureValues& v) {
    AddPicCheck->setChecked(v.allPages);
    // Both buttons are set because Qt ignores unchecking the checked one of a group. With allPages
    // false the line above changes nothing, and checking this button is what switches the choice.
    AddPicToOnePageCheck->setChecked(!v.allPages);
    PicPageEd->setValue(v.fromPage);
    PicPageEd2->setValue(v.toPage);
    // The number boxes clamp what they are given, so an opacity of 0 would show as 1.
    FOpaEd->setValue(v.opacity);
    TrackBar2->setValue(v.opacity);
    PasteinBackCheck->setChecked(v.inBack);
    SverHCheck->setChecked(v.maintainAspect);
}

// The order must match the fields of BackgroundPictureValues, as they are filled by position. The
// page numbers are returned even when all pages are chosen, so allPages has to be looked at first.
BackgroundPictureValues TAddPicToBackForm::values() const {
    return {AddPicCheck->isChecked(), PicPageEd->value(), PicPageEd2->value(), FOpaEd->value(),
            PasteinBackCheck->isChecked(), SverHCheck->isChecked()};
}

std::optional<BackgroundPictureValues> AskBackgroundPicture(QWidget* parent, const BackgroundPictureValues& current) {
    TAddPicToBackForm form(parent);
    return AskValues(form, current);
}

}  // namespace halvora
