// The rows of the page list: one per page record, in page order, with the caption the page had
// when the document was opened, its deleted state text, the row's image index and its selection,
// and the 64 x 64 thumbnails in row order. The document keeps it so that page operations and the
// window's "Pages" tab share one list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The pixels of a 64 x 64 thumbnail, 0xAARRGGBB words row by row from the top, white until first
// written: blank icons share one white block, so that opening a long document spends nothing on
// icons that are never drawn.
class IconPixels {
public:
    static constexpr size_t kCount = 64 * 64;
    size_t size() const { return kCount; }
    const uint32_t* data() const { return own_.empty() ? White() : own_.data(); }
    uint32_t* data() { return Owned(); }
    uint32_t operator[](size_t i) const { return data()[i]; }
    uint32_t& operator[](size_t i) { return Owned()[i]; }

private:
    static const uint32_t* White();
    uint32_t* Owned() {
        if (own_.empty()) own_.assign(kCount, 0xFFFFFFFFu);
        return own_.data();
    }
    std::vector<uint32_t> own_;
};

// A 64 x 64 thumbnail.
struct PageIcon {
    static constexpr int32_t kSize = 64;
    IconPixels pixels;
};

struct PageListRow {
    std::u16string caption;  // "Page " and the page's number at opening
    std::u16string state;    // "Not deleted" or "Deleted"
    int32_t imageindex = 0;  // the row's position: images move, the index stays
    bool selected = false;
};

struct PageListState {
    std::vector<PageListRow> rows;
    // May hold fewer images than rows after a cancelled read-in.
    std::vector<PageIcon> images;
    bool inreadintump = false;  // a read-in of all icons runs; clearing it cancels
};

// The bookmark editor's target point, picked on its preview: points from the left edge and
// below the top edge of the preview's page.
struct BookmarkPickState {
    float globalxp = 0, globalyp = 0;
};

// One row per page with a blank icon, all "Not deleted", the first row selected.
void FillPageListRows(DocumentState& doc);

}  // namespace halvora
