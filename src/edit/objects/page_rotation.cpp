// Physical page rotation: the content is moved so that the page box's centre lies at the origin,
// turned, and moved to the centre of the new media box.
#include "edit/objects/page_rotation.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace halvora {

namespace {

// Fixed-point notation with 20 decimals, "." as the separator whatever the locale.
std::string Fixed20(float value) {
    // The largest float has 39 digits before the point, so with 20 decimals, the point and a sign
    // it takes 61 characters and fits the buffer. PDF content accepts no exponent, which is why
    // the notation is fixed.
    char buf[96];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 20);
    return std::string(buf, r.ptr);
}

// PDF applies the last cm written first: centre to the origin, then the turn, then the shift to
// (hw, hh). For a 200 by 100 box at the origin turned by 90 degrees, hw is 50 and hh 100, and the
// corner (0, 0) goes to (-100, -50), (50, -100) and finally (100, 0).
std::string RotationPrefix(float c, float s, float hw, float hh, float w, float h, float x1, float y1) {
    std::string prefix = "1 0 0 1 " + Fixed20(hw) + " " + Fixed20(hh) + " cm\r\n";
    prefix += Fixed20(c) + " " + Fixed20(s) + " " + Fixed20(-s) + " " + Fixed20(c) + " 0 0 cm\r\n";
    prefix += "1 0 0 1 " + Fixed20(-w / 2 - x1) + " " + Fixed20(-h / 2 - y1) + " cm\r\n";
    return prefix;
}

// The crop box limited to the media box, or the media box.
TPageBox EffectiveBox(const TPageRec& page) {
    if (!page.croppresent) return page.mediabox;
    const TPageBox& m = page.mediabox;
    const TPageBox& c = page.cropbox;
    // Either corner of a box may be stored first, so both boxes are sorted while they are
    // intersected.
    TPageBox b{std::max(std::min(c.x1, c.x2), std::min(m.x1, m.x2)), std::max(std::min(c.y1, c.y2), std::min(m.y1, m.y2)),
               std::min(std::max(c.x1, c.x2), std::max(m.x1, m.x2)), std::min(std::max(c.y1, c.y2), std::max(m.y1, m.y2))};
    if (b.x2 <= b.x1 || b.y2 <= b.y1) return page.mediabox;
    return b;
}

}  // namespace

bool PageRotatePhysical(DocumentState& doc, int32_t apag, float degrees, bool dointerpret) {
    if (apag < 1 || static_cast<uint32_t>(apag) > doc.pages.count) return false;
    TPageRec* page = doc.pages.GetObject(static_cast<uint32_t>(apag - 1));

    const float a = static_cast<float>(degrees * std::numbers::pi / 180);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const TPageBox box = EffectiveBox(*page);
    const float w = box.x2 - box.x1;
    const float h = box.y2 - box.y1;

    // Half the size of the turned box, taken from the corner farthest from the centre on each
    // axis. At 45 degrees a 200 by 100 box gives 106.07 for both, so the new media box is about
    // 212.13 square.
    float hw = 0, hh = 0;
    for (const float u : {-w / 2, w / 2}) {
        for (const float v : {-h / 2, h / 2}) {
            hw = std::max(hw, std::fabs(c * u - s * v));
            hh = std::max(hh, std::fabs(s * u + c * v));
        }
    }
    // Tested first: a page whose content cannot be turned keeps its boxes too.
    if (!LoadPageContent(doc, *page)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(53));
        return false;
    }
    page->mediabox = {0, 0, 2 * hw, 2 * hh};
    page->pagebox = page->mediabox;
    page->croppresent = false;
    const std::string prefix = RotationPrefix(c, s, hw, hh, w, h, box.x1, box.y1);
    // contentlen can differ from the vector's size, so the smaller one counts and a negative
    // length means no bytes.
    const size_t used = std::min(page->content.size(), static_cast<size_t>(std::max(page->contentlen, 0)));
    std::vector<uint8_t> content(prefix.begin(), prefix.end());
    content.insert(content.end(), page->content.begin(), page->content.begin() + static_cast<std::ptrdiff_t>(used));
    page->content = std::move(content);
    page->contentlen = static_cast<int32_t>(page->content.size());
    page->contentchanged = true;
    if (dointerpret) {
        InterPretPage(doc, page->content, page->contentlen, apag, true, false, nullptr, doc.texte, doc.Ltexte, false,
                      false, 0, 0);
        doc.pages[static_cast<size_t>(apag - 1)].interpreted = true;
    }
    return true;
}

void RotatePagesLogical(DocumentState& doc, const std::vector<bool>& selected, int32_t degrees) {
    bool turned = false;
    for (uint32_t n = 0; n < doc.pages.count && n < selected.size(); ++n) {
        if (!selected[n]) continue;
        TPageRec& page = doc.pages[n];
        // The remainder keeps its sign in C++, hence the second step: 0 - 90 gives -90 and then
        // 270, while 270 + 90 gives 0.
        page.rotate = ((page.rotate + degrees) % 360 + 360) % 360;
        page.needsrepaint = true;
        turned = true;
    }
    if (turned) SetStateToModified(doc);
}

void RemovePageRotationExecute(DocumentState& doc) {
    for (uint32_t n = 1; n <= doc.pages.count; ++n) {
        const int32_t r = doc.pages[n - 1].rotate;
        if (r == 0) continue;
        // /Rotate turns clockwise and PageRotatePhysical counter-clockwise, hence the minus sign.
        // A page that fails keeps its rotation, since clearing it without the turn would change
        // how the page looks.
        if (!PageRotatePhysical(doc, static_cast<int32_t>(n), static_cast<float>(-r), false)) continue;
        TPageRec* page = doc.pages.GetObject(n - 1);
        page->rotate = 0;
        page->interpreted = false;
    }
    deinterpretall(doc);
}

}  // namespace halvora
