// Test-support program: opens a PDF file, runs one of the document periphery commands with its
// dialog's values as arguments and saves the result. Not part of the product.
//
//   periphery IN.pdf OUT.pdf [--password P] CMD [ARG...]
//
//   numbers PAGES TEXT FIRST DX DY top|bottom left|right|center SIZE [selection]
//       PAGES: all, odd, even or a list "1,3-5"; DX, DY in mm; "selection" counts from the first
//       selected page; the font is the program's default font for new text
//   separate          the four plates (OUT is the merged plates)
//   layer NAME on|off the groups of that name shown or hidden (a display setting: OUT keeps the
//                     file's own configuration)
//   letter FILE       FILE's pages behind every page
//   noactions         the pages' additional actions removed
//
// Prints {"result": R, "pages": n, "messages": [...]}; R is "ok" and the exit status 0 only when
// the command succeeded and OUT was written (2: wrong command line).
#include "probe_sections.h"

#include "document/colour_separation.h"
#include "document/letter_paper.h"
#include "pdf/content/optional_content_visibility.h"
#include "document/page_list.h"
#include "document/page_actions.h"
#include "document/page_numbers.h"
#include "edit/text/new_font.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/catalog_optional_content.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace halvora;

class RecordingMessages final : public MessageSink {
public:
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        inner.show(kind, text, caption);
        lines.push_back(ToUtf8(text));
        if (kind == MessageKind::Error) errors = true;
    }
    StderrMessageSink inner;
    std::vector<std::string> lines;
    bool errors = false;
};

bool ParseNumber(std::string_view s, double& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseInt(std::string_view s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

// "all", "odd", "even" or "1,3-5": the rows selected in the page list.
bool SelectRows(DocumentState& doc, const std::string& pages) {
    if (pages == "all") {
        SelectAllPages(doc);
        return true;
    }
    if (pages == "odd" || pages == "even") {
        pages == "odd" ? SelectOddPages(doc) : SelectEvenPages(doc);
        return true;
    }
    std::vector<int32_t> rows;
    size_t at = 0;
    while (at <= pages.size()) {
        const size_t comma = std::min(pages.find(',', at), pages.size());
        const std::string part = pages.substr(at, comma - at);
        const size_t dash = part.find('-');
        int a = 0, b = 0;
        if (!ParseInt(part.substr(0, dash), a)) return false;
        b = a;
        if (dash != std::string::npos && !ParseInt(part.substr(dash + 1), b)) return false;
        if (a < 1 || b < a || b > static_cast<int>(doc.pages.count)) return false;
        for (int p = a; p <= b; ++p) rows.push_back(p - 1);
        at = comma + 1;
    }
    SelectPageRows(doc, rows, true);
    return true;
}

bool Numbers(DocumentState& doc, const std::vector<std::string>& a) {
    if (a.size() != 8 && a.size() != 9) return false;
    PageNumbersValues v;
    v.text = FromUtf8(a[1]);
    double size = 0;
    if (!ParseInt(a[2], v.startnumber) || !ParseNumber(a[3], v.startx) || !ParseNumber(a[4], v.starty) ||
        !ParseNumber(a[7], size) || size <= 0)
        return false;
    if (a[5] != "top" && a[5] != "bottom") return false;
    v.fromtop = a[5] == "top";
    if (a[6] == "left") {
        v.column = PageNumberColumn::Left;
    } else if (a[6] == "right") {
        v.column = PageNumberColumn::Right;
    } else if (a[6] == "center") {
        v.column = PageNumberColumn::Centre;
    } else {
        return false;
    }
    v.fontsize = static_cast<int32_t>(size);
    v.unit = LengthUnit::Millimetre;
    if (a.size() == 9) {
        if (a[8] != "selection") return false;
        v.fromselection = true;
    }
    if (!SelectRows(doc, a[0])) return false;
    AddNewFontNow(doc);
    const auto fonts = PageNumberFonts(doc);
    if (fonts.empty()) return false;
    // The dialog offers the last font first.
    return AddPageNumbers(doc, v, static_cast<int32_t>(fonts.size()) - 1) > 0;
}

bool Layer(DocumentState& doc, const std::vector<std::string>& a) {
    if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return false;
    const std::u16string name = FromUtf8(a[0]);
    bool found = false;
    for (const TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.name != name) continue;
        setocgvisible(doc, g.obj, g.gen, a[1] == "on");
        found = true;
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    std::deque<std::string> passwords;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (positional.size() < 3 && a == "--password" && i + 1 < argc) {
            passwords.emplace_back(argv[++i]);
        } else {
            positional.emplace_back(a);
        }
    }
    static const std::vector<std::string> kCommands = {"numbers", "separate", "layer", "letter", "noactions"};
    if (positional.size() < 3 ||
        std::find(kCommands.begin(), kCommands.end(), positional[2]) == kCommands.end()) {
        std::fprintf(stderr,
                     "usage: periphery IN.pdf OUT.pdf [--password P] CMD [ARG...]\n"
                     "  CMD: numbers PAGES TEXT FIRST DX DY top|bottom left|right|center SIZE [selection] |\n"
                     "       separate | layer NAME on|off | letter FILE | noactions\n");
        return 2;
    }
    const std::string in = positional[0], out = positional[1], command = positional[2];
    const std::vector<std::string> args(positional.begin() + 3, positional.end());

    RecordingMessages messages;
    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    DocumentState doc(Services{messages, hs.progress, hs.prompter, hs.log});
    bool ok = openthePDFnow(doc, in);
    if (ok) {
        if (command == "numbers") {
            ok = Numbers(doc, args);
        } else if (command == "separate") {
            ok = args.empty() && SeparateBtnExecute(doc);
        } else if (command == "layer") {
            ok = Layer(doc, args);
        } else if (command == "letter") {
            ok = args.size() == 1 && AddLetterPaper(doc, args);
        } else {
            ok = args.empty() && RemovePageActionsExecute(doc);
        }
    }
    if (ok) ok = SavePDFNEW(doc, out) == 1;
    ok = ok && !messages.errors;
    std::string json = "{\"result\": " + probe::JsonString(ok ? "ok" : "failed") +
                       ", \"pages\": " + std::to_string(doc.pages.count) + ", \"messages\": [";
    for (size_t i = 0; i < messages.lines.size(); ++i) json += (i ? ", " : "") + probe::JsonString(messages.lines[i]);
    json += "]}\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    return ok ? 0 : 1;
}
