// The main window's option check marks and the option dialogs.
#include "gui/main_form.h"

#include "gui/gui_services.h"

#include "annotations/comment_links.h"
#include "app/program_options.h"
#include "gui/option_dialogs.h"
#include "gui/option_toggles.h"
#include "model/document_state.h"
#include "model/page_first_use.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

namespace halvora {

// Creates the option actions, hangs them in the menus and carries their check marks into the
// document's view options and program options. BuildOptionToggles registers the actions by name,
// and ConnectOptionToggles looks them up again, so the first must have run before the second. Two
// signals share the work: toggled follows each change of a mark, including setChecked from code,
// and stores the value, while triggered needs an activation and starts repaints, questions or
// dialogs. Qt sends toggled before triggered, so a triggered slot already finds the new value
// stored.
void TMainForm::BuildOptionToggles() {
    for (const OptionToggleSpec& spec : OptionToggles()) {
        auto* a = new QAction(FromUtf8View(spec.caption), this);
        a->setObjectName(FromUtf8View(spec.name));
        if (!spec.shortcut.empty()) a->setShortcut(QKeySequence(FromUtf8View(spec.shortcut)));
        a->setCheckable(true);
        a->setChecked(spec.checked);
        // Adding the action to the window keeps its shortcut working even when no menu takes it up
        // later.
        addAction(a);
        // emplace keeps an entry that already has this name, so a name must not be registered
        // twice: later lookups would return the older action.
        actions_.emplace(std::string(spec.name), a);
    }
    const std::pair<const char*, const char*> commands[] = {
        {"SetupSubjectLineAction", "Setup default email subject line"},
        {"SetupGridWidthAction", "Setup grid width for form fields..."},
        {"StartUpFolderAction", "Setup start folder..."},
    };
    for (const auto& [name, caption] : commands) {
        auto* a = new QAction(tr(caption), this);
        a->setObjectName(name);
        addAction(a);
        actions_.emplace(name, a);
    }
    // The grid width dialog is not part of the program yet.
    action("SetupGridWidthAction")->setEnabled(false);
}

void TMainForm::RefreshActiveView() {
    // The cache goes whichever tab is active, so the next drawing of the Edit tab does not reuse
    // bitmaps made under the old options.
    view_->DelAllPageBits();
    // The page and bookmark previews repaint with their tabs; only the Edit tab repaints here.
    if (tabs_->currentIndex() == kEditTab) view_->PaintBox1Paint();
}

void TMainForm::OpenTabShowHide() {
    doc_->program.options.ShowNetWorkCheck = action("ShowNetWorkCheck")->isChecked();
}

// Asks whether the check boxes already in the document should change their look too. The option
// itself was stored by the toggled slot before this runs, so an answer other than Yes leaves the
// annotations alone and only repaints.
void TMainForm::CrossInsteadOfCheckmark() {
    const auto answer = QMessageBox::question(this, ToQString(doc_->translation.LanguageMessage(152)),
                                              ToQString(doc_->translation.LanguageMessage(151)),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // The writer makes new appearances, with a cross or a checkmark, when the file is saved.
        EnsureAllPageAnnotations(*doc_);
        // The loop sees only what page.comments holds, which is why the annotations of all pages
        // are ensured first.
        for (TPageRec& page : doc_->pages) {
            for (uint32_t i = 0; i < page.comments.count; ++i) {
                TComment& com = page.comments[i];
                // GetBtnType needs the page's whole list and the index, not just the one comment.
                // The kind is tested first, so it is asked about kind 7 only.
                if (com.kind != 7 || GetBtnType(page.comments, i) != kCheckBox) continue;
                com.apps.Clear();
                com.checkedstate.clear();
                com.text.clear();
                com.texts.Edit().ca.clear();
            }
        }
    }
    view_->PaintBox1Paint();
}

// Meant to run once, after the actions and menus exist. A second run would connect the slots
// again, and one click would then ask or repaint twice.
void TMainForm::ConnectOptionToggles() {
    for (const OptionToggleSpec& spec : OptionToggles()) {
        if (QMenu* menu = menuAnchor(spec.menu)) menu->addAction(action(spec.name));
    }
    if (QMenu* options = menuAnchor("&Options")) {
        for (const char* name : {"SetupSubjectLineAction", "SetupGridWidthAction", "StartUpFolderAction"})
            options->addAction(action(name));
    }
    // The slots below keep references into the document state, so the object behind doc_ must stay
    // the same for as long as these actions can fire.
    ViewOptions& vo = doc_->viewoptions;
    TOptions& o = doc_->program.options;
    // Options the painters read: the view is drawn again.
    const std::pair<const char*, bool*> views[] = {
        {"vektorcheck", &vo.vektorcheck},   {"LowVectorQualCheck", &vo.LowVectorQualCheck},
        {"colorscheck", &vo.colorscheck},   {"EmbFontCheck", &vo.EmbFontCheck},
        {"ViewShowpictures1", &vo.ViewShowpictures1}, {"streifenbilder", &vo.streifenbilder},
    };
    for (const auto& [name, option] : views) {
        *option = action(name)->isChecked();
        // The pointer is copied into the slot because the loop variable and the table are gone
        // when the signal arrives.
        connect(action(name), &QAction::toggled, this, [option = option](bool on) { *option = on; });
        connect(action(name), &QAction::triggered, this, [this] { RefreshActiveView(); });
    }
    // The dependency goes one way: switching the stripes off leaves the other mark as it is.
    // setChecked emits toggled but not triggered, so the slot below stores the value without its
    // repaint.
    connect(action("streifenbilder"), &QAction::triggered, this, [this](bool on) {
        // Thick stripes need the plain picture drawing.
        if (on) action("DonotUseGDIPlusCheck")->setChecked(true);
    });
    connect(action("DonotUseGDIPlusCheck"), &QAction::toggled, this, [&vo](bool on) { vo.DonotUseGDIPlusCheck = on; });
    // The next save reads the backup option at once.
    connect(action("CreateBackupCopyCheck"), &QAction::toggled, this, [&o](bool on) { o.CreateBackupCopyCheck = on; });
    // The marks were set before a slot was connected, so the starting value has to be copied by
    // hand here, as for the two options that follow.
    vo.DonotUseGDIPlusCheck = action("DonotUseGDIPlusCheck")->isChecked();
    connect(action("DonotUseGDIPlusCheck"), &QAction::triggered, this, [this] { view_->PaintBox1Paint(); });
    vo.NeverShowBorderCheck = action("NeverShowBorderCheck")->isChecked();
    connect(action("NeverShowBorderCheck"), &QAction::toggled, this, [&vo](bool on) { vo.NeverShowBorderCheck = on; });
    QAction* cross = action("AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1");
    vo.crossincheckboxes = cross->isChecked();
    connect(cross, &QAction::toggled, this, [&vo](bool on) { vo.crossincheckboxes = on; });
    connect(action("NeverShowBorderCheck"), &QAction::triggered, this, [this] {
        view_->DelAllPageBits();
        view_->PaintBox1Paint();
    });
    // Switching this on also sets the embedding choice of both text dialogs. Switching it off
    // leaves their choices untouched.
    connect(action("EmbedallnewfontsCheck"), &QAction::triggered, this, [&o](bool on) {
        if (!on) return;
        o.AddTextForm.EmbedCheck = true;
        o.FontForm.EmbedCheck = true;
    });
    // The panel is looked up by object name at each change, so it may be built after this
    // connection, and a missing panel is simply passed over.
    connect(action("AnsichtVORLUNDLeiste1"), &QAction::toggled, this, [this](bool on) {
        if (auto* panel = findChild<QWidget*>("Panel7")) panel->setVisible(on);
    });
    // Checking this option clears its opposite, but clearing it does not check the other, so both
    // may be off.
    connect(action("DonotShrinkWhenExtractChecked"), &QAction::triggered, this, [this](bool on) {
        if (on) action("AlwaysShrinkWhenExtract")->setChecked(false);
    });
    connect(action("TextBlockmode1"), &QAction::toggled, this, [this](bool on) { view_->marking.blockmode = on; });
    connect(action("ShowNetWorkCheck"), &QAction::triggered, this, [this] { OpenTabShowHide(); });
    connect(action("AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1"), &QAction::triggered, this,
            [this] { CrossInsteadOfCheckmark(); });

    // Only an accepted dialog replaces the stored subject line settings; after Cancel the options
    // are written with the old ones.
    connect(action("SetupSubjectLineAction"), &QAction::triggered, this, [this] {
        TPDFSubjectLineForm dialog(doc_->program.options.PDFSubjectLineForm, this);
        if (dialog.exec() == QDialog::Accepted) doc_->program.options.PDFSubjectLineForm = dialog.options();
        SaveProgramOptions(*doc_);
    });
    // The folder choice goes to the window settings, not to the program options.
    // ShowSettingsAfterOptions is what turns the stored choice into foldertoselect; this slot does
    // not change it.
    connect(action("StartUpFolderAction"), &QAction::triggered, this, [this] {
        const auto storage = FormStorage();
        TStartupFolderForm dialog(ReadStartupFolder(*storage), this);
        if (dialog.exec() == QDialog::Accepted) WriteStartupFolder(*storage, dialog.choice());
    });
}

}  // namespace halvora
