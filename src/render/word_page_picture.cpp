// The word page preview's painter surface (see word_page_picture.h).
#include "render/word_page_picture.h"

#include "foundation/utf.h"
#include "platform/font_match.h"
#include "render/draw_dib.h"
#include "tools/word/word_drawing.h"
#include "tools/word/word_units.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <map>
#include <memory>
#include <tuple>

namespace halvora::word {

namespace {

// Grey pixels left of and above the paper. On the other two sides the bitmap adds 20: outline and
// shadow take 4 of them, so 16 stay grey there too.
constexpr int32_t kMargin = 16;

// Red is the low byte: 0x0000FF is red, 0xFF0000 blue.
QColor ColorOf(uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)); }

// Keeps the selected pen, brush, font and position between calls, as the page drawing sets them
// first and draws afterwards. It paints on the image and measures through metrics by reference, so
// both must outlive it.
class PainterSurface : public WordSurface {
public:
    PainterSurface(QImage& image, FontMetrics& metrics, int32_t dpi, double zoom)
        : painter_(&image), metrics_(metrics), dpi_(dpi), zoom_(zoom) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
    }

    void SetPageSize(double, double) override {}
    // Width 0 gives Qt's cosmetic pen, one pixel wide; negative widths are raised to it. Flat caps
    // keep thick lines from reaching past their end points.
    void SetPen(uint32_t color, int32_t width) override {
        QPen pen(ColorOf(color));
        pen.setWidth(std::max(width, 0));
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
    }
    // The brush is kept twice: the painter's copy fills ellipses and rectangles, while FillRect
    // reads brush_ and clear_.
    void SetBrush(uint32_t color, bool clear) override {
        brush_ = color;
        clear_ = clear;
        painter_.setBrush(clear ? QBrush(Qt::NoBrush) : QBrush(ColorOf(color)));
    }
    // Dropping raw_ makes the next TextOut look the font up again and set its size and ascent.
    void SetFont(const SurfaceFont& font) override {
        font_ = font;
        raw_ = nullptr;
    }
    void MoveTo(int32_t x, int32_t y) override { px_ = x, py_ = y; }
    void LineTo(int32_t x, int32_t y) override {
        painter_.drawLine(px_, py_, x, y);
        px_ = x, py_ = y;
    }
    // Right and bottom are exclusive: 10 to 20 fills columns 10 to 19. Empty or reversed
    // rectangles draw nothing.
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        if (clear_ || x2 <= x1 || y2 <= y1) return;
        painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ColorOf(brush_));
    }
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        if (x2 <= x1 || y2 <= y1) return;
        // A thin pen draws the outline one pixel beyond the given width, so one is taken off: 10
        // to 20 puts the edges on columns 10 and 19.
        painter_.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
    // y is the top of the text; the ascent moves it down to the baseline that glyph runs are
    // placed on. Raw must run first, since it sets ascent_. Without a usable font nothing is
    // drawn.
    void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
        QRawFont* raw = Raw();
        if (!raw) return;
        const std::u16string mapped = MapSymbolText(font_.name, text);
        const QString s = QString::fromUtf16(mapped.data(), static_cast<qsizetype>(mapped.size()));
        const QList<quint32> glyphs = raw->glyphIndexesForString(s);
        const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        double pen = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            positions.push_back(QPointF(pen, 0));
            // Advances are rounded one by one so that glyphs start on whole pixels: three advances
            // of 5.4 give positions 0, 5 and 10, not 10.8.
            pen += i < advances.size() ? std::round(advances[i].x()) : 0;
        }
        QGlyphRun run;
        run.setRawFont(*raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // Glyph runs take their colour from the pen, so the selected line pen is put aside and
        // restored for later lines.
        const QPen old = painter_.pen();
        painter_.setPen(ColorOf(font_.color));
        painter_.drawGlyphRun(QPointF(x, y + ascent_), run);
        painter_.setPen(old);
    }
    int32_t TextWidth(std::u16string_view text) override { return metrics_.TextWidth(Face(), Em(), text); }
    int32_t TextHeight(std::u16string_view) override { return metrics_.TextHeight(Face(), Em()); }
    void DrawDIB(int32_t x, int32_t y, int32_t width, int32_t height, const dib& picture) override {
        DrawDib(painter_, DibDrawRect{x, y, width, height, 0, 0, DibWidth(picture), DibHeight(picture)}, picture, false);
    }
    void SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        // A reversed rectangle becomes an empty clip, which hides all drawing until the clip is
        // changed or cleared.
        painter_.setClipRect(QRect(x1, y1, std::max(x2 - x1, 0), std::max(y2 - y1, 0)));
    }
    void ClearClip() override { painter_.setClipping(false); }

private:
    FontFace Face() const { return FontFace{font_.name, font_.bold, font_.italic, font_.charset}; }
    int32_t Em() const { return EmPixels(dpi_, font_.size, zoom_); }

    // Two caches: raw_ holds the font ready at the current size, files_ the loaded fonts by name,
    // bold and italic. Size is not in the key because it is set anew after each SetFont. A font
    // that could not be loaded stays in files_ as an invalid entry, so its file is not searched
    // for again.
    QRawFont* Raw() {
        if (raw_) return raw_;
        const auto key = std::make_tuple(font_.name, font_.bold, font_.italic);
        auto it = files_.find(key);
        if (it == files_.end()) {
            const MatchedFont m = MatchFontFile(ToUtf8(InstalledFaceFor(font_.name)), font_.bold, font_.italic);
            const std::vector<uint8_t> bytes = m.file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(m.file);
            auto raw = std::make_unique<QRawFont>();
            if (!bytes.empty())
                raw->loadFromData(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())), 12,
                                  QFont::PreferNoHinting);
            it = files_.emplace(key, std::move(raw)).first;
        }
        QRawFont* raw = it->second.get();
        if (!raw->isValid()) return nullptr;
        raw->setPixelSize(std::max(Em(), 1));
        // The ascent depends on the pixel size and must be read after it is set.
        ascent_ = raw->ascent();
        raw_ = raw;
        return raw_;
    }

    QPainter painter_;
    FontMetrics& metrics_;
    int32_t dpi_;
    double zoom_;
    SurfaceFont font_;
    QRawFont* raw_ = nullptr;
    double ascent_ = 0;
    std::map<std::tuple<std::u16string, bool, bool>, std::unique_ptr<QRawFont>> files_;
    uint32_t brush_ = 0xFFFFFF;
    bool clear_ = false;
    int32_t px_ = 0, py_ = 0;
};

}  // namespace

QImage WordPagePreview(WordDocument& doc, int32_t page, int32_t dpi) {
    const PageGeometry g = PreviewGeometry(doc, dpi, doc.zoom, kMargin, kMargin);
    QImage image(kMargin + g.pw + 20, kMargin + g.ph + 20, QImage::Format_RGB32);
    // A bitmap that could not be allocated is returned null, before any painter opens on it.
    if (image.isNull()) return image;
    {
        // This painter must end before PainterSurface opens its own, as an image takes one painter
        // at a time.
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0x80, 0x80, 0x80));
        p.fillRect(QRect(kMargin, kMargin, g.pw + 2, g.ph + 2), Qt::white);
        p.setPen(Qt::black);
        // With the pen the outline spans pw + 2 by ph + 2 pixels, just the border of the white
        // area.
        p.drawRect(QRect(kMargin, kMargin, g.pw + 1, g.ph + 1));
        // The shadow is two pixels thick and starts two pixels down, or to the right for the
        // bottom strip, so it looks offset from the paper.
        p.fillRect(QRect(kMargin + g.pw + 2, kMargin + 2, 2, g.ph + 2), Qt::black);
        p.fillRect(QRect(kMargin + 2, kMargin + g.ph + 2, g.pw + 2, 2), Qt::black);
    }
    PainterSurface surface(image, doc.metrics(), dpi, doc.zoom);
    DrawPage(doc, surface, page, g);
    return image;
}

bool SaveWordPagePreview(WordDocument& doc, int32_t page, int32_t dpi, const std::string& path) {
    const QImage image = WordPagePreview(doc, page, dpi);
    return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace halvora::word
