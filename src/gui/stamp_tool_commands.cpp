/*
 * Turns a press on a page into a stamp. StampToolClick picks the tool or the menu's active stamp
 * and hands over to the text, picture or accounting path, each of which adds content through its
 * own helper. When one press covers every page, the calls must come in page order from 1, because
 * the first page's answer is kept in members for the later ones. Picture stamps also share state
 * with StampsMenu: its lasttimestampisok flag and stampPicture_ together decide whether the
 * picture already in the document is used again.
 */
#include "gui/stamp_tool_commands.h"

#include "app/new_picture.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/stamp_tools.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "gui/palette_panel.h"
#include "gui/preset_text.h"
#include "gui/small_value_dialogs.h"
#include "gui/stamps_menu.h"
#include "gui/text_dialog_commands.h"
#include "gui/text_dialog_parts.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QTime>

namespace halvora {

StampToolCommands::StampToolCommands(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("StampToolCommands");
}

// A press that stamps every page visits the pages from the first: the later ones reuse what the
// first one asked.
bool StampToolCommands::AllPagesFollowing(const PressValues& p) const {
    // A missing action counts as unchecked. Page 1 gives false even when the box is checked, and
    // that is what makes a new press ask again.
    const QAction* all = form_.action("AddStampToAllPagesCheck");
    return all && all->isChecked() && p.page > 1;
}

// The first page empties allpagesText_ and passes its address on to be filled by the dialog's
// answer; pages 2 and up find it filled and reuse it. If it is still empty there, they return
// without asking.
void StampToolCommands::TextStamp(const PressValues& p, const QString& text, std::optional<double> angle,
                                  std::optional<int32_t> size, std::optional<uint32_t> colour) {
    if (!AllPagesFollowing(p)) {
        allpagesText_.reset();
    } else if (!allpagesText_) {
        return;  // the first page's dialog was cancelled
    }
    PresetText preset;
    preset.text = text;
    preset.angle = angle;
    preset.size = size;
    preset.colour = colour;
    AddPresetText(form_, p.X, p.Y, preset, &allpagesText_);
}

void StampToolCommands::PictureStamp(const PressValues& p, size_t index) {
    DocumentState& doc = form_.doc();
    auto* menu = form_.findChild<StampsMenu*>();
    // Checks the index before the reference below is taken, and leaves the document untouched when
    // the page cannot be edited.
    if (!menu || index >= menu->store().stamps.size() || !PageToEdit(doc, p.page)) return;
    const TStamp& stamp = menu->store().stamps[index];
    // The stamp's picture is added to the document once; later presses place it again.
    if (!menu->lasttimestampisok || stampPicture_ < 0 || static_cast<uint32_t>(stampPicture_) >= doc.pictures.bilder.count) {
        // A negative tolerance is raised to 0 before the cast, since -1 would become 4294967295 as
        // an unsigned number.
        const std::optional<uint32_t> added = AddNewDIBPicNow(doc, stamp.picture, stamp.transparent,
                                                              SwapRedBlue(stamp.transparentcolour),
                                                              static_cast<uint32_t>(std::max(stamp.tolerance, 0)), "Stamp");
        // On failure neither the index nor the flag is changed, so the next press tries to add the
        // picture again.
        if (!added) return;
        stampPicture_ = static_cast<int32_t>(*added);
        menu->lasttimestampisok = true;
    }
    const double k = p.k();
    // The view counts Y downwards from the top, the page upwards from the bottom. With H = 800,
    // the top row 0 becomes 799 and the bottom row 799 becomes 0, before scaling by k.
    const StampRect r = PictureStampRect(static_cast<float>(p.X * k), static_cast<float>((p.H - 1 - p.Y) * k),
                                         stamp.width, stamp.height);
    const TPageRec& page = doc.pages[static_cast<size_t>(p.page - 1)];
    NewPicture np;
    // The rectangle is relative to the page box, whose corner need not be at 0: with x1 = 20, a
    // left edge of 100 becomes 120.
    np.picleft = r.left + page.pagebox.x1;
    np.picright = r.right + page.pagebox.x1;
    np.picbottom = r.bottom + page.pagebox.y1;
    np.pictop = r.top + page.pagebox.y1;
    // Brings the page's rotation into -180 to 180: 270 becomes -90, -270 becomes 90 and 450
    // becomes 90.
    int32_t angle = page.rotate % 360;
    if (angle > 180) angle -= 360;
    if (angle < -180) angle += 360;
    np.angledeg = static_cast<float>(angle);
    // The name is stored in 16-bit units but wanted in bytes, so the low byte of each is taken.
    for (const char16_t c : doc.pictures.bilder[static_cast<size_t>(stampPicture_)].toincludename) {
        np.name += static_cast<char>(c & 0xFF);
    }
    if (AddNewPic(doc, np)) {
        SetStateToModified(doc);
        form_.pageTools().ContentChanged();
    }
}

// Ends in one of three ways: a later page reuses the confirmed values, a later page without them
// is skipped, and any other press asks. The dialog starts with what was last confirmed, because
// last refers to the member accounting_.
void StampToolCommands::AccountingStamp(const PressValues& p) {
    DocumentState& doc = form_.doc();
    AccountingRecordValues& last = accounting_;
    std::optional<AccountingRecordValues> v;
    if (AllPagesFollowing(p) && allpagesAccounting_) {
        // Later pages get the header rows and the ruling lines only.
        v = last;
        // Only the copy is cleared, so the next dialog still offers the full entries. The rows are
        // blanked rather than removed, which keeps their number for the layout.
        v->documentnumber.clear();
        for (AccountingRow& r : v->rows) r = AccountingRow{};
    } else if (AllPagesFollowing(p)) {
        return;  // the first page's dialog was cancelled
    } else {
        v = AskAccountingRecord(&form_, last);
        // Cancel records false here, which makes the following pages return, and leaves
        // accounting_ as it was.
        allpagesAccounting_ = v.has_value();
        if (!v) return;
        last = *v;
    }
    AccountingCaptions c;
    c.documentno = doc.translation.LanguageMessage(146);
    c.creditdebit = doc.translation.LanguageMessage(147);
    c.account = doc.translation.LanguageMessage(148);
    c.amount = doc.translation.LanguageMessage(143);
    c.credit = doc.translation.LanguageMessage(144);
    c.debit = doc.translation.LanguageMessage(145);
    const double k = p.k();
    const AccountingLayout layout = AccountingStampLayout(static_cast<float>(p.X * k), static_cast<float>(p.Y * k), *v, c);
    NewTextValues text;
    const std::vector<FontBoxItem> fonts = PageFontItems(doc, p.page);
    // The page's last font is the fallback and -1 means it has none. A font whose text equals the
    // chosen one replaces it; with several matches the last wins.
    text.fontnr = fonts.empty() ? -1 : fonts.back().fontnr;
    for (const FontBoxItem& f : fonts) {
        if (!v->font.empty() && f.Text() == v->font) text.fontnr = f.fontnr;
    }
    text.size = static_cast<float>(v->fontsize);
    text.fillcolour = SwapRedBlue(v->colour);
    ShapeLineStyle style;
    style.width = static_cast<float>(form_.palettePanel().lineWidth());
    if (AddAccountingStamp(doc, layout, text, style)) {
        SetStateToModified(doc);
        form_.pageTools().ContentChanged();
    }
}

void StampToolCommands::StampToolClick(const PressValues& p) {
    DocumentState& doc = form_.doc();
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc.pages.count) return;
    const ToolModel& t = form_.pageTools().gestures().tools;
    // A preset value of today replaces the system date, which gives repeatable results.
    const QString date = today.isEmpty() ? QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) : today;
    // The fixed tools are tested before the menu's stamp, since aselstamp can still hold an
    // earlier choice while one of them is in use.
    if (t.Is("AccountingStamp")) return AccountingStamp(p);
    if (t.Is("DateStampAction")) return TextStamp(p, date, {}, {}, {});
    if (t.Is("DateTimeStamp")) return TextStamp(p, date + " " + QTime::currentTime().toString("hh:mm"), {}, {}, {});
    auto* menu = form_.findChild<StampsMenu*>();
    if (!menu || menu->aselstamp < 0 || static_cast<size_t>(menu->aselstamp) >= menu->store().stamps.size()) return;
    const auto index = static_cast<size_t>(menu->aselstamp);
    const TStamp& stamp = menu->store().stamps[index];
    if (stamp.istextstamp) {
        const std::u16string text = WithDate(stamp.text, date.toStdU16String(), stamp.adddate);
        return TextStamp(p, QString::fromStdU16String(text), stamp.angle, static_cast<int32_t>(stamp.fontsize),
                         stamp.textcolour);
    }
    const QAction* all = form_.action("AddStampToAllPagesCheck");
    // With the menu's box checked, the press already arrives once for each page. Looping here as
    // well would put 5 stamps on each page of a 5-page document, 25 in all.
    if (stamp.allpages && !(all && all->isChecked())) {
        // A picture stamp made for all pages goes on every page at this place.
        const double current = doc.view.pageed;
        for (uint32_t n = 1; n <= doc.pages.count; ++n) {
            PressValues on = p;
            on.page = static_cast<int32_t>(n);
            // AddNewPic is given no page number, so the edited page is moved along with the loop
            // and put back afterwards. The first pass adds the picture and the others find it
            // through stampPicture_.
            doc.view.pageed = on.page;
            PictureStamp(on, index);
        }
        doc.view.pageed = current;
        return;
    }
    PictureStamp(p, index);
}

}  // namespace halvora
