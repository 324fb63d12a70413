/*
 * Runs the dialog that stamps two texts and a picture onto a list of PDF files. settings() gathers
 * the controls into one WatermarkSettings and setSettings() writes one back; the settings file
 * commands and the batch run work through that pair, not on single controls. The mm and inch boxes
 * convert into each other under the shared guard inch_, which bulk loading sets too, so that
 * stored values are not recalculated. Controls are kept in QSettings under their object names:
 * done() stores them and the constructor loads them over the first settings. The tabs have to be
 * built before either load, as both write straight into the controls.
 */
#include "gui/watermark_window.h"

#include "app/new_picture.h"
#include "edit/text/page_number_tags.h"
#include "foundation/utf.h"
#include "gui/default_application.h"
#include "gui/document_tabs.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/number_boxes.h"
#include "gui/small_controls.h"
#include "gui/status_panels.h"
#include "gui/system_font_dialog.h"
#include "gui/text_dialog_parts.h"
#include "model/document_state.h"
#include "pdf/writer/save_commands.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "render/draw_dib.h"
#include "tools/watermark/pws_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace halvora {

namespace {

// Prefix of the stored keys; the rest of a key is mostly the control's object name, so renaming a
// control loses its kept value.
constexpr const char* kGroup = "LissentForm/";

// Paths are held as bytes in the system's file name encoding and turned back by ShownName for
// display, so the two have to be used as a pair.
std::string FileName(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString ShownName(const std::string& s) { return QFile::decodeName(s.c_str()); }

// The picture at full size; when its size had to change, the next paint draws it.
class PicturePaintBox final : public QWidget {
public:
    // Keeps a reference, not a copy: the picture has to outlive this widget. The window passes its
    // member di_ and replaces its content in place, so a new picture needs only a repaint.
    PicturePaintBox(const dib& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName("PaintBox2");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int32_t w = DibWidth(picture_), h = DibHeight(picture_);
        // The size follows the picture here, so whoever changes the picture need not resize the
        // widget. The resize brings another paint event, which then draws. For a picture of width
        // or height 0 the widget stays at least 1 pixel, the sizes go on differing and nothing is
        // drawn.
        if (width() != w || height() != h) {
            setFixedSize(std::max(w, 1), std::max(h, 1));
            return;
        }
        QPainter p(this);
        DrawDib(p, DibDrawRect{0, 0, w, h, 0, 0, w, h}, picture_, false);
    }

private:
    const dib& picture_;
};

// A button of the window with its caption and its name.
template <typename W>
W* Control(QWidget* parent, const QString& text, const QString& name) {
    auto* w = new W(text, parent);
    w->setObjectName(name);
    return w;
}

// The limits belong together: 100000 mm are about 3937 inches, so the inch box with its 4000 can
// take any value of the mm box. The other way, 4000 inches would be 101600 mm, which the mm box
// cuts to 100000.
QDoubleSpinBox* MmBox(QWidget* parent, const char* name) { return LengthBox(parent, name, 3, -100000, 100000); }
QDoubleSpinBox* InchBox(QWidget* parent, const char* name) { return LengthBox(parent, name, 5, -4000, 4000, 0.1); }

// Both text tabs are built by the same code, so the second one's names get a suffix: "PosXEd"
// becomes "PosXEd2". The names serve as storage keys and must differ within the window.
QString Named(const std::string& base, bool second, const char* two = "2") {
    return QString::fromStdString(second ? base + two : base);
}

// The plain text of a memo with "\n" between lines, and back.
std::u16string MemoText(const QPlainTextEdit* m) { return m->toPlainText().toStdU16String(); }

// Falls back to All when neither of the other two buttons is on, so a group without a choice
// counts as all pages.
MarkPages ModeOf(const QRadioButton* all, const QRadioButton* range, const QRadioButton* none) {
    if (none->isChecked()) return MarkPages::None;
    if (range->isChecked()) return MarkPages::Range;
    (void)all;
    return MarkPages::All;
}

// Only the chosen button is switched on; the radio buttons share a parent and exclude each other,
// so Qt switches the others off.
void SetMode(MarkPages p, QRadioButton* all, QRadioButton* range, QRadioButton* none) {
    (p == MarkPages::None ? none : p == MarkPages::Range ? range : all)->setChecked(true);
}

// Turns a number from the settings into one the box can hold. The clamp is done on the double,
// before the cast, because casting a double outside int's range is undefined. With limits 1 to
// 10000000, 7.9 gives 7, 0 gives 1 and 1e12 gives 10000000; NaN and infinity give the minimum.
int SpinValue(double v, const QSpinBox* box) {
    if (!std::isfinite(v)) return box->minimum();
    const double low = box->minimum(), high = box->maximum();
    return static_cast<int>(std::clamp(std::trunc(v), low, high));
}

// The colour is left out, as it is kept with the tab's colour box.
void StoreFont(QSettings& s, const QString& key, const WatermarkFont& f) {
    s.setValue(key + "/face", QString::fromStdU16String(f.face));
    s.setValue(key + "/size", f.size);
    s.setValue(key + "/bold", f.bold);
    s.setValue(key + "/italic", f.italic);
    s.setValue(key + "/underline", f.underline);
    s.setValue(key + "/strikeout", f.strikeout);
}

// The present values serve as defaults, so a missing key leaves its part of the font as it was.
void LoadFont(QSettings& s, const QString& key, WatermarkFont& f) {
    f.face = s.value(key + "/face", QString::fromStdU16String(f.face)).toString().toStdU16String();
    f.size = s.value(key + "/size", f.size).toInt();
    f.bold = s.value(key + "/bold", f.bold).toBool();
    f.italic = s.value(key + "/italic", f.italic).toBool();
    f.underline = s.value(key + "/underline", f.underline).toBool();
    f.strikeout = s.value(key + "/strikeout", f.strikeout).toBool();
}

}  // namespace

TLissentForm::TLissentForm(TMainForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName("LissentForm");
    setWindowTitle("Vorlund Lissent 2.0");
    // Gives di_ its pixels before the picture tab is built around it. SetPicture ignores a picture
    // without pixels, so this one stays until a real one replaces it.
    di_.Allocate(kDefaultPictureWidth, kDefaultPictureHeight, 24);
    text2.font.colour = 0;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(BuildSourceTab(), tr("Source pdf files"));
    PageControl1->addTab(BuildTextTab(text1, false), tr("Add text"));
    PageControl1->addTab(BuildTextTab(text2, true), tr("Add text 2"));
    PageControl1->addTab(BuildPictureTab(), tr("Add picture"));
    PageControl1->addTab(BuildProcessTab(), tr("Process pdf files"));

    OpenBtn = Control<QPushButton>(this, tr("Open settings"), "OpenBtn");
    SaveBtn = Control<QPushButton>(this, tr("Save settings as..."), "SaveBtn");
    NewBtn = Control<QPushButton>(this, tr("Settings \"new\""), "NewBtn");
    connect(OpenBtn, &QPushButton::clicked, this, &TLissentForm::OpenBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TLissentForm::SaveBtnClick);
    connect(NewBtn, &QPushButton::clicked, this, &TLissentForm::NewBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(NewBtn);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl1, 1);
    column->addLayout(buttons);

    // The first settings, then what the last run kept.
    setSettings(WatermarkSettings());
    const auto storage = TMainForm::FormStorage();
    LoadKept(*storage);

    // The choosers are callables so that they can be exchanged; the click handlers take an empty
    // one as a cancelled dialog. Each reads its folder member when it is called, so a dialog opens
    // in the folder used last and not in the one known at construction.
    chooseSources = [this] {
        return QFileDialog::getOpenFileNames(this, QString(), ShownName(sourcedir_), tr("PDF files (*.pdf)"));
    };
    choosePicture = [this] {
        // The picture library's readable formats.
        return QFileDialog::getOpenFileName(this, QString(), ShownName(picturedir_),
                                            tr("Pictures") +
                                                " (*.bmp *.jpg *.jpeg *.png *.tif *.tiff *.gif *.pcx *.tga *.jp2 "
                                                "*.lbm *.iff *.rle *.dib);;" + tr("All files") + " (*)");
    };
    chooseSettingsToOpen = [this] {
        return QFileDialog::getOpenFileName(this, QString(), ShownName(settingsopendir_), tr("Settings (*.pws)"));
    };
    chooseSettingsToSave = [this] {
        return QFileDialog::getSaveFileName(this, QString(), ShownName(settingssavedir_), tr("Settings (*.pws)"));
    };
    // Changes f only when the dialog is accepted, and does not touch its colour.
    chooseFont = [this](WatermarkFont& f) {
        QFontDialog* dialog = NewFontDialog(this);
        // QFont wants a point size above 0, so a stored size of 0 or less starts the dialog at 1.
        QFont start(QString::fromStdU16String(f.face), std::max(f.size, 1));
        start.setBold(f.bold);
        start.setItalic(f.italic);
        start.setUnderline(f.underline);
        start.setStrikeOut(f.strikeout);
        dialog->setCurrentFont(start);
        const bool ok = dialog->exec() == QDialog::Accepted;
        if (ok) {
            const QFont chosen = dialog->selectedFont();
            f.face = chosen.family().toStdU16String();
            // pointSize() is -1 for a font measured in pixels; the former size then stays.
            f.size = chosen.pointSize() > 0 ? chosen.pointSize() : f.size;
            f.bold = chosen.bold();
            f.italic = chosen.italic();
            f.underline = chosen.underline();
            f.strikeout = chosen.strikeOut();
        }
        dialog->deleteLater();
        return ok;
    };
}

TLissentForm::~TLissentForm() = default;

QWidget* TLissentForm::BuildSourceTab() {
    auto* page = new QWidget(this);
    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddBtn = Control<QPushButton>(page, tr("Add..."), "AddBtn");
    DelBtn = Control<QPushButton>(page, tr("Delete"), "DelBtn");
    connect(AddBtn, &QPushButton::clicked, this, &TLissentForm::AddBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &TLissentForm::DelBtnClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddBtn);
    buttons->addWidget(DelBtn);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->addWidget(ListBox1, 1);
    row->addLayout(buttons);
    return page;
}

// Links the two boxes of one length. setValue emits valueChanged as well, so without inch_ a typed
// mm value would come back from the inch box rounded. The guard is shared by all pairs: while one
// handler runs, the handlers of the other pairs return at once. That is why after, which runs
// inside the guard, has to set both units of any further box it changes. Typing 25.4 mm sets 1
// inch and stops there.
void TLissentForm::CoupleUnits(QDoubleSpinBox* mm, QDoubleSpinBox* inch, const std::function<void(bool)>& after) {
    connect(mm, &QDoubleSpinBox::valueChanged, this, [this, mm, inch, after](double v) {
        if (inch_) return;
        inch_ = true;
        inch->setValue(InchOf(v));
        if (after) after(false);
        inch_ = false;
        (void)mm;
    });
    connect(inch, &QDoubleSpinBox::valueChanged, this, [this, mm, after](double v) {
        if (inch_) return;
        inch_ = true;
        // The mm box is set before after runs, since FollowAspect reads only the mm values.
        mm->setValue(MmOf(v));
        if (after) after(true);
        inch_ = false;
    });
}

// Fills t with the controls of one text tab. The click handlers hold a reference to t, so it has
// to live as long as the page; text1 and text2 are members of the window.
QWidget* TLissentForm::BuildTextTab(TextTab& t, bool second) {
    auto* page = new QWidget(this);
    const auto name = [second](const char* base) { return Named(base, second); };
    // The converted name is a temporary that ends with this statement, so its pointer serves for
    // the call only and must not be stored.
    t.PosXEd = MmBox(page, name("PosXEd").toUtf8().constData());
    t.PosXEdin = InchBox(page, name("PosXEdin").toUtf8().constData());
    t.PosYEd = MmBox(page, name("PosYEd").toUtf8().constData());
    t.PosYEdin = InchBox(page, name("PosYEdin").toUtf8().constData());
    CoupleUnits(t.PosXEd, t.PosXEdin);
    CoupleUnits(t.PosYEd, t.PosYEdin);
    t.Memo = new QPlainTextEdit(page);
    t.Memo->setObjectName(second ? "Memo2" : "Memo1");
    t.WinkelEd = LengthBox(page, name("WinkelEd").toUtf8().constData(), 1, -180, 180);
    t.ColorBox = new TVarenColorComboBox(page);
    t.ColorBox->setObjectName(second ? "VarenColorComboBox2" : "VarenColorComboBox1");
    t.FontBtn = Control<QPushButton>(page, tr("Select font..."), second ? "BitBtnXP1" : "NewFontBtn");
    // The three buttons have this page as parent and so form one group; the other tabs have pages
    // of their own, and their groups do not interfere.
    t.AddTextCheck = Control<QRadioButton>(page, tr("Add text (all pages)"), name("AddTextCheck"));
    t.AddNoTextCheck = Control<QRadioButton>(page, tr("Do not add text"), name("AddNoTextCheck"));
    t.AddTextOnePageCheck = Control<QRadioButton>(page, tr("Text only on pages"), name("AddTextOnePageCheck"));
    // The suffix is "_2" here, because a plain "2" would make "TextPageEd2", the name of the first
    // tab's second box.
    t.TextPageEd = NumberBox(page, second ? "TextPageEd_2" : "TextPageEd", 1, 10000000, 1, 1);
    t.TextPageEd2 = NumberBox(page, second ? "TextPageEd2_2" : "TextPageEd2", 1, 10000000, 1, 1);
    t.StartEd = NumberBox(page, name("StartEd").toUtf8().constData(), -10000000, 10000000, 1, 1);
    t.TextrechtsCheck =
        Control<QCheckBox>(page, tr("Position is from the right side of the page"), name("TextrechtsCheck"));
    t.TextobenCheck = Control<QCheckBox>(page, tr("Position is from the top of the page"), name("TextobenCheck"));
    t.PasteinBackCheck =
        Control<QCheckBox>(page, tr("Insert behind all other objects"), name("PasteinBackCheck"));
    t.PageNoBtn = Control<QPushButton>(page, tr("Insert page no. field"), second ? "BitBtnXP2" : "BitBtn1");
    t.PageCountBtn =
        Control<QPushButton>(page, tr("Insert page count field"), second ? "BitBtnXP4" : "BitBtnXP3");
    connect(t.PageNoBtn, &QPushButton::clicked, this, [this, &t] { InsertTag(t, kPageNumberTag); });
    connect(t.PageCountBtn, &QPushButton::clicked, this, [this, &t] { InsertTag(t, kPageCountTag); });
    connect(t.FontBtn, &QPushButton::clicked, this, [this, &t] { FontBtnClick(t); });

    auto* grid = new QGridLayout(page);
    int row = 0;
    // Adds a label with one or two controls as a row and moves on to the next; b may be null.
    const auto pair = [&](const QString& label, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(a, row, 1);
        if (b) grid->addWidget(b, row, 2);
        ++row;
    };
    pair(tr("Position form the left side of the page:"), t.PosXEd, t.PosXEdin);
    pair(tr("Position from the bottom of the page:"), t.PosYEd, t.PosYEdin);
    // Only the second of these calls advances row, so both unit names share one row below their
    // columns.
    grid->addWidget(new QLabel(tr("mm"), page), row, 1);
    grid->addWidget(new QLabel(tr("inch"), page), row++, 2);
    grid->addWidget(new QLabel(tr("Text:"), page), row, 0);
    grid->addWidget(t.Memo, row++, 1, 1, 3);
    auto* tags = new QHBoxLayout;
    tags->addWidget(t.PageNoBtn);
    tags->addWidget(t.PageCountBtn);
    grid->addLayout(tags, row++, 1, 1, 3);
    pair(tr("Angle (turn left):"), t.WinkelEd, nullptr);
    pair(tr("Text color:"), t.ColorBox, t.FontBtn);
    grid->addWidget(t.AddTextCheck, row++, 0, 1, 3);
    grid->addWidget(t.AddNoTextCheck, row++, 0, 1, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(t.AddTextOnePageCheck);
    range->addWidget(t.TextPageEd);
    range->addWidget(new QLabel(tr("to"), page));
    range->addWidget(t.TextPageEd2);
    grid->addLayout(range, row++, 0, 1, 3);
    pair(tr("1. page has number:"), t.StartEd, nullptr);
    grid->addWidget(t.TextrechtsCheck, row++, 0, 1, 3);
    grid->addWidget(t.TextobenCheck, row++, 0, 1, 3);
    grid->addWidget(t.PasteinBackCheck, row++, 0, 1, 3);
    // There is one opacity for both texts and the picture, so its controls exist on the first text
    // tab only. settings() and setSettings() use FOpaEd without a check and therefore need that
    // tab built.
    if (!second) {
        FOpaEd = NumberBox(page, "FOpaEd", 1, 100, 1, 100);
        TrackBar2 = new QSlider(Qt::Horizontal, page);
        TrackBar2->setObjectName("TrackBar2");
        TrackBar2->setRange(1, 100);
        TrackBar2->setValue(100);
        // Spin box and slider set each other, and the comparison ends the exchange: 40 typed moves
        // the slider to 40, whose handler finds the spin box at 40 already.
        connect(FOpaEd, &QSpinBox::valueChanged, this, [this](int v) {
            if (TrackBar2->value() != v) TrackBar2->setValue(v);
        });
        connect(TrackBar2, &QSlider::valueChanged, this, [this](int v) {
            if (FOpaEd->value() != v) FOpaEd->setValue(v);
        });
        pair(tr("Opacity for text and picture (1-100):"), FOpaEd, TrackBar2);
    }
    grid->setRowStretch(row, 1);
    return page;
}

// Recalculates the other side of the picture from the proportions of di_; widthChanged tells which
// side is the given one. It has to be called with inch_ set: otherwise writing the height would
// start the height's own handler, which would in turn change the width. Because the handlers are
// silent then, the mm and inch boxes are both written here.
void TLissentForm::FollowAspect(bool widthChanged) {
    if (!SverHCheck->isChecked()) return;
    if (widthChanged) {
        const double h = HeightForWidth(di_, PicwidEd->value());
        PicheiEd->setValue(h);
        PicheiEdin->setValue(InchOf(h));
    } else {
        const double w = WidthForHeight(di_, PicheiEd->value());
        PicwidEd->setValue(w);
        PicwidEdin->setValue(InchOf(w));
    }
}

QWidget* TLissentForm::BuildPictureTab() {
    auto* page = new QWidget(this);
    PicPosxEd = MmBox(page, "PicPosxEd");
    PicPosxEdin = InchBox(page, "PicPosxEdin");
    PicPosyEd = MmBox(page, "PicPosyEd");
    PicPosyEdin = InchBox(page, "PicPosyEdin");
    PicwidEd = MmBox(page, "PicwidEd");
    PicwidEdin = InchBox(page, "PicwidEdin");
    PicheiEd = MmBox(page, "PicheiEd");
    PicheiEdin = InchBox(page, "PicheiEdin");
    CoupleUnits(PicPosxEd, PicPosxEdin);
    CoupleUnits(PicPosyEd, PicPosyEdin);
    // The handlers look at SverHCheck, which is created only below, so no size may be set between
    // here and its creation.
    CoupleUnits(PicwidEd, PicwidEdin, [this](bool) { FollowAspect(true); });
    CoupleUnits(PicheiEd, PicheiEdin, [this](bool) { FollowAspect(false); });
    SverHCheck = Control<QCheckBox>(page, tr("Maintain aspect ratio"), "SverHCheck");
    PicPasteBackCheck = Control<QCheckBox>(page, tr("Insert behind all other objects"), "PicPasteBackCheck");
    AddPicCheck = Control<QRadioButton>(page, tr("Add picture (all pages)"), "AddPicCheck");
    AddPicToOnePageCheck = Control<QRadioButton>(page, tr("Add picture on pages"), "AddPicToOnePageCheck");
    NoPicChecked = Control<QRadioButton>(page, tr("Do not add picture"), "NoPicChecked");
    PicPageEd = NumberBox(page, "PicPageEd", 1, 10000000, 1, 1);
    PicPageEd2 = NumberBox(page, "PicPageEd2", 1, 10000000, 1, 1);
    AddTransCheck = Control<QCheckBox>(page, tr("Add transparent picture"), "AddTransCheck");
    TransColorBox = new TVarenColorComboBox(page);
    TransColorBox->setObjectName("TransColorBox");
    TolEd = NumberBox(page, "TolEd", 0, 254, 1, 5);
    BildrechtsCheck =
        Control<QCheckBox>(page, tr("Position is from the right side of the page"), "BildrechtsCheck");
    OpenPicBtn = Control<QPushButton>(page, tr("Load other picture..."), "OpenPicBtn");
    connect(OpenPicBtn, &QPushButton::clicked, this, &TLissentForm::OpenPicBtnClick);
    ScrollBox = new QScrollArea(page);
    ScrollBox->setObjectName("ScrollBox1");
    // The scroll area takes the widget over and leaves its size alone, so PicturePaintBox can fix
    // its own size to the picture and the area scrolls over it.
    PaintBox2 = new PicturePaintBox(di_, ScrollBox);
    ScrollBox->setWidget(PaintBox2);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto pair = [&](const QString& label, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(a, row, 1);
        if (b) grid->addWidget(b, row, 2);
        ++row;
    };
    pair(tr("Position form the left side of the page:"), PicPosxEd, PicPosxEdin);
    pair(tr("Position from the bottom of the page:"), PicPosyEd, PicPosyEdin);
    pair(tr("Width:"), PicwidEd, PicwidEdin);
    pair(tr("Height:"), PicheiEd, PicheiEdin);
    grid->addWidget(SverHCheck, row++, 0, 1, 3);
    grid->addWidget(PicPasteBackCheck, row++, 0, 1, 3);
    grid->addWidget(AddPicCheck, row++, 0, 1, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(AddPicToOnePageCheck);
    range->addWidget(PicPageEd);
    range->addWidget(new QLabel(tr("to"), page));
    range->addWidget(PicPageEd2);
    grid->addLayout(range, row++, 0, 1, 3);
    grid->addWidget(NoPicChecked, row++, 0, 1, 3);
    grid->addWidget(AddTransCheck, row++, 0, 1, 3);
    pair(tr("Transparent color:"), TransColorBox, nullptr);
    pair(tr("Transparency tolerance:"), TolEd, nullptr);
    grid->addWidget(BildrechtsCheck, row++, 0, 1, 3);
    grid->addWidget(OpenPicBtn, row++, 0, 1, 3);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(ScrollBox, 1);
    return page;
}

QWidget* TLissentForm::BuildProcessTab() {
    auto* page = new QWidget(this);
    AddPDFBtn = Control<QPushButton>(page, tr("Process"), "AddPDFBtn");
    AddPDFBtn->setToolTip(tr("Add text and picture to the pdf files"));
    connect(AddPDFBtn, &QPushButton::clicked, this, &TLissentForm::AddPDFBtnClick);
    // Any text can be typed here; AddPDFBtnClick checks it when the run starts.
    OutDirEd = new QLineEdit(page);
    OutDirEd->setObjectName("OutDirEd");
    ShowPDFCheck =
        Control<QCheckBox>(page, tr("Open pdf file after creation, if only one file"), "ShowPDFCheck");
    auto* form = new QFormLayout(page);
    form->addRow(tr("Create files in subfolder:"), OutDirEd);
    form->addRow(ShowPDFCheck);
    form->addRow(AddPDFBtn);
    return page;
}

// A snapshot of the whole window, including the folders used last, which have no control of their
// own. Files are listed in the order of the list box.
WatermarkSettings TLissentForm::settings() const {
    WatermarkSettings s;
    for (int i = 0; i < ListBox1->count(); ++i) s.files.push_back(FileName(ListBox1->item(i)->text()));
    // Both tabs go through the same loop, each paired with its mark, so a new text option is read
    // in one place. setSettings() has the matching loop and needs the same addition.
    for (const auto& [tab, mark] : {std::pair{&text1, &s.text1}, std::pair{&text2, &s.text2}}) {
        const TextTab& t = *tab;
        TextMark& m = *mark;
        m.posx = t.PosXEd->value();
        m.posy = t.PosYEd->value();
        m.text = MemoText(t.Memo);
        m.pages = ModeOf(t.AddTextCheck, t.AddTextOnePageCheck, t.AddNoTextCheck);
        m.firstpage = t.TextPageEd->value();
        m.lastpage = t.TextPageEd2->value();
        // The colour box and the settings hold red and blue in opposite places, so the value is
        // swapped in both directions: 0x0000FF here is 0xFF0000 there.
        m.colour = SwapRedBlue(t.ColorBox->ColorValue());
        m.angle = t.WinkelEd->value();
        m.inback = t.PasteinBackCheck->isChecked();
        m.startnumber = t.StartEd->value();
        m.fromright = t.TextrechtsCheck->isChecked();
        m.fromtop = t.TextobenCheck->isChecked();
        m.font = t.font;
        // The tab's colour box decides; the colour inside t.font may be older than the last choice
        // in the box.
        m.font.colour = m.colour;
    }
    PictureMark& p = s.pic;
    p.posx = PicPosxEd->value();
    p.posy = PicPosyEd->value();
    p.width = PicwidEd->value();
    p.height = PicheiEd->value();
    p.keepaspect = SverHCheck->isChecked();
    p.inback = PicPasteBackCheck->isChecked();
    p.pages = ModeOf(AddPicCheck, AddPicToOnePageCheck, NoPicChecked);
    p.firstpage = PicPageEd->value();
    p.lastpage = PicPageEd2->value();
    p.transparent = AddTransCheck->isChecked();
    p.transcolour = SwapRedBlue(TransColorBox->ColorValue());
    p.tolerance = TolEd->value();
    p.fromright = BildrechtsCheck->isChecked();
    p.picture = di_;
    s.opacity = FOpaEd->value();
    s.showpdf = ShowPDFCheck->isChecked();
    s.outdir = FileName(OutDirEd->text());
    s.sourcedir = sourcedir_;
    s.picturedir = picturedir_;
    s.settingsopendir = settingsopendir_;
    s.settingssavedir = settingssavedir_;
    return s;
}

// Writes a whole set of settings into the controls. The state of inch_ is remembered and put back
// at the end, so the method also works for a caller that has the guard set. With the guard on,
// FollowAspect does not run, and a stored width and height stay as they are even when they do not
// match the picture's proportions.
void TLissentForm::setSettings(const WatermarkSettings& s) {
    const bool guard = inch_;
    inch_ = true;  // the stored mm values stand; the inch fields follow them exactly
    ListBox1->clear();
    for (const std::string& f : s.files) ListBox1->addItem(ShownName(f));
    for (const auto& [tab, mark] : {std::pair{&text1, &s.text1}, std::pair{&text2, &s.text2}}) {
        TextTab& t = *tab;
        const TextMark& m = *mark;
        t.PosXEd->setValue(m.posx);
        t.PosXEdin->setValue(InchOf(m.posx));
        t.PosYEd->setValue(m.posy);
        t.PosYEdin->setValue(InchOf(m.posy));
        t.Memo->setPlainText(QString::fromStdU16String(m.text));
        SetMode(m.pages, t.AddTextCheck, t.AddTextOnePageCheck, t.AddNoTextCheck);
        // Numbers from a settings file need not fit the box, so SpinValue brings them into its
        // range first.
        t.TextPageEd->setValue(SpinValue(m.firstpage, t.TextPageEd));
        t.TextPageEd2->setValue(SpinValue(m.lastpage, t.TextPageEd2));
        // Only the low three bytes are colour: the mask turns 0x020000FF into 0x0000FF, and the
        // swap makes 0xFF0000 of it.
        t.ColorBox->SetColorValue(SwapRedBlue(m.colour & 0xFFFFFF));
        t.WinkelEd->setValue(m.angle);
        t.PasteinBackCheck->setChecked(m.inback);
        t.StartEd->setValue(SpinValue(m.startnumber, t.StartEd));
        t.TextrechtsCheck->setChecked(m.fromright);
        t.TextobenCheck->setChecked(m.fromtop);
        t.font = m.font;
    }
    const PictureMark& p = s.pic;
    // A set without a picture leaves the present one in place.
    SetPicture(p.picture);
    PicPosxEd->setValue(p.posx);
    PicPosxEdin->setValue(InchOf(p.posx));
    PicPosyEd->setValue(p.posy);
    PicPosyEdin->setValue(InchOf(p.posy));
    PicwidEd->setValue(p.width);
    PicwidEdin->setValue(InchOf(p.width));
    PicheiEd->setValue(p.height);
    PicheiEdin->setValue(InchOf(p.height));
    SverHCheck->setChecked(p.keepaspect);
    PicPasteBackCheck->setChecked(p.inback);
    SetMode(p.pages, AddPicCheck, AddPicToOnePageCheck, NoPicChecked);
    PicPageEd->setValue(SpinValue(p.firstpage, PicPageEd));
    PicPageEd2->setValue(SpinValue(p.lastpage, PicPageEd2));
    AddTransCheck->setChecked(p.transparent);
    TransColorBox->SetColorValue(SwapRedBlue(p.transcolour & 0xFFFFFF));
    TolEd->setValue(SpinValue(p.tolerance, TolEd));
    BildrechtsCheck->setChecked(p.fromright);
    FOpaEd->setValue(SpinValue(s.opacity, FOpaEd));
    ShowPDFCheck->setChecked(s.showpdf);
    OutDirEd->setText(ShownName(s.outdir));
    // These replace the folders of the session too; a caller that wants to keep one has to put it
    // into s beforehand, as OpenBtnClick does.
    sourcedir_ = s.sourcedir;
    picturedir_ = s.picturedir;
    settingsopendir_ = s.settingsopendir;
    settingssavedir_ = s.settingssavedir;
    inch_ = guard;
}

// Takes the picture over, or does nothing when it has no pixels, so di_ does not lose its picture
// to a failed load. The update is enough for a new size as well, since the paint handler adjusts
// the widget.
void TLissentForm::SetPicture(dib picture) {
    if (!picture.poi) return;
    di_ = std::move(picture);
    PaintBox2->update();
}

// The one list of spin boxes that StoreKept and LoadKept share, so that both handle the same ones.
// A spin box not listed here starts from the first settings each time the window is made.
std::vector<QSpinBox*> TLissentForm::keptNumbers() const {
    return {text1.StartEd, text2.StartEd, text1.TextPageEd, text1.TextPageEd2, PicPageEd2, FOpaEd, TolEd};
}

// Keeps the controls for the next run of the program. The source files, the picture and the second
// tab's text are not part of it; those travel in settings files.
void TLissentForm::StoreKept(QSettings& s) const {
    const QString g = kGroup;
    StoreFont(s, g + "FontDialog1", text1.font);
    StoreFont(s, g + "FontDialog2", text2.font);
    s.setValue(g + "Memo1", text1.Memo->toPlainText());
    const auto doubles = {text1.PosXEd, text1.PosYEd, text1.PosXEdin, text1.PosYEdin, text2.PosXEd, text2.PosYEd,
                          text2.PosXEdin, text2.PosYEdin, text1.WinkelEd, text2.WinkelEd, PicPosxEd, PicPosyEd,
                          PicwidEd, PicheiEd, PicPosxEdin, PicPosyEdin, PicwidEdin, PicheiEdin};
    for (const QDoubleSpinBox* b : doubles) s.setValue(g + b->objectName(), b->value());
    for (const QSpinBox* b : keptNumbers()) s.setValue(g + b->objectName(), b->value());
    // Stored as the box gives it, without SwapRedBlue, and loaded the same way; swapping on one
    // side only would exchange red and blue with every run.
    for (const TVarenColorComboBox* b : {text1.ColorBox, text2.ColorBox, TransColorBox})
        s.setValue(g + b->objectName(), b->ColorValue());
    s.setValue(g + "OutDirEd", OutDirEd->text());
    // Finds check boxes and radio buttons on all tabs, so a new one is kept as soon as it has an
    // object name. Push buttons have no state to keep and are passed over.
    for (const QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
            s.setValue(g + b->objectName(), b->isChecked());
    }
}

// Counterpart of StoreKept. Each control is written only when its key exists, so on a first run,
// or for a control added later, the value set before stays.
void TLissentForm::LoadKept(QSettings& s) {
    const QString g = kGroup;
    const bool guard = inch_;
    inch_ = true;  // kept mm and inch fields come back as they were
    LoadFont(s, g + "FontDialog1", text1.font);
    LoadFont(s, g + "FontDialog2", text2.font);
    if (s.contains(g + "Memo1")) text1.Memo->setPlainText(s.value(g + "Memo1").toString());
    // Goes through all length and angle boxes of the window. The guard matters here: mm and inch
    // are both stored, and without it the box loaded second would recalculate the first.
    for (QDoubleSpinBox* b : findChildren<QDoubleSpinBox*>()) {
        if (s.contains(g + b->objectName())) b->setValue(s.value(g + b->objectName()).toDouble());
    }
    for (QSpinBox* b : keptNumbers()) {
        if (s.contains(g + b->objectName())) b->setValue(s.value(g + b->objectName()).toInt());
    }
    for (TVarenColorComboBox* b : {text1.ColorBox, text2.ColorBox, TransColorBox}) {
        if (s.contains(g + b->objectName())) b->SetColorValue(s.value(g + b->objectName()).toUInt());
    }
    if (s.contains(g + "OutDirEd")) OutDirEd->setText(s.value(g + "OutDirEd").toString());
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (!(qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))) continue;
        // A radio button stored as on selects itself; one stored as off leaves its group alone.
        if (s.contains(g + b->objectName()) && (qobject_cast<QCheckBox*>(b) || s.value(g + b->objectName()).toBool()))
            b->setChecked(s.value(g + b->objectName()).toBool());
    }
    inch_ = guard;
}

// Accepting, rejecting and closing a shown dialog all end here, so the controls are stored
// whichever way the window is left. The window itself lives on, and its controls keep their state
// for the next use.
void TLissentForm::done(int result) {
    const auto storage = TMainForm::FormStorage();
    StoreKept(*storage);
    QDialog::done(result);
}

void TLissentForm::AddBtnClick() {
    // A cancelled dialog gives an empty list, which leaves both the list box and the folder alone.
    // Files already listed are added again.
    const QStringList files = chooseSources ? chooseSources() : QStringList();
    for (const QString& f : files) ListBox1->addItem(f);
    if (!files.isEmpty()) sourcedir_ = FileName(QFileInfo(files.back()).absolutePath());
}

void TLissentForm::DelBtnClick() {
    // Deleting an item takes it out of the list box. selectedItems returns a list of its own, so
    // the loop is not disturbed by that.
    for (QListWidgetItem* item : ListBox1->selectedItems()) delete item;
}

// Empties the source files only; texts, picture and options stay.
void TLissentForm::NewBtnClick() { ListBox1->clear(); }

// Puts a page number or page count field at the caret. The text is split into lines, changed by
// InsertAtMemoCaret and written back as a whole, which is why the caret has to be converted there
// and back.
void TLissentForm::InsertTag(TextTab& t, std::u16string_view tag) {
    std::vector<std::u16string> lines;
    for (QTextBlock b = t.Memo->document()->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdU16String());
    // A memo's last empty line is a line break after the text, not a line of its own.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    // The caret counts each line break as two characters, as the memo of the settings file has them.
    const QTextCursor c = t.Memo->textCursor();
    const int64_t caret = c.position() + c.blockNumber();
    const TagInsertion ins = InsertAtMemoCaret(std::move(lines), caret, tag);
    QString text;
    for (size_t i = 0; i < ins.lines.size(); ++i) text += (i ? "\n" : "") + QString::fromStdU16String(ins.lines[i]);
    t.Memo->setPlainText(text);
    // setPlainText puts the caret at the start, so it has to be placed again afterwards.
    QTextCursor after = t.Memo->textCursor();
    after.setPosition(static_cast<int>(std::min<int64_t>(ins.caret - static_cast<int64_t>(ins.line), text.size())));
    t.Memo->setTextCursor(after);
}

void TLissentForm::FontBtnClick(TextTab& t) {
    // The choice is made on a copy, so a cancelled dialog leaves the tab's font as it was. The
    // copy gets the colour box's colour first, because that one is current.
    WatermarkFont f = t.font;
    f.colour = SwapRedBlue(t.ColorBox->ColorValue());
    if (!chooseFont || !chooseFont(f)) return;
    t.font = f;
    // Brings the box in line with a chooser that changes the colour; the standard one returns it
    // unchanged.
    t.ColorBox->SetColorValue(SwapRedBlue(f.colour & 0xFFFFFF));
}

void TLissentForm::OpenPicBtnClick() {
    const QString file = choosePicture ? choosePicture() : QString();
    if (file.isEmpty()) return;
    // Remembered before the file is read, so the next dialog opens in this folder even if the
    // picture cannot be used.
    picturedir_ = FileName(QFileInfo(file).absolutePath());
    dib d;
    OpenDib(d, FileName(file), kOpenByContent);
    DocumentState& doc = form_.doc();
    // d is a local picture, so a failure up to this point or below leaves di_ and the size boxes
    // untouched.
    if (!d.poi) {
        doc.services().messages.show(MessageKind::Information,
                                     doc.translation.LanguageMessage(27) + file.toStdU16String());
        return;
    }
    // Pictures of lower depth are raised to 24 bits; one that does not have 24 bits afterwards is
    // refused with the same message as an unreadable file.
    DepthUpTo(d, 24);
    if (DibBitCount(d) != 24) {
        doc.services().messages.show(MessageKind::Information,
                                     doc.translation.LanguageMessage(27) + file.toStdU16String());
        return;
    }
    SetPicture(std::move(d));
    // The width's handler runs once: the height follows the new proportions.
    inch_ = true;
    FollowAspect(true);
    inch_ = false;
    // Loading a picture implies using it: "none" changes to all pages, while a page range already
    // chosen stays.
    if (NoPicChecked->isChecked()) AddPicCheck->setChecked(true);
}

RowProgress TLissentForm::RowProgressShown() {
    // The picture's rows move the main window's progress bar.
    return [this](int32_t percent) {
        // Without a progress panel the reading and writing go on unreported.
        if (ProgressPanel* panel = form_.progressPanel()) panel->setPosition(percent);
    };
}

void TLissentForm::OpenBtnClick() {
    const QString file = chooseSettingsToOpen ? chooseSettingsToOpen() : QString();
    if (file.isEmpty()) return;
    // Set before settings() is called below, so the snapshot handed to the reader already contains
    // the new folder.
    settingsopendir_ = FileName(QFileInfo(file).absolutePath());
    const PwsReadResult r = LoadPwsFile(FileName(file), settings(), RowProgressShown());
    // On a failed read the window keeps all its values, as setSettings is reached only with a
    // complete set.
    if (!r.settings) {
        DocumentState& doc = form_.doc();
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(27) + file.toStdU16String() +
                                                             u": " + FromUtf8(r.error));
        return;
    }
    WatermarkSettings s = *r.settings;
    // The loaded set brings a folder of its own, which setSettings would take over; the folder
    // just used wins.
    s.settingsopendir = settingsopendir_;
    setSettings(s);
}

void TLissentForm::SaveBtnClick() {
    const QString file = chooseSettingsToSave ? chooseSettingsToSave() : QString();
    if (file.isEmpty()) return;
    // Set before settings() is called, so the settings being saved name the folder they are saved
    // to.
    settingssavedir_ = FileName(QFileInfo(file).absolutePath());
    if (!SavePwsFile(FileName(file), settings(), RowProgressShown())) {
        DocumentState& doc = form_.doc();
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(124) + file.toStdU16String());
    }
}

// Says whether the run may go on, since it works with the main window's document. An unchanged
// document needs no question. A negative answer is cancel and stops the run, 0 goes on without
// saving, and anything else saves first and goes on only if that succeeded.
bool TLissentForm::AskToSaveDocument() {
    DocumentState& doc = form_.doc();
    if (!doc.flags.modifieddocument) return true;
    const int answer = doc.services().prompter.askYesNoCancel(doc.translation.LanguageMessage(157),
                                                              doc.translation.LanguageMessage(2));
    if (answer < 0) return false;
    if (answer == 0) return true;
    // Cleared first, as the flag may still be true from an earlier save; a save that ends without
    // writing would then pass for a success.
    doc.flags.SaveWasSuccessful = false;
    SaveActionExecute(doc);
    form_.UpdateCaption();
    return doc.flags.SaveWasSuccessful;
}

// Checks the folder name, offers to save the open document, runs the batch and reports the result.
// The settings are taken once at the start, so the run does not depend on the controls afterwards.
void TLissentForm::AddPDFBtnClick() {
    DocumentState& doc = form_.doc();
    const WatermarkSettings s = settings();
    // Checked before the question about saving, so a name that cannot be used ends the command
    // before anything has been changed.
    if (!PlainFolderName(s.outdir)) {
        doc.services().messages.show(MessageKind::Error, u"The sub-folder \"" + FromUtf8(s.outdir) +
                                                             u"\" is not one plain folder name; nothing was done.");
        return;
    }
    if (!AskToSaveDocument()) return;
    WatermarkRunOptions options;
    // Embedding and Unicode have no control in this window; they follow the options of the main
    // window's text dialog.
    options.embed = doc.program.options.AddTextForm.EmbedCheck;
    options.unicode = doc.program.options.AddTextForm.UnicodeCheck;
    options.addpicture = [](DocumentState& d, const dib& p, bool transparent, uint32_t colour, uint32_t tolerance) {
        return AddNewDIBPicNow(d, p, transparent, colour, tolerance, "Watermark");
    };
    // Keeps the button from starting a second run while this one is at work.
    AddPDFBtn->setEnabled(false);
    // The work refers to local variables and fills lastRun_, which is read right below, so
    // RunDocumentWork has to finish it before returning.
    form_.RunDocumentWork([&] { lastRun_ = RunWatermarkBatch(doc, s, options); });
    // The batch works on the main window's document, so its tabs are filled anew whether or not
    // all files were written.
    form_.documentTabs().LoadFromDocument();
    AddPDFBtn->setEnabled(true);
    if (lastRun_.AllWritten()) {
        doc.services().messages.show(MessageKind::Information, doc.translation.LanguageMessage(187),
                                     doc.translation.LanguageMessage(78));
    } else {
        // Only the failed files are named, each with its reason; a cancelled run gets a line of
        // its own at the end.
        std::u16string text = u"These files were not written:";
        for (const WatermarkFileResult& f : lastRun_.files) {
            if (!f.ok) text += u"\n" + FromUtf8(f.source) + u": " + FromUtf8(f.message);
        }
        if (lastRun_.cancelled) text += u"\nThe run was cancelled before the end of the list.";
        doc.services().messages.show(MessageKind::Error, text, doc.translation.LanguageMessage(78));
    }
    // Both counts are needed: a run over three files that was cancelled after the first could have
    // one result, yet it was not a run for a single file.
    if (ShowPDFCheck->isChecked() && lastRun_.files.size() == 1 && s.files.size() == 1 && lastRun_.files[0].ok)
        OpenPDFFileInDefaultApplication(lastRun_.files[0].output, doc.flags.donotopeninadobenow);
}

void LissentmarksActionExecute(TMainForm& form) {
    // The window lives as long as the main window, as it keeps its picture between uses.
    auto* window = form.findChild<TLissentForm*>("LissentForm", Qt::FindDirectChildrenOnly);
    // The main window as parent deletes this one at its own end. The search above relies on the
    // object name set in the constructor; if the two differed, each call would make another
    // window.
    if (!window) window = new TLissentForm(form, &form);
    window->exec();
}

// Shows and enables the command and ties it to the window; without the action nothing happens. To
// be called once for a main window, because a second call would add a second connection and the
// window would open again after closing.
void ConnectWatermarkWindow(TMainForm& form) {
    if (QAction* a = form.action("LissentmarksAction")) {
        a->setVisible(true);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &form, [&form] { LissentmarksActionExecute(form); });
    }
}

}  // namespace halvora
