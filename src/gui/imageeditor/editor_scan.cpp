// Scanning into the editor: the scanner chosen with "Select scanner..." scans one picture, which
// arrives through the event queue and becomes the editor's picture.
#include "gui/imageeditor/editor_window.h"

#include "foundation/translation.h"
#include "platform/scanner.h"

#include <QApplication>
#include <algorithm>
#include <QInputDialog>
#include <QProgressBar>

namespace halvora {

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
    const bool scanned = scanner().ScanPictures(
        settings,
        [this](dib picture) { emit scannedPicture(std::make_shared<dib>(std::move(picture))); },
        [this](int percent) {
            ShowProzent->setValue(std::clamp(percent, 0, 100));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        error, [] { return false; });
    ShowProzent->setValue(0);
    if (!scanned && !error.empty())
        messages_->show(MessageKind::Error, QString::fromStdString(error).toStdU16String());
}

}  // namespace halvora
