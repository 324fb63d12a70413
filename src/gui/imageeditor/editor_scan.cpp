// Scanning into the editor: the scanner chosen with "Select scanner..." scans one picture, which
// arrives through the event queue and becomes the editor's picture.
#include "gui/imageeditor/editor_window.h"

#include "foundation/translation.h"
#include "platform/scanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QKeyEvent>
#include <QProgressBar>

#include <algorithm>

namespace halvora {

namespace {

// While a scan runs the event loop keeps turning, but the user's input waits: only Escape is
// heard, and it cancels the scan.
class ScanInputGuard final : public QObject {
public:
    ScanInputGuard() { QApplication::instance()->installEventFilter(this); }
    ~ScanInputGuard() override { QApplication::instance()->removeEventFilter(this); }
    bool cancelled = false;

    // Lets the queued work run now and then; true once Escape was pressed.
    bool Poll() {
        if (!pumped_.isValid() || pumped_.elapsed() >= 40) {
            QApplication::processEvents();
            pumped_.start();
        }
        return cancelled;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelled = true;
                return true;
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu: return true;
            default: return QObject::eventFilter(watched, event);
        }
    }

private:
    QElapsedTimer pumped_;
};

}  // namespace

void TDIBMainForm::SelectScanner() {
    const std::vector<ScannerDevice> devices = scanner().Devices();
    if (devices.empty()) {
        messages_->show(MessageKind::Information, translation_.TranslateText(u"No scanner found."));
        return;
    }
    QStringList names;
    int current = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        names << QString::fromStdString(devices[i].label);
        if (devices[i].name == scanner().chosen()) current = static_cast<int>(i);
    }
    bool ok = false;
    const QString picked =
        QInputDialog::getItem(this, tr("Select scanner..."), tr("Scanner:"), names, current, false, &ok);
    if (ok) scanner().Choose(devices[static_cast<size_t>(names.indexOf(picked))].name);
}

void TDIBMainForm::ScanPicture() {
    ScanSettings settings = scanSettings;
    settings.multiple = false;
    std::string error;
    ScanInputGuard guard;
    scanning_ = true;
    const bool scanned = scanner().ScanPictures(
        settings,
        [this](dib picture) { emit scannedPicture(std::make_shared<dib>(std::move(picture))); },
        [this, &guard](int percent) {
            ShowProzent->setValue(std::clamp(percent, 0, 100));
            guard.Poll();
        },
        error, [&guard] { return guard.Poll(); });
    scanning_ = false;
    ShowProzent->setValue(0);
    if (!scanned && !error.empty())
        messages_->show(MessageKind::Error, QString::fromStdString(error).toStdU16String());
}

}  // namespace halvora
