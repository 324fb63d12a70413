// Document scripts and embedded files as the dialogs edit them.
#include "app/dialogs/document_scripts.h"

#include "foundation/ansi_code_page.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/name_trees_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace halvora {

namespace {

std::string_view DataOf(const TNamedStream& s) {
    const size_t len = std::min(s.data.size(), static_cast<size_t>(std::max(s.datalen, 0)));
    return {reinterpret_cast<const char*>(s.data.data()), len};
}

void SetData(TNamedStream& s, std::string_view bytes) {
    s.data.assign(bytes.begin(), bytes.end());
    s.datalen = static_cast<int32_t>(bytes.size());
}

// Text the editor adds is kept as UTF-16 units, low byte first, with a zero terminator.
std::string Utf16LE(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    out += std::string(2, '\0');
    return out;
}

TNamedStream& Append(DocumentState& doc, NamedList list, std::u16string name, std::string_view data) {
    TNamedStream& s = *EntriesOf(doc, list).Add();
    s.name = std::move(name);
    SetData(s, data);
    s.isnew = true;
    SetStateToModified(doc);
    return s;
}

constexpr std::array<std::u16string_view, 12> kMonths = {u"January", u"February", u"March",     u"April",
                                                         u"May",     u"June",     u"July",      u"August",
                                                         u"September", u"October", u"November", u"December"};

std::u16string Number(int32_t n) { return FromUtf8(std::to_string(n)); }

}  // namespace

TDynaArray<TNamedStream>& EntriesOf(DocumentState& doc, NamedList list) {
    return list == NamedList::Scripts ? doc.nametrees.java : doc.nametrees.EmbeddedFiles;
}

std::vector<NamedEntryRow> ListedEntries(DocumentState& doc, NamedList list) {
    std::vector<NamedEntryRow> rows;
    const TDynaArray<TNamedStream>& entries = EntriesOf(doc, list);
    for (size_t i = 0; i < entries.count; ++i) {
        const TNamedStream& s = entries[i];
        if (!s.isnew && !s.loaded) continue;
        rows.push_back({i, s.name, EntryBytes(list, s).size(), s.deleted});
    }
    return rows;
}

std::string EntryBytes(NamedList list, const TNamedStream& entry) {
    return list == NamedList::Scripts ? ScriptStreamBytes(entry) : std::string(DataOf(entry));
}

std::u16string ScriptText(const TNamedStream& script) {
    const std::string bytes = ScriptStreamBytes(script);
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]));
        }
        return text;
    }
    return AnsiToUnicode(bytes);
}

void SetScriptText(DocumentState& doc, size_t entry, std::u16string_view text) {
    if (entry >= doc.nametrees.java.count) return;
    TNamedStream& s = doc.nametrees.java[entry];
    if (s.hasstream && !s.isnew) {
        // A script read from a stream is written back as the bytes it holds.
        TNamedStream edited;
        SetData(edited, Utf16LE(text));
        SetData(s, ScriptStreamBytes(edited));
        s.filters.clear();
        s.hasfilters = false;
    } else {
        SetData(s, Utf16LE(text));
    }
    SetStateToModified(doc);
}

TNamedStream& AddScript(DocumentState& doc, std::u16string name, std::u16string_view text) {
    return Append(doc, NamedList::Scripts, std::move(name), Utf16LE(text));
}

TNamedStream& AddEmbeddedFile(DocumentState& doc, std::u16string name, std::string_view bytes) {
    return Append(doc, NamedList::EmbeddedFiles, std::move(name), bytes);
}

void SetDeleted(DocumentState& doc, NamedList list, size_t entry, bool deleted) {
    TDynaArray<TNamedStream>& entries = EntriesOf(doc, list);
    if (entry >= entries.count || entries[entry].deleted == deleted) return;
    entries[entry].deleted = deleted;
    SetStateToModified(doc);
}

std::u16string ScriptFileText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::u16string text = FromUtf8(bytes);
    if (ToUtf8(text) == bytes) return text;
    return AnsiToUnicode(bytes);
}

std::optional<std::string> ReadEntryFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::u16string EntryNameOf(const std::filesystem::path& file) { return FromUtf8(file.filename().string()); }

bool AddJavaScript(DocumentState& doc, const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadEntryFile(file);
    if (!bytes) return false;
    AddScript(doc, EntryNameOf(file), ScriptFileText(*bytes));
    return true;
}

std::u16string MessageText(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += u"\\n";
        // The backslash first, so the escapes added after it stay single.
        for (const char16_t c : lines[i]) {
            switch (c) {
                case u'\\': text += u"\\\\"; break;
                case u'"': text += u"\\\""; break;
                case u'\r': text += u"\\r"; break;
                case u'\n': text += u"\\n"; break;
                case u'\u2028': text += u"\\u2028"; break;
                case u'\u2029': text += u"\\u2029"; break;
                default: text += c;
            }
        }
    }
    return text;
}

std::u16string AlertScript(std::u16string_view message) {
    return u"this.app.alert(\"" + std::u16string(message) + u"\",3,0);";
}

std::u16string ExpirationDateText(int32_t year, int32_t month, int32_t day) {
    const std::u16string_view name = month >= 1 && month <= 12 ? kMonths[static_cast<size_t>(month - 1)] : u"";
    return std::u16string(name) + u" " + Number(day) + u", " + Number(year);
}

std::u16string ExpirationScript(int32_t year, int32_t month, int32_t day, std::u16string_view message) {
    return u"if (new Date()>new Date(\"" + ExpirationDateText(year, month, day) + u"\")) {\r\n" + AlertScript(message) +
           u"\r\nthis.closeDoc();\r\n}";
}

std::u16string ProposedSaveName(std::u16string_view name) {
    const size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
    if (name == u"." || name == u"..") return {};
    return std::u16string(name);
}

std::u16string SaveExtension(NamedList list, std::u16string_view name) {
    if (list == NamedList::Scripts) return u".js";
    const std::u16string base = ProposedSaveName(name);
    const size_t dot = base.find_last_of(u'.');
    if (dot == std::u16string::npos || dot == 0) return {};
    return base.substr(dot);
}

std::u16string SaveFilter(std::u16string_view extension) {
    return u"*" + std::u16string(extension) + u"|*" + std::u16string(extension);
}

bool SaveEntry(NamedList list, const TNamedStream& entry, const std::filesystem::path& file) {
    return WriteFileAtomically(file, EntryBytes(list, entry));
}

}  // namespace halvora
