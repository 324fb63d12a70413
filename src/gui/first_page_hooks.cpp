// The first-page hooks.
#include "gui/first_page_hooks.h"

#include "gui/main_form.h"
#include "model/document_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>

namespace halvora {

namespace {

void WriteReport(TMainForm& form, const char* file) {
    PageView& view = form.view();
    const int32_t n = static_cast<int32_t>(form.doc().view.pageed);
    const QRect page = view.lastPageRect(n);
    // The part of the page on the screen: where it is, its size and where it lies in the page.
    const QRect visible = page.intersected(view.paintBox()->rect());
    const QPoint at = view.paintBox()->mapToGlobal(visible.topLeft());
    QString text;
    QTextStream out(&text);
    out << "page " << at.x() << ' ' << at.y() << ' ' << visible.width() << ' ' << visible.height() << ' '
        << visible.x() - page.x() << ' ' << visible.y() - page.y() << '\n';
    out << "dpi " << view.dpi() << "\nzoom " << form.doc().view.zoomed << '\n';
    out << "menus";
    if (form.menuBar()->isVisible()) {
        for (QAction* a : form.menuBar()->actions())
            if (a->isVisible()) out << ' ' << QString(a->text()).remove('&');
    }
    out << '\n';
    // Each menu's items as the keyboard walks them (visible, no separators), for scripts that
    // choose an item by its place: "item", menu, index, enabled (1 or 0) and caption, by tabs.
    for (QAction* m : form.menuBar()->actions()) {
        if (!m->menu() || !m->isVisible()) continue;
        int index = 0;
        for (QAction* a : m->menu()->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            out << "item\t" << QString(m->text()).remove('&') << '\t' << index++ << '\t' << (a->isEnabled() ? 1 : 0)
                << '\t' << QString(a->text()).remove('&') << '\n';
        }
    }
    // Written whole, so a reader that waits for the file never sees half of it.
    QSaveFile report(QFile::decodeName(file));
    if (report.open(QIODevice::WriteOnly)) {
        report.write(text.toUtf8());
        report.commit();
    }
}

void QuitIfAsked() {
    if (const char* quit = std::getenv("HALVORA_QUIT_AFTER_FIRST_PAGE"); quit && *quit)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace

void FirstPageShown(TMainForm& form) {
    if (const char* file = std::getenv("HALVORA_FIRST_PAGE_REPORT"); file && *file) WriteReport(form, file);
    QuitIfAsked();
}

void EmptyWindowShown() { QuitIfAsked(); }

}  // namespace halvora
