// The commands of the text periphery: the text-block editor of the text-block tool, "Import text
// file...", the justifications and the merging of the Text menu, and "Count characters...".
#pragma once

#include "document/text_import.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class TEditBlockForm;
class TMainForm;

// The block text shown in the editor: its lines joined by line ends; on OK the edited text.
std::optional<std::u16string> RunEditBlockForm(TEditBlockForm& dialog, const std::vector<std::u16string>& lines);

// "Import text file...": the file, then the font; either cancelled: nothing happens.
struct ImportTextDialogs {
    std::function<std::optional<QString>()> file;
    std::function<std::optional<ImportFont>()> font;
};
// The dialogs the command shows: the text file and the installed fonts, the font stored as the
// add-text dialog would store it (embedded, Unicode as "Unicode encoding" was last left).
ImportTextDialogs StandardImportDialogs(TMainForm& form);
bool ImportTextActionExecute(TMainForm& form, const ImportTextDialogs& dialogs);

void ConnectTextPeriphery(TMainForm& form);

}  // namespace halvora
