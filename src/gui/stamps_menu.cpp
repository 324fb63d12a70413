// The stamps menu and its list.
#include "gui/stamps_menu.h"

#include "foundation/length_units.h"
#include "gui/main_form.h"
#include "gui/stamp_dialogs.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace halvora {

namespace {

// Menu entries have one line: "Paid\r\nToday" gives "Paid". Without a line break find_first_of
// returns npos, and substr then takes the whole text.
QString FirstLine(const std::u16string& text) {
    const size_t end = text.find_first_of(u"\r\n");
    return QString::fromStdU16String(text.substr(0, end));
}

// Counts only as the first parameter; "-noconfig" further back is not noticed.
bool NoConfig(const DocumentState& doc) {
    return !doc.program.params.empty() && doc.program.params.front() == "-noconfig";
}

// Asked anew each time a dialog opens, so a change of language or option takes effect without
// rebuilding the menu.
LengthUnit Unit(const DocumentState& doc) {
    return InterfaceLengthUnit(doc.translation.TranslationLanguage, doc.program.options.LanguageEnglish2);
}

}  // namespace

// Builds the fixed entries once; the stamps' own entries follow them and are rebuilt by
// ListStamps. A menu is added to the menu bar only if the form has no anchor for it.
StampsMenu::StampsMenu(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("StampsMenu");
    menu_ = form.menuAnchor("S&tamps");
    if (!menu_) menu_ = form.menuBar()->addMenu(tr("S&tamps"));
    DocumentState& doc = form.doc();
    auto add = [this](const char* name, const QString& caption, auto work) {
        auto* a = new QAction(caption, menu_);
        a->setObjectName(name);
        menu_->addAction(a);
        connect(a, &QAction::triggered, this, work);
        return a;
    };
    menu_->addSeparator();
    add("StampsAddnewstamp2", tr("Add new picture stamp..."), [this, &doc] {
        // If askPictureStamp is set it answers in place of the dialog; the text stamp entry below
        // works the same way.
        std::optional<PictureStampValues> v =
            askPictureStamp ? askPictureStamp() : AskPictureStamp(&form_, doc.translation, Unit(doc), PictureStampValues{});
        if (v) AddPictureStamp(std::move(*v));
    });
    add("AddNewTextStampAction", tr("Add new text stamp..."), [this] {
        const std::optional<TextStampValues> v = askTextStamp ? askTextStamp() : AskTextStamp(&form_);
        if (v) AddTextStamp(*v);
    });
    add("StampsEditstamps", tr("Edit stamps..."), [this, &doc] {
        // The entries are removed before the dialog, as their captions and indices may no longer
        // fit afterwards. Clearing lasttimestampisok makes the next press add the stamp's picture
        // afresh, since it may have been edited.
        DeListStamps();
        EditStamps(&form_, store_.stamps, doc.translation, Unit(doc));
        lasttimestampisok = false;
        ListStamps();
    });
    add("StampsDeletestamp1", tr("Delete stamp..."), [this] {
        DeListStamps();
        DeleteStamps(&form_, store_.stamps);
        lasttimestampisok = false;
        // Keeps the active index inside the shortened list: 4 with three stamps left becomes 2. An
        // empty list gives 0, which the size check at the press then rejects.
        aselstamp = std::clamp<int32_t>(aselstamp, 0, std::max<int32_t>(0, static_cast<int32_t>(store_.stamps.size()) - 1));
        ListStamps();
    });
    if (QAction* all = form.action("AddStampToAllPagesCheck")) menu_->addAction(all);
    base_ = menu_->addSeparator();
    // Must come before ListStamps, which ends by saving the store; in the other order the list
    // would be saved before it was read.
    store_.OpenStamps(doc.translation, doc.services().messages, doc.program.progpath, NoConfig(doc));
    ListStamps();
}

// Finds the entries by the prefix of their object name and returns them in menu order, so position
// i belongs to stamp i. StampClick relies on this.
QList<QAction*> StampsMenu::stampActions() const {
    QList<QAction*> out;
    for (QAction* a : menu_->actions())
        if (a->objectName().startsWith("UserStamp")) out.push_back(a);
    return out;
}

void StampsMenu::DeListStamps() {
    for (QAction* a : stampActions()) {
        menu_->removeAction(a);
        // Removal takes effect at once, so stampActions no longer finds the entry, while the
        // object lives on until the event loop runs and any signal it is sending has finished.
        a->deleteLater();
    }
}

// Call after every change to the stamps: it rebuilds the entries, whose handlers hold fixed
// indices, and also writes the list to storage.
void StampsMenu::ListStamps() {
    DeListStamps();
    for (size_t i = 0; i < store_.stamps.size(); ++i) {
        auto* a = new QAction(FirstLine(store_.stamps[i].text), menu_);
        a->setObjectName(QStringLiteral("UserStamp%1").arg(i));
        a->setCheckable(true);
        a->setData(static_cast<int>(i));
        // The active stamp is ticked only while a user stamp is really the tool in hand; otherwise
        // aselstamp is just the last choice.
        a->setChecked(static_cast<int32_t>(i) == aselstamp && UserStampPicked());
        menu_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { StampClick(static_cast<int32_t>(i)); });
    }
    DocumentState& doc = form_.doc();
    store_.SaveStamps(doc.translation, doc.services().messages, doc.program.progpath);
}

// True when the stamp group is raised but none of its three fixed tools is checked, the state that
// StampClick sets up.
bool StampsMenu::UserStampPicked() const {
    if (!form_.tools().state().raised(ToolFamily::Stamp)) return false;
    for (const char* name : {"DateStampAction", "DateTimeStamp", "AccountingStamp"}) {
        const auto* a = form_.findChild<QAction*>(name);
        if (a && a->isChecked()) return false;
    }
    return true;
}

void StampsMenu::DeSelectStamps() {
    // setChecked does not emit triggered, so clearing the ticks does not run StampClick again.
    for (QAction* a : stampActions()) a->setChecked(false);
}

void StampsMenu::StampClick(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= store_.stamps.size()) return;
    for (const char* name : {"DateStampAction", "DateTimeStamp"})
        if (QAction* a = form_.findChild<QAction*>(name)) a->setChecked(false);
    DeSelectStamps();
    DeHighlightAll(form_.doc());
    // The stamp tools place the active stamp: their group is raised with none of its actions
    // checked (the date stamp is picked and let go again).
    form_.tools().Choose("DateTimeStamp");
    if (QAction* date = form_.findChild<QAction*>("DateTimeStamp")) date->setChecked(false);
    // Compared before aselstamp is overwritten. Choosing the same stamp again keeps the picture
    // already in the document; another stamp needs its own.
    if (index != aselstamp) lasttimestampisok = false;
    aselstamp = index;
    const QList<QAction*> actions = stampActions();
    // A click toggles a checkable action, so choosing the active stamp again would leave it
    // unticked; the tick is therefore set explicitly.
    if (index < actions.size()) actions[index]->setChecked(true);
}

// The new stamp goes to the end, so existing indices, aselstamp among them, stay right. It is not
// made the active one.
void StampsMenu::AddPictureStamp(PictureStampValues values) {
    TStamp s;
    ApplyPictureStamp(s, std::move(values));
    s.istextstamp = false;
    store_.stamps.push_back(std::move(s));
    lasttimestampisok = false;
    ListStamps();
}

void StampsMenu::AddTextStamp(const TextStampValues& values) {
    TStamp s;
    ApplyTextStamp(s, values);
    s.istextstamp = true;
    s.transparent = false;
    s.tolerance = 0;
    // A text stamp carries a picture too, here 10 by 10 pixels at 24 bits; the list dialogs hand
    // each stamp's picture to the preview, whatever its kind.
    s.picture.Allocate(10, 10, 24);
    store_.stamps.push_back(std::move(s));
    lasttimestampisok = false;
    ListStamps();
}

}  // namespace halvora
