// The web page capture. The page is loaded in a view that is never shown on screen; when it has
// loaded, the view is resized to the document's scroll size and grabbed.
#include "gui/web_capture.h"

#include "app/scanned_pages.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/small_value_dialogs.h"
#include "model/document_state.h"
#include "render/page_picture.h"

#include <QLineEdit>
#include <QUrl>

#ifdef HALVORA_WEB_CAPTURE
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace halvora {

bool WebCaptureAvailable() {
#ifdef HALVORA_WEB_CAPTURE
    return true;
#else
    return false;
#endif
}

// Nothing is returned for blank input, for text Qt can't parse and for schemes other than http and
// https. QUrl::fromUserInput turns an absolute path such as /tmp/a.html into a file: URL, which
// the scheme test then refuses.
QString WebCaptureAddress(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return {};
    return url.toString();
}

namespace {

#ifdef HALVORA_WEB_CAPTURE
// Loads the address off screen and inserts the page's picture; every failure inserts nothing.
void Capture(TMainForm& form, const QUrl& url) {
    // The view has no parent, so the callbacks end its life: a failed load, a refused size and the
    // finished grab each call deleteLater. That defers the deletion to the event loop, because the
    // view's own code may still be on the stack.
    auto* view = new QWebEngineView;
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(1024, 768);
    // The callbacks run after this function has returned, and the main window may be closed by
    // then. The QPointer turns null in that case, so each stage tests it before using the form.
    QPointer<TMainForm> target(&form);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view, target](bool ok) {
        if (!ok || !target) {
            view->deleteLater();
            return;
        }
        view->page()->runJavaScript(
            "[document.body.scrollWidth, document.body.scrollHeight]", [view, target](const QVariant& size) {
                // The script's answer arrives later as a list of two numbers. Anything else, such
                // as the invalid value after a script error, leaves w and h at 0 and is refused
                // below.
                const QVariantList wh = size.toList();
                const int w = wh.size() == 2 ? wh[0].toInt() : 0, h = wh.size() == 2 ? wh[1].toInt() : 0;
                // A bounded picture: 16384 pixels a side at most.
                if (!target || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
                    view->deleteLater();
                    return;
                }
                // grab() takes only the widget's own area, so the view must first be as large as
                // the document. The timer gives the page time to redraw at that size.
                view->resize(w, h);
                QTimer::singleShot(200, view, [view, target] {
                    dib picture;
                    if (target && Bitmap2DIB(view->grab().toImage().convertToFormat(QImage::Format_RGB32), picture)) {
                        TMainForm& form = *target;
                        DocumentState& doc = form.doc();
                        form.RunDocumentWork([&] {
                            InsertDibIntoPDF(doc, std::move(picture), doc.view.zoomed, form.view().dpi(),
                                             form.view().paintBox()->height());
                        });
                    }
                    view->deleteLater();
                });
            });
    });
    // With WA_DontShowOnScreen the widget counts as visible without appearing, so the page is laid
    // out and painted.
    view->show();
    view->load(url);
}
#endif

}  // namespace

// Returns once loading has begun; the picture is inserted later from the event loop.
void InsertWebsiteExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (!WebCaptureAvailable()) {
        doc.services().messages.show(MessageKind::Information,
                                     u"Inserting web sites is not part of this build (it needs Qt WebEngine: "
                                     u"configure with -DHALVORA_WEB_CAPTURE=ON).");
        return;
    }
    TEnterURLForm dialog(&form);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString address = WebCaptureAddress(dialog.edit()->text());
    if (address.isEmpty()) {
        doc.services().messages.show(MessageKind::Error, u"Only http and https addresses can be inserted.");
        return;
    }
#ifdef HALVORA_WEB_CAPTURE
    Capture(form, QUrl(address));
#endif
}

}  // namespace halvora
