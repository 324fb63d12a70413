// The add link and select link location dialogs.
#include "gui/link_dialogs.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"
#include "gui/page_icons.h"
#include "model/document_state.h"
#include "render/page_picture.h"
#include "render/page_painter.h"

#include <QFileDialog>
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
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvora {

// Lets the user choose where a new link leads: a page with a point on it, a web address, or a file
// to launch. AskLinkTarget runs TAddLinkForm through AskValues; a button there opens
// TSelectLocationForm, whose PaintBox3 shows a page picture and turns clicks into a location. The
// three classes hold a reference to the caller's one LinkLocation, so a click changes it at once
// and it must outlive them. The page number travels separately, from page() into PageEd.
LocationPreview::LocationPreview(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location)
    : QWidget(parent), doc_(doc), host_(host), location_(location) {
    setObjectName("PaintBox3");
    setCursor(Qt::CrossCursor);
}

double LocationPreview::dpi() const { return logicalDpiX(); }

// Page and zoom are stored before Repaint reads them. The zoom is kept because the cross and the
// clicks must be computed at the scale the picture was painted with.
void LocationPreview::setPage(int32_t page, double zoom) {
    page_ = page;
    zoom_ = zoom;
    Repaint();
}

void LocationPreview::Repaint() {
    // The page is painted once here and kept, so moving the cross needs just an update() and no
    // new page painting.
    picture_ = PaintPagePicture(doc_, host_, page_, zoom_, dpi());
    // The paint box takes the page's size.
    resize(picture_.width() + 2 * kPreviewOrigin, picture_.height() + 2 * kPreviewOrigin);
    // Needed besides resize(): going to a page of the same size leaves the widget's size
    // unchanged, and then resize() causes no paint event.
    update();
}

void LocationPreview::paintEvent(QPaintEvent*) {
    if (doc_.pages.count == 0) return;
    QPainter p(this);
    p.drawImage(kPreviewOrigin, kPreviewOrigin, picture_);
    DrawTargetCross(p, CrossAt(location_, dpi(), zoom_));
}

void LocationPreview::mousePressEvent(QMouseEvent* event) {
    // The position is relative to this widget, which the scroll area moves as a whole, so the
    // scroll offset needs no correction.
    const QPoint at = event->position().toPoint();
    location_ = LocationFromClick(at.x(), at.y(), dpi(), zoom_);
    update();
}

TSelectLocationForm::TSelectLocationForm(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location)
    : QDialog(parent), doc_(doc), location_(location) {
    setObjectName("SelectLocationForm");
    setWindowTitle(tr("Select link location"));
    ZoomEd3 = NumberBox(this, "ZoomEd3", 10, 300, 10, 50);
    ZoomEd3->setSuffix(" %");
    PageED3 = NumberBox(this, "PageED3", 1, 10000, 1, 1);
    SetTo00Btn = new QPushButton(tr("Set to left upper corner..."), this);
    SetTo00Btn->setObjectName("SetTo00Btn");
    PaintBox3 = new LocationPreview(this, doc, host, location);
    ScrollBox3 = new QScrollArea(this);
    ScrollBox3->setObjectName("ScrollBox3");
    // The scroll area takes ownership of the preview and leaves its size alone, so the resize() in
    // Repaint decides when scroll bars appear.
    ScrollBox3->setWidget(PaintBox3);
    ScrollBox3->setMinimumSize(420, 420);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Zoom:"), this));
    row->addWidget(ZoomEd3);
    row->addWidget(new QLabel(tr("Page:"), this));
    row->addWidget(PageED3);
    row->addWidget(SetTo00Btn);
    row->addStretch();
    // OK is enough, since clicks have already changed location_ and there is nothing left to hand
    // over.
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addWidget(
        new QLabel(tr("Click on a place in the document to select a destination for the bookmark."), this));
    column->addLayout(row);
    column->addWidget(ScrollBox3, 1);
    column->addWidget(ok);

    connect(PageED3, &QSpinBox::valueChanged, this, &TSelectLocationForm::PageChanged);
    connect(ZoomEd3, &QSpinBox::valueChanged, this, [this] { PaintBox3->setPage(page(), ZoomEd3->value()); });
    connect(SetTo00Btn, &QPushButton::clicked, this, [this] {
        // Back to a default LinkLocation. Page and zoom stay the same, so redrawing the cross over
        // the kept picture is enough.
        location_ = {};
        PaintBox3->update();
    });
    // The boxes got their first values before the signals were connected, so the first picture has
    // to be requested by hand.
    PageChanged();
}

int32_t TSelectLocationForm::page() const { return PageED3->value(); }

void TSelectLocationForm::PageChanged() {
    const int32_t count = static_cast<int32_t>(doc_.pages.count);
    const int32_t shown = ShownPage(PageED3->value(), count);
    // The minimum test matters when ShownPage gives a number below 1. With the box at 1 and a
    // result of 0, setValue(0) would be clamped to 1, no signal would follow, and the return would
    // skip setPage.
    if (shown != PageED3->value() && shown >= PageED3->minimum()) {
        PageED3->setValue(shown);  // runs this again
        return;
    }
    PaintBox3->setPage(PageED3->value(), ZoomEd3->value());
}

void TSelectLocationForm::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = ScrollBox3->verticalScrollBar();
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? 20 : -20));
    event->accept();
}

TAddLinkForm::TAddLinkForm(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location)
    : QDialog(parent), doc_(doc), host_(host), location_(location) {
    setObjectName("AddLinkForm");
    setWindowTitle(tr("Add link annotation"));
    // The three radio buttons share one parent, so Qt makes them exclude each other without a
    // button group.
    RadioButton1 = new QRadioButton(tr("Link to page nr:"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(tr("Link to Website:"), this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3 = new QRadioButton(tr("Launch application or document:"), this);
    RadioButton3->setObjectName("RadioButton3");
    PageEd = NumberBox(this, "PageEd", 1, 99999, 1, 1);
    LinkDestEd = new QLineEdit(this);
    LinkDestEd->setObjectName("LinkDestEd");
    LaunchEd = new QLineEdit(this);
    LaunchEd->setObjectName("LaunchEd");
    auto* browse = new QToolButton(this);
    browse->setText("...");
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Open"), LaunchEd->text(), tr("All files (*)"));
        // A cancelled file dialog returns an empty string, which leaves the typed path as it was.
        if (!file.isEmpty()) LaunchEd->setText(file);
    });
    ClickIntoBtn = new QPushButton(tr("Let me click into the document"), this);
    ClickIntoBtn->setObjectName("ClickIntoBtn");
    connect(ClickIntoBtn, &QPushButton::clicked, this, &TAddLinkForm::ClickIntoBtnClick);

    auto* grid = new QGridLayout;
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(PageEd, 0, 1);
    grid->addWidget(ClickIntoBtn, 0, 2);
    grid->addWidget(RadioButton2, 1, 0);
    grid->addWidget(LinkDestEd, 1, 1, 1, 2);
    grid->addWidget(RadioButton3, 2, 0);
    auto* launch = new QHBoxLayout;
    launch->addWidget(LaunchEd);
    launch->addWidget(browse);
    grid->addLayout(launch, 2, 1, 1, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
}

void TAddLinkForm::ClickIntoBtnClick() {
    TSelectLocationForm form(this, doc_, host_, location_);
    form.exec();
    PageEd->setValue(form.page());
}

void TAddLinkForm::setValues(const AddLinkValues& v) {
    // Qt ignores unchecking the checked button of an exclusive set, so the one call with true does
    // the switching. For Website, the first line leaves RadioButton1 on, and the second turns
    // RadioButton2 on and RadioButton1 off.
    RadioButton1->setChecked(v.target == NewLinkTarget::Page);
    RadioButton2->setChecked(v.target == NewLinkTarget::Website);
    RadioButton3->setChecked(v.target == NewLinkTarget::Launch);
    PageEd->setValue(v.page);
    LinkDestEd->setText(QString::fromStdU16String(v.website));
    LaunchEd->setText(QString::fromStdU16String(v.launch));
}

AddLinkValues TAddLinkForm::values() const {
    AddLinkValues v;
    // Page is the fallback when neither of the other two buttons is checked. All the fields are
    // returned whatever the target, so setValues can fill them in again.
    v.target = RadioButton2->isChecked() ? NewLinkTarget::Website : RadioButton3->isChecked() ? NewLinkTarget::Launch
                                                                                            : NewLinkTarget::Page;
    v.page = PageEd->value();
    v.website = LinkDestEd->text().toStdU16String();
    v.launch = LaunchEd->text().toStdU16String();
    return v;
}

std::optional<AddLinkValues> AskLinkTarget(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location,
                                           const AddLinkValues& current) {
    TAddLinkForm form(parent, doc, host, location);
    return AskValues(form, current);
}

}  // namespace halvora
