// "Insert web site as picture...": a web page, loaded off screen, becomes a picture object on the
// current page. Only in builds configured with HALVORA_WEB_CAPTURE (Qt WebEngine); otherwise the
// command says that it is not part of the build.
#pragma once

#include <QString>

namespace halvora {

class TMainForm;

bool WebCaptureAvailable();

// The address as it is loaded: http and https only (with "http://" put in front of a bare host
// name); empty for any other scheme, so that no local file or program is reached through it.
QString WebCaptureAddress(const QString& typed);

void InsertWebsiteExecute(TMainForm& form);

}  // namespace halvora
