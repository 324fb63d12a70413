// What the page drawing paints on: the PDF canvas, a picture for the preview, or nothing (the
// headless preview pass). Coordinates are whole units (points or pixels) from the page's
// top-left corner, y downward; text is placed by the top of its box.
#pragma once

#include "platform/dib/dib.h"
#include "tools/word/font_metrics.h"
#include "tools/word/word_units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora::word {

struct SurfaceFont {
    std::u16string name;
    int32_t size = 12;  // whole points
    bool bold = false, italic = false, strike = false;
    uint8_t charset = 1;
    uint32_t color = 0;  // red in the low byte
    bool operator==(const SurfaceFont&) const = default;
};

class WordSurface {
public:
    virtual ~WordSurface() = default;
    // The paper in points (210 mm is 595.28 points), set before a page is drawn.
    virtual void SetPageSize(double width, double height) = 0;
    virtual void SetPen(uint32_t color, int32_t width) = 0;
    virtual void SetBrush(uint32_t color, bool clear) = 0;
    virtual void SetFont(const SurfaceFont& font) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // The rectangle x1..x2-1, y1..y2-1 filled with the brush.
    virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Filled with the brush (unless clear) and outlined with the pen.
    virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // The box w wide and h high at x, y filled with the brush, sizes between whole units kept
    // where the surface can draw them; a surface of whole units fills at least one.
    virtual void FillBox(double x, double y, double w, double h) {
        const int32_t x1 = Trunc(x), y1 = Trunc(y);
        FillRect(x1, y1, x1 + std::max(1, static_cast<int32_t>(std::lround(w))), y1 + std::max(1, static_cast<int32_t>(std::lround(h))));
    }
    virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { (void)x1, (void)y1, (void)x2, (void)y2; }
    virtual void TextOut(int32_t x, int32_t y, std::u16string_view text) = 0;
    // Text at the layout's own horizontal position; a surface of whole units takes its unit.
    virtual void TextOutAt(double x, int32_t y, std::u16string_view text) { TextOut(Trunc(x), y, text); }
    virtual int32_t TextWidth(std::u16string_view text) = 0;
    virtual int32_t TextHeight(std::u16string_view text) = 0;
    virtual void DrawDIB(int32_t x, int32_t y, int32_t width, int32_t height, const dib& picture) = 0;
    // Output is limited to the rectangle until ClearClip.
    virtual void SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { (void)x1, (void)y1, (void)x2, (void)y2; }
    virtual void ClearClip() {}
};

// Draws nothing; measures text as a screen font of `dpi` would, so that the headless preview
// pass places what it places on a real screen.
class NullSurface : public WordSurface {
public:
    NullSurface(FontMetrics& metrics, int32_t dpi) : metrics_(metrics), dpi_(dpi) {}
    void SetPageSize(double, double) override {}
    void SetPen(uint32_t, int32_t) override {}
    void SetBrush(uint32_t, bool) override {}
    void SetFont(const SurfaceFont& font) override { font_ = font; }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
    void TextOut(int32_t, int32_t, std::u16string_view) override {}
    int32_t TextWidth(std::u16string_view text) override {
        return metrics_.TextWidth(Face(), Em(), text);
    }
    int32_t TextHeight(std::u16string_view) override { return metrics_.TextHeight(Face(), Em()); }
    void DrawDIB(int32_t, int32_t, int32_t, int32_t, const dib&) override {}

private:
    FontFace Face() const { return FontFace{font_.name, font_.bold, font_.italic, font_.charset}; }
    int32_t Em() const { return dpi_ * font_.size / 72; }
    FontMetrics& metrics_;
    int32_t dpi_;
    SurfaceFont font_;
};

}  // namespace halvora::word
