// The page drawing's surface on the PDF canvas, and the writing of every page.
#include "tools/word/word_pdf_output.h"

#include "foundation/info_message.h"
#include "foundation/utf.h"
#include "pdf/writer/pdf_canvas.h"

#include <cmath>

namespace halvora::word {

namespace {

class PdfSurface : public WordSurface {
public:
    explicit PdfSurface(TPDFCanvas& pdf) : pdf_(pdf) {}
    // The canvas draws in whole points from the top: the nearest whole page, with the paper's
    // own size as the media box.
    void SetPageSize(double width, double height) override {
        pdf_.PageWidth = static_cast<int32_t>(std::lround(width));
        pdf_.PageHeight = static_cast<int32_t>(std::lround(height));
        pdf_.PaperWidth = width;
        pdf_.PaperHeight = height;
    }
    void SetPen(uint32_t color, int32_t width) override {
        pdf_.pen.color = color;
        pdf_.pen.width = width;
        pdf_.pen.style = PenStyle::Solid;
    }
    void SetBrush(uint32_t color, bool clear) override {
        pdf_.brush.color = color;
        pdf_.brush.style = clear ? BrushStyle::Clear : BrushStyle::Solid;
    }
    void SetFont(const SurfaceFont& font) override {
        // Symbol bullets come from an installed face with their Unicode characters.
        symbol_ = IsSymbolBulletFace(font.name);
        pdf_.font.name = std::u16string(InstalledFaceFor(font.name));
        pdf_.font.size = font.size;
        pdf_.font.bold = font.bold;
        pdf_.font.italic = font.italic;
        pdf_.font.color = font.color;
        descent_ = -1;
    }
    void MoveTo(int32_t x, int32_t y) override { pdf_.MoveTo(x, y); }
    void LineTo(int32_t x, int32_t y) override { pdf_.LineTo(x, y); }
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { pdf_.FillRect(x1, y1, x2, y2); }
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { pdf_.Rectangle(x1, y1, x2, y2); }
    void FillBox(double x, double y, double w, double h) override { pdf_.FillBox(x, y, w, h); }
    // The drawing places text by its top; the canvas puts the baseline at the text height's bottom.
    void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
        if (descent_ < 0) descent_ = pdf_.TextDescent();
        pdf_.TextOut(x, y - descent_ - 1, Mapped(text));
    }
    void TextOutAt(double x, int32_t y, std::u16string_view text) override {
        if (descent_ < 0) descent_ = pdf_.TextDescent();
        pdf_.TextOutAt(x, y - descent_ - 1, Mapped(text));
    }
    int32_t TextWidth(std::u16string_view text) override { return pdf_.TextWidth(Mapped(text)); }
    int32_t TextHeight(std::u16string_view text) override { return pdf_.TextHeight(Mapped(text)); }
    void DrawDIB(int32_t x, int32_t y, int32_t width, int32_t height, const dib& picture) override {
        pdf_.DrawDIB(x, y, width, height, picture, 0, 0, DibWidth(picture), DibHeight(picture));
    }

private:
    std::u16string Mapped(std::u16string_view text) const {
        return symbol_ ? MapSymbolText(u"Wingdings", text) : std::u16string(text);
    }
    TPDFCanvas& pdf_;
    bool symbol_ = false;
    int32_t descent_ = -1;  // of the current font, measured when first needed
};

}  // namespace

bool SavePDFFile(WordDocument& doc, const std::string& fname, MessageSink& messages, Translation& translation,
                 uint32_t seed, const LineHook* hook) {
    bool written = false;
    {
        TPDFCanvas pdf(seed);
        if (pdf.BeginDoc(fname)) {
            PdfSurface surface(pdf);
            const PageGeometry g = PdfGeometry(doc);
            for (int32_t page = 0; page < doc.GetAnzPages(); ++page) {
                if (page > 0) pdf.NewPage();
                DrawPage(doc, surface, page, g, nullptr, hook);
            }
            written = pdf.EndDoc();
        }
    }
    if (doc.SetProStatus) doc.SetProStatus(0);
    if (!written) ShowInfoMessage(messages, translation.LanguageMessage(5) + FromUtf8(fname));
    return written;
}

}  // namespace halvora::word
