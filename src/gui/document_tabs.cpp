// The document information, security and save tabs.
#include "gui/document_tabs.h"

#include "gui/gui_services.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Password edits echo "*" whatever the style's own password character is.
class StarEchoStyle final : public QProxyStyle {
public:
    // Changes this single hint, returned as the character's code; the others go on to the
    // underlying style, so the edit otherwise looks like the rest of the window.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The position in this list is the value kept in opening.PDFVersionBox: 0 stands for 1.2 and 5 for
// 1.7. Reordering or inserting entries would change the meaning of stored values.
constexpr const char* kVersionItems[] = {"1.2 (Acrobat 3 and later)", "1.3 (Acrobat 4 and later)",
                                         "1.4 (Acrobat 5 and later)", "1.5 (Acrobat 6 and later)",
                                         "1.6 (Acrobat 7 and later)", "1.7 (Acrobat 8/9 and later)"};

// Same order as PermissionFields: caption i describes the field at index i, so both lists have to
// change together.
constexpr const char* kPermissionCaptions[] = {
    "Allow to print document",
    "Allow to modify contents of document",
    "Allow to copy text and graphics from document",
    "Allow to add or modify text annotations, modify interactive form fields",
    "Always allow to fill in existing interactive form fields",
    "Make accessible through assistive technologies such as Braille output dev.",
    "Always allow to assemble the document",
    "Allow to print the document in the highest possible quality (digital copy)",
};

// Gives the permission flags an index, so that building, loading and the toggle handlers can share
// loops. Index 0 is CheckBox2, which is why the object names use i + 2. The pointers lead into the
// options passed in and are valid only while these exist.
std::array<bool*, 8> PermissionFields(SaveEncryptionOptions& o) {
    return {&o.CheckBox2, &o.CheckBox3, &o.CheckBox4, &o.CheckBox5,
            &o.CheckBox6, &o.CheckBox7, &o.CheckBox8, &o.CheckBox9};
}

// The order has to match the labels in BuildInformation, because edit i writes to entry i.
std::array<std::u16string*, 6> InfoFields(DocumentInfoState& i) {
    return {&i.producer, &i.creator, &i.author, &i.title, &i.subject, &i.keywords};
}

// Fields that form no calendar date, such as month 0, give an invalid QDate.
QDate ToQDate(const TInfoDate& d) { return QDate(d.year, d.month, d.day); }
QTime ToQTime(const TInfoTime& t) { return QTime(t.hour, t.minute, t.second); }
// The narrowing loses nothing for dates from the edits, whose years have four digits at most.
TInfoDate FromQDate(const QDate& d) {
    return {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()), static_cast<uint16_t>(d.day())};
}
TInfoTime FromQTime(const QTime& t) {
    return {static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()), static_cast<uint16_t>(t.second())};
}

}  // namespace

// The controls have to exist before LoadFromDocument fills them. The permission flags are set in
// between, so the first load already shows them checked. The document is held by reference and has
// to outlive this object.
DocumentTabs::DocumentTabs(DocumentState& doc, QObject* parent) : QObject(parent), doc_(doc) {
    BuildInformation();
    BuildSecurity();
    BuildSave();
    for (bool* field : PermissionFields(doc_.saveoptions)) *field = true;
    LoadFromDocument();
}

// The common end of the handlers for user changes. The state is marked first, so that onModified,
// which may be unset, already finds the document modified.
void DocumentTabs::Modified() {
    if (loading_) return;
    SetStateToModified(doc_);
    if (onModified) onModified();
}

void DocumentTabs::BuildInformation() {
    info_ = new QWidget();
    info_->setObjectName("TabSheet6");
    auto* form = new QFormLayout(info_);
    const char* labels[] = {"Producer (Acrobat...):", "Creator (Word...):", "Author:", "Title:", "Subject:", "Keywords"};
    for (size_t i = 0; i < infoEdits.size(); ++i) {
        auto* edit = new QLineEdit(info_);
        edit->setObjectName(QString("Edit%1").arg(i + 1));
        form->addRow(tr(labels[i]), edit);
        infoEdits[i] = edit;
        connect(edit, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // Tested before the write as well as in Modified: while a load runs, the controls must
            // not write back into the state they are being filled from.
            if (loading_) return;
            *InfoFields(doc_.info)[i] = text.toStdU16String();
            Modified();
        });
    }
    for (size_t i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout();
        dateEdits[i] = new QDateEdit(info_);
        // Numbers run across the rows: the created row gets 1 and 2, the changed row 3 and 4.
        dateEdits[i]->setObjectName(QString("DateTimePicker%1").arg(2 * i + 1));
        dateEdits[i]->setCalendarPopup(true);
        dateEdits[i]->setDisplayFormat("yyyy-MM-dd");
        timeEdits[i] = new QTimeEdit(info_);
        timeEdits[i]->setObjectName(QString("DateTimePicker%1").arg(2 * i + 2));
        timeEdits[i]->setDisplayFormat("HH:mm:ss");
        row->addWidget(dateEdits[i]);
        row->addWidget(timeEdits[i]);
        if (i == 1) {
            nowBtn = new QPushButton(tr("Set to now"), info_);
            nowBtn->setObjectName("NowBtn");
            row->addWidget(nowBtn);
        }
        row->addStretch();
        form->addRow(i == 0 ? tr("Created:") : tr("Changed:"), row);
        connect(dateEdits[i], &QDateEdit::dateChanged, this, [this] { StoreDates(); });
        connect(timeEdits[i], &QTimeEdit::timeChanged, this, [this] { StoreDates(); });
    }
    connect(nowBtn, &QPushButton::clicked, this, [this] { NowBtnClick(); });
}

// Stores all four values whichever edit changed. This is why the loading_ test matters here:
// during a load the first setDate would otherwise copy the not yet filled edits over the
// document's other dates.
void DocumentTabs::StoreDates() {
    if (loading_) return;
    doc_.info.creationdate = FromQDate(dateEdits[0]->date());
    doc_.info.creationtime = FromQTime(timeEdits[0]->time());
    doc_.info.moddate = FromQDate(dateEdits[1]->date());
    doc_.info.modtime = FromQTime(timeEdits[1]->time());
    Modified();
}

void DocumentTabs::NowBtnClick() {
    // Read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = clock();
    {
        const bool was = loading_;
        // Silences the two setters, each of which would call StoreDates, the first with the new
        // date beside the old time. The single call below then stores both, and marks the document
        // modified even when the values are the same as before.
        loading_ = true;
        dateEdits[1]->setDate(now.date());
        timeEdits[1]->setTime(now.time());
        loading_ = was;
    }
    StoreDates();
}

void DocumentTabs::BuildSecurity() {
    // Created without a parent, like the other two pages; it gets an owner when it is placed into
    // another widget.
    security_ = new QWidget();
    security_->setObjectName("TabSheet7");
    auto* column = new QVBoxLayout(security_);
    noEncryptCheck = new QRadioButton(tr("Don't encrypt PDF file"), security_);
    noEncryptCheck->setObjectName("NoEncryptCheck");
    encryptCheck = new QRadioButton(tr("Encrypt PDF file"), security_);
    encryptCheck->setObjectName("EncryptCheck");
    column->addWidget(noEncryptCheck);
    column->addWidget(encryptCheck);
    auto* passwords = new QFormLayout();
    // Builds one password row. The edit is returned so that each caller can connect it to its own
    // field.
    auto password = [&](const char* name, const char* label) {
        auto* edit = new QLineEdit(security_);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        // The edit owns its style; a widget keeps only a guarded pointer to it.
        auto* style = new StarEchoStyle();
        style->setParent(edit);
        edit->setStyle(style);
        passwords->addRow(tr(label), edit);
        return edit;
    };
    oPassEd = password("OPassED", "Owner password (for changing):");
    uPassEd = password("UPassEd", "User password (for viewing)");
    column->addLayout(passwords);
    connect(oPassEd, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (loading_) return;
        // Kept as UTF-8, which LoadFromDocument turns back with fromStdString.
        doc_.saveoptions.OPassED = text.toStdString();
        Modified();
    });
    connect(uPassEd, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (loading_) return;
        doc_.saveoptions.UPassEd = text.toStdString();
        Modified();
    });
    for (size_t i = 0; i < permissions.size(); ++i) {
        auto* box = new QCheckBox(tr(kPermissionCaptions[i]), security_);
        box->setObjectName(QString("CheckBox%1").arg(i + 2));
        column->addWidget(box);
        permissions[i] = box;
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (loading_) return;
            *PermissionFields(doc_.saveoptions)[i] = on;
            Modified();
        });
    }
    bit128encCheck = new QCheckBox(tr("128 Bit Encryption"), security_);
    bit128encCheck->setObjectName("bit128encCheck");
    autoDecryptCheck = new QCheckBox(tr("Automatically decrypt PDF file after opening"), security_);
    autoDecryptCheck->setObjectName("AutoDecryptCheck");
    column->addWidget(bit128encCheck);
    column->addWidget(autoDecryptCheck);
    connect(bit128encCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_) return;
        doc_.saveoptions.bit128encCheck = on;
        Modified();
    });
    // Read when a file is opened; not a change of the document.
    connect(autoDecryptCheck, &QCheckBox::toggled, this, [this](bool on) { doc_.saveoptions.AutoDecryptCheck = on; });
    auto* presets = new QHBoxLayout();
    maxSecBtn = new QPushButton(tr("Maximum security"), security_);
    maxSecBtn->setObjectName("MaxSecBtn");
    minSecBtn = new QPushButton(tr("Minimal security"), security_);
    minSecBtn->setObjectName("MinSecBtn");
    presets->addWidget(maxSecBtn);
    presets->addWidget(minSecBtn);
    presets->addStretch();
    column->addLayout(presets);
    column->addStretch();
    // Uses clicked, not toggled: clicked comes from the user and not from setChecked, so a load
    // does not run the switch. A change of choice toggles both buttons but clicks only one, so the
    // switch runs once.
    for (QRadioButton* radio : {noEncryptCheck, encryptCheck})
        connect(radio, &QRadioButton::clicked, this, [this] { EncryptionSwitch(); });
    connect(maxSecBtn, &QPushButton::clicked, this, [this] { MaxSecBtnClick(); });
    connect(minSecBtn, &QPushButton::clicked, this, [this] { MinSecBtnClick(); });
}

// Keeps the two stored flags opposite to each other. Turning encryption off only disables the
// controls; passwords and permissions keep their values and are there again when it is turned back
// on.
void DocumentTabs::EncryptionSwitch() {
    const bool e = encryptCheck->isChecked();
    doc_.saveoptions.EncryptCheck = e;
    doc_.saveoptions.NoEncryptCheck = !e;
    Modified();
    oPassEd->setEnabled(e);
    uPassEd->setEnabled(e);
    bit128encCheck->setEnabled(e);
    for (QCheckBox* box : permissions) box->setEnabled(e);
}

// Works through the toggled handlers, which store each flag that changes. Boxes that are already
// off send no signal, so the last call marks the document even when none changed. Passwords and
// the 128 bit choice are not touched.
void DocumentTabs::MaxSecBtnClick() {
    for (QCheckBox* box : permissions) box->setChecked(false);
    Modified();
}

// The reverse preset, by the same route: with three of the eight boxes already on, five handlers
// run.
void DocumentTabs::MinSecBtnClick() {
    for (QCheckBox* box : permissions) box->setChecked(true);
    Modified();
}

void DocumentTabs::BuildSave() {
    save_ = new QWidget();
    save_->setObjectName("TabSheet4");
    auto* form = new QFormLayout(save_);
    pdfVersionBox = new QComboBox(save_);
    pdfVersionBox->setObjectName("PDFVersionBox");
    // Filled before the signal is connected. The first item added makes index 0 current, and a
    // connected handler would store that as the document's version and mark it modified.
    for (const char* item : kVersionItems) pdfVersionBox->addItem(item);
    form->addRow(tr("PDF version:"), pdfVersionBox);
    connect(pdfVersionBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_) return;
        doc_.opening.PDFVersionBox = index;
        Modified();
    });
    showPdfCheck = new QCheckBox(tr("Show PDF file after saving"), save_);
    showPdfCheck->setObjectName("ShowPDFCheck");
    form->addRow(showPdfCheck);
    // A program option and not part of the document, so it does not call Modified.
    connect(showPdfCheck, &QCheckBox::toggled, this, [this](bool on) { doc_.program.options.ShowPDFCheck = on; });
}

void DocumentTabs::LoadFromDocument() {
    // Holds back the change handlers until the last control is filled; without it, opening a file
    // would mark it modified at once.
    loading_ = true;
    const auto fields = InfoFields(doc_.info);
    for (size_t i = 0; i < infoEdits.size(); ++i) infoEdits[i]->setText(ToQString(*fields[i]));
    dateEdits[0]->setDate(ToQDate(doc_.info.creationdate));
    timeEdits[0]->setTime(ToQTime(doc_.info.creationtime));
    dateEdits[1]->setDate(ToQDate(doc_.info.moddate));
    timeEdits[1]->setTime(ToQTime(doc_.info.modtime));
    const SaveEncryptionOptions& o = doc_.saveoptions;
    // Both buttons are set because Qt refuses to uncheck the checked button of an exclusive pair.
    // Going from encrypted to plain, the first call has no effect and the second, checking the
    // other button, switches the pair.
    encryptCheck->setChecked(o.EncryptCheck);
    noEncryptCheck->setChecked(!o.EncryptCheck);
    oPassEd->setText(QString::fromStdString(o.OPassED));
    uPassEd->setText(QString::fromStdString(o.UPassEd));
    const auto perms = PermissionFields(doc_.saveoptions);
    for (size_t i = 0; i < permissions.size(); ++i) {
        permissions[i]->setChecked(*perms[i]);
        // Enabled states are set here too, because EncryptionSwitch does not run during a load.
        permissions[i]->setEnabled(o.EncryptCheck);
    }
    bit128encCheck->setChecked(o.bit128encCheck);
    autoDecryptCheck->setChecked(o.AutoDecryptCheck);
    for (QWidget* w : {static_cast<QWidget*>(oPassEd), static_cast<QWidget*>(uPassEd),
                       static_cast<QWidget*>(bit128encCheck)})
        w->setEnabled(o.EncryptCheck);
    const int32_t version = doc_.opening.PDFVersionBox;
    // A version outside the list shows no selection: with six items, 5 selects the last one, while
    // 6 or a negative value gives -1. The stored number stays as it is, since the handler is still
    // held back.
    pdfVersionBox->setCurrentIndex(version >= 0 && version < pdfVersionBox->count() ? version : -1);
    showPdfCheck->setChecked(doc_.program.options.ShowPDFCheck);
    loading_ = false;
}

}  // namespace halvora
