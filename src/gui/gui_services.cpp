// Message boxes, the opening dialog, the password dialog and the error-messages window.
#include "gui/gui_services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

// Answers the core's requests for messages, progress, passwords and decisions with Qt dialogs,
// passing the core's UTF-16 text through ToQString() on its way to a widget. Long work is
// bracketed by begin() and finish(). In between, step() and status() call Pump(), which shows the
// dialog and lets Qt handle events, so a cancel click can get through while the work holds the
// thread. Cancelling stops nothing by itself: reject() sets the flag behind cancelled() and calls
// onCancel, and the work has to react.
QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromUtf8View(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void BoxMessageSink::show(MessageKind kind, std::u16string_view text, std::u16string_view caption) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Warning) icon = QMessageBox::Warning;
    if (kind == MessageKind::Error) icon = QMessageBox::Critical;
    // Counted before exec(), which blocks until the box is closed, so shownCount() already
    // includes a box that is still open.
    ++shown_;
    QMessageBox box(icon, caption.empty() ? QApplication::applicationName() : ToQString(caption), ToQString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

OpeningDialog::OpeningDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("TOpenPDFForm");
    setWindowTitle(tr("Open PDF file..."));
    // Pump() handles events while the work is unfinished; once visible, the modal dialog keeps
    // user input away from the other windows.
    setWindowModality(Qt::ApplicationModal);
    auto* text = new QLabel(tr("Opening the PDF file now... This could take a while if the file is big."), this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar2_ = new QProgressBar(this);
    bar2_->setRange(0, 100);
    phase_ = new QLabel(this);
    lines_ = new QListWidget(this);
    auto* cancel = new QPushButton(tr("Cancel action..."), this);
    cancel->setObjectName("BreakBtn");
    connect(cancel, &QPushButton::clicked, this, &OpeningDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(phase_);
    layout->addWidget(bar_);
    layout->addWidget(bar2_);
    layout->addWidget(lines_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    resize(420, 260);
}

void OpeningDialog::begin() {
    cancelled_ = false;
    lines_->clear();
    phase_->clear();
    bar_->setValue(0);
    clock_.start();
    // Must return to zero together with the clock: a leftover 5000 would hold back all pumping for
    // the first five seconds of the new work.
    lastPump_ = 0;
}

void OpeningDialog::finish() {
    hide();
    // An invalid clock makes Pump() return at once, so a late step() cannot bring the hidden
    // dialog back.
    clock_.invalidate();
}

// The base class is not called, so the dialog stays open after a cancel until the work ends and
// finish() hides it.
void OpeningDialog::reject() {
    cancelled_ = true;
    if (onCancel) onCancel();
}

// Short work ends before the dialog would be seen: it appears once the work has taken a while,
// and events are pumped a few times a second, not at every step.
void OpeningDialog::Pump() {
    if (!clock_.isValid()) return;
    const qint64 now = clock_.elapsed();
    if (now - lastPump_ < kPumpInterval) return;
    lastPump_ = now;
    // Without a visible parent the dialog stays hidden, but events are still pumped.
    if (!isVisible() && now >= kShowAfter && parentWidget() && parentWidget()->isVisible()) show();
    QApplication::processEvents();
}

void OpeningDialog::step(int percent) {
    // Only the bar gets the clamped value; onStep receives the percent as passed, so 120 fills the
    // bar and arrives there as 120.
    bar_->setValue(std::clamp(percent, 0, 100));
    if (onStep) onStep(percent);
    Pump();
}

void OpeningDialog::status(std::u16string_view line) {
    lines_->addItem(ToQString(line));
    Pump();
}

void OpeningDialog::label(std::u16string_view text) { phase_->setText(ToQString(text)); }

std::optional<std::string> DialogPrompter::askPassword(std::u16string_view prompt) {
    // The field shows bullets; the text lives only in this call and the caller's memory.
    QInputDialog dialog(parent_);
    dialog.setObjectName("TEnterPassForm");
    dialog.setWindowTitle(QObject::tr("Enter password"));
    dialog.setLabelText(prompt.empty() ? QObject::tr("Password:") : ToQString(prompt));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setCancelButtonText(QObject::tr("&Cancel"));
    // No value means cancelled, which callers can tell from an accepted empty password.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

bool DialogPrompter::askYesNo(std::u16string_view question, bool defaultAnswer) {
    const auto answer =
        QMessageBox::question(parent_, QApplication::applicationName(), ToQString(question),
                              QMessageBox::Yes | QMessageBox::No, defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

int DialogPrompter::askYesNoCancel(std::u16string_view question, std::u16string_view caption) {
    const QString title = caption.empty() ? QApplication::applicationName() : ToQString(caption);
    const auto answer = QMessageBox::question(parent_, title, ToQString(question),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    // Yes gives 1, No gives 0, and Cancel or closing the box gives -1.
    return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
}

ErrorMessagesForm::ErrorMessagesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TErrorMessagesForm");
    setWindowTitle(tr("Error messages"));
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    resize(480, 300);
}

void ErrorMessagesForm::append(std::u16string_view line) { text_->appendPlainText(ToQString(line)); }

// Splits the shown text again, so an appended message with a line break comes back as two entries
// and blank lines are dropped.
QStringList ErrorMessagesForm::lines() const {
    return text_->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace halvora
