// Enhanced metafiles written record by record: the drawing calls of a metafile canvas (objects,
// paths, text) become EMR records, and Finish() puts the header in front, with the bounds of
// what was drawn as its bounds and frame, and the end-of-file record behind.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace halvora {

// Record types.
enum EmrType : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIERTO = 5, EMR_EOF = 14, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_LINETO = 54, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
    EMR_EXTCREATEPEN = 95, EMR_ALPHABLEND = 114,
};

// Stock objects: selected by their number with the top bit set.
inline constexpr uint32_t kStockObject = 0x80000000u;
inline constexpr uint32_t WHITE_BRUSH = kStockObject | 0, NULL_BRUSH = kStockObject | 5,
                          BLACK_PEN = kStockObject | 7, SYSTEM_FONT = kStockObject | 13;

// Pen styles of a geometric pen.
inline constexpr uint32_t PS_GEOMETRIC = 0x10000, PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100,
                          PS_ENDCAP_FLAT = 0x200, PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000,
                          PS_JOIN_MITER = 0x2000, PS_USERSTYLE = 0x7;
inline constexpr uint32_t ALTERNATE = 1, WINDING = 2;
inline constexpr uint32_t TRANSPARENT_BK = 1, OPAQUE_BK = 2;
inline constexpr uint32_t RGN_AND = 1;

struct EmfPoint {
    int32_t x = 0, y = 0;
};

// The font fields of a LOGFONTW; the face name is cut to 31 characters.
struct EmfFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeout = 0, charset = 0, outprecision = 0, clipprecision = 0,
            quality = 0, pitchandfamily = 0;
    std::u16string face;
};

class EmfWriter {
public:
    // dpi: pixels per inch of the reference device (the screen).
    explicit EmfWriter(int32_t dpi = 96) : dpi_(dpi) {}

    // Objects get the lowest free index of the handle table (1 on); DeleteObject frees it.
    // A pen of PS_USERSTYLE gives its dash and gap lengths in `dashes`.
    uint32_t ExtCreatePen(uint32_t style, int32_t width, uint32_t colour, std::span<const uint32_t> dashes = {});
    uint32_t CreateSolidBrush(uint32_t colour);
    uint32_t CreateFont(const EmfFont& font);
    void SelectObject(uint32_t handle);
    void DeleteObject(uint32_t handle);

    void SetPolyFillMode(uint32_t mode) { Simple(EMR_SETPOLYFILLMODE, mode); }
    void SetBkMode(uint32_t mode) { Simple(EMR_SETBKMODE, mode); }
    void SetBkColor(uint32_t colour) { Simple(EMR_SETBKCOLOR, colour); }
    void SetTextColor(uint32_t colour) { Simple(EMR_SETTEXTCOLOR, colour); }

    void BeginPath();
    void EndPath() { Record(EMR_ENDPATH, {}); }
    void CloseFigure() { Record(EMR_CLOSEFIGURE, {}); }
    void FillPath() { PathPaint(EMR_FILLPATH); }
    void StrokePath() { PathPaint(EMR_STROKEPATH); }
    void StrokeAndFillPath() { PathPaint(EMR_STROKEANDFILLPATH); }

    void MoveTo(EmfPoint p);
    void LineTo(EmfPoint p);
    void PolyBezierTo(EmfPoint c1, EmfPoint c2, EmfPoint end);
    // The drawing state (selected objects, modes, colours, clip) kept and taken back.
    void SaveDC() { Record(EMR_SAVEDC, {}); }
    void RestoreDC() { Simple(EMR_RESTOREDC, static_cast<uint32_t>(-1)); }
    // A path that becomes the clip: its points do not count as drawn. SelectClipPath ends it and
    // cuts the clip in force to it (RGN_AND).
    void BeginClipPath();
    void SelectClipPath(uint32_t mode);

    // A picture stretched over cx x cy metafile pixels from p: width x height pixels, rows from
    // the top, each 0xAARRGGBB with its colour premultiplied by its alpha. An opaque picture is
    // stretched DIB bits, in as few bits a pixel as its colours need; one with clear pixels is
    // blended over what is drawn.
    void Picture(EmfPoint p, int32_t cx, int32_t cy, int32_t width, int32_t height, std::span<const uint32_t> argb);

    // Text with its top-left corner at p; advance gives each character's advance in pixels.
    void TextOut(EmfPoint p, std::u16string_view text, const std::vector<int32_t>& advance, int32_t height);

    // Whether anything was drawn; the bounds are empty otherwise.
    bool drawn() const { return drawn_; }
    std::array<int32_t, 4> bounds() const { return {left_, top_, right_, bottom_}; }
    uint32_t handles() const { return static_cast<uint32_t>(used_.size()) + 1; }

    // The whole file: header, the records and EOF.
    std::vector<uint8_t> Finish() const;

private:
    void Record(uint32_t type, const std::vector<uint32_t>& words);
    void Simple(uint32_t type, uint32_t value) { Record(type, {value}); }
    void PathPaint(uint32_t type);
    uint32_t NewHandle();
    void Grow(int32_t x, int32_t y);
    void GrowPath(int32_t x, int32_t y);
    void GrowFromMove();

    int32_t dpi_;
    std::map<uint32_t, int32_t> penWidths_;  // pens in the handle table
    int32_t penWidth_ = 1;                   // of the selected pen
    std::vector<uint8_t> records_;
    uint32_t count_ = 0;
    std::vector<bool> used_;  // handle i + 1 in use
    bool drawn_ = false;
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    bool pathAny_ = false;
    bool clipPath_ = false;  // the path being made is a clip
    bool movePending_ = false;
    EmfPoint moved_;
    int32_t pl_ = 0, pt_ = 0, pr_ = 0, pb_ = 0;
};

}  // namespace halvora
