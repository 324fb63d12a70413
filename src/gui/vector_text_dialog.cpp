// The "Add vector text" dialog.
#include "gui/vector_text_dialog.h"

#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"
#include "gui/small_controls.h"
#include "gui/text_dialog_parts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

// Creates the controls with their starting values first, then places them: the text on the left,
// which takes the spare width, and the settings on the right. The object names equal the member
// names, so a control can be found by either.
TAddVectorTextForm::TAddVectorTextForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddVectorTextForm");
    setWindowTitle(tr("Add vector text (full unicode support)"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    FontComboBox1 = new QFontComboBox(this);
    FontComboBox1->setObjectName("FontComboBox1");
    // Outlines come from scalable faces only.
    FontComboBox1->setFontFilters(QFontComboBox::ScalableFonts);
    FontSizeEd = NumberBox(this, "FontSizeEd", 1, 1000, 1, 12);
    WinkelEd = RealBox(this, "WinkelEd", -180, 180, 0);
    VarenColorComboBox1 = new TVarenColorComboBox(this);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    auto check = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };
    BoldCheck = check("BoldCheck", tr("Bold"));
    ItalicCheck = check("ItalicCheck", tr("Italic"));
    UnderlinedCheck = check("UnderlinedCheck", tr("Underlined"));
    PasteinBackCheck = check("PasteinBackCheck", tr("Insert in back of all other objects"));

    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), FontComboBox1);
    form->addRow(tr("Font size:"), FontSizeEd);
    form->addRow(tr("Angle (turn left):"), WinkelEd);
    form->addRow(tr("Text color:"), VarenColorComboBox1);
    auto* checks = new QGridLayout;
    checks->addWidget(BoldCheck, 0, 0);
    checks->addWidget(ItalicCheck, 0, 1);
    checks->addWidget(UnderlinedCheck, 1, 0);
    checks->addWidget(PasteinBackCheck, 1, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(checks);
    right->addStretch(1);
    auto* left = new QFormLayout;
    left->addRow(tr("Text:"), Memo1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(OkCancel(this));
    resize(680, 320);
    // Connected after the font box is set up, so its first font sends no signal to this dialog.
    // The direct call below gives the memo that font; without it the memo would keep its default
    // face until the user picks another.
    connect(FontComboBox1, &QFontComboBox::currentFontChanged, this, &TAddVectorTextForm::FontComboBox1Change);
    FontComboBox1Change();
}

// Shows the typed text in the chosen face. Only the family is replaced in a copy of the memo's
// font, so size, angle, bold and italic do not show here.
void TAddVectorTextForm::FontComboBox1Change() {
    QFont face = Memo1->font();
    face.setFamily(FontComboBox1->currentFont().family());
    Memo1->setFont(face);
}

// Reads the controls as they stand, without checking them; an empty text is passed on as an empty
// string. Underlining is kept beside the inner values, not in them.
AddVectorTextValues TAddVectorTextForm::values() const {
    AddVectorTextValues out;
    VectorTextValues& v = out.values;
    v.text = Memo1->toPlainText().toStdU16String();
    v.face = FontComboBox1->currentFont().family().toStdU16String();
    v.size = static_cast<float>(FontSizeEd->value());
    v.rotation = static_cast<float>(WinkelEd->value());
    v.colour = SwapRedBlue(VarenColorComboBox1->ColorValue());
    v.bold = BoldCheck->isChecked();
    v.italic = ItalicCheck->isChecked();
    v.inback = PasteinBackCheck->isChecked();
    out.underlined = UnderlinedCheck->isChecked();
    return out;
}

// The focus is set at each showing, so the user can type at once even when the form is opened
// again.
void TAddVectorTextForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Memo1->setFocus();
}

// The form belongs to the caller and still exists after exec(), so its controls can be read once
// it has closed. If the same form is run again it starts with the earlier entries. Cancel and
// Escape give an empty optional.
std::optional<AddVectorTextValues> RunAddVectorTextForm(TAddVectorTextForm& form) {
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

}  // namespace halvora
