// The images of the menus, tool bars and tabs: one image list of 24-pixel images (MenuImages)
// that every action and tab refers to by index, a 16-pixel version for "Small icons" that keeps
// the large images aside (MenuImagesBig), and "No icons in main menu and for tab sheets", which
// takes the images of the main-menu titles and the tabs away and gives them back.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>

#include <array>
#include <vector>

class QAction;

namespace halvora {

class TMainForm;
struct TOptions;

struct ImageList {
    QSize size;
    std::vector<QPixmap> images;
};

class MenuIcons final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLargeSize = 24;
    static constexpr int kSmallSize = 16;
    // Main-menu titles, then tabs, whose images "No icons" removes.
    static constexpr size_t kAnchors = 17;

    // Makes the images, gives them to the form's actions and tabs, and connects the two options.
    explicit MenuIcons(TMainForm& form);

    void SaveSpaceCheckExecute();
    void NoIconsInMainMenuExecute();
    void MakeIconsVisible();
    // Applies the stored options at start.
    void ApplyStoredOptions(const TOptions& options);
    void StoreOptions(TOptions& options) const;

    const ImageList& MenuImages() const { return menuImages_; }
    const ImageList& MenuImagesBig() const { return menuImagesBig_; }
    // Image index of a main-menu title or tab (0 ... 16), -1 when it has none.
    int anchorIndex(size_t anchor) const { return anchorIndex_[anchor]; }

private:
    void ShowImages();
    void SetAnchorIndex(size_t anchor, int index);

    TMainForm& form_;
    ImageList menuImages_;
    ImageList menuImagesSmall_;
    ImageList menuImagesBig_;
    std::vector<std::pair<QAction*, int>> actionImages_;
    std::array<int, kAnchors> anchorIndex_{};
    // iconnr1 ... iconnr17: the indexes taken away by "No icons".
    std::array<int, kAnchors> iconnr_{};
    bool iconsSaved_ = false;
};

MenuIcons* FormMenuIcons(TMainForm& form);

}  // namespace halvora
