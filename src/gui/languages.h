// The "Language" menu: each item sets the user-interface language for the next start (and, for
// English, the measuring unit at once), "Translation..." opens the dictionary editor. The change
// shows after a restart, which the user is told in a message box.
#pragma once

#include <QObject>

#include <cstdint>
#include <span>
#include <string_view>

class QEvent;
class QWidget;

namespace halvora {

class TMainForm;
struct TOptions;

struct LanguageItem {
    std::string_view action;
    int32_t number;  // the dictionary column the item selects
};

// The items in menu order; the first two are both English (inches and millimetres).
std::span<const LanguageItem> LanguageItems();

class LanguageMenu final : public QObject {
    Q_OBJECT
public:
    // Groups the form's language actions and connects them; a child of the form.
    explicit LanguageMenu(TMainForm& form);

    // Checks the item of the stored language without running its handler.
    void MarkStoredLanguage(const TOptions& options);
    void StoreLanguage(TOptions& options) const;

    // While set the language items do nothing (the options loader marks the stored one).
    bool dontchlang = false;

private:
    void LanguageItemChosen(const LanguageItem& item);
    void LanguageTranslation1Click();
    void ShowRestartMessage();

    TMainForm& form_;
};

// The form's language menu object (created with the form).
LanguageMenu* FormLanguageMenu(TMainForm& form);

}  // namespace halvora

namespace halvora {

class Translation;

// Translates the hints of the form's tool-bar buttons as they are shown, so a dictionary edited
// during the run shows at once.
class HintTranslator final : public QObject {
    Q_OBJECT
public:
    HintTranslator(QWidget& form, Translation& translation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& form_;
    Translation& translation_;
};

}  // namespace halvora
