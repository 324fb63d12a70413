// The stamps menu: the user's stamps from the stamps file, one action each after "Delete
// stamp...", the add, delete and edit commands around the stamp dialogs, and the active stamp
// that the stamp tool places.
#pragma once

#include "app/stamps_file.h"

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace halvora {

class TMainForm;

class StampsMenu final : public QObject {
    Q_OBJECT
public:
    explicit StampsMenu(TMainForm& form);

    StampStore& store() { return store_; }
    const StampStore& store() const { return store_; }
    // The stamp actions in list order.
    QList<QAction*> stampActions() const;
    int32_t aselstamp = 0;           // the active stamp, 0-based
    bool lasttimestampisok = false;  // the stamp tool may reuse its last picture

    // Rebuilds the stamp actions and saves the file.
    void ListStamps();
    void DeListStamps();
    void DeSelectStamps();
    void StampClick(int32_t index);
    // The stamp tools' group is raised with no date or accounting stamp checked: the active user
    // stamp is the tool.
    bool UserStampPicked() const;
    void AddPictureStamp(PictureStampValues values);
    void AddTextStamp(const TextStampValues& values);

    // Dialog answers; tests replace them (nullopt: cancelled).
    std::function<std::optional<TextStampValues>()> askTextStamp;
    std::function<std::optional<PictureStampValues>()> askPictureStamp;

private:
    TMainForm& form_;
    StampStore store_;
    QMenu* menu_ = nullptr;
    QAction* base_ = nullptr;  // the separator after "Delete stamp..." the stamps follow
};

}  // namespace halvora
