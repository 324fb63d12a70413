#pragma once
// Answering the modal windows an action opens, one answer per window in order, for window
// tests that drive a menu command from start to end.

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace halvora::testing {

// One answer per modal window, in order: the function gets the window and closes it.
using Answer = std::function<void(QWidget*)>;

// Answers the modal windows (other than message boxes) that open while run runs (a command, a
// click).
inline void RunWithAnswers(const std::function<void()>& run, std::vector<Answer> answers) {
    auto pending = std::make_shared<std::vector<Answer>>(std::move(answers));
    auto seen = std::make_shared<QWidget*>(nullptr);
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [pending, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == *seen || pending->empty() || qobject_cast<QMessageBox*>(modal)) return;
        *seen = modal;
        const Answer answer = pending->front();
        pending->erase(pending->begin());
        answer(modal);
    });
    timer.start();
    run();
    timer.stop();
    EXPECT_TRUE(pending->empty()) << pending->size() << " windows did not open";
}

// The same for an action triggered.
inline void RunWithAnswers(QAction* action, std::vector<Answer> answers) {
    RunWithAnswers([action] { action->trigger(); }, std::move(answers));
}

// Chooses the file in a file dialog and accepts it.
inline Answer SaveAs(const std::filesystem::path& file) {
    return [file](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        dialog->selectFile(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    };
}

// Fills a dialog of the given class, then accepts it.
template <class Dialog>
Answer Accept(std::function<void(Dialog&)> fill = {}) {
    return [fill](QWidget* w) {
        auto* dialog = qobject_cast<Dialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        if (fill) fill(*dialog);
        dialog->accept();
    };
}

}  // namespace halvora::testing
