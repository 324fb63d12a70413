// The Add picture dialog's window.
#include "gui/add_picture_dialog.h"

#include "app/new_picture.h"
#include "gui/gui_services.h"
#include "gui/small_controls.h"
#include "model/document_state.h"
#include "model/picture_record.h"
#include "render/draw_dib.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <cmath>

namespace halvora {

namespace {

// The records the list shows, in list order: new pictures and the pictures of the page.
bool Listed(const TBild& b, int32_t page) {
    if (!b.isimage) return false;
    if (b.toinclude) return true;
    for (const TPicPage& p : b.picpages) {
        if (p.page == page) return true;
    }
    return false;
}

int32_t CurrentPageIndex(const DocumentState& doc) {
    const double page = std::isfinite(doc.view.pageed) ? std::trunc(doc.view.pageed) : 0;
    return page >= 1 && page <= 2147483647.0 ? static_cast<int32_t>(page) - 1 : -1;
}

// The preview: the selected picture at the top left, as large as fits with its aspect ratio.
class PicturePreview final : public QWidget {
public:
    PicturePreview(DocumentState& doc, QComboBox& list, QWidget* parent) : QWidget(parent), doc_(doc), list_(list) {
        setObjectName("PaintBox1");
        setMinimumSize(200, 150);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const TBild* shown = nullptr;
        int n = 0;
        const int32_t page = CurrentPageIndex(doc_);
        for (const TBild& b : doc_.pictures.bilder) {
            if (!Listed(b, page)) continue;
            if (n++ == list_.currentIndex()) {
                shown = &b;
                break;
            }
        }
        if (!shown || !shown->di.poi) return;
        const int32_t bw = DibWidth(shown->di), bh = DibHeight(shown->di);
        if (bw <= 0 || bh <= 0) return;
        int32_t w = width();
        int32_t h = static_cast<int32_t>(int64_t{w} * bh / bw);
        if (h > height()) {
            h = height();
            w = static_cast<int32_t>(int64_t{h} * bw / bh);
        }
        DrawDib(p, DibDrawRect{0, 0, w, h, 0, 0, bw, bh}, shown->di, false);
    }

private:
    DocumentState& doc_;
    QComboBox& list_;
};

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

TAddPicForm::TAddPicForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("AddPicForm");
    setWindowTitle("Add picture");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox1");
    scroll->setWidgetResizable(true);
    PaintBox1 = new PicturePreview(doc, *ComboBox1, scroll);
    scroll->setWidget(PaintBox1);
    auto* newPic = new QPushButton("Add new picture...", this);
    newPic->setObjectName("NewPicBtn");
    connect(newPic, &QPushButton::clicked, this, &TAddPicForm::NewPicBtnClick);
    auto* transPic = new QPushButton("Add new transparent picture...", this);
    transPic->setObjectName("AddTransPicBtn");
    connect(transPic, &QPushButton::clicked, this, &TAddPicForm::AddTransPicBtnClick);
    TransColorBox = new TVarenColorComboBox(this);
    TransColorBox->setObjectName("TransColorBox");
    TransColorBox->SetColorValue(0xFFFFFF);
    TolEd = Spin(this, "TolEd", 0, 255, 0);
    PicOpaCityEd = Spin(this, "PicOpaCityEd", 1, 100, 100);
    WinkelEd = Spin(this, "WinkelEd", -360, 360, 0);
    SverHCheck = Check(this, "SverHCheck", "Maintain aspect ratio");
    SverHCheck->setChecked(true);
    PasteinBackCheck = Check(this, "PasteinBackCheck", "Insert in back of all other objects");
    AddToAllPagesCheck = Check(this, "AddToAllPagesCheck", "Add to all pages (picture must be available on all pages)");
    AddinOriginalsizeCheck = Check(this, "AddinOriginalsizeCheck",
                                   "Add picture in original size. To calculate the size, use this DPI value:");
    ResEd = new QDoubleSpinBox(this);
    ResEd->setObjectName("ResEd");
    ResEd->setRange(1, 10000);
    ResEd->setValue(96);
    StartPageEd = Spin(this, "StartPageEd", 1, 1000000, 1);
    EveryxPageEd = Spin(this, "EveryxPageEd", 1, 1000000, 1);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(new QLabel("Picture: ", this), ComboBox1);
    form->addRow(new QLabel("Transparent color:", this), TransColorBox);
    form->addRow(new QLabel("Transparency tolerance:", this), TolEd);
    form->addRow(new QLabel("Opacity:", this), PicOpaCityEd);
    form->addRow(new QLabel("Angle (turn left):", this), WinkelEd);
    form->addRow(SverHCheck);
    form->addRow(PasteinBackCheck);
    form->addRow(AddToAllPagesCheck);
    form->addRow(AddinOriginalsizeCheck);
    form->addRow(new QLabel("DPI", this), ResEd);
    form->addRow(new QLabel("Start at page:", this), StartPageEd);
    form->addRow(new QLabel("Every x. page:", this), EveryxPageEd);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newPic);
    buttons->addWidget(transPic);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, ToQString(doc_.translation.LanguageMessage(90)), QString(),
                                            ToQString(doc_.translation.LanguageMessage(67)) +
                                                " (*.bmp *.jpg *.jpeg *.png *.tif *.tiff *.gif *.pcx *.tga *.jp2 *.lbm "
                                                "*.iff *.rle *.dib);;" +
                                                ToQString(doc_.translation.LanguageMessage(68)) + " (*)");
    };
    UpdateOk();
}

void TAddPicForm::FillPictureList() {
    ComboBox1->clear();
    const int32_t page = CurrentPageIndex(doc_);
    for (const TBild& b : doc_.pictures.bilder) {
        if (!Listed(b, page)) continue;
        if (b.toinclude) {
            ComboBox1->addItem(ToQString(b.toincludename));
            continue;
        }
        for (const TPicPage& p : b.picpages) {
            if (p.page == page) {
                ComboBox1->addItem(ToQString(p.name));
                break;
            }
        }
    }
    UpdateOk();
}

void TAddPicForm::UpdateOk() { OkBtn->setEnabled(ComboBox1->count() > 0 && ComboBox1->currentIndex() >= 0); }

void TAddPicForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateOk();
}

void TAddPicForm::ComboBox1Change() {
    UpdateOk();
    PaintBox1->update();
}

void TAddPicForm::AddFromFile(bool transparent) {
    if (!PictureTargetPageValid(doc_)) return;
    const QString file = chooseFile ? chooseFile() : QString();
    if (file.isEmpty()) return;
    std::optional<TransparentColour> key;
    if (transparent) {
        // The colour box gives 0xRRGGBB; the key takes red in the low byte.
        const uint32_t rgb = TransColorBox->ColorValue();
        const uint32_t colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        key = TransparentColour{colour, static_cast<uint32_t>(std::max(TolEd->value(), 0))};
    }
    const std::optional<uint32_t> added =
        AddPictureFileNow(doc_, QFile::encodeName(file).toStdString(), doc_.opening.afilename, key);
    if (!added) return;
    ComboBox1->addItem(ToQString(doc_.pictures.bilder[*added].toincludename));
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    UpdateOk();
    PaintBox1->update();
}

void TAddPicForm::NewPicBtnClick() { AddFromFile(false); }

void TAddPicForm::AddTransPicBtnClick() { AddFromFile(true); }

}  // namespace halvora
