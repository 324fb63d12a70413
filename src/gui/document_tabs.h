// The "Information", "Security" and "Save PDF file" tabs: controls bound to the document state
// that the reader fills when a file is opened and the writer reads when it is saved. Every change
// the user makes marks the document modified; the encryption choice enables the password and
// permission controls. Passwords are shown as "*" and live in memory only.
#pragma once

#include <QDateTime>
#include <QObject>

#include <array>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

namespace halvora {

class DocumentState;

class DocumentTabs final : public QObject {
    Q_OBJECT
public:
    // Builds the three pages; the permission boxes' design state (checked) goes into the document.
    DocumentTabs(DocumentState& doc, QObject* parent);
    QWidget* informationPage() const { return info_; }
    QWidget* securityPage() const { return security_; }
    QWidget* savePage() const { return save_; }

    // Shows what the document state holds (after an opening), without marking it modified.
    void LoadFromDocument();

    // Runs after every change the user made (the window shows the modified caption).
    std::function<void()> onModified;
    // What "Set to now" takes as now; tests set it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The handlers of the security tab.
    void EncryptionSwitch();
    void MaxSecBtnClick();
    void MinSecBtnClick();
    void NowBtnClick();

    std::array<QLineEdit*, 6> infoEdits{};      // Edit1 ... Edit6
    std::array<QDateEdit*, 2> dateEdits{};      // DateTimePicker1, DateTimePicker3
    std::array<QTimeEdit*, 2> timeEdits{};      // DateTimePicker2, DateTimePicker4
    QPushButton* nowBtn = nullptr;
    QRadioButton* noEncryptCheck = nullptr;
    QRadioButton* encryptCheck = nullptr;
    QLineEdit* oPassEd = nullptr;
    QLineEdit* uPassEd = nullptr;
    std::array<QCheckBox*, 8> permissions{};    // CheckBox2 ... CheckBox9
    QCheckBox* bit128encCheck = nullptr;
    QCheckBox* autoDecryptCheck = nullptr;
    QPushButton* maxSecBtn = nullptr;
    QPushButton* minSecBtn = nullptr;
    QComboBox* pdfVersionBox = nullptr;
    QCheckBox* showPdfCheck = nullptr;          // ShowPDFCheck, a program option

private:
    void BuildInformation();
    void BuildSecurity();
    void BuildSave();
    void Modified();
    void StoreDates();

    DocumentState& doc_;
    QWidget* info_ = nullptr;
    QWidget* security_ = nullptr;
    QWidget* save_ = nullptr;
    bool loading_ = false;
};

}  // namespace halvora
