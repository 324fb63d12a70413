// The image lists of the menus, tool bars and tabs and the two icon options.
#include "gui/menu_icons.h"

#include "gui/main_form.h"
#include "model/document_state.h"
#include "foundation/options_file.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

namespace halvora {

namespace {

// Draws images of the current style into one list and hands them out by index to the actions and
// tabs of the main form. The constructor appends the action images first and the anchor images
// (menu titles, then tabs) after them, and these positions serve as the indexes from then on.
// "Small icons" exchanges the whole list for one in the same order, while "No icons" leaves the
// list alone and sets the anchor indexes to -1. Both then call ShowImages, which brings the
// current state to the widgets.
struct ActionImage {
    const char* action;
    QStyle::StandardPixmap image;
};

// The constructor skips an entry whose action the form does not have, so an image's index depends
// on the actions found and not on its row here.
constexpr ActionImage kActionImages[] = {
    {"FileOpen1", QStyle::SP_DialogOpenButton},    {"SaveAction", QStyle::SP_DialogSaveButton},
    {"FileSaveas1", QStyle::SP_DriveFDIcon},       {"FileQuit1", QStyle::SP_DialogCloseButton},
    {"QuitBtn", QStyle::SP_DialogCloseButton},     {"Action1", QStyle::SP_MediaSkipBackward},
    {"PreviousPageAction", QStyle::SP_ArrowLeft},  {"NextPageAction", QStyle::SP_ArrowRight},
    {"Action4", QStyle::SP_MediaSkipForward},      {"ZoomInAction", QStyle::SP_ArrowUp},
    {"ZoomOutAction", QStyle::SP_ArrowDown},       {"Action8", QStyle::SP_TitleBarMaxButton},
    {"Action7", QStyle::SP_TitleBarNormalButton},  {"Zoom100Procent", QStyle::SP_TitleBarMinButton},
    {"EditUndo1", QStyle::SP_ArrowBack},           {"EditDelete1", QStyle::SP_TrashIcon},
    {"ViewRotateview901", QStyle::SP_BrowserReload}, {"ViewRotateview902", QStyle::SP_BrowserReload},
    {"HelpContents1", QStyle::SP_DialogHelpButton}, {"HelpAbouttheprogram1", QStyle::SP_MessageBoxInformation},
    {"Zeiger1Btn", QStyle::SP_ArrowForward},       {"Selection1", QStyle::SP_DialogApplyButton},
    {"HandBtn", QStyle::SP_DialogYesButton},       {"LupeBtn", QStyle::SP_FileDialogContentsView},
    {"TextAusgeben1", QStyle::SP_FileIcon},        {"Bildhinzufgen1", QStyle::SP_DesktopIcon},
    {"AddVektorBtn", QStyle::SP_DialogResetButton},
    {"AddPagesAction", QStyle::SP_FileDialogNewFolder}, {"DeletePagesAction", QStyle::SP_DialogDiscardButton},
    {"RotPagesRightBtn", QStyle::SP_BrowserReload}, {"RotPagesLeftBtn", QStyle::SP_BrowserReload},
};

// myedit7, view1, page3, MenuItem1, language1, help1, color1, advanced1, file1, myselection1,
// then the tabs TabSheet1 ... TabSheet7, in the order of iconnr1 ... iconnr17.
constexpr const char* kMenuAnchors[] = {"&Edit", "&View",  "&Page",  "&Options", "&Language",
                                        "&Help", "&Color", "&Advanced", "&File",  "&Selection"};
// Anchors below this number are menu titles, the rest are tabs: with 10 titles, anchor 12 is tab
// 2, "TabSheet3".
constexpr size_t kMenuCount = std::size(kMenuAnchors);
constexpr const char* kTabPages[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4",
                                     "TabSheet5", "TabSheet6", "TabSheet7"};
// Ties both name tables to the constant in the header: 10 titles and 7 tabs make 17.
static_assert(kMenuCount + std::size(kTabPages) == MenuIcons::kAnchors);

// One image per anchor, in the order of the two name tables. The constructor reads kAnchors
// entries, and the assertion above does not cover this table, so it must be kept at 17 by hand.
constexpr QStyle::StandardPixmap kAnchorImages[] = {
    QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_FileIcon,
    QStyle::SP_ComputerIcon, QStyle::SP_MessageBoxQuestion, QStyle::SP_DialogHelpButton,
    QStyle::SP_DriveDVDIcon, QStyle::SP_DriveNetIcon, QStyle::SP_DirIcon, QStyle::SP_FileLinkIcon,
    QStyle::SP_FileDialogListView, QStyle::SP_DirOpenIcon, QStyle::SP_FileDialogDetailedView,
    QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogContentsView, QStyle::SP_MessageBoxInformation,
    QStyle::SP_MessageBoxWarning,
};

// Drawing a style's images costs more than the rest of a window's start: every window of one
// look shares them (pixmaps share their pixels).
QPixmap Image(QStyle::StandardPixmap which, int size) {
    // Kept until the program ends. The key holds the style, a hash of the style sheet, the image
    // and the size, so a change of look draws new images and does not return old ones.
    static QHash<QString, QPixmap> drawn;
    QStyle* style = QApplication::style();
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(style->name())
                            .arg(qHash(qApp->styleSheet()))
                            .arg(int(which))
                            .arg(size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return *found;
    // An icon may deliver a pixmap smaller than asked for; scaling brings it to the full size, so
    // the images of a list match.
    QPixmap image = style->standardIcon(which).pixmap(QSize(size, size)).scaled(
        size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawn.insert(key, image);
    return image;
}

// The tab's index in the page control: TabSheet3 is the page view.
int TabIndex(QTabWidget* tabs, size_t tab) {
    // This tab has a fixed index; the others are looked up by object name, and -1 means that the
    // tab is not there.
    if (tab == 2) return kEditTab;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == kTabPages[tab]) return i;
    return -1;
}

}  // namespace

MenuIcons::MenuIcons(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("MenuIcons");
    menuImages_.size = QSize(kLargeSize, kLargeSize);
    for (const ActionImage& entry : kActionImages) {
        if (QAction* a = form.action(entry.action)) {
            // The index is taken before the image is appended, so it is the place the image is
            // about to get.
            actionImages_.emplace_back(a, static_cast<int>(menuImages_.images.size()));
            menuImages_.images.push_back(Image(entry.image, kLargeSize));
        }
    }
    for (size_t i = 0; i < kAnchors; ++i) {
        // Anchors continue after the action images: if all 31 actions exist, they get the indexes
        // 31 to 47.
        anchorIndex_[i] = static_cast<int>(menuImages_.images.size());
        menuImages_.images.push_back(Image(kAnchorImages[i], kLargeSize));
    }
    iconnr_.fill(-1);
    // Must come after both loops, as it needs the complete list and the anchor indexes.
    ShowImages();
    if (QAction* small = form.action("SaveSpaceCheck"))
        connect(small, &QAction::triggered, this, [this] { SaveSpaceCheckExecute(); });
    if (QAction* none = form.action("NoIconsInMainMenu"))
        connect(none, &QAction::triggered, this, [this] { NoIconsInMainMenuExecute(); });
}

// Gives every action and tab the image of its index in MenuImages, and the tool bars its size.
void MenuIcons::ShowImages() {
    auto icon = [this](int index) {
        // An index of -1 gives an empty icon, which is how an image is removed from a tab. The
        // sign is tested before the cast, which would turn -1 into a huge number.
        return index >= 0 && static_cast<size_t>(index) < menuImages_.images.size()
                   ? QIcon(menuImages_.images[static_cast<size_t>(index)])
                   : QIcon();
    };
    for (const auto& [action, index] : actionImages_) action->setIcon(icon(index));
    // The menu bar would show a title's image instead of its caption, so the titles only keep
    // their indexes; the tabs show theirs beside the caption.
    QTabWidget* tabs = form_.pageControl();
    for (size_t tab = 0; tab < std::size(kTabPages); ++tab) {
        const int at = tabs ? TabIndex(tabs, tab) : -1;
        if (at >= 0) tabs->setTabIcon(at, icon(anchorIndex_[kMenuCount + tab]));
    }
    if (tabs) tabs->setIconSize(menuImages_.size);
    for (QToolBar* bar : form_.findChildren<QToolBar*>()) bar->setIconSize(menuImages_.size);
}

void MenuIcons::SaveSpaceCheckExecute() {
    const QAction* check = form_.action("SaveSpaceCheck");
    QMenuBar* bar = form_.menuBar();
    QWidget* rows[] = {form_.findChild<QWidget*>("Panel23"), form_.findChild<QWidget*>("Panel1")};
    if (check && check->isChecked()) {
        // A second run would copy the small images over the saved large ones, and the large size
        // could not be brought back.
        if (menuImages_.size.width() == kSmallSize) return;  // already small
        menuImagesSmall_ = ImageList{QSize(kSmallSize, kSmallSize), {}};
        // The large images are kept because enlarging the 16-pixel ones again would not restore
        // their detail.
        menuImagesBig_ = menuImages_;
        for (const QPixmap& image : menuImages_.images) {
            // Scaled one by one in the same order, so an index means the same image in both lists.
            menuImagesSmall_.images.push_back(
                image.scaled(kSmallSize, kSmallSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        menuImages_ = menuImagesSmall_;
        bar->setContentsMargins(bar->contentsMargins().left(), 0, bar->contentsMargins().right(), 0);
        bar->setMaximumHeight(26);
        if (QToolBar* nav = form_.findChild<QToolBar*>("ActionToolBar4")) {
            nav->setContentsMargins(0, 0, 0, 0);
            if (nav->layout()) nav->layout()->setSpacing(0);
        }
        for (QWidget* row : rows)
            if (row) row->setFixedHeight(26);
    } else {
        // Only a saved copy can be given back: without one the images stay as they are.
        if (menuImagesBig_.images.empty()) return;
        // The saved copy is kept after this, so the option can be switched again and again.
        menuImages_ = menuImagesBig_;
        bar->setMaximumHeight(36);
        for (QWidget* row : rows)
            if (row) row->setFixedHeight(34);
    }
    ShowImages();
}

void MenuIcons::NoIconsInMainMenuExecute() { MakeIconsVisible(); }

void MenuIcons::SetAnchorIndex(size_t anchor, int index) {
    // The anchor is not checked here and must be below kAnchors.
    anchorIndex_[anchor] = index;
    if (anchor < kMenuCount) {
        // A menu title carries its index as a property only; a tab has none and gets its image in
        // ShowImages.
        if (QMenu* menu = form_.menuAnchor(kMenuAnchors[anchor])) menu->setProperty("imageIndex", index);
    }
}

void MenuIcons::MakeIconsVisible() {
    const QAction* option = form_.action("NoIconsInMainMenu");
    if (option && option->isChecked()) {
        // Running this twice would save the -1 values over the real indexes, and nothing could be
        // given back.
        if (iconsSaved_) return;  // already taken away
        for (size_t i = 0; i < kAnchors; ++i) {
            // Saved before it is cleared: an index of 35 moves to iconnr_ and the anchor gets -1,
            // until switching the option off puts 35 back. The actions' own indexes are not
            // touched.
            iconnr_[i] = anchorIndex_[i];
            SetAnchorIndex(i, -1);
        }
        iconsSaved_ = true;
    } else {
        // Nothing was taken away before: all images stay as they are.
        if (!iconsSaved_) return;
        for (size_t i = 0; i < kAnchors; ++i) SetAnchorIndex(i, iconnr_[i]);
        iconsSaved_ = false;
    }
    ShowImages();
}

void MenuIcons::ApplyStoredOptions(const TOptions& options) {
    if (QAction* small = form_.action("SaveSpaceCheck"); small && options.SaveSpaceCheck) {
        small->setChecked(true);
        // setChecked does not emit triggered, so the connected handler would not run by itself.
        SaveSpaceCheckExecute();
    }
    if (QAction* none = form_.action("NoIconsInMainMenu")) {
        // Set in both directions; MakeIconsVisible does nothing when the images already match the
        // option.
        none->setChecked(options.NoIconsInMainMenu);
        MakeIconsVisible();
    }
}

void MenuIcons::StoreOptions(TOptions& options) const {
    // If the form lacks the action, the stored option keeps its value.
    if (const QAction* small = form_.action("SaveSpaceCheck")) options.SaveSpaceCheck = small->isChecked();
    if (const QAction* none = form_.action("NoIconsInMainMenu")) options.NoIconsInMainMenu = none->isChecked();
}

// Found by the name and parent that the constructor sets; null if the form has no such child.
MenuIcons* FormMenuIcons(TMainForm& form) { return form.findChild<MenuIcons*>("MenuIcons"); }

}  // namespace halvora
