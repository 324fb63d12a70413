// The GUI application that the clipboard and the window system's fonts need, made once for the
// process on the offscreen platform (unless another is asked for) and kept for every run of a tool
// that serves many (tool_server.h). It stays until the process ends: Qt's own exit handlers need
// it after main.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace halvora::testing {

inline void NeedOffscreenApplication() {
    if (QGuiApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own notes (such as a missing runtime folder) are no errors of the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "tool";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace halvora::testing
