// Test-support program: "Edit picture..." of the picture compression list on a PDF file, offscreen,
// with editor commands that need no dialog, then the way back, and the document saved. Not part
// of the product.
//
//   editpicture IN.pdf OUT.pdf N ACTION... use|discard|close
//   editpicture IN.pdf OUT.pdf N --scanned "CMD; ..."   (the scanned-page editor: editpicture_scanned.cpp)
//
// N is the row of the picture compression list (from 0). Each ACTION is the caption of an editor
// menu item without a dialog ("Mirror", "Negative image", "Select all", "Delete"; "Edge
// filters/Enhance" names the item of a sub-menu). "use" leaves by "use changes", "discard" by "don't use changes" (its
// question answered OK), "close" by the title bar. Prints
//   {"object": o, "written_back": b, "modified": m}
// with the picture's object number in IN, whether the picture went back into the document and
// whether the document is marked modified; a message box that opens instead of the editor (the
// picture cannot be decoded) is confirmed and its text added as "message". Exit status 0 when OUT
// was saved, 1 when something failed (the reason on stderr; also when the editor is not left blank
// for its next use), 2 for a wrong command line, 3 when the message box was met (OUT not written).
#include "editpicture_box.h"
#include "editpicture_scanned.h"

#include "app/dialogs/picture_list.h"
#include "gui/imageeditor/edit_picture.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/main_form.h"
#include "gui/picture_dialogs.h"
#include "model/document_state.h"
#include "pdf/writer/document_save.h"
#include "platform/dib/dib_library.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace halvora;

int Usage() {
    std::fputs("usage: editpicture IN.pdf OUT.pdf N ACTION... use|discard|close\n", stderr);
    return 2;
}

// The editor as every cycle must leave it: a white 320 x 200 true-colour picture, unchanged,
// without selection or undo level.
bool LeftBlank(TDIBMainForm& editor) {
    const ImageFrame& f = editor.frame();
    if (f.di.poi == nullptr || DibWidth(f.di) != 320 || DibHeight(f.di) != 200 || DibBitCount(f.di) != 24) return false;
    if (f.changed || f.selaktiv || f.DragingNotFinished || f.CanUndo != 0) return false;
    const uint8_t* bytes = f.di.poi;
    return std::all_of(bytes, bytes + static_cast<size_t>(f.di.bytew) * 200, [](uint8_t b) { return b == 255; });
}

// Confirms the question that "don't use changes" asks, once it is open.
void AnswerQuestionWithOk() {
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            return;
        }
        AnswerQuestionWithOk();
    });
}

int Run(const std::string& in, const std::string& out, int row, const std::vector<std::string>& actions,
        const std::string& way) {
    char dir[] = "/tmp/editpicture-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        std::perror("editpicture");
        return 1;
    }
    const std::filesystem::path home = dir;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "editpicture";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvora");
    QApplication::setOrganizationName("Vorlund");
    int status = 1;
    {
        TMainForm form({}, home);
        form.show();
        form.FirstShow();
        DocumentState& doc = form.doc();
        std::string why;
        std::string message;
        int64_t object = 0;
        bool back = false;
        if (!form.OpenFile(in)) {
            why = "cannot open " + in;
        } else {
            const std::vector<PictureRow> rows = ListedPictures(doc);
            if (row < 0 || static_cast<size_t>(row) >= rows.size()) {
                why = "no picture row " + std::to_string(row);
            } else {
                object = doc.pictures.bilder[rows[static_cast<size_t>(row)].picture].obj;
                TShowPicSizeForm dialog(&form, doc);
                dialog.editPicture = [&](size_t picture) { back = EditPictureRecordInEditor(form, picture); };
                dialog.EditPicBtn->setEnabled(true);
                dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(row));
                dialog.ListView1->topLevelItem(row)->setSelected(true);
                TDIBMainForm& editor = ImageEditor(form);
                QTimer::singleShot(0, [&] {
                    if (AnswerMessageBox(message)) return;
                    for (const std::string& a : actions) {
                        QAction* item = editor.actionByCaption(QString::fromStdString(a));
                        if (item == nullptr || !item->isEnabled()) {
                            why = "no enabled editor item \"" + a + "\"";
                            break;
                        }
                        item->trigger();
                    }
                    if (way == "use") {
                        editor.UseChanges();
                    } else if (way == "discard") {
                        AnswerQuestionWithOk();
                        editor.DontUseChanges();
                    } else {
                        editor.close();
                    }
                });
                dialog.EditPicBtn->click();
                if (editor.isVisible()) why = "the editor did not close";
                else if (why.empty() && !LeftBlank(editor)) why = "the editor was not reset after the cycle";
            }
        }
        // The save marks the document as not modified: what the editing left is taken before.
        const bool modified = doc.flags.modifieddocument;
        if (!message.empty() && why.empty()) why = "message: " + message;
        if (why.empty() && SavePDFNEW(doc, out) != 1) why = "cannot save " + out;
        if (!why.empty()) std::fprintf(stderr, "editpicture: %s\n", why.c_str());
        PrintEditPictureResult(object, back, modified, message);
        status = !message.empty() ? kEditPictureMessageShown : why.empty() ? 0 : 1;
        doc.flags.modifieddocument = false;  // nothing to ask at the close
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[4]) == "--scanned") {
        char* end = nullptr;
        const long row = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0') return Usage();
        return RunScannedCycle(argv[1], argv[2], static_cast<int>(row), argv[5]);
    }
    if (argc < 5) return Usage();
    const std::string way = argv[argc - 1];
    if (way != "use" && way != "discard" && way != "close") return Usage();
    char* end = nullptr;
    const long row = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0') return Usage();
    std::vector<std::string> actions(argv + 4, argv + argc - 1);
    return Run(argv[1], argv[2], static_cast<int>(row), actions, way);
}
