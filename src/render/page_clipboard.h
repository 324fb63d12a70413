// The current page as a picture on the clipboard, rendered at the view's zoom.
#pragma once

#include "render/view_host.h"

namespace halvora {

class DocumentState;

// Renders the page in doc.view.pageed (rounded) at doc.view.zoomed and dpi and puts the
// picture on the clipboard; false, with the clipboard unchanged, for a page outside the
// document or one that gives no picture.
bool CopyPageToClipboard(DocumentState& doc, ViewHost& host, double dpi);

}  // namespace halvora
