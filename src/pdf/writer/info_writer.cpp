// The information dictionary of the save: the loaded entries the information page does not
// show, then the page's six texts as UTF-16 strings and its two dates.
#include "pdf/writer/info_writer.h"

#include "model/document_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "pdf/writer/save_in_progress.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace halvora {

namespace {

std::string PadTo(int32_t n, size_t width) {
    std::string text = std::to_string(n);
    while (text.size() < width) text.insert(text.begin(), '0');
    return text;
}

// "+hh" / "-hh" and "mm" of the zone: the sign is "+" only for a negative bias.
struct ZoneParts {
    char sign;
    std::string hh, mm;
};

ZoneParts Zone(int32_t bias) {
    return {bias < 0 ? '+' : '-', PadTo2Digits(std::abs(bias / 60)), PadTo2Digits(std::abs(bias % 60))};
}

bool ShownOnInformationPage(std::string_view key) {
    static constexpr std::array<std::string_view, 8> kKeys = {"/Producer", "/Author",  "/Creator",      "/Title",
                                                              "/Subject",  "/Keywords", "/CreationDate", "/ModDate"};
    for (const std::string_view k : kKeys) {
        if (k == key) return true;
    }
    return false;
}

std::string JoinTokens(const std::vector<std::string>& tokens) {
    std::string line;
    for (const std::string& t : tokens) {
        if (!line.empty()) line += ' ';
        line += t;
    }
    return line;
}

void WriteTextEntry(SaveInProgress& save, std::u16string_view key, std::u16string_view text) {
    save.WritePDFLine(std::u16string(key) + u" (" + EncodePDFStringUTF16OctalW(text) + u")");
}

}  // namespace

std::string PadTo4Digits(int32_t n) { return PadTo(n, 4); }
std::string PadTo2Digits(int32_t n) { return PadTo(n, 2); }

std::string XMPDateText(const TInfoDate& d, const TInfoTime& t, int32_t bias) {
    const ZoneParts z = Zone(bias);
    return PadTo4Digits(d.year) + "-" + PadTo2Digits(d.month) + "-" + PadTo2Digits(d.day) + "T" + PadTo2Digits(t.hour) +
           ":" + PadTo2Digits(t.minute) + ":" + PadTo2Digits(t.second) + z.sign + z.hh + ":" + z.mm;
}

std::string PDFDateText(const TInfoDate& d, const TInfoTime& t, int32_t bias) {
    const ZoneParts z = Zone(bias);
    return "D:" + PadTo4Digits(d.year) + PadTo2Digits(d.month) + PadTo2Digits(d.day) + PadTo2Digits(t.hour) +
           PadTo2Digits(t.minute) + PadTo2Digits(t.second) + z.sign + z.hh + "'" + z.mm + "'";
}

namespace {

// The zone of a PDF date as a bias (minutes to add to local time for universal time): "Z", or
// a sign with hours and optional minutes ("+02'00'", "-0530"); nothing where the date has none.
std::optional<int32_t> ZoneBiasOf(const std::string& literal) {
    const std::string text = UnwrapLiteralString(literal);
    constexpr size_t kZoneAt = 2 + 14;  // "D:" and YYYYMMDDHHmmSS
    if (text.size() <= kZoneAt) return std::nullopt;
    const char sign = text[kZoneAt];
    if (sign == 'Z') return 0;
    if (sign != '+' && sign != '-') return std::nullopt;
    int32_t parts[2] = {0, 0};  // hours, then minutes, which may be left out
    size_t at = kZoneAt + 1;
    for (size_t i = 0; i < 2; ++i) {
        while (at < text.size() && text[at] == '\'') ++at;
        const bool twodigits = at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
                               std::isdigit(static_cast<unsigned char>(text[at + 1]));
        if (!twodigits) {
            if (i == 0) return std::nullopt;
            break;
        }
        parts[i] = (text[at] - '0') * 10 + (text[at + 1] - '0');
        at += 2;
    }
    if (parts[0] > 23 || parts[1] > 59) return std::nullopt;
    const int32_t minutes = parts[0] * 60 + parts[1];
    return sign == '+' ? -minutes : minutes;
}

}  // namespace

int32_t DateBias(const DocumentInfoState& info, std::string_view key, const TInfoDate& date, const TInfoTime& time,
                 int32_t fallback) {
    for (const TDirEntry& e : info.infodir) {
        if (e.tokens.size() < 2 || e.tokens[0] != key) continue;
        const TInfoDateTime loaded = ParseInfoDate(e.tokens[1]);
        if (!loaded.hasdate || !loaded.hastime || !(loaded.date == date) || !(loaded.time == time)) return fallback;
        return ZoneBiasOf(e.tokens[1]).value_or(fallback);
    }
    return fallback;
}

bool InfoDictionaryWrittenAnew(const DocumentState& doc) {
    // Only a number inside the loaded table: the trailer keeps naming it, and the table covers it.
    return doc.xref.infosetted && doc.xref.infoobj > 0 && doc.xref.infoobj < doc.xref.aobs();
}

void WriteInfoDictionary(DocumentState& doc, SaveInProgress& save) {
    if (!InfoDictionaryWrittenAnew(doc)) return;
    const DocumentInfoState& info = doc.info;
    const int32_t bias = doc.program.timezone.Bias;
    // The table writer makes the entry from the noted position.
    save.infopos = save.Position();
    save.WritePDFLine(std::to_string(doc.xref.infoobj) + " " + std::to_string(doc.xref.infogen) + " obj");
    save.WritePDFLine("<<");
    for (const TDirEntry& e : info.infodir) {
        if (e.tokens.empty() || ShownOnInformationPage(e.tokens[0])) continue;
        save.WritePDFLine(JoinTokens(e.tokens));
    }
    WriteTextEntry(save, u"/Producer", info.producer);
    WriteTextEntry(save, u"/Creator", info.creator);
    WriteTextEntry(save, u"/Author", info.author);
    WriteTextEntry(save, u"/Title", info.title);
    WriteTextEntry(save, u"/Subject", info.subject);
    WriteTextEntry(save, u"/Keywords", info.keywords);
    const int32_t creationbias = DateBias(info, "/CreationDate", info.creationdate, info.creationtime, bias);
    const int32_t modbias = DateBias(info, "/ModDate", info.moddate, info.modtime, bias);
    save.WritePDFLine("/CreationDate (" + PDFDateText(info.creationdate, info.creationtime, creationbias) + ")");
    save.WritePDFLine("/ModDate (" + PDFDateText(info.moddate, info.modtime, modbias) + ")");
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

}  // namespace halvora
