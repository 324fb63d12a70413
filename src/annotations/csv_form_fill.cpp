// CSV form filling: the line reader, the checks and the filling of the widgets.
#include "annotations/csv_form_fill.h"

#include "annotations/comment_links.h"
#include "foundation/ansi_code_page.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/page_first_use.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace halvora {

namespace {

constexpr size_t kMaxCsvBytes = size_t{64} << 20;

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
        } else if (c >= 0x80) {
            return false;
        }
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

bool Cp1252Defined(unsigned char b) { return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D; }

std::u16string Position(size_t i) { return FromUtf8(std::to_string(i + 1)); }

// The quoted form: texts between pairs of quotes, separators between them.
CsvLine QuotedValues(std::u16string_view line) {
    CsvLine out;
    size_t i = 0;
    while (i < line.size()) {
        const char16_t c = line[i];
        if (c == u';' || c == u',' || c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        if (c != u'"') {
            out.error = u"text outside double quotes after value " + Position(out.values.size() - (out.values.empty() ? 0 : 1)) +
                        u" (every value must stand in double quotes)";
            return out;
        }
        std::u16string value;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            if (line[i] != u'"') {
                value += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                value += u'"';
                ++i;
            } else {
                closed = true;
                ++i;
                break;
            }
        }
        if (!closed) {
            out.error = u"value " + Position(out.values.size()) + u" has no closing double quote";
            return out;
        }
        out.values.push_back(std::move(value));
    }
    return out;
}

CsvLine SplitValues(std::u16string_view line) {
    CsvLine out;
    size_t from = 0;
    while (true) {
        const size_t sep = line.find(u';', from);
        std::u16string value(line.substr(from, sep == std::u16string_view::npos ? sep : sep - from));
        if (value.find(u'"') != std::u16string::npos) {
            out.error = u"value " + Position(out.values.size()) +
                        u" holds a double quote (put every value of the line in double quotes)";
            return out;
        }
        out.values.push_back(std::move(value));
        if (sep == std::u16string_view::npos) break;
        from = sep + 1;
    }
    return out;
}

bool IsToggle(int32_t btn) { return btn == kCheckBox || btn == kRadioButton || btn == kRadioNoToggleOff; }

std::u16string Upper(std::u16string_view s) {
    std::u16string u(s);
    for (char16_t& c : u) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return u;
}

void Error(DocumentState& doc, const std::u16string& text) { doc.services().messages.show(MessageKind::Error, text); }

}  // namespace

CsvLine ReadCsvFirstLine(std::string_view bytes) {
    CsvLine out;
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        out.error = u"the file is UTF-16 text; save it as UTF-8 or Windows-1252";
        return out;
    }
    bool mark = bytes.starts_with("\xEF\xBB\xBF");
    if (mark) bytes.remove_prefix(3);
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (line.find('\0') != std::string_view::npos) {
        out.error = u"the first line holds NUL bytes (UTF-16 or binary data)";
        return out;
    }
    std::u16string text;
    if (mark || ValidUtf8(line)) {
        if (!ValidUtf8(line)) {
            out.error = u"the first line is not valid UTF-8 though the file starts with a UTF-8 mark";
            return out;
        }
        text = FromUtf8(line);
    } else {
        for (size_t i = 0; i < line.size(); ++i) {
            if (!Cp1252Defined(static_cast<unsigned char>(line[i]))) {
                out.error = u"byte " + Position(i) + u" of the first line is neither UTF-8 nor a Windows-1252 character";
                return out;
            }
        }
        text = AnsiToUnicode(line);
    }
    return !text.empty() && text[0] == u'"' ? QuotedValues(text) : SplitValues(text);
}

std::u16string UnescapeCsvValue(std::u16string_view value) {
    std::u16string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        const char16_t next = value[i + 1];
        if (next == u'r' || next == u'n') {
            out += next == u'r' ? u'\r' : u'\n';
            ++i;
        } else if (next != u'\\') {
            out += value[i];
        }
        // A backslash before a backslash is dropped; the second starts the next escape.
    }
    return out;
}

bool ImportCSVFile(DocumentState& doc, const std::string& fname) {
    EnsureAllPageAnnotations(doc);
    for (TPageRec& page : doc.pages) {
        for (TComment& c : page.comments) c.selected = false;
    }
    std::ifstream in(fname, std::ios::binary);
    if (!in) {
        Error(doc, doc.translation.LanguageMessage(123) + u" " + FromUtf8(fname));
        return false;
    }
    // Only the first line is used: read up to its end.
    std::string head;
    char buf[65536];
    while (in && head.size() < kMaxCsvBytes) {
        in.read(buf, sizeof buf);
        head.append(buf, static_cast<size_t>(in.gcount()));
        if (head.find_first_of("\r\n") != std::string::npos) break;
    }
    if (in.bad()) {
        Error(doc, doc.translation.LanguageMessage(123) + u" " + FromUtf8(fname));
        return false;
    }
    const CsvLine line = ReadCsvFirstLine(head);
    const std::u16string where = u"The CSV file " + FromUtf8(fname) + u" cannot fill the form: ";
    if (!line.error.empty()) {
        Error(doc, where + line.error + u".");
        return false;
    }
    // Check every value against its widget before anything changes.
    std::vector<CommentPos> widgets;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        if (doc.pages[p].deleted) continue;
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
            if (doc.pages[p].comments[k].kind == kAnnotWidget) widgets.push_back({p, k});
        }
    }
    if (line.values.size() > widgets.size()) {
        Error(doc, where + u"it holds " + FromUtf8(std::to_string(line.values.size())) + u" values, the form has " +
                       FromUtf8(std::to_string(widgets.size())) + u" fields.");
        return false;
    }
    const CommentLocator locator(doc);
    // The button kinds, found once: filling in changes values and states, not the field tree.
    std::vector<int32_t> kinds(line.values.size());
    std::optional<ListParents> parents;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const CommentPos at = widgets[i];
        if (i == 0 || widgets[i - 1].page != at.page) parents.emplace(doc.pages[at.page].comments);
        kinds[i] = GetBtnType(doc.pages[at.page].comments, *parents, at.index);
    }
    for (size_t i = 0; i < line.values.size(); ++i) {
        const CommentPos at = widgets[i];
        if (!IsToggle(kinds[i])) continue;
        const std::u16string v = Upper(line.values[i]);
        if (v != u"ON" && v != u"OFF" && !v.empty()) {
            Error(doc, where + u"value " + Position(i) + u" (\"" + line.values[i] + u"\") is for the check box or radio button \"" +
                           getCompleteCommentCaption(doc, locator, at) + u"\", which takes only ON, OFF or nothing.");
            return false;
        }
    }
    for (size_t i = 0; i < line.values.size(); ++i) {
        const CommentPos at = widgets[i];
        TComment& c = CommentAt(doc, at);
        const int32_t btn = kinds[i];
        if (IsToggle(btn)) {
            c.ischecked = Upper(line.values[i]) == u"ON";
            // One radio button of a group is on.
            if (c.ischecked && btn != kCheckBox) UncheckOptionssiblings(doc.pages[at.page].comments, at.index);
        } else {
            // The row's form of a list's several chosen values keeps them as the file has them.
            const std::u16string value = UnescapeCsvValue(line.values[i]);
            const auto chosen = ChosenValues(doc, locator, at);
            if (!chosen || value != JoinedChoices(*chosen)) SetCommentText(doc, at, value);
        }
        c.comchanged = true;
    }
    return true;
}

}  // namespace halvora
