// Test-support program: runs mouse and key gestures on the page view of the main window (offscreen)
// and saves the result. Not part of the product.
//
//   gesture IN.pdf OUT.pdf [--password P] [--page N] [--zoom Z] [--times FILE] < SCRIPT
//
// The window opens IN at 96 dpi, zoom Z (100) on page N (1) and runs one command a line:
//   tool ACTION                  picks a tool (an action such as Selection1, or a shape button ToolButton4)
//   option ACTION on|off         sets a checkable action (the selection options)
//   press|release X Y [mods]     the left button (or "right") with shift, ctrl, alt
//   move X Y [mods]              the pointer moves, with the buttons still held
//   dclick X Y                   a double click
//   key KEY [mods]               a key by its Qt name (Escape, Delete, Z, Left)
//   type TEXT                    the rest of the line (UTF-8) typed into the focused widget
//   answer yes|no|cancel|ok      answers the next question or message
//   wait MS                      lets the event loop run
// X Y are points from the lower-left corner of the page's effective page box; "frame" is the
// middle of the selection frame's left band; "@ DX DY" is the last press moved by DX, DY points.
// OUT "-" saves nothing. Prints
//   {"result": R, "selected": [record indices], "comments": N, "undo_states": N, "content_sha256": "...",
//    "caret": {"page": P, "object": O, "position": K, "anchor": [O2, K2]}}
// with the typing caret's page (-1 without a caret), its record's place among the page's records,
// the character it stands after (-1 before the first) and the marking's other end. R and the exit status are 0 only when every line ran and the save succeeded; else 1 with the
// reason on stderr. --times writes each command's verb and its time in milliseconds to FILE, a
// line each (the gesture benchmark reads it).
#include "pdf/content/content_splice.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/page_view_typing.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "pdf/writer/document_save.h"
#include "gesture_script.h"
#include "sha256_hex.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace halvora;
using namespace halvora::testing;

struct Options {
    std::string in, out;
    std::optional<std::string> password;
    int32_t page = 1;
    double zoom = 100;
    std::string times;
};

std::string CaretJson(TMainForm& form) {
    CaretModel c;
    if (auto* typing = form.findChild<PageViewTyping*>("PageViewTyping"); typing && typing->typing()) c = typing->caret();
    const auto n = [](int32_t v) { return std::to_string(v); };
    return "{\"page\": " + n(c.cursorpage) + ", \"object\": " + n(c.cursorObj) + ", \"position\": " + n(c.cursorPos) +
           ", \"anchor\": [" + n(c.cursorobj2) + ", " + n(c.cursorpos2) + "]}";
}

std::string Json(TMainForm& form, int32_t page, bool ok) {
    DocumentState& doc = form.doc();
    std::string selected;
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        if (!doc.texte[i].selected) continue;
        if (!selected.empty()) selected += ", ";
        selected += std::to_string(i);
    }
    size_t comments = 0;
    std::string sha;
    if (page >= 1 && static_cast<uint32_t>(page) <= doc.pages.count) {
        const TPageRec& rec = doc.pages[static_cast<size_t>(page - 1)];
        comments = rec.comments.count;
        sha = halvora::testing::Sha256Hex(PageContent(rec));
    }
    return std::string("{\"result\": ") + (ok ? "0" : "1") + ", \"selected\": [" + selected +
           "], \"comments\": " + std::to_string(comments) + ", \"undo_states\": " +
           std::to_string(doc.undo.undopages.size()) + ", \"content_sha256\": \"" + sha + "\", \"caret\": " +
           CaretJson(form) + "}\n";
}

int Run(const Options& o) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("gesture-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "gesture";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvora");
    QApplication::setOrganizationName("Vorlund");
    StartAnsweringModals();
    if (o.password) AnswerNextPassword(*o.password);

    int status = 1;
    {
        TMainForm form({}, home);
        // Scripts do not depend on the machine's load: the slow-typing question is never asked.
        if (auto* typing = form.findChild<PageViewTyping*>()) typing->SetSlowTypingAsked(true);
        form.resize(1000, 760);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "gesture: the window was not shown\n");
        // Typed keys go to the focused widget, which exists only once the window is active; on a loaded
        // machine that comes well after it is exposed.
        form.activateWindow();
        if (!QTest::qWaitFor([&form] { return form.isActiveWindow(); }, 60000))
            std::fprintf(stderr, "gesture: the window did not become active\n");
        form.FirstShow();
        const auto fail = [&](const std::string& why) {
            std::fprintf(stderr, "gesture: %s\n", why.c_str());
            std::fputs(Json(form, o.page, false).c_str(), stdout);
            return 1;
        };
        DocumentState& doc = form.doc();
        if (!form.OpenFile(o.in)) {
            status = fail("cannot open " + o.in);
        } else if (o.page < 1 || static_cast<uint32_t>(o.page) > doc.pages.count) {
            status = fail("no page " + std::to_string(o.page));
        } else {
            form.action("Zeiger1Btn")->trigger();
            doc.view.zoomed = o.zoom;
            doc.view.pageed = o.page;
            form.view().DelAllPageBits();
            form.view().SetScrollposToPage();
            form.view().PaintBox1Paint();
            QApplication::processEvents();
            GestureScript runner(form);
            std::string why;
            int lineno = 0;
            std::ofstream times;
            if (!o.times.empty()) times.open(o.times);
            for (std::string line; why.empty() && std::getline(std::cin, line);) {
                ++lineno;
                const auto start = std::chrono::steady_clock::now();
                const std::string r = runner.Line(line);
                if (times.is_open()) {
                    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                    times << line.substr(0, line.find(' ')) << ' ' << took.count() << '\n';
                }
                if (!r.empty()) why = "line " + std::to_string(lineno) + ": " + r;
            }
            if (why.empty() && o.out != "-" && SavePDFNEW(doc, o.out) != 1) why = "cannot save " + o.out;
            if (!why.empty()) {
                status = fail(why);
            } else {
                std::fputs(Json(form, o.page, true).c_str(), stdout);
                status = 0;
            }
        }
        // Nothing asks on the way out: the result is saved or deliberately not.
        doc.flags.modifieddocument = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        try {
            if (a == "--password" && i + 1 < argc) {
                o.password = argv[++i];
            } else if (a == "--page" && i + 1 < argc) {
                o.page = std::stoi(argv[++i]);
            } else if (a == "--times" && i + 1 < argc) {
                o.times = argv[++i];
            } else if (a == "--zoom" && i + 1 < argc) {
                o.zoom = std::stod(argv[++i]);
                if (!(o.zoom > 0)) usage = true;
            } else if (o.in.empty()) {
                o.in = a;
            } else if (o.out.empty()) {
                o.out = a;
            } else {
                usage = true;
            }
        } catch (const std::exception&) {
            usage = true;
        }
    }
    if (usage || o.in.empty() || o.out.empty()) {
        std::fprintf(stderr, "usage: gesture IN.pdf OUT.pdf [--password P] [--page N] [--zoom Z] [--times FILE] < SCRIPT\n");
        return 2;
    }
    return Run(o);
}
