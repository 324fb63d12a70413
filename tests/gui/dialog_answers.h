// Answers the next modal dialog of a type: once it is shown, the action runs on it (and should
// end it), so a test can walk through nested dialogs opened by exec().
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace halvora::testing {

template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto pending = std::make_shared<std::function<void(Dialog&)>>(std::move(action));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        (*pending)(*dialog);
    });
    timer->start();
}

}  // namespace halvora::testing
