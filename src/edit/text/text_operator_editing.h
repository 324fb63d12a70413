// Rewriting the strings of text runs in page content: a range of strings read into Unicode
// through the run's font, changed through the text dialogs (given here as functions), and
// written back encoded in the target font; and the "Font" command, which frames a run with a new
// text state and re-encodes its strings for the chosen font.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The mark between the strings of one text.
inline constexpr char16_t kStringMark = u'\u2194';

// The answers of the text dialogs; an empty optional is Cancel. Unset functions are Cancel.
struct TextDialogs {
    // "Change text": one text, strings separated by kStringMark.
    std::function<std::optional<std::u16string>(const std::u16string&)> changetext;
    // "Edit text": the changed text of every string ("Change content" confirms).
    std::function<std::optional<std::vector<std::u16string>>(const std::vector<std::u16string>&)> grid;
};

struct TextEditArgs {
    int32_t gfrom = 0, gtoo = 0;  // inclusive byte range of the current page's content
    int32_t fontnr = -1;          // the font the strings are written in now
    int32_t fontnr2 = -1;         // the font they are to be written in
    bool delit = false, zusammen = false, interpretnew = true, editall = false, nochange = false, gettext = false;
    // Search and replace runs: a range without strings is passed over silently.
    bool searchandreplace = false;
};

struct TextEditResult {
    bool written = false;
    std::u16string decodedtext;  // the collected text (with zusammen, its strings joined by the mark)
};

// One-byte fonts; two-byte and code-page fonts go to EditTextFromToDes when zusammen is set.
// Message 53 for undecoded content, message 59 when the range holds no string (unless nochange).
TextEditResult EditTextFromTo(DocumentState& doc, const TextEditArgs& a, const TextDialogs& dialogs);
TextEditResult EditTextFromToDes(DocumentState& doc, const TextEditArgs& a, const TextDialogs& dialogs);

// "Edit text...": every string of every run of the current page as raw codes in the grid,
// written back with literal-string escaping only.
bool EditTextsBtnClick(DocumentState& doc, const TextDialogs& dialogs);

// The values of the font dialog.
struct FontDialogValues {
    int32_t fontnr2 = -1;        // the chosen font
    std::string resname;         // its resource name on the page ("/Arial" when empty)
    uint32_t colour = 0;         // fill colour
    float angle = 0;             // degrees, counter-clockwise
    float sizepercent = 100;
    float skewx = 0, skewy = 0;  // SWink2Ed, SWinkEd in degrees
    float scale = 100, charspace = 0, wordspace = 0;
};

// "Font" of run t (a record of the current page): new text state around the run, its strings
// re-encoded for the chosen font, the page interpreted again. False when nothing changed.
bool EditTextFont(DocumentState& doc, const ttext& t, const FontDialogValues& v);

}  // namespace halvora
