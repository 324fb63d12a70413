// Opening a written PDF file in the application the desktop associates with it.
#pragma once

#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

namespace halvora {

// Hands the file's local-file URL to the desktop services (QDesktopServices::openUrl): never a
// shell string, never a started program, so a name is never read as a command or an option.
// Nothing while `donotopen` is set (the size-reduction steps rewrite files then), and nothing for
// what is not an existing regular file. True when the desktop took the file.
bool OpenPDFFileInDefaultApplication(const std::string& file, bool donotopen = false);

// While one lives, the desktop services hand local-file URLs to it instead of an application:
// it records them (the tests see what would have been opened; nothing is started).
class LocalFileOpenRecorder final : public QObject {
    Q_OBJECT
public:
    LocalFileOpenRecorder();
    ~LocalFileOpenRecorder() override;
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url);
};

}  // namespace halvora
