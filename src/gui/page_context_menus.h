// The page view's context menus: the menu a right press chooses pops up at the press, with the
// object its commands act on recorded (the object selection, a path's vertex, one picture, text
// run or path, or empty space; the annotation and measure menus are their windows' own).
#pragma once

#include "edit/tools/context_menu.h"

#include <QObject>

class QMenu;

namespace halvora {

class TMainForm;

class PageContextMenus final : public QObject {
    Q_OBJECT
public:
    explicit PageContextMenus(TMainForm& form);

    // Runs the right press: chooses, records and pops up; returns what was chosen.
    ContextMenuChoice RightPress(const PressValues& p);
    // The menu that pops up for a choice; nullptr for none.
    QMenu* MenuOf(ContextMenuKind kind) const;

private:
    QMenu* Make(const char* name, std::initializer_list<const char*> actions);
    void PathCommand(bool (*command)(DocumentState&, int32_t), bool vertex);

    TMainForm& form_;
    QMenu* objects_ = nullptr;
    QMenu* vector_ = nullptr;
    QMenu* vertex_ = nullptr;
    QMenu* empty_ = nullptr;
};

}  // namespace halvora
