// The main window's text and font dialogs, made once and kept for the run, and the commands
// that show them: "Change" of a text run, "Font" of its context menu, and the functions the
// page-view tools and later commands call for "Add text", "Add vector text", "Select font" and
// "Page numbers".
#pragma once

#include "edit/text/change_text_copy.h"
#include "edit/text/new_text.h"
#include "edit/text/text_dialog_values.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

struct TComment;
class TMainForm;
class TAddTextForm;
class TAddVectorTextForm;
class TFontForm;
class TPageNumbersForm;
class TSelectFontForm;
class TTextEditForm;

class TextDialogSet final : public QObject {
    Q_OBJECT
public:
    explicit TextDialogSet(TMainForm& form);

    TAddTextForm& addText();
    TFontForm& font();
    TSelectFontForm& selectFont();
    TAddVectorTextForm& vectorText();
    TPageNumbersForm& pageNumbers();
    TTextEditForm& changeText(ChangeTextKind kind);

    // What "Add text" keeps between its uses.
    AddTextDialogState addTextState;

private:
    TMainForm& form_;
    TAddTextForm* addText_ = nullptr;
    TFontForm* font_ = nullptr;
    TSelectFontForm* selectFont_ = nullptr;
    TAddVectorTextForm* vectorText_ = nullptr;
    TPageNumbersForm* pageNumbers_ = nullptr;
    TTextEditForm* changeText_[2] = {nullptr, nullptr};
};

// Creates the set on the window and connects "Change" (through the tool selection's answer) and
// the text context menu's "Font".
void ConnectTextDialogs(TMainForm& form);
TextDialogSet& FormTextDialogs(TMainForm& form);

// "Add text" at view point (x, y) of the current page, with its preview there. False when nothing
// was added.
bool AddTextAtViewPoint(TMainForm& form, int32_t x, int32_t y);
// "Font" of run objnr of the current page. False when nothing changed.
bool FontOfRun(TMainForm& form, int32_t objnr);
// The Change text dialog for run objnr (the one for two-byte fonts when its font has two-byte
// codes or a code page; without preview and glyph table when objnr names no run): the changed
// text, or nullopt on Cancel.
std::optional<std::u16string> ChangeTextOfRun(TMainForm& form, int32_t objnr, const std::u16string& text);
std::optional<AddVectorTextValues> AskVectorText(TMainForm& form);
std::optional<SelectFontValues> AskSelectFont(TMainForm& form, std::u16string_view current);
// The annotation panel's "Font..." for form field c: "Select font" with the field's font chosen
// when listed; on OK the field takes the chosen font (setfontforcom, fonttoset, a new
// fontnrtouse) and is marked changed. False on Cancel. The panel then restarts its commit timer,
// marks the document modified and repaints.
bool ChooseCommentFont(TMainForm& form, TComment& c);
std::optional<PageNumbersValues> AskPageNumbers(TMainForm& form, const std::vector<std::u16string>& fonts,
                                                int32_t selected, LengthUnit unit);

}  // namespace halvora
