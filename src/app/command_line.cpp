// Reading the command-line forms from the parameters.
#include "app/command_line.h"

#include <charconv>
#include <system_error>

namespace halvora {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The extension after the last '.' of the last path element, upper-cased, with its '.'.
std::string UpperExtension(std::string_view name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return Upper(name.substr(dot));
}

bool IsPdf(std::string_view name) { return UpperExtension(name) == ".PDF"; }

struct Params {
    const std::vector<std::string>& p;
    size_t N() const { return p.size(); }
    // P(i) with i from 1; empty beyond the end.
    const std::string& P(size_t i) const {
        static const std::string none;
        return i >= 1 && i <= p.size() ? p[i - 1] : none;
    }
    bool Keyword(size_t i, std::string_view word) const { return i <= p.size() && Upper(P(i)) == word; }
};

// Keyword forms: P1 the keyword, P2 the PDF file, at least `needed` parameters.
struct KeywordForm {
    std::string_view keyword;
    CommandForm form;
    size_t needed;
};

constexpr KeywordForm kKeywordForms[] = {
    {"ROTATE", CommandForm::Rotate, 2},           {"PDFA1", CommandForm::PDFA1, 3},
    {"JAVASCRIPT", CommandForm::JavaScript, 3},   {"WRITEALLPICS", CommandForm::WriteAllPics, 3},
    {"READALLPICS", CommandForm::ReadAllPics, 3}, {"SHRINK", CommandForm::Shrink, 3},
    {"PRINT", CommandForm::Print, 2},             {"PRINTTO", CommandForm::PrintTo, 2},
    {"DECRYPT", CommandForm::Decrypt, 2},
};

void ReadFormDetails(const Params& a, CommandLine& cmd) {
    switch (cmd.form) {
        case CommandForm::PDFA1:
        case CommandForm::JavaScript:
        case CommandForm::WriteAllPics:
        case CommandForm::ReadAllPics:
            cmd.target = a.P(3);
            break;
        case CommandForm::Shrink:
            cmd.target = a.P(3);
            if (a.N() >= 4) cmd.Jpeg2000ED = ParseIntegerParameter(a.P(4));
            if (a.N() >= 5) cmd.ReduceResEd = ParseIntegerParameter(a.P(5));
            break;
        case CommandForm::PrintTo:
            for (size_t i = 3; i <= a.N() && i <= 5; ++i) cmd.printer.push_back(a.P(i));
            break;
        default:
            break;
    }
}

ReplaceWhere WhereFrom(const Params& a) {
    if (a.N() < 6) return ReplaceWhere::SourceCode;
    const std::string where = Upper(a.P(6));
    if (where == "INTEXT") return ReplaceWhere::Text;
    if (where == "INTEXTFLOW") return ReplaceWhere::TextFlow;
    if (where == "INFORMFIELDS") return ReplaceWhere::FormFields;
    return ReplaceWhere::SourceCode;
}

}  // namespace

bool CommandLine::EndsProgram() const {
    if (replace) return true;
    return form != CommandForm::None && form != CommandForm::Open && form != CommandForm::Viewer;
}

std::optional<int32_t> ParseIntegerParameter(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string CompleteInputName(const std::string& name, const std::filesystem::path& progpath) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    const std::filesystem::path inprogram = progpath / name;
    std::error_code error;
    return std::filesystem::exists(inprogram, error) ? inprogram.string() : name;
}

CommandLine ParseCommandLine(const std::vector<std::string>& params, const std::filesystem::path& progpath) {
    const Params a{params};
    CommandLine cmd;
    if (a.N() >= 1 && IsPdf(a.P(1))) {
        const std::string second = a.N() >= 2 ? UpperExtension(a.P(2)) : std::string();
        cmd.form = second == ".DXF" ? CommandForm::ExportDXF
                 : second == ".CSV" ? CommandForm::ImportCSV
                                    : CommandForm::Open;
        cmd.input = CompleteInputName(a.P(1), progpath);
        if (cmd.form == CommandForm::ExportDXF) cmd.target = a.P(2);
        if (cmd.form == CommandForm::ImportCSV) cmd.target = CompleteInputName(a.P(2), progpath);
    } else if (a.N() >= 2 && a.Keyword(1, "VIEWER") && IsPdf(a.P(2))) {
        cmd.form = CommandForm::Viewer;
        cmd.input = CompleteInputName(a.P(2), progpath);
        cmd.nofilemenu = a.N() >= 3 && a.Keyword(3, "NOFILEMENU");
    } else if (a.N() >= 2 && IsPdf(a.P(2))) {
        for (const KeywordForm& k : kKeywordForms) {
            if (a.N() >= k.needed && a.Keyword(1, k.keyword)) {
                cmd.form = k.form;
                cmd.input = CompleteInputName(a.P(2), progpath);
                ReadFormDetails(a, cmd);
                break;
            }
        }
    }
    // Replacing needs an open document, which only the plain form gives.
    if (cmd.form == CommandForm::Open && a.N() >= 5 && a.Keyword(2, "REPLACE") && a.Keyword(4, "WITH")) {
        cmd.replace = ReplaceRequest{a.P(3), a.P(5), WhereFrom(a)};
    }
    return cmd;
}

std::string_view CommandFormName(CommandForm form) {
    switch (form) {
        case CommandForm::None: return "none";
        case CommandForm::ExportDXF: return "DXF";
        case CommandForm::ImportCSV: return "CSV";
        case CommandForm::Open: return "open";
        case CommandForm::Viewer: return "VIEWER";
        case CommandForm::Rotate: return "ROTATE";
        case CommandForm::PDFA1: return "PDFA1";
        case CommandForm::JavaScript: return "JAVASCRIPT";
        case CommandForm::WriteAllPics: return "WRITEALLPICS";
        case CommandForm::ReadAllPics: return "READALLPICS";
        case CommandForm::Shrink: return "SHRINK";
        case CommandForm::Print: return "PRINT";
        case CommandForm::PrintTo: return "PRINTTO";
        case CommandForm::Decrypt: return "DECRYPT";
    }
    return "none";
}

}  // namespace halvora
