// The style menu: one look for every window of the program. "Windows" is the platform's own look
// as the program found it at start; the other looks are palettes and style sheets of our own on
// the Fusion style. A name the program does not carry is reported and the look stays.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

class QTimer;

namespace halvora {

class MessageSink;
class TMainForm;
struct TOptions;

struct StyleItem {
    std::string_view action;
    std::string_view caption;  // the name of the look, as the style manager knows it
};

// The items in menu order, which is also the order of the style numbers in the options file.
std::span<const StyleItem> StyleItems();

// The names of the looks carried by the program besides the platform's own.
std::span<const std::string_view> CarriedStyleNames();

// The style manager: applies the look of that name to the whole application. A name it does not
// carry is reported on messages and changes nothing; false then.
class StyleManager {
public:
    StyleManager();
    bool TrySetStyle(const QString& name, MessageSink& messages);
    // The name of the look in effect.
    const QString& current() const { return current_; }

private:
    QString platformStyle_;
    QPalette platformPalette_;
    QString platformSheet_;
    QString current_ = "Windows";
};

class StyleMenu final : public QObject {
    Q_OBJECT
public:
    // Groups the form's style actions and connects them; a child of the form.
    explicit StyleMenu(TMainForm& form);

    // Applies the look of the first checked style item; nothing when none is checked.
    void SetProgramStyle();
    // Checks the stored style item; unless it is "Windows", Timer3 applies it a second later.
    void MarkStoredStyle(const TOptions& options);
    void StoreStyle(TOptions& options) const;

    StyleManager& manager() { return manager_; }
    QTimer* Timer3() const { return timer3_; }

private:
    void Timer3Timer();

    TMainForm& form_;
    StyleManager manager_;
    QTimer* timer3_ = nullptr;
};

StyleMenu* FormStyleMenu(TMainForm& form);

}  // namespace halvora
