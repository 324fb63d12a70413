// The language items and the translation editor's menu entry.
#include "gui/languages.h"

#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/rulers.h"
#include "gui/translation_editor.h"
#include "model/document_state.h"

#include <QAction>
#include <QActionGroup>

#include <array>

namespace halvora {

namespace {

// The names must match the form's action names, as a name without an action gets no handler.
// Number 0 stands twice, so the number alone does not identify an item; the LanguageEnglish2
// option tells the two apart.
constexpr std::array<LanguageItem, 21> kItems = {{
    {"LanguageEnglish1", 0},     {"LanguageEnglish2", 0},    {"LanguageDeutsch1", 1},
    {"LanguageFrensh1", 2},      {"LanguageEspaol1", 5},     {"LanguageItaliano1", 3},
    {"LanguageJapanese1", 4},    {"Russisch1", 19},          {"LanguagePortugues", 15},
    {"Brazilian1", 18},          {"LanguageNorsk1", 6},      {"LanguageSweden1", 16},
    {"LanguageCatalan1", 7},     {"LanguageNederlands1", 8}, {"LanguageFinnish1", 9},
    {"LanguageSerbisch1", 10},   {"LanguageRomance1", 11},   {"Polish1", 17},
    {"LanguageTschechisch1", 12}, {"LanguageChineseTraditional1", 13}, {"Languagechinesevereinfacht", 14},
}};

constexpr std::string_view kEnglishMillimetres = "LanguageEnglish2";

}  // namespace

std::span<const LanguageItem> LanguageItems() { return kItems; }

LanguageMenu::LanguageMenu(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("LanguageMenu");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const LanguageItem& item : kItems) {
        QAction* a = form.action(item.action);
        if (!a) continue;
        group->addAction(a);
        // The lambda may keep a reference to the item because kItems lives as long as the program.
        // It listens to triggered, which setChecked does not emit, so marking an item from code
        // does not come back here.
        connect(a, &QAction::triggered, this, [this, &item] { LanguageItemChosen(item); });
    }
    if (QAction* editor = form.action("LanguageTranslation1"))
        connect(editor, &QAction::triggered, this, [this] { LanguageTranslation1Click(); });
}

void LanguageMenu::LanguageItemChosen(const LanguageItem& item) {
    DocumentState& doc = form_.doc();
    TOptions& options = doc.program.options;
    if (dontchlang) {
        // The check mark stays on the item the loader is marking.
        MarkStoredLanguage(options);
        return;
    }
    // The action exists here, since the constructor connected this handler to it.
    form_.action(item.action)->setChecked(true);
    doc.translation.TranslationLanguage = item.number;
    options.languagesetto = item.number;
    options.languageaction = item.number;
    // Choosing any item other than the millimetre one clears the flag.
    options.LanguageEnglish2 = item.action == kEnglishMillimetres;
    // The unit changes at once; the texts after a restart.
    form_.view().setRulerUnits(RulerIsMetric(item.number, options.LanguageEnglish2));
    ShowRestartMessage();
}

void LanguageMenu::ShowRestartMessage() {
    Translation& t = form_.doc().translation;
    form_.doc().services().messages.show(MessageKind::Information, t.LanguageMessage(72), t.LanguageMessage(73));
}

void LanguageMenu::LanguageTranslation1Click() {
    TTranslateForm editor(form_.doc().translation, form_.doc().services().messages, &form_);
    editor.FillStringGrid();
    editor.exec();
    // Shown however the editor was closed, as the result of exec is not looked at.
    ShowRestartMessage();
}

void LanguageMenu::MarkStoredLanguage(const TOptions& options) {
    // The old value is put back at the end instead of false, because LanguageItemChosen calls this
    // with the flag already set and it must stay set.
    const bool before = dontchlang;
    dontchlang = true;
    for (const LanguageItem& item : kItems) {
        const bool english2 = item.action == kEnglishMillimetres;
        // With languageaction 0 and LanguageEnglish2 true, the first entry is passed over and the
        // second is checked; for other numbers the flag plays no part. A number not in the table
        // leaves the check marks as they are.
        if (item.number != options.languageaction || (item.number == 0 && english2 != options.LanguageEnglish2))
            continue;
        if (QAction* a = form_.action(item.action)) a->setChecked(true);
        break;
    }
    dontchlang = before;
}

// Writes just the unit flag; LanguageItemChosen has already put the language number into the
// options. Without the millimetre action the flag becomes false.
void LanguageMenu::StoreLanguage(TOptions& options) const {
    const QAction* mm = form_.action(kEnglishMillimetres);
    options.LanguageEnglish2 = mm && mm->isChecked();
}

LanguageMenu* FormLanguageMenu(TMainForm& form) { return form.findChild<LanguageMenu*>("LanguageMenu"); }

}  // namespace halvora

#include <QApplication>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace halvora {

HintTranslator::HintTranslator(QWidget& form, Translation& translation)
    : QObject(&form), form_(form), translation_(translation) {
    setObjectName("HintTranslator");
    // On the application object the filter sees the events of all widgets, so eventFilter rejects
    // other event types first.
    qApp->installEventFilter(this);
}

bool HintTranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return false;
    auto* button = qobject_cast<QToolButton*>(watched);
    // Buttons of other windows, and buttons without a default action, keep their normal hint
    // handling.
    if (!button || !button->defaultAction() || !form_.isAncestorOf(button)) return false;
    const QString hint = button->defaultAction()->toolTip();
    if (hint.isEmpty()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), ToQString(translation_.TranslateText(hint.toStdU16String())), button);
    // True ends the event here; otherwise the button would go on to show its untranslated hint.
    return true;
}

}  // namespace halvora
