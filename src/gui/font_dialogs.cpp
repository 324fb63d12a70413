// The "Font" and "Select font" dialogs.
#include "gui/font_dialogs.h"

#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"
#include "gui/gui_services.h"
#include "gui/small_controls.h"
#include "gui/system_font_dialog.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "foundation/utf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace halvora {

TFontForm::TFontForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("FontForm");
    setWindowTitle(tr("Font"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    FontSizeEd = NumberBox(this, "FontSizeEd", 1, 1000, 1, 100);
    FontSizeEd->setSuffix(" %");
    WinkelEd = RealBox(this, "WinkelEd", -180, 180, 0);
    VarenColorComboBox1 = new TVarenColorComboBox(this);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    // Both skews stop at 85 because their tangent goes into the text matrix: tan(85°) is about
    // 11.4, and it grows without limit towards 90°.
    SWinkEd = RealBox(this, "SWinkEd", -85, 85, 0);
    SWink2Ed = RealBox(this, "SWink2Ed", -85, 85, 0);
    CharSpaceEd = RealBox(this, "CharSpaceEd", -10000, 10000, 0, 0.1);
    WordSpaceEd = RealBox(this, "WordSpaceEd", -10000, 10000, 0, 0.1);
    ScaleEd = RealBox(this, "ScaleEd", -10000, 10000, 100);
    fontRow = MakeNewFontRow(this, true);
    BitBtnXP1 = new QPushButton(tr("Missing characters?"), this);
    BitBtnXP1->setObjectName("BitBtnXP1");
    auto* buttons = OkCancel(this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), ComboBox1);
    form->addRow(tr("Font size:"), FontSizeEd);
    form->addRow(tr("Angle (turn left):"), WinkelEd);
    form->addRow(tr("Text color:"), VarenColorComboBox1);
    form->addRow(tr("Skew X:"), SWinkEd);
    form->addRow(tr("Skew Y:"), SWink2Ed);
    form->addRow(tr("Char spacing:"), CharSpaceEd);
    form->addRow(tr("Word spacing:"), WordSpaceEd);
    form->addRow(tr("Horizontal scaling:"), ScaleEd);
    form->addRow(tr("Charset for new fonts:"), fontRow.CharSetBox);
    form->addRow(fontRow.EmbedCheck, fontRow.UnicodeCheck);
    auto* tools = new QHBoxLayout;
    tools->addWidget(fontRow.NewFontBtn);
    tools->addWidget(BitBtnXP1);
    tools->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(tools);
    column->addWidget(buttons);

    // The two check boxes start from the stored program options and are written back only in the
    // accepted handler below, so Cancel leaves the stored choices alone.
    const TFontFormOptions& o = doc_.program.options.FontForm;
    fontRow.EmbedCheck->setChecked(o.EmbedCheck);
    fontRow.UnicodeCheck->setChecked(o.UnicodeCheck);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFontForm::ComboBox1Change);
    connect(BitBtnXP1, &QPushButton::clicked, this, [this] { ShowMissingCharacters(this); });
    connect(fontRow.NewFontBtn, &QPushButton::clicked, this, [this] {
        if (!AddNewFontFromRow(doc_, this, fontRow, ComboBox1)) return;
        // items_ runs parallel to the rows of ComboBox1, and values() looks up the chosen font by
        // row number. A font added to the box therefore needs its item appended here, in the same
        // order.
        items_.push_back(NewestFontItem(doc_));
        ComboBox1Change();
    });
    connect(this, &QDialog::accepted, this, [this] {
        TFontFormOptions& stored = doc_.program.options.FontForm;
        stored.EmbedCheck = fontRow.EmbedCheck->isChecked();
        stored.UnicodeCheck = fontRow.UnicodeCheck->isChecked();
    });
}

// Refills the whole dialog from setup, so one form can be shown again for another run of text
// without keeping its earlier values.
void TFontForm::Prepare(const FontDialogSetup& setup) {
    items_ = setup.items;
    {
        // Clearing and filling the box would emit currentIndexChanged for passing states; with the
        // signals blocked, the OK button is updated once, by the call at the end.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const FontBoxItem& item : items_) ComboBox1->addItem(ToQString(item.Text()));
        // Keeps the selection inside the list: with 3 items, 5 becomes 2 and -1 becomes 0. The
        // empty list is handled apart because std::clamp must not get an upper bound (-1) below
        // its lower one (0).
        ComboBox1->setCurrentIndex(items_.empty() ? -1 : std::clamp(setup.selected, 0, ComboBox1->count() - 1));
    }
    const FontDialogValues& v = setup.values;
    // The box holds whole per cent from 1 to 1000; the cast drops a fraction, so 87.6 shows as 87.
    FontSizeEd->setValue(static_cast<int>(v.sizepercent));
    WinkelEd->setValue(v.angle);
    // The colour passes through SwapRedBlue here and again in values(). The two calls belong
    // together: changing one alone would return a different colour than was put in.
    VarenColorComboBox1->SetColorValue(SwapRedBlue(v.colour));
    // The skews cross over: skewy goes to SWinkEd and skewx to SWink2Ed, and values() reads them
    // back the same way. A skewx of 10 is put in SWink2Ed and returns as skewx 10.
    SWinkEd->setValue(v.skewy);
    SWink2Ed->setValue(v.skewx);
    CharSpaceEd->setValue(v.charspace);
    WordSpaceEd->setValue(v.wordspace);
    ScaleEd->setValue(v.scale);
    ComboBox1Change();
}

// Reads the fields as they stand. Without a chosen row, fontnr2 and resname keep the defaults of
// FontDialogValues while the other values are still filled in.
FontDialogValues TFontForm::values() const {
    FontDialogValues v;
    const int item = ComboBox1->currentIndex();
    if (item >= 0 && static_cast<size_t>(item) < items_.size()) {
        const FontBoxItem& chosen = items_[static_cast<size_t>(item)];
        v.fontnr2 = chosen.fontnr;
        v.resname = Utf16ToLatin1(chosen.resname);
    }
    v.colour = SwapRedBlue(VarenColorComboBox1->ColorValue());
    v.angle = static_cast<float>(WinkelEd->value());
    v.sizepercent = static_cast<float>(FontSizeEd->value());
    // The run's matrix takes tan(SWink2Ed) along x and tan(SWinkEd) along y.
    v.skewx = static_cast<float>(SWink2Ed->value());
    v.skewy = static_cast<float>(SWinkEd->value());
    v.scale = static_cast<float>(ScaleEd->value());
    v.charspace = static_cast<float>(CharSpaceEd->value());
    v.wordspace = static_cast<float>(WordSpaceEd->value());
    return v;
}

FontDialogSetup TFontForm::SetupFor(const ttext& t) const { return FontDialogSetupFor(doc_, t); }

// OK needs a font with a visible name: an empty box and a row with empty text both disable it.
void TFontForm::ComboBox1Change() { OkBtn->setEnabled(!ComboBox1->currentText().isEmpty()); }

// The order matters: Prepare fills the fields before exec shows them, and values() reads them only
// after OK. Cancel gives nullopt, so the caller can tell it from unchanged values.
std::optional<FontDialogValues> RunFontForm(TFontForm& form, const ttext& t) {
    form.Prepare(form.SetupFor(t));
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

TSelectFontForm::TSelectFontForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("SelectFontForm");
    setWindowTitle(tr("Select font"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    NewFontBtn = new QPushButton(tr("Add new font..."), this);
    NewFontBtn->setObjectName("NewFontBtn");
    EmbedCheck = new QCheckBox(tr("Embed new fonts"), this);
    EmbedCheck->setObjectName("EmbedCheck");
    auto* buttons = OkCancel(this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    // The list is empty until FillList runs, so there is nothing to accept yet.
    OkBtn->setEnabled(false);
    CancelBtn = buttons->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName("CancelBtn");
    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), ComboBox1);
    form->addRow(NewFontBtn, EmbedCheck);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TSelectFontForm::ComboBox1Change);
    connect(NewFontBtn, &QPushButton::clicked, this, &TSelectFontForm::NewFontBtnClick);
}

void TSelectFontForm::FillList(std::u16string_view basefont) {
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        // Items and rows are filled in the same order, since values() and NewFontBtnClick use a
        // row number as an index into items_.
        items_ = SelectFontItems(doc_);
        for (const SelectFontItem& item : items_) ComboBox1->addItem(ToQString(item.basefont));
        // Adding the first row to an empty combo box selects it, so "no choice" has to be set
        // explicitly with -1. findText also returns -1 for a name that isn't listed, which leaves
        // OK disabled.
        ComboBox1->setCurrentIndex(basefont.empty() ? -1 : ComboBox1->findText(ToQString(basefont)));
    }
    ComboBox1Change();
}

// A row number of -1 leaves fontnr and basefont at their defaults; embed is filled in either way.
SelectFontValues TSelectFontForm::values() const {
    SelectFontValues v;
    v.item = ComboBox1->currentIndex();
    if (v.item >= 0 && static_cast<size_t>(v.item) < items_.size()) {
        v.fontnr = items_[static_cast<size_t>(v.item)].fontnr;
        v.basefont = items_[static_cast<size_t>(v.item)].basefont;
    }
    v.embed = EmbedCheck->isChecked();
    return v;
}

void TSelectFontForm::ComboBox1Change() { OkBtn->setEnabled(ComboBox1->currentIndex() >= 0); }

void TSelectFontForm::NewFontBtnClick() {
    // The charset of the Add text dialog, never Unicode encoding: the annotation fonts are simple
    // fonts.
    const std::unique_ptr<QFontDialog> dialog(NewFontDialog(this));
    // An owned copy of the name, because FillList clears the box before it looks the name up
    // again.
    const std::u16string before = ComboBox1->currentText().toStdU16String();
    // When no font was added, the list and its selection stay untouched.
    if (!AddSystemFontNow(doc_, *dialog, {charsetSource, EmbedCheck, nullptr, nullptr})) return;
    FillList(before);
    // The new font is chosen when the list offers it; a Japanese font is not offered here.
    const auto newest = static_cast<int32_t>(doc_.fontrecords.fonts.count) - 1;
    // The newest font is the last record, so 7 records give number 6. If no item carries that
    // number, the selection FillList has just restored stays.
    const auto it = std::find_if(items_.begin(), items_.end(), [newest](const SelectFontItem& i) { return i.fontnr == newest; });
    if (it != items_.end()) {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(static_cast<int>(it - items_.begin()));
    }
    // Needed because the selection above was made with signals blocked, so the connected slot did
    // not run.
    ComboBox1Change();
}

// Refills the list before each showing, so fonts added to the document since the last one are
// offered too.
std::optional<SelectFontValues> RunSelectFontForm(TSelectFontForm& form, std::u16string_view current) {
    form.FillList(current);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

}  // namespace halvora
