/*
 * Hands an existing regular file to the desktop as a URL, and lets a recorder object take file
 * URLs over while it lives.
 */
#include "gui/default_application.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <filesystem>

namespace halvora {

bool OpenPDFFileInDefaultApplication(const std::string& file, bool donotopen) {
    if (donotopen || file.empty()) return false;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(file, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
}

// Qt finds the handler by name at run time, so "open" must remain a slot taking a QUrl.
LocalFileOpenRecorder::LocalFileOpenRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }

LocalFileOpenRecorder::~LocalFileOpenRecorder() { QDesktopServices::unsetUrlHandler("file"); }

void LocalFileOpenRecorder::open(const QUrl& url) { urls.push_back(url); }

}  // namespace halvora
