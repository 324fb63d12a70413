// The stamp tools on the page view: date and date-and-time stamps and the user's text stamps
// through the add-text dialog, picture stamps placed at the press (their picture added to the
// document once), and the accounting record stamp. A press that stamps every page asks once.
#pragma once

#include "model/small_dialog_values.h"
#include "edit/text/new_text.h"
#include "edit/tools/page_gestures.h"

#include <QObject>

#include <optional>

namespace halvora {

class TMainForm;

class StampToolCommands final : public QObject {
    Q_OBJECT
public:
    explicit StampToolCommands(TMainForm& form);

    // The press of a stamp tool on page p.page.
    void StampToolClick(const PressValues& p);
    // Today's date in the locale's short format (tests set it).
    QString today;

private:
    bool AllPagesFollowing(const PressValues& p) const;
    void TextStamp(const PressValues& p, const QString& text, std::optional<double> angle, std::optional<int32_t> size,
                   std::optional<uint32_t> colour);
    void PictureStamp(const PressValues& p, size_t index);
    void AccountingStamp(const PressValues& p);

    TMainForm& form_;
    std::optional<NewTextValues> allpagesText_;
    bool allpagesAccounting_ = false;
    AccountingRecordValues accounting_;  // the values last confirmed
    int32_t stampPicture_ = -1;  // the picture record of the last picture stamp placed
};

}  // namespace halvora
