// A drawing surface with the calls of a screen canvas (pen, brush, font, lines, rectangles, text,
// pictures) that writes a new PDF file instead of drawing. Coordinates are whole points from the
// page's top-left corner, y downward. The file is built in memory and written at EndDoc through a
// temporary file in the target's folder that then replaces the target.
#pragma once

#include "pdf/file/prepass/atomic_file_writer.h"
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace halvora {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class BrushStyle { Solid, Clear };

struct CanvasPen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;
    uint32_t color = 0;  // red in the low byte
    bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
    BrushStyle style = BrushStyle::Solid;
    uint32_t color = 0xFFFFFF;
    bool operator==(const CanvasBrush&) const = default;
};

struct CanvasFont {
    std::u16string name = u"Microsoft Sans Serif";
    bool bold = false, italic = false;
    int32_t size = 8;  // points
    uint32_t color = 0;
};

class CanvasFontMetrics;

class TPDFCanvas {
public:
    // seed drives the document identifier of the trailer, so that tests can repeat a file.
    explicit TPDFCanvas(uint32_t seed = std::random_device{}());
    ~TPDFCanvas();
    TPDFCanvas(const TPDFCanvas&) = delete;
    TPDFCanvas& operator=(const TPDFCanvas&) = delete;

    // Opens the document and its first page; false when the target's folder takes no new file.
    bool BeginDoc(const std::string& fname);
    void NewPage();
    // Writes the rest of the file and puts it in place; false when nothing was written.
    bool EndDoc();
    // Drops the document without writing anything: the target stays as it was.
    void Abandon();
    bool IsOpen() const { return isincreation_; }

    void MoveTo(int32_t xp, int32_t yp);
    void LineTo(int32_t xp, int32_t yp);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The box of width w and height h with its top-left corner at x, y (points from the page's
    // top-left), filled with the brush exactly: a rule thinner than a point keeps its width.
    void FillBox(double x, double y, double w, double h);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void TextOut(int32_t x, int32_t y, std::u16string_view text);
    // The same at a position between whole points, for text laid out at a finer resolution:
    // characters placed each on the nearest point open gaps inside words for text readers.
    void TextOutAt(double x, double y, std::u16string_view text);
    int32_t TextWidth(std::u16string_view text);
    int32_t TextHeight(std::u16string_view text);
    // How far the current font reaches below its baseline, in whole points; TextOut puts the
    // baseline at the bottom of the text height, so a caller that wants the text's top at y
    // passes y less this and 1.
    int32_t TextDescent();
    // Places picture di in the box x1, y1 (width x2w, height y2w); the source box only has to be
    // non-zero. A copy of the picture is stored and written once at EndDoc.
    void DrawDIB(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, const dib& di, int32_t xx1, int32_t yy1, int32_t xx2w,
                 int32_t yy2w);
    void DrawDIBOfImageNr(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, int32_t imageNr, int32_t xx1, int32_t yy1,
                          int32_t xx2w, int32_t yy2w);

    // Appends to the open page stream, or to the file between pages.
    void write(std::string_view s);
    void writeln(std::string_view s);

    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;
    int32_t PageWidth = 595, PageHeight = 841;
    // The page's media box in points where it is paper of a size that is not whole points (A4):
    // above 0, it replaces the box of PageWidth - 1 by PageHeight - 1 for the pages closed after.
    double PaperWidth = 0, PaperHeight = 0;
    bool ispdfa = false;
    DibSettings dibsettings;  // the JPEG quality of stored pictures

    // The text of the open page stream so far.
    std::string_view PageStream() const { return stream_; }
    // The page stream buffer's size: the smallest multiple of 100,000 above the bytes used.
    size_t StreamCapacity() const { return streamcapacity_; }

private:
    struct FontEntry {
        std::u16string name;
        bool bold = false, italic = false;
        // A second entry of a face for characters outside Windows-1252: Type0, Identity-H, the
        // font program embedded; the glyphs used and their characters for the ToUnicode map.
        bool unicode = false;
        std::map<uint16_t, char32_t> glyphs;
    };
    struct PageSize {
        int32_t width = 0, height = 0;
        double paperwidth = 0, paperheight = 0;
    };

    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    int32_t FontIndex(bool unicode = false);
    void WriteUnicodeFontObjects(const FontEntry& f);
    void PlaceImage(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, int32_t k);
    void OpenPageStream();
    void FinishPageStream();
    void StartObject(bool dictionary);
    void EndDictionary();
    void WriteFonts();
    void WritePicture(const dib& d);
    void WriteOutputIntent();

    std::string file_;
    std::string stream_;
    size_t streamcapacity_ = 0;
    bool instream_ = false;
    bool isincreation_ = false;
    std::vector<int64_t> offsets_;  // per object number from 0
    std::vector<PageSize> pages_;
    std::vector<FontEntry> fonts_;
    std::vector<std::unique_ptr<dib>> images_;
    int32_t pageobjnr_ = 0, parentnr_ = 0, rootObjNr_ = 0, metaobjnr_ = 0, fontobjnr_ = 0, intentobjnr_ = 0;
    int32_t ofontnr_ = 0, ofontsize_ = 0;
    bool fontsetted_ = false, brushsetted_ = false, pensetted_ = false;
    bool nofill_ = false, noline_ = false;
    CanvasPen open_;
    CanvasBrush obrush_;
    int32_t penx_ = 0, peny_ = 0;
    std::mt19937 random_;
    AtomicFileWriter target_;
    std::unique_ptr<CanvasFontMetrics> metrics_;
};

}  // namespace halvora
