// The Annotations and forms menu's commands on fields and markups: aligning, heights, spacing,
// select all, position, duplicates, rotation, stacking order, removing everything, keyword
// highlights and their removal, the author name option, and the form commands (calculation,
// appearances, replace, CSV filling). Each calls the headless command and shows the result.
#pragma once

#include "edit/text/search_values.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;

namespace halvora {

class TMainForm;

class AnnotationCommands final : public QObject {
    Q_OBJECT
public:
    explicit AnnotationCommands(TMainForm& form);

    QAction* action(const char* name) const;
    // The page the panel's annotation is on, and the page of the page box (nearest integer).
    int32_t PanelPage() const;
    int32_t CurrentPage() const;

    // Dialog answers; tests replace them. nullopt or an empty name: cancelled.
    std::function<std::optional<HighlightKeywords>()> askKeywords;
    std::function<QString()> askCsvFile;
    std::function<std::optional<std::pair<QString, QString>>()> askReplace;
    std::function<std::optional<std::pair<double, double>>(double left, double top)> askPosition;

    void Duplicate(int32_t copies, double xspace, double yspace);
    void HighlightKeywordsExecute();
    void ImportCSVExecute();

private:
    QAction* Add(QMenu* menu, const char* name, const QString& caption, std::function<void()> work,
                 bool checkable = false);
    // Shows the outcome of a command that changed records.
    void Changed(bool changed);

    TMainForm& form_;
};

}  // namespace halvora
