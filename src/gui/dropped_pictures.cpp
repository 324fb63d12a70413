// Placing dropped pictures on the current page.
#include "gui/dropped_pictures.h"

#include "app/new_picture.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "foundation/utf.h"
#include "gui/add_picture_dialog.h"
#include "gui/creation_tools.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "platform/dib/dib_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace halvora {

namespace {

// The current page's zoom, screen resolution and height in view pixels.
std::optional<DropView> CurrentPageView(TMainForm& form, int32_t page) {
    // Locates the page's corner in the view and takes the press values at that point. Gives
    // nullopt when the corner cannot be located or the values belong to another page.
    PageViewTools& tools = form.pageTools();
    const std::optional<QPoint> corner = tools.BoxPointOf(page, 0, 0);
    if (!corner) return std::nullopt;
    const std::optional<PressValues> v = tools.PressAt(*corner, Qt::NoButton, Qt::NoModifier);
    if (!v || v->page != page) return std::nullopt;
    const TPageRec& rec = form.doc().pages[static_cast<size_t>(page - 1)];
    DropView view;
    view.zoom = v->z;
    view.dpi = v->s;
    view.pageheight = v->H;
    view.rotate = rec.rotate;
    view.pagebox = rec.pagebox;
    return view;
}

}  // namespace

void PlaceDroppedPictures(TMainForm& form, const std::vector<DroppedPicture>& pictures) {
    DocumentState& doc = form.doc();
    const int32_t page = CurrentPageNumber(doc);
    // Pages count from 1. The test for page < 1 comes before the cast, which would turn a negative
    // number into a large one.
    if (pictures.empty() || page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return;
    const std::optional<DropView> view = CurrentPageView(form, page);
    if (!view) return;
    TAddPicForm& dialog = FormCreationTools(form).AddPictureDialog();
    bool placed = false;
    for (const DroppedPicture& picture : pictures) {
        dib bitmap;
        // Read again from the file, as SortDroppedFiles kept only its name, size and step.
        OpenDib(bitmap, picture.file, kOpenByContent);
        if (!bitmap.poi) continue;
        const DroppedPicturePlace place = PlaceDroppedPicture(picture.n, *view, DibWidth(bitmap), DibHeight(bitmap),
                                                              dialog.SverHCheck->isChecked());
        dialog.WinkelEd->setValue(place.angle);
        // The result is the index of the new entry in doc.pictures.bilder. The bitmap is released
        // before the failure test, so both outcomes free it.
        const std::optional<uint32_t> added = AddNewDIBPicNow(doc, bitmap, false, 0, 0, doc.opening.afilename);
        deldib(bitmap);
        if (!added) continue;
        dialog.FillPictureList();
        // Selects the last entry of the refilled list; an empty list has none to select.
        if (dialog.ComboBox1->count() > 0) dialog.ComboBox1->setCurrentIndex(dialog.ComboBox1->count() - 1);
        dialog.AddToAllPagesCheck->setChecked(false);
        NewPicture np;
        np.picleft = place.picleft;
        np.picright = place.picright;
        np.pictop = place.pictop;
        np.picbottom = place.picbottom;
        np.name = Utf16ToLatin1(doc.pictures.bilder[*added].toincludename);
        np.angledeg = static_cast<float>(place.angle);
        np.inback = dialog.PasteinBackCheck->isChecked();
        // AddNewPic stands left of || so that it runs for each picture; the other way round, the
        // first success would skip the rest.
        placed = AddNewPic(doc, np) || placed;
    }
    // One refresh after the loop covers the whole drop, and a drop that placed nothing does not
    // mark the document as modified.
    if (placed) {
        SetStateToModified(doc);
        form.pageTools().ContentChanged();
    }
}

}  // namespace halvora
