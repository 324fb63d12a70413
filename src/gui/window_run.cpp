// The windowed run.
#include "gui/window_run.h"

#include "gui/main_form.h"
#include "gui/program_fonts.h"
#include "model/document_state.h"
#include "platform/allocation_failure.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace halvora {

int RunWithWindow(const std::vector<std::string>& params, const std::filesystem::path& progpath) {
    // Qt reads options of its own from the arguments; the command line is ours alone.
    int argc = 1;
    char name[] = "halvora";
    char* argv[] = {name, nullptr};
    // Qt's notes about the platform (size hints, runtime folder) are no messages of the program.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "halvora: %s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvora");
    QApplication::setOrganizationName("Vorlund");
    RegisterProgramFonts();
    int status = 0;
    {
        auto form = std::make_unique<TMainForm>(params, progpath);
        SetAllocationFailureSink(&form->doc().services().messages);
        // The first run fills the screen; later runs restore the size last used (at the first
        // showing).
        if (TMainForm::FormStorage()->contains("MainForm/geometry")) {
            form->show();
        } else {
            // Without a window manager to maximise it, the window still takes the screen's room.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) form->setGeometry(screen->availableGeometry());
            form->showMaximized();
        }
        status = QApplication::exec();
        SetAllocationFailureSink(nullptr);
    }
    return status;
}

}  // namespace halvora
