// The windowed run.
#include "gui/window_run.h"

#include "gui/main_form.h"
#include "gui/program_fonts.h"
#include "model/document_state.h"
#include "platform/allocation_failure.h"

#include <QApplication>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace halvora {

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Qt ends the process when it cannot reach the X display it is given, so the display is tried
// first through the X connection library Qt itself uses (when it is there to ask).
bool XDisplayReachable() {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool reachable = true;
    if (connect && hasError && disconnect) {
        void* c = connect(nullptr, nullptr);
        reachable = c && hasError(c) == 0;
        if (c) disconnect(c);
    }
    dlclose(xcb);
    return reachable;
}

}  // namespace

bool DisplayAvailable() {
    if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return true;
    return Set("DISPLAY") && XDisplayReachable();
}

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
        form->show();
        status = QApplication::exec();
        SetAllocationFailureSink(nullptr);
    }
    return status;
}

}  // namespace halvora
