/*
 * After a successful save, decides whether the open document still matches the saved file page by
 * page. With no page deleted or out of its place it only refills the two tabs; otherwise it opens
 * the file again and goes to the page that was current.
 */
#include "gui/saved_state.h"

#include "gui/bookmarks_tab.h"
#include "gui/main_form.h"
#include "gui/pages_tab.h"
#include "gui/view_commands.h"
#include "model/document_state.h"

#include <QString>

#include <cmath>
#include <cwctype>

namespace halvora {

void ShowSavedState(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (!doc.flags.SaveWasSuccessful || doc.opening.afilename.empty()) return;
    // Pages marked deleted are not in the file; moved pages carry their old numbers in the list.
    bool differs = false;
    int32_t kept = 0, shown = 0;
    const auto current = static_cast<int32_t>(std::isfinite(doc.view.pageed) ? doc.view.pageed : 0);
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        if (doc.pages[i].deleted) {
            differs = true;
        } else {
            ++kept;
            // Counts the kept pages up to the current one, which gives its number in the file:
            // with page 2 deleted and page 4 current, shown ends at 3. If those are all deleted,
            // the first kept page is taken.
            if (static_cast<int32_t>(i) < current || shown == 0) shown = kept;
        }
        if (i < doc.pagelist.rows.size()) {
            const std::u16string& caption = doc.pagelist.rows[i].caption;
            const std::u16string number = QString::number(i + 1).toStdU16String();
            // A matching ending is not enough: a caption ending in 12 also ends in 2, so a digit
            // before the match means another page.
            if (caption.size() < number.size() || caption.compare(caption.size() - number.size(), number.size(), number) != 0 ||
                (caption.size() > number.size() && std::iswdigit(caption[caption.size() - number.size() - 1])))
                differs = true;
        }
    }
    if (!differs) {
        form.pagesTab().Refill();
        form.bookmarksTab().Refill();
        return;
    }
    // The file holds what the document shows; reading it again loses nothing.
    if (!form.OpenFile(doc.opening.afilename)) return;
    if (shown >= 1 && static_cast<uint32_t>(shown) <= doc.pages.count) SetPage(doc, form.view(), shown);
}

}  // namespace halvora
