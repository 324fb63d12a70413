// The document's scripts and embedded files as the "JavaScript..." and "Embedded files..."
// dialogs edit them: the rows they list, the scripts they build, adding, editing, deleting and
// saving entries. Every change marks the document modified, so closing asks before dropping it.
#pragma once

#include "pdf/file/name_tree.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

enum class NamedList { Scripts, EmbeddedFiles };

TDynaArray<TNamedStream>& EntriesOf(DocumentState& doc, NamedList list);

// One row of a dialog's list: the entry it shows (index into the list), its name, its size in
// bytes and whether it is marked deleted.
struct NamedEntryRow {
    size_t entry = 0;
    std::u16string name;
    uint64_t size = 0;
    bool deleted = false;
    friend bool operator==(const NamedEntryRow&, const NamedEntryRow&) = default;
};
// The entries that are new or were read from the file, in list order.
std::vector<NamedEntryRow> ListedEntries(DocumentState& doc, NamedList list);

// The bytes an entry holds: a file's contents, or a script as the document stores it.
std::string EntryBytes(NamedList list, const TNamedStream& entry);

// A script's text for editing, and the edited text put back.
std::u16string ScriptText(const TNamedStream& script);
void SetScriptText(DocumentState& doc, size_t entry, std::u16string_view text);

// A new script (data: its text) or embedded file (data: its bytes) appended to the list.
TNamedStream& AddScript(DocumentState& doc, std::u16string name, std::u16string_view text);
TNamedStream& AddEmbeddedFile(DocumentState& doc, std::u16string name, std::string_view bytes);
void SetDeleted(DocumentState& doc, NamedList list, size_t entry, bool deleted);

// A script file's text: UTF-8 when the bytes are UTF-8 (a leading byte-order mark dropped),
// else the Windows code page.
std::u16string ScriptFileText(std::string_view bytes);
// The whole of a file; none when it cannot be read.
std::optional<std::string> ReadEntryFile(const std::filesystem::path& file);

// The file name part of a path as the name of a new entry.
std::u16string EntryNameOf(const std::filesystem::path& file);
// Adds the script file under its file name (the command line's JAVASCRIPT form); false, with
// nothing added, when it cannot be read.
bool AddJavaScript(DocumentState& doc, const std::filesystem::path& file);

// The message of "Display message when opening the pdf file...": the lines joined with the two
// characters "\n"; inside the lines backslashes, quotes, CR, LF and the Unicode line and
// paragraph separators are escaped, so no text typed can end the script's string.
std::u16string MessageText(const std::vector<std::u16string>& lines);
// this.app.alert("message",3,0);
std::u16string AlertScript(std::u16string_view message);
// The date as the script compares it, "March 3, 2025".
std::u16string ExpirationDateText(int32_t year, int32_t month, int32_t day);
// Alerts and closes the document after the date.
std::u16string ExpirationScript(int32_t year, int32_t month, int32_t day, std::u16string_view message);

// "Save file...": the name proposed (without any folder part, never "." or ".."), the extension
// (".js" for a script, the file's own for an embedded file) and the filter "*.ext|*.ext".
std::u16string ProposedSaveName(std::u16string_view name);
std::u16string SaveExtension(NamedList list, std::u16string_view name);
std::u16string SaveFilter(std::u16string_view extension);
// Writes the entry's bytes unchanged; false when the file cannot be created or written.
bool SaveEntry(NamedList list, const TNamedStream& entry, const std::filesystem::path& file);

}  // namespace halvora
