// word MODEL.json|IN.doc OUT.pdf [--screen-dpi D] [--preview K PNG] [--text]
// Fills a new converter document from MODEL (or reads the Word document IN), lays it out, runs
// the headless preview pass and writes OUT (none for "-"); --preview also paints page index K as
// the preview shows it. Prints one JSON object: the result, the page count and size in points,
// every drawn line (area, page, x and y in points from the page's top-left where its first
// character was drawn, height, line end, text column, list number, text), the footnote areas
// and the messages shown. A Word document adds whether it was read, the paper in mm, the
// header and footer areas' `onall`, the cells of each table row, the pictures' pixel sizes, the
// document properties, what the converter lists as not read and, with --text, each area's text
// before the layout.
// Exit status: 0 written, 1 model or document refused (the reason on stderr) or file not
// written, 2 usage.
#include "word_doc_view.h"
#include "word_model_json.h"

#include "foundation/translation.h"
#include "foundation/utf.h"
#include "render/word_page_picture.h"
#include "tools/word/word_pdf_output.h"
#include "tools/word/word_preview.h"
#include "tools/word/word_reader.h"
#include "tools/word/word_units.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace halvora;
using namespace halvora::word;

namespace {

class CollectedMessages : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { texts.emplace_back(ToUtf8(text)); }
    std::vector<std::string> texts;
};

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else out += c;
    }
    return out + "\"";
}

int Usage() {
    std::cerr << "usage: word MODEL.json|IN.doc OUT.pdf [--screen-dpi D] [--preview K PNG] [--text]\n";
    return 2;
}

struct LineOut {
    int32_t area, page, x, y, height, brk, column, number;
    std::string text;
};

std::string LineText(const WordDocument& doc, const TEinezeile& line) {
    std::u16string text;
    for (const Teinzeichen& ch : line.zeichen) {
        if (ch.typ == kCharField) text += ch.feldinhalt();
        else if (ch.typ == kCharFootnoteRef || ch.typ == kCharFootnoteNumber) {
            const std::string n = std::to_string(ch.dispFootNote);
            text += std::u16string(n.begin(), n.end());
        } else if (ch.typ == kCharText) {
            text += ch.c;
        }
    }
    (void)doc;
    return ToUtf8(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string model = argv[1], out = argv[2];
    int32_t dpi = 96;
    int32_t previewpage = -1;
    std::string previewpng;
    bool withtext = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screen-dpi" && i + 1 < argc) {
            dpi = std::atoi(argv[++i]);
            if (dpi < 24 || dpi > 1200) return Usage();
        } else if (a == "--preview" && i + 2 < argc) {
            previewpage = std::atoi(argv[++i]);
            previewpng = argv[++i];
            if (previewpage < 0) return Usage();
        } else if (a == "--text") {
            withtext = true;
        } else {
            return Usage();
        }
    }
    const bool isjson = model.size() >= 5 && model.compare(model.size() - 5, 5, ".json") == 0;
    std::ifstream in(model, std::ios::binary);
    if (!in) {
        if (!isjson) std::cerr << "Can not open docfile! " << model << ": it cannot be read\n";
        std::cout << "{\"result\": false, \"messages\": [" << Quoted("cannot read " + model) << "]}\n";
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const size_t cut = model.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : model.substr(0, cut);

    std::unique_ptr<FontMetrics> metrics = MakeFreeTypeFontMetrics();
    WordDocument doc(*metrics, dpi);
    doc.caption = FromUtf8(model);
    std::string error;
    std::string docfields;  // the Word document's own members of the JSON object
    if (isjson) {
        if (!LoadModelJson(doc, buffer.str(), folder, error)) {
            std::cout << "{\"result\": false, \"messages\": [" << Quoted(error) << "]}\n";
            return 1;
        }
        doc.CompleteRefresh();
    } else {
        const std::string bytes = buffer.str();
        error = ReadWordModel(doc, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        const ReadView view = CaptureReadView(doc);
        FinishWordReading(doc);
        if (!error.empty()) {
            const std::string message = "Can not open docfile! " + model + ": " + error;
            std::cerr << message << "\n";
            std::cout << "{\"result\": false, \"read\": false, \"messages\": [" << Quoted(message) << "]}\n";
            return 1;
        }
        std::ostringstream d;
        d << ", \"read\": true, \"page_mm\": [" << doc.pagewidthmm << ", " << doc.pageheightmm << "], \"onall\": [";
        for (size_t a = 1; a <= 6; ++a) d << (a > 1 ? ", " : "") << int(a < doc.felder.size() ? doc.felder[a].onall : 0);
        d << "],\n\"tables\": [";
        for (size_t r = 0; r < view.rows.size(); ++r) d << (r ? ", " : "") << view.rows[r];
        d << "], \"pictures\": [";
        for (size_t p = 0; p < doc.Bilder.size(); ++p)
            d << (p ? ", " : "") << "[" << DibWidth(doc.Bilder[p]) << ", " << DibHeight(doc.Bilder[p]) << "]";
        d << "],\n\"properties\": {";
        static constexpr std::array<std::pair<const char*, size_t>, 5> props{
            {{"title", 0}, {"subject", 1}, {"author", 2}, {"keywords", 6}, {"comments", 7}}};
        for (size_t k = 0; k < props.size(); ++k)
            d << (k ? ", " : "") << Quoted(props[k].first) << ": " << Quoted(ToUtf8(doc.DokumentProps[props[k].second]));
        d << "},\n\"not_read\": [";
        for (size_t k = 0; k < doc.notread.size(); ++k) d << (k ? ", " : "") << Quoted(doc.notread[k]);
        d << "]";
        if (withtext) {
            d << ",\n\"text\": {";
            for (size_t a = 0; a < view.text.size(); ++a) d << (a ? ",\n" : "\n") << "\"" << a << "\": " << Quoted(view.text[a]);
            d << "}";
        }
        docfields = d.str();
    }
    NullSurface headless(*metrics, dpi);
    PreviewPass(doc, headless, dpi);

    std::vector<LineOut> lines;
    int32_t drawing = 0;
    const LineHook hook = [&](const DrawnLine& d) {
        const TFeld& feld = doc.felder[static_cast<size_t>(d.area)];
        const TEinezeile& line = feld.zeilen[static_cast<size_t>(d.line)];
        const int32_t number = line.Absatz.aufztyp == 2 && doc.StartsParagraph(d.area, d.line) ? line.Absatz.aufznummer : 0;
        lines.push_back({d.area, drawing, d.x, d.y, d.height, line.breakkind, line.thecolumn, number, LineText(doc, line)});
    };
    CollectedMessages messages;
    Translation translation;
    bool written = true;
    const PageGeometry g = PdfGeometry(doc);
    if (out == "-") {
        NullSurface none(*metrics, 72);
        for (drawing = 0; drawing < doc.GetAnzPages(); ++drawing) DrawPage(doc, none, drawing, g, nullptr, &hook);
    } else {
        // The hook learns the page from the lines' areas as the file is drawn page by page.
        int32_t lastpage = 0;
        const LineHook paged = [&](const DrawnLine& d) {
            const TFeld& feld = doc.felder[static_cast<size_t>(d.area)];
            if (feld.feldtyp == kBodyArea) lastpage = feld.seite;
            drawing = lastpage;
            hook(d);
        };
        written = SavePDFFile(doc, out, messages, translation, 1, &paged);
    }
    if (previewpage >= 0) {
        // Painting text needs the application's font machinery; no window is shown.
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int qargc = 1;
        char name[] = "word";
        char* qargv[] = {name, nullptr};
        QGuiApplication app(qargc, qargv);
        if (previewpage >= doc.GetAnzPages() || !SaveWordPagePreview(doc, previewpage, dpi, previewpng)) {
            messages.texts.push_back("the preview of page " + std::to_string(previewpage) + " cannot be written");
            written = false;
        }
    }

    std::ostringstream o;
    o << "{\"result\": " << (written ? "true" : "false") << docfields << ", \"pages\": " << doc.GetAnzPages() << ", \"page_pt\": ["
      << std::round(doc.pagewidthmm / kMmPerPoint * 100) / 100 << ", " << std::round(doc.pageheightmm / kMmPerPoint * 100) / 100 << "],\n\"lines\": [";
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineOut& l = lines[i];
        o << (i ? ",\n" : "\n") << "{\"area\": " << l.area << ", \"page\": " << l.page << ", \"x\": " << l.x << ", \"y\": " << l.y
          << ", \"height\": " << l.height << ", \"break\": " << l.brk << ", \"column\": " << l.column
          << ", \"number\": " << l.number << ", \"text\": " << Quoted(l.text) << "}";
    }
    o << "],\n\"footnotes\": [";
    bool first = true;
    for (const TFeld& f : doc.felder) {
        if (f.feldtyp != kFooterArea || f.fussnote <= 0) continue;
        int32_t number = 0;
        if (f.anzzeilen() > 0)
            for (const Teinzeichen& ch : f.zeilen[0].zeichen)
                if (ch.typ == kCharFootnoteNumber) number = ch.dispFootNote;
        o << (first ? "\n" : ",\n") << "{\"page\": " << f.seite << ", \"number\": " << number
          << ", \"top\": " << g.ph - Trunc(f.boxtop / kMmPerPoint) - 1 << ", \"bottom\": " << g.ph - Trunc(f.boxbottom / kMmPerPoint) - 1
          << "}";
        first = false;
    }
    o << "],\n\"messages\": [";
    for (size_t i = 0; i < messages.texts.size(); ++i) o << (i ? ", " : "") << Quoted(messages.texts[i]);
    o << "]}\n";
    std::cout << o.str();
    return written ? 0 : 1;
}
