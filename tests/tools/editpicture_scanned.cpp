// editpicture IN.pdf OUT.pdf N --scanned "CMD; ...": the Ctrl cycle of "Edit picture..." on the
// first placement of the picture in row N of the picture compression list, through the scanned-page
// editor: the commands of the scanned tool ("delete I", "move I DX DY", "type X Y SIZE TEXT",
// "rotate left|right", "undo") run on the editor's page, then "Return to Halvora", and the document
// is saved to OUT. Prints {"object": o, "written_back": b, "modified": m} like the other forms; exit
// status 0 when OUT was saved, 1 when something failed (the reason on stderr), 3 when a message box
// opened instead of the editor (its text as "message"; OUT not written).
#include "editpicture_box.h"
#include "editpicture_scanned.h"
#include "scanned_steps.h"

#include "app/dialogs/picture_list.h"
#include "gui/main_form.h"
#include "gui/tools/scanned_edit_picture.h"
#include "gui/tools/scanned_window.h"
#include "model/document_state.h"
#include "model/page_object.h"
#include "pdf/writer/document_save.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace halvora;

int RunScannedCycle(const std::string& in, const std::string& out, int row, const std::string& commands) {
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
        int32_t placement = -1;
        if (!form.OpenFile(in)) {
            why = "cannot open " + in;
        } else {
            const std::vector<PictureRow> rows = ListedPictures(doc);
            if (row < 0 || static_cast<size_t>(row) >= rows.size()) {
                why = "no picture row " + std::to_string(row);
            } else {
                const size_t picture = rows[static_cast<size_t>(row)].picture;
                object = doc.pictures.bilder[picture].obj;
                // The row stands for its object: the page may place it through another record
                // of the same object.
                const TBild& listed = doc.pictures.bilder[picture];
                for (size_t i = 0; i < doc.texte.count && placement < 0; ++i) {
                    const ttext& t = doc.texte[i];
                    if (t.objtyp != kObjPicture || t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count)
                        continue;
                    const TBild& placed = doc.pictures.bilder[static_cast<uint32_t>(t.bildnr)];
                    if (t.bildnr == static_cast<int32_t>(picture) ||
                        (listed.obj > 0 && placed.obj == listed.obj && placed.gen == listed.gen && !placed.toinclude))
                        placement = static_cast<int32_t>(i);
                }
                if (placement < 0) why = "picture row " + std::to_string(row) + " is not placed on a page";
            }
        }
        if (why.empty()) {
            TScannedForm& editor = ScannedEditor(form);
            QTimer::singleShot(0, [&] {
                if (AnswerMessageBox(message)) return;
                for (const std::string& cmd : scanned_steps::Commands(commands)) {
                    if (!scanned_steps::RunCommand(editor.page(), cmd, why)) break;
                }
                editor.Repaint();
                editor.action("ReturntoHalvora1")->trigger();
            });
            back = EditPictureInScannedEditor(form, placement);
            if (editor.isVisible()) why = "the editor did not close";
        }
        const bool modified = doc.flags.modifieddocument;
        if (!message.empty() && why.empty()) why = "message: " + message;
        if (why.empty() && SavePDFNEW(doc, out) != 1) why = "cannot save " + out;
        if (!why.empty()) std::fprintf(stderr, "editpicture: %s\n", why.c_str());
        PrintEditPictureResult(object, back, modified, message);
        status = !message.empty() ? kEditPictureMessageShown : why.empty() ? 0 : 1;
        doc.flags.modifieddocument = false;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
