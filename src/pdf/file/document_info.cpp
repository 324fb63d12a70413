// Reading the document information dictionary into the information page's values.
#include "pdf/file/document_info.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <ctime>

namespace halvora {

namespace {

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool DateExists(int32_t y, int32_t m, int32_t d) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const int32_t days = kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
    return d <= days;
}

bool TimeExists(int32_t h, int32_t m, int32_t s) { return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60; }

// Takes the first n characters of text as a decimal number and removes them.
bool TakeNumber(std::string& text, size_t n, int32_t& value) {
    if (text.size() < n) return false;
    const bool ok = TokenToInt(std::string_view(text).substr(0, n), value);
    text.erase(0, n);
    return ok;
}

void SetText(std::u16string& field, const TDirEntry& e) { field = InterPretString(e.tokens[1]); }

void SetDate(TInfoDate& date, TInfoTime& time, const TDirEntry& e) {
    const TInfoDateTime v = ParseInfoDate(e.tokens[1]);
    if (v.hasdate) date = v.date;
    if (v.hastime) time = v.time;
}

void VisitInfoEntry(DocumentInfoState& info, const TDirEntry& e) {
    if (e.tokens.size() < 2) return;
    const std::string& key = e.tokens[0];
    if (key == "/Producer") SetText(info.producer, e);
    if (key == "/Creator") SetText(info.creator, e);
    if (key == "/Author") SetText(info.author, e);
    if (key == "/Title") SetText(info.title, e);
    if (key == "/Subject") SetText(info.subject, e);
    if (key == "/Keywords") SetText(info.keywords, e);
    if (key == "/CreationDate") SetDate(info.creationdate, info.creationtime, e);
    if (key == "/ModDate") SetDate(info.moddate, info.modtime, e);
}

}  // namespace

TInfoDateTime ParseInfoDate(const std::string& token) {
    TInfoDateTime result;
    std::string text = UnwrapLiteralString(token);
    if (text.size() < 3 || text[0] != 'D' || text[1] != ':') return result;
    text.erase(0, 2);
    int32_t v[6] = {};
    if (!TakeNumber(text, 4, v[0])) return result;
    for (int i = 1; i < 6; ++i) {
        if (!TakeNumber(text, 2, v[i])) return result;
    }
    if (!DateExists(v[0], v[1], v[2])) return result;
    result.hasdate = true;
    result.date = TInfoDate{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2])};
    if (!TimeExists(v[3], v[4], v[5])) return result;
    result.hastime = true;
    result.time = TInfoTime{uint16_t(v[3]), uint16_t(v[4]), uint16_t(v[5])};
    return result;
}

void ResetDocumentInfo(DocumentState& doc, const TInfoDate& nowdate, const TInfoTime& nowtime) {
    DocumentInfoState& info = doc.info;
    info.producer.clear();
    info.creator.clear();
    info.author.clear();
    info.title.clear();
    info.subject.clear();
    info.keywords.clear();
    info.creationdate = info.moddate = nowdate;
    info.creationtime = info.modtime = nowtime;
    info.infodir.Clear();
}

void ResetDocumentInfo(DocumentState& doc) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second reads as the 59th: the time value has no 60th second.
    const TInfoDate date{uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1), uint16_t(local.tm_mday)};
    const TInfoTime time{uint16_t(local.tm_hour), uint16_t(local.tm_min), uint16_t(std::min(local.tm_sec, 59))};
    ResetDocumentInfo(doc, date, time);
}

void ReadDocumentInfo(DocumentState& doc) {
    ParsedObjectStack& ps = doc.parse;
    // Only this dictionary's entries are kept.
    ps.FreeParsedObject();
    const bool erbefore = ps.er;
    ps.ParseDictionary(doc.fb);
    if (!erbefore && ps.er) ps.er = false;
    for (const TDirEntry& e : ps.dirs) VisitInfoEntry(doc.info, e);

    // The entries stay with the document; the parse goes on with a fresh, empty list.
    doc.info.infodir = std::move(ps.dirs);
    doc.info.infodir.SetOwnerCursor(&doc.info.ainfodir);
    doc.info.ainfodir = nullptr;
    ps.dirs.Clear();
    ps.adir = nullptr;
}

}  // namespace halvora
