// The looks of the style menu and the manager that applies them.
#include "gui/styles.h"

#include "gui/main_form.h"
#include "model/document_state.h"
#include "foundation/options_file.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <array>
#include <memory>

namespace halvora {

namespace {

using namespace std::string_view_literals;

// The index of an entry is the number that StoreStyle writes and MarkStoredStyle reads, so moving
// an entry makes a stored number pick another look; 5 is Auric now. Entry 0 must stay the
// platform's look: MarkStoredStyle starts no timer for it and Timer3Timer tests it by position.
constexpr std::array<StyleItem, 22> kItems = {{
    {"Windows1", "Windows"},
    {"Amakrits1", "Amakrits"},
    {"AmethystKamri1", "Amethyst Kamri"},
    {"AquaGraphite1", "Aqua Graphite"},
    {"AquaLightSlate1", "Aqua Light Slate"},
    {"Auric1", "Auric"},
    {"Carbon1", "Carbon"},
    {"CharcoalDarkSlate1", "Charcoal Dark Slate"},
    {"CobaltXEMedia1", "Cobalt XEMedia"},
    {"CyanDusk1", "Cyan Dusk"},
    {"CyanNight1", "Cyan Night"},
    {"EmeraldLightSlate1", "Emerald Light Slate"},
    {"GoldenGraphite1", "Golden Graphite"},
    {"IcebergClassico1", "Iceberg Classico"},
    {"LavenderClassico1", "Lavender Classico"},
    {"MetroBlack1", "Metro Black"},
    {"MetroBlue1", "Metro Blue"},
    {"MetroGreen1", "Metro Green"},
    {"SapphireKamri1", "Sapphire Kamri"},
    {"SlateClassico1", "Slate Classico"},
    {"SmokeyQuartzKamri1", "Smokey Quartz Kamri"},
    {"TurquoiseGray1", "Turquoise Gray"},
}};

constexpr std::string_view kPlatformLook = "Windows";

// A carried look: the colours of its palette (0xRRGGBB).
struct Look {
    std::string_view name;
    uint32_t window, text, base, button, highlight, highlightedText;
};

constexpr std::array<Look, 19> kLooks = {{
    {"Amakrits", 0x2B2B2B, 0xE6E6E6, 0x1E1E1E, 0x3A3A3A, 0xE8821E, 0x000000},
    {"Amethyst Kamri", 0xE9E1F0, 0x2A1F33, 0xFFFFFF, 0xD9CCE6, 0x8A5CB8, 0xFFFFFF},
    {"Aqua Graphite", 0x333A40, 0xDDE6EC, 0x262C31, 0x434B52, 0x3FA7C4, 0x000000},
    {"Aqua Light Slate", 0xDDE5EA, 0x1C2A33, 0xFFFFFF, 0xC9D5DD, 0x2E9AB8, 0xFFFFFF},
    {"Auric", 0x3B3426, 0xF2E6C4, 0x2C271C, 0x4D4433, 0xD4A72C, 0x000000},
    {"Carbon", 0x262626, 0xD9D9D9, 0x1A1A1A, 0x333333, 0x5C8AC7, 0xFFFFFF},
    {"Charcoal Dark Slate", 0x2F3439, 0xD5DCE2, 0x24282C, 0x3D444A, 0x6E8CA8, 0xFFFFFF},
    {"Cobalt XEMedia", 0x1F2B3D, 0xDCE6F5, 0x162030, 0x2B3B54, 0x3D7BD9, 0xFFFFFF},
    {"Cyan Dusk", 0x2E3B40, 0xDDF0F5, 0x233034, 0x3C4D53, 0x27B5CC, 0x000000},
    {"Cyan Night", 0x1B262B, 0xCDE8EF, 0x121B1F, 0x283840, 0x1FA3B8, 0x000000},
    {"Emerald Light Slate", 0xDDE7E2, 0x1C3327, 0xFFFFFF, 0xC9DAD1, 0x2E9E66, 0xFFFFFF},
    {"Golden Graphite", 0x33302B, 0xEDE3CC, 0x27241F, 0x45403A, 0xC9A03A, 0x000000},
    {"Iceberg Classico", 0xE4EDF5, 0x1A2633, 0xFFFFFF, 0xD0DEEB, 0x4A8CCF, 0xFFFFFF},
    {"Lavender Classico", 0xE8E4F2, 0x25203A, 0xFFFFFF, 0xD6D0E8, 0x7A6CC2, 0xFFFFFF},
    {"Ruby Graphite", 0x332B2D, 0xEDD9DD, 0x261F21, 0x453A3D, 0xC23A50, 0xFFFFFF},
    {"Sapphire Kamri", 0xDCE3F2, 0x17233D, 0xFFFFFF, 0xC6D1EB, 0x2F5FC4, 0xFFFFFF},
    {"Slate Classico", 0xDCDFE3, 0x22262B, 0xFFFFFF, 0xC8CDD3, 0x5A6F85, 0xFFFFFF},
    {"Smokey Quartz Kamri", 0xE3DDD8, 0x2E2520, 0xFFFFFF, 0xD3CAC2, 0x8C6A55, 0xFFFFFF},
    {"Turquoise Gray", 0xDFE3E3, 0x1F2B2B, 0xFFFFFF, 0xCBD3D3, 0x2FA8A0, 0xFFFFFF},
}};

// The comparison is exact, including case and spaces. The pointer refers to the constant table, so
// it stays valid for the whole run; null means that no look has this name.
const Look* FindLook(const QString& name) {
    for (const Look& look : kLooks) {
        if (name == QString::fromUtf8(look.name.data(), static_cast<qsizetype>(look.name.size()))) return &look;
    }
    return nullptr;
}

// The two-colour constructor derives the roles not set below, such as the shades of a frame, from
// the button and window colours. The table values have no alpha byte, and QColor takes such a
// number as opaque.
QPalette PaletteOf(const Look& look) {
    const QColor window(look.window), text(look.text), base(look.base), button(look.button);
    QPalette p(button, window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, button);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text.darker(150));
    p.setColor(QPalette::Highlight, QColor(look.highlight));
    p.setColor(QPalette::HighlightedText, QColor(look.highlightedText));
    // Disabled text moves towards the middle from either side. On the dark Amakrits window
    // (lightness 43) the text channel 230 is divided by 1.8 to about 127; on the light Amethyst
    // Kamri window the brightest text channel, 51, is multiplied by 2.5 to about 127.
    const QColor disabled = window.lightness() < 128 ? text.darker(180) : text.lighter(250);
    // This has to follow the calls above: setColor without a group writes all groups and would
    // overwrite the disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The look's frames: the menu and tool bars in the button colour with a line of the highlight.
QString SheetOf(const Look& look) {
    // QColor::name() gives the #rrggbb form that style sheets accept.
    const QString button = QColor(look.button).name();
    const QString highlight = QColor(look.highlight).name();
    return QStringLiteral("QMenuBar { background: %1; border-bottom: 1px solid %2; }"
                          "QToolBar { background: %1; border: none; }"
                          "QTabBar::tab:selected { border-bottom: 2px solid %2; }")
        .arg(button, highlight);
}

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::span<const StyleItem> StyleItems() { return kItems; }

std::span<const std::string_view> CarriedStyleNames() {
    // Built on the first call and kept static, because the returned span only points at the array
    // and would dangle over a local one.
    static const auto names = [] {
        std::array<std::string_view, kLooks.size()> n{};
        for (size_t i = 0; i < kLooks.size(); ++i) n[i] = kLooks[i].name;
        return n;
    }();
    return names;
}

namespace {

// The factory's key of the style in effect (a style does not carry it itself).
QString StyleKeyInEffect() {
    // A style is recognised by its class name: one style per factory key is made, compared and
    // deleted again by the unique_ptr. The key is what TrySetStyle later hands to setStyle to
    // return to the platform's look.
    const char* inEffect = QApplication::style()->metaObject()->className();
    for (const QString& key : QStyleFactory::keys()) {
        const std::unique_ptr<QStyle> made(QStyleFactory::create(key));
        if (made && qstrcmp(made->metaObject()->className(), inEffect) == 0) return key;
    }
    // Reached when no factory style has the class in effect; Fusion comes with Qt Widgets itself.
    return "Fusion";
}

}  // namespace

// Takes the snapshot that "Windows" restores, so the manager must be constructed before anything
// else changes the application's style, palette or sheet.
StyleManager::StyleManager()
    : platformStyle_(StyleKeyInEffect()),
      platformPalette_(QApplication::palette()),
      platformSheet_(qApp->styleSheet()) {}

// The name is resolved before anything is touched, so a failure leaves style, palette, sheet and
// current_ as they were. On success the palette is set after the style, since setting a style can
// bring in that style's own palette.
bool StyleManager::TrySetStyle(const QString& name, MessageSink& messages) {
    if (name == FromView(kPlatformLook)) {
        // current_ starts as "Windows", so choosing it before any other look does nothing. The
        // carried looks have no such shortcut and are applied again each time.
        if (current_ == name) return true;
        QApplication::setStyle(platformStyle_);
        QApplication::setPalette(platformPalette_);
        qApp->setStyleSheet(platformSheet_);
        current_ = name;
        return true;
    }
    const Look* look = FindLook(name);
    if (!look) {
        messages.show(MessageKind::Error, QStringLiteral("Style '%1' not found").arg(name).toStdU16String());
        return false;
    }
    // The application takes ownership of the new style. Should the factory return null, the
    // palette and sheet still go over the present style.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    QApplication::setPalette(PaletteOf(*look));
    qApp->setStyleSheet(SheetOf(*look));
    current_ = name;
    return true;
}

StyleMenu::StyleMenu(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("StyleMenu");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const StyleItem& item : kItems) {
        QAction* a = form.action(item.action);
        if (!a) continue;
        group->addAction(a);
        // The action is checked before the call because SetProgramStyle takes no argument and
        // finds the look by its check mark; the exclusive group clears the previous one.
        connect(a, &QAction::triggered, this, [this, a] {
            a->setChecked(true);
            SetProgramStyle();
        });
    }
    timer3_ = new QTimer(this);
    timer3_->setObjectName("Timer3");
    timer3_->setInterval(1000);
    // The timer repeats, so it is Timer3Timer's stop() that limits it to one shot per start.
    timer3_->setSingleShot(false);
    connect(timer3_, &QTimer::timeout, this, &StyleMenu::Timer3Timer);
}

void StyleMenu::SetProgramStyle() {
    for (const StyleItem& item : kItems) {
        QAction* a = form_.action(item.action);
        if (!a || !a->isChecked()) continue;
        if (!manager_.TrySetStyle(FromView(item.caption), form_.doc().services().messages)) {
            // The look stays, and so does the check mark of the look in effect.
            for (const StyleItem& shown : kItems) {
                // Checking the item in effect unchecks the refused one through the exclusive
                // group. setChecked does not emit triggered, so SetProgramStyle is not entered
                // again.
                if (FromView(shown.caption) == manager_.current()) form_.action(shown.action)->setChecked(true);
            }
        }
        return;
    }
}

void StyleMenu::MarkStoredStyle(const TOptions& options) {
    // A number outside 0 to 21 leaves the check marks alone and starts no timer.
    if (options.styleindex < 0 || options.styleindex >= static_cast<int32_t>(kItems.size())) return;
    QAction* a = form_.action(kItems[static_cast<size_t>(options.styleindex)].action);
    if (!a) return;
    a->setChecked(true);
    if (options.styleindex != 0) timer3_->start();
}

// Writes the index of the first checked item, 6 for Carbon. With none checked, styleindex keeps
// the value it had.
void StyleMenu::StoreStyle(TOptions& options) const {
    for (size_t i = 0; i < kItems.size(); ++i) {
        const QAction* a = form_.action(kItems[i].action);
        if (a && a->isChecked()) {
            options.styleindex = static_cast<int32_t>(i);
            return;
        }
    }
}

void StyleMenu::Timer3Timer() {
    timer3_->stop();
    // The check marks are read again now, because the user may have chosen "Windows" during the
    // second of waiting; nothing is applied then.
    if (QAction* windows = form_.action(kItems[0].action); windows && !windows->isChecked()) SetProgramStyle();
}

// Finds the menu by the object name set in its constructor; null when the form has none.
StyleMenu* FormStyleMenu(TMainForm& form) { return form.findChild<StyleMenu*>("StyleMenu"); }

}  // namespace halvora
