// The walk over a window's objects and the texts of each kind of widget.
#include "gui/translate_components.h"

#include "foundation/component_translator.h"
#include "foundation/translation.h"
#include "gui/small_controls.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <deque>
#include <set>

namespace halvora {

namespace {

// Spin edits tagged 99 keep their hint: it holds a value, not a text.
constexpr int kKeepHintTag = 99;

class Walk {
public:
    explicit Walk(Translation& translation) : t_(translation) {}

    QString Text(const QString& text) {
        if (text.isEmpty()) return text;
        return QString::fromStdU16String(t_.TranslateText(text.toStdU16String()));
    }

    // Menu and tool-bar captions are looked up without their accelerator marks; an action in
    // several bars is translated once. A caption the dictionary does not translate keeps its mark.
    void Action(QAction* a) {
        if (!a || a->isSeparator() || !actions_.insert(a).second) return;
        if (QMenu* sub = a->menu()) Menu(sub->actions());
        const QString original = a->text();
        const QString caption = QString::fromStdU16String(RemoveAmpersands(original.toStdU16String()));
        const QString shown = Text(caption);
        a->setText(shown == caption ? original : shown);
    }
    void Bar(const QList<QAction*>& actions) {
        for (QAction* a : actions) Action(a);
    }
    // The items of a menu or the menu bar, which keep the keyboard: translated captions get the
    // first letter no other item of theirs uses as access key.
    void Menu(const QList<QAction*>& actions) {
        Bar(actions);
        QString used;
        for (const QAction* a : actions) {
            if (const QChar key = AccessKey(a->text()); !key.isNull()) used += key;
        }
        for (QAction* a : actions) {
            QString text = a->text();
            if (a->isSeparator() || text.isEmpty() || !AccessKey(text).isNull() || text.contains('&')) continue;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (!text[i].isLetter() || used.contains(text[i].toLower())) continue;
                used += text[i].toLower();
                a->setText(text.insert(i, '&'));
                break;
            }
        }
    }
    static QChar AccessKey(const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] != '&') return text[i + 1].toLower();
            ++i;  // "&&" is an ampersand shown
        }
        return {};
    }

    // Translates the object's texts by the first row its class matches; false when its children
    // belong to it (they are not walked).
    bool Translate(QObject* o);

    void SetColourLanguages(QObject* root) {
        const TCLanguage language = t_.TranslationLanguage == 1   ? TCLanguage::lgDeutsch
                                    : t_.TranslationLanguage == 2 ? TCLanguage::lgFrensh
                                                                  : TCLanguage::lgEnglish;
        if (auto* own = qobject_cast<TVarenColorComboBox*>(root)) own->SetLanguage(language);
        for (TVarenColorComboBox* box : root->findChildren<TVarenColorComboBox*>()) box->SetLanguage(language);
    }

private:
    void Hint(QWidget* w) { w->setToolTip(Text(w->toolTip())); }
    // Only items with a translation change, so that lists of names (fonts, files) stay untouched.
    void Items(QComboBox* box) {
        const int selected = box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            const QString shown = Text(text);
            if (shown == text) continue;
            box->setItemText(i, shown);
            box->setCurrentIndex(selected);
        }
    }

    Translation& t_;
    std::set<QAction*> actions_;
};

bool Walk::Translate(QObject* o) {
    if (o->objectName().startsWith("qt_")) return false;  // the parts Qt makes inside its widgets
    if (auto* a = qobject_cast<QAction*>(o)) {
        Action(a);
        return false;
    }
    // 1, 2: the action bars.
    if (auto* bar = qobject_cast<QMenuBar*>(o)) {
        Menu(bar->actions());
        return false;
    }
    if (auto* tools = qobject_cast<QToolBar*>(o)) {
        Bar(tools->actions());
        return true;  // it may hold widgets of its own
    }
    if (auto* menu = qobject_cast<QMenu*>(o)) {
        Action(menu->menuAction());
        Menu(menu->actions());
        return false;
    }
    // 7 (before the labels and combo boxes they derive from): hint only.
    if (auto* image = qobject_cast<TImageBtn*>(o)) {
        Hint(image);
        return false;
    }
    if (auto* colour = qobject_cast<TVarenColorComboBox*>(o)) {
        Hint(colour);
        return false;
    }
    // 3: captions.
    if (auto* label = qobject_cast<QLabel*>(o)) {
        label->setText(Text(label->text()));
        return false;
    }
    if (auto* check = qobject_cast<QCheckBox*>(o)) {
        check->setText(Text(check->text()));
        Hint(check);
        return false;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(o)) {
        radio->setText(Text(radio->text()));
        return false;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
        for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, Text(tabs->tabText(i)));
        return true;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(o)) {  // 12: the filter text
        QStringList filters = dialog->nameFilters();
        for (QString& f : filters) f = Text(f);
        dialog->setNameFilters(filters);
        return false;
    }
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
        (qobject_cast<QDialog*>(o) || qobject_cast<QMainWindow*>(o))) {
        auto* form = static_cast<QWidget*>(o);
        form->setWindowTitle(Text(form->windowTitle()));
        return true;
    }
    // 4: caption and hint. Tool-bar buttons of actions show their action's texts.
    if (auto* tool = qobject_cast<QToolButton*>(o)) {
        if (tool->defaultAction()) return false;
        tool->setText(Text(tool->text()));
        Hint(tool);
        return false;
    }
    if (auto* button = qobject_cast<QPushButton*>(o)) {
        button->setText(Text(button->text()));
        Hint(button);
        return false;
    }
    if (auto* group = qobject_cast<QGroupBox*>(o)) {
        group->setTitle(Text(group->title()));
        Hint(group);
        return true;
    }
    // 6: spin edits.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(o)) {
        if (spin->property("tag").toInt() != kKeepHintTag) Hint(spin);
        return false;
    }
    // Font names are no texts of the program.
    if (qobject_cast<QFontComboBox*>(o)) return false;
    // 8: the items, the selection kept.
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        Items(combo);
        return false;
    }
    // 10: the grid's titles (row 0).
    if (auto* grid = qobject_cast<QTableWidget*>(o)) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (QTableWidgetItem* item = grid->horizontalHeaderItem(c)) item->setText(Text(item->text()));
        }
        return false;
    }
    // 11: the column captions.
    if (auto* list = qobject_cast<QTreeWidget*>(o)) {
        QTreeWidgetItem* header = list->headerItem();
        for (int c = 0; header && c < header->columnCount(); ++c) header->setText(c, Text(header->text(c)));
        return false;
    }
    // 13: every line.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(o)) {
        QStringList lines = memo->toPlainText().split('\n');
        for (QString& line : lines) line = Text(line);
        memo->setPlainText(lines.join('\n'));
        return false;
    }
    if (qobject_cast<QTextEdit*>(o)) return false;
    // 14: the text.
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        edit->setText(Text(edit->text()));
        return false;
    }
    // Containers: their children are walked (a scroll area's contents through ChildrenOf).
    return true;
}

// The children to walk: a scroll area's contents sit below Qt's viewport.
QObjectList ChildrenOf(QObject* o) {
    if (auto* scroll = qobject_cast<QScrollArea*>(o)) {
        QObjectList inner;
        if (scroll->widget()) inner.push_back(scroll->widget());
        return inner;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
        QObjectList pages;
        for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
        return pages;
    }
    return o->children();
}

}  // namespace

void TranslateComponents(QObject* root, Translation& translation, const std::function<void(int)>& progress) {
    if (!root) return;
    const Translation::SaveBatch batch(translation);
    Walk walk(translation);
    if (root->isWidgetType() && static_cast<QWidget*>(root)->isWindow()) {
        auto* form = static_cast<QWidget*>(root);
        form->setWindowTitle(walk.Text(form->windowTitle()));
    }
    // Breadth-first: each level is queued behind the one before.
    std::deque<QObject*> queue{root};
    while (!queue.empty()) {
        QObject* current = queue.front();
        queue.pop_front();
        const QObjectList children = ChildrenOf(current);
        const auto count = children.size();
        std::vector<QObject*> level;
        for (qsizetype k = count - 1; k >= 0; --k) {
            QObject* child = children[k];
            if (progress) progress(static_cast<int>(std::lround(double(count - k) * 100.0 / double(count))));
            if (walk.Translate(child)) level.push_back(child);
        }
        queue.insert(queue.end(), level.begin(), level.end());
    }
    walk.SetColourLanguages(root);
}

void TranslateAllWindows(Translation& translation, const std::function<void(int)>& progress) {
    const Translation::SaveBatch batch(translation);
    // Dialogs owned by a window are reached through it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parent()) TranslateComponents(window, translation, progress);
    }
}

}  // namespace halvora
