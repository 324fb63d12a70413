// The commands of the gestures program, run on a main window.
#include "gesture_script.h"

#include "pdf/content/content_splice.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <sstream>

namespace halvora::testing {

namespace {

// Answers for the next modal windows, in order.
std::deque<QMessageBox::StandardButton> answers;
std::optional<std::string> pendingPassword;

// A question the script gave no answer for is closed after this long: left open, the box would
// hold every key that follows. (The one question that depends on the machine's load, the offer to
// draw only text when typing repaints slowly, is turned off where the window is made.)
constexpr qint64 kUnansweredBoxMs = 3000;

void AnswerModal() {
    static QPointer<QWidget> waiting;
    static QElapsedTimer since;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (answers.empty()) {
            if (waiting != box) {
                waiting = box;
                since.start();
            } else if (since.elapsed() > kUnansweredBoxMs) {
                std::fprintf(stderr, "gesture: closed a box no answer was given for: %s\n", qPrintable(box->text()));
                waiting = nullptr;
                box->reject();
            }
            return;
        }
        const QMessageBox::StandardButton b = answers.front();
        answers.pop_front();
        if (QAbstractButton* button = box->button(b)) {
            button->click();
        } else {
            box->reject();
        }
    } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        if (!pendingPassword) {
            input->reject();
            return;
        }
        input->setTextValue(QString::fromStdString(*pendingPassword));
        pendingPassword.reset();
        input->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        // The tools' own dialogs: "answer ok" confirms one as it stands, "answer cancel" closes it.
        if (answers.empty()) return;
        const QMessageBox::StandardButton b = answers.front();
        answers.pop_front();
        if (b == QMessageBox::Ok || b == QMessageBox::Yes) dialog->accept();
        else dialog->reject();
    }
}

}  // namespace

class GestureScript::Impl {
public:
    explicit Impl(TMainForm& form) : form_(form), view_(form.view()) {}

    // Runs one line; an empty result means it ran.
    std::string Line(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#') return {};
        if (verb == "tool") return Tool(words);
        if (verb == "option") return Option(words);
        if (verb == "press" || verb == "release" || verb == "move" || verb == "dclick") return Mouse(verb, words);
        if (verb == "key") return Key(words);
        if (verb == "type") return Type(line);
        if (verb == "answer") return Answer(words);
        if (verb == "wait") {
            int ms = 0;
            if (!(words >> ms) || ms < 0) return "wait needs MS";
            QTest::qWait(ms);
            return {};
        }
        return "unknown command \"" + verb + "\"";
    }

private:
    std::string Tool(std::istringstream& words) {
        std::string name;
        if (!(words >> name)) return "tool needs an action";
        if (QAction* a = form_.action(name); a && a->isEnabled()) {
            a->trigger();
        } else if (QToolButton* b = form_.tools().shapeButton(name)) {
            b->click();
        } else {
            return "no tool " + name;
        }
        QApplication::processEvents();
        // A tool that drops the page pictures leaves no page to press on until the view paints.
        if (view_.lastPageRect(CurrentPageNumber(form_.doc())).isEmpty()) view_.PaintBox1Paint();
        return {};
    }

    std::string Option(std::istringstream& words) {
        std::string name, state;
        if (!(words >> name >> state) || (state != "on" && state != "off")) return "option needs ACTION on|off";
        auto* a = form_.findChild<QAction*>(QString::fromStdString(name));
        if (!a || !a->isCheckable()) return "no option " + name;
        if (a->isChecked() != (state == "on")) a->trigger();
        return {};
    }

    // The paint-box point of page-box points (or "frame", or "@ DX DY").
    std::optional<QPoint> Point(std::istringstream& words, std::string& why) {
        std::string first;
        if (!(words >> first)) {
            why = "a position is missing";
            return std::nullopt;
        }
        PageViewTools& tools = form_.pageTools();
        const int32_t n = CurrentPageNumber(form_.doc());
        const QRect shown = view_.lastPageRect(n);
        if (shown.isEmpty()) {
            why = "page " + std::to_string(n) + " is not shown";
            return std::nullopt;
        }
        const std::optional<PressValues> corner = tools.PressAt(shown.topLeft(), Qt::NoButton, {});
        if (!corner) {
            why = "page " + std::to_string(n) + " is not shown";
            return std::nullopt;
        }
        const double k = corner->k();
        int32_t px = 0, py = 0;
        if (first == "frame") {
            const GestureState& g = tools.gestures().state;
            if (!g.globalselected) {
                why = "nothing is selected";
                return std::nullopt;
            }
            px = g.globalrre.left + 5;
            py = g.globalrre.top + (g.globalrre.bottom - g.globalrre.top) / 2;
        } else {
            double x = 0, y = 0;
            try {
                if (first == "@") {
                    std::string dx, dy;
                    if (!(words >> dx >> dy) || !lastPress_) throw std::invalid_argument("@");
                    px = lastPress_->x() + static_cast<int32_t>(std::lround(std::stod(dx) / k));
                    py = lastPress_->y() - static_cast<int32_t>(std::lround(std::stod(dy) / k));
                    return Finish(n, px, py, why);
                }
                std::string second;
                if (!(words >> second)) throw std::invalid_argument("y");
                x = std::stod(first);
                y = std::stod(second);
            } catch (const std::exception&) {
                why = "a position needs X Y, frame or @ DX DY";
                return std::nullopt;
            }
            px = static_cast<int32_t>(std::lround(x / k));
            py = corner->H - 1 - static_cast<int32_t>(std::lround(y / k));
        }
        return Finish(n, px, py, why);
    }

    std::optional<QPoint> Finish(int32_t n, int32_t px, int32_t py, std::string& why) {
        const std::optional<QPoint> at = form_.pageTools().BoxPointOf(n, px, py);
        if (!at) why = "page " + std::to_string(n) + " is not shown";
        pagePoint_ = QPoint(px, py);
        return at;
    }

    static Qt::KeyboardModifiers Mods(std::istringstream& words, Qt::MouseButton* button, std::string& why) {
        Qt::KeyboardModifiers mods;
        for (std::string w; words >> w;) {
            if (w == "shift") mods |= Qt::ShiftModifier;
            else if (w == "ctrl") mods |= Qt::ControlModifier;
            else if (w == "alt") mods |= Qt::AltModifier;
            else if (w == "right" && button) *button = Qt::RightButton;
            else why = "unknown word \"" + w + "\"";
        }
        return mods;
    }

    std::string Mouse(const std::string& verb, std::istringstream& words) {
        std::string why;
        const std::optional<QPoint> at = Point(words, why);
        if (!at) return why;
        Qt::MouseButton button = Qt::LeftButton;
        const Qt::KeyboardModifiers mods = Mods(words, &button, why);
        if (!why.empty()) return why;
        QWidget* box = view_.paintBox();
        const QPointF local(*at);
        const QPointF global(box->mapToGlobal(*at));
        auto send = [&](QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(type, local, global, b, held, mods);
            QApplication::sendEvent(box, &e);
        };
        if (verb == "press") {
            held_ |= button;
            lastPress_ = pagePoint_;
            send(QEvent::MouseButtonPress, button, held_);
        } else if (verb == "release") {
            held_ &= ~Qt::MouseButtons(button);
            send(QEvent::MouseButtonRelease, button, held_);
        } else if (verb == "move") {
            send(QEvent::MouseMove, Qt::NoButton, held_);
        } else {
            send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        }
        QApplication::processEvents();
        return {};
    }

    std::string Key(std::istringstream& words) {
        std::string name;
        if (!(words >> name)) return "key needs KEY";
        const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(name));
        if (seq.isEmpty()) return "unknown key " + name;
        std::string why;
        const Qt::KeyboardModifiers mods = Mods(words, nullptr, why);
        if (!why.empty()) return why;
        EnsureActive();
        view_.setFocus();
        QTest::keyClick(&view_, static_cast<Qt::Key>(seq[0].key()), mods | seq[0].keyboardModifiers());
        QApplication::processEvents();
        return {};
    }

    // The rest of the line (UTF-8) typed into the focused widget.
    std::string Type(const std::string& line) {
        const size_t at = line.find("type");
        const std::string text = at + 5 <= line.size() ? line.substr(at + 5) : std::string();
        if (text.empty()) return "type needs TEXT";
        // A key at a time, each to the window made active again: a key can make the program show a
        // box or a progress window, which takes the activation with it when it closes.
        for (const QChar c : QString::fromUtf8(text.c_str())) {
            EnsureActive();
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view_;
            QTest::keyClicks(target, QString(c));
        }
        QApplication::processEvents();
        return {};
    }

    // Keys reach the page only while its window is active. A window shown for a moment on a loaded
    // machine (the progress of a slow step) takes the activation with it when it closes, and the
    // offscreen platform gives it back to no one: a key then went nowhere.
    void EnsureActive() {
        if (QApplication::activeModalWidget()) return;  // a dialog takes the keys
        QWidget* top = view_.window();
        if (!top->isActiveWindow()) {
            top->activateWindow();
            // The widget's own state: on a loaded machine qWaitForWindowActive could return while the
            // application did not yet count the window as active, and the keys then went nowhere.
            if (!QTest::qWaitFor([top] { return top->isActiveWindow(); }, 10000))
                std::fprintf(stderr, "gesture: the window did not become active\n");
        }
        if (!QApplication::focusWidget()) view_.setFocus();
    }

    static std::string Answer(std::istringstream& words) {
        std::string a;
        words >> a;
        if (a == "yes") answers.push_back(QMessageBox::Yes);
        else if (a == "no") answers.push_back(QMessageBox::No);
        else if (a == "cancel") answers.push_back(QMessageBox::Cancel);
        else if (a == "ok") answers.push_back(QMessageBox::Ok);
        else return "answer needs yes, no, cancel or ok";
        return {};
    }

    TMainForm& form_;
    PageView& view_;
    Qt::MouseButtons held_;
    std::optional<QPoint> lastPress_;
    QPoint pagePoint_;
};


GestureScript::GestureScript(TMainForm& form) : impl_(std::make_unique<Impl>(form)) {}
GestureScript::~GestureScript() = default;

std::string GestureScript::Line(const std::string& line) { return impl_->Line(line); }

std::string GestureScript::Run(const std::string& script) {
    std::istringstream lines(script);
    int lineno = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineno;
        const std::string r = Line(line);
        if (!r.empty()) return "line " + std::to_string(lineno) + ": " + r;
    }
    return {};
}

namespace {
QPointer<QTimer> answering;
}  // namespace

void StartAnsweringModals() {
    if (!answering) {
        answering = new QTimer(qApp);
        QObject::connect(answering, &QTimer::timeout, answering, [] { AnswerModal(); });
    }
    if (!answering->isActive()) answering->start(10);
}

void StopAnsweringModals() {
    if (answering) answering->stop();
    answers.clear();
    pendingPassword.reset();
}

void AnswerNextPassword(const std::string& password) {
    pendingPassword = password;
    StartAnsweringModals();
}

}  // namespace halvora::testing
