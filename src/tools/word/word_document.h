// The converter's document: the areas, the font table, the pictures, the page setup and the
// insertion point, with the primitives that create and measure characters, lines, fonts and
// areas. The layout (word_layout.cpp, word_pagination.cpp) and the fields (word_fields.cpp) are
// methods of the same class, as they share all of this state.
#pragma once

#include "tools/word/font_metrics.h"
#include "tools/word/word_model.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace halvora::word {

struct SpaltenInfo {
    int32_t anzlines = 0, theline = 0;
    bool uptotheend = false, veryfirst = false;
    std::vector<int32_t> sinf;
    double empfh = 0;
    int32_t thecol = 0;
    bool firstcolline = false, lastcolline = false;
    double jumpy = 0, afterjumpy = 0;
    bool mustbeanewpage = false;
    int32_t lastcol = 0;
};

class WordDocument {
public:
    // A new window's model: seven areas, one empty body line, A4 paper, laid out once. screendpi
    // is the preview's resolution, which cuts the page size to whole screen pixels.
    explicit WordDocument(FontMetrics& metrics, int32_t screendpi = 96);

    // Model primitives.
    void InitNewLine(LineList& zeilen, size_t nr);
    void InsertNewLine(int32_t f, int32_t z);
    Teinzeichen* NewChar();
    int32_t GetNewFontIndex(const TMyFont& font0);
    TMyFont DefaultFont() const;
    void RenderChar(Teinzeichen& zeich, bool hoch, std::u16string_view ss);
    void SetPrinterProps();
    // The measuring face and character height in pixels that selfont makes.
    FontFace SelFont(const TMyFont& font) const;
    int32_t SpaceHeightPx(const TMyFont& font);
    // The line room above a measured character of the font (its face's external leading), mm; 0
    // before a character of the font is measured.
    double LeadingMm(int32_t font) const;
    // How far the text advances in the font, measured as RenderChar measures characters.
    double TextAdvanceMm(const TMyFont& font, std::u16string_view text);

    // Areas and pages.
    void NewField();
    void NewPage(bool lines);
    void CreateHeaderFooter();
    void DeleteField(int32_t f);
    void FreeFields();
    int32_t GetFieldofPage(int32_t page) const;
    int32_t GetAnzPages() const;
    void GoToLine(int32_t& f, int32_t& z) const;
    void SetAllDirtyFlags();
    void ClearAllDirtyFlags();
    // The line that line z of area f continues from (z - tablecols, along the chain) ends a
    // paragraph or does not exist, or the line opens or follows a table row.
    bool StartsParagraph(int32_t f, int32_t z) const;

    // Geometry of an area in mm (the layout's page size is cut to whole screen pixels).
    double LayoutPageWidthMm() const;
    double LayoutPageHeightMm() const;
    double TextWidthMm(const TFeld& feld) const;
    double AvailableHeightMm(const TFeld& feld) const;

    // Fields, footnotes, frames and pictures.
    void FelderAktuallisieren();
    int32_t GetFootNoteField(int32_t fn) const;
    int32_t getfieldWithAnkerID(int32_t startf, int32_t id) const;
    int32_t getFreeAnkerID() const;
    bool iscolladingwithfield(int32_t page0, int32_t pw, int32_t ph, int32_t dpi0, double& x, double y, double w, double h,
                              int32_t tf, int32_t tz, double ccx, double ccy, bool firstabsline, bool onlyanker);
    // The same over the given frames only: the drawing of a page lists its frames once.
    bool iscolladingwithfield(std::span<const int32_t> frames, int32_t page0, int32_t pw, int32_t ph, int32_t dpi0,
                              double& x, double y, double w, double h, int32_t tf, int32_t tz, double ccx, double ccy,
                              bool firstabsline, bool onlyanker);
    // The frames (areas of type 3 and above) that show on page index page0.
    std::vector<int32_t> FramesOnPage(int32_t page0) const;
    void FreeBilderListe();
    void FreeBildInListe(int32_t nr);
    void FreeBildInListeIfNotNeeded();

    // The layout.
    void MakeSoftEnters();
    void CompleteRefresh();
    bool isfirstSpaltenrow(int32_t f, int32_t z) const;
    SpaltenInfo getspalteninfo(int32_t f, int32_t z, double heightmm) const;

    // Document state (the window's fields).
    std::vector<TFeld> felder;
    int32_t cfeld = 0, czeile = 0, cchar = 0;
    int32_t mfeld = 0, mzeile = 0, mchar = 0;
    bool cursorende = false;
    std::vector<TMyFont> GlobalFonts;
    std::vector<dib> Bilder;
    std::array<std::u16string, 8> DokumentProps;
    std::u16string caption;  // the window's caption: the file fields show it
    std::u16string Gfontname = u"Times New Roman";
    double Gfontsize = 12;
    uint32_t Gfontcolor = 0;
    uint8_t Gfontstyle = 0;
    uint8_t GfontCharSet = 1;
    uint32_t Gbkcol = 0xFFFFFF, Gscol = 0x808080, Gucol = 0x00FFFF;
    bool Gtransp = true;
    uint16_t Gops = 0;
    double pagewidthmm = 210, pageheightmm = 297;
    int32_t printerdpi = 600;
    int32_t printerpagewidth = 0, printerpageheight = 0;
    double zoom = 100;
    int32_t carethoch = 14;
    bool needRefreshTableWidths = false;
    int32_t screendpi = 96;
    TAbsatz TempAbsatz0;
    // What the document holds that the conversion leaves out or shows otherwise, one line each in
    // the order found, for the converter to list.
    std::vector<std::string> notread;
    // Progress of long runs (0..100); may be empty.
    std::function<void(int)> SetProStatus;

    FontMetrics& metrics() const { return *metrics_; }

private:
    void FoldChains();
    void JoinLines(int32_t f);
    void BreakLines(int32_t f, std::vector<int32_t>& counters);
    void SetParagraphSpacing(int32_t f);
    void Paginate();
    void MeasureFootnoteNumber(Teinzeichen& ch, int32_t number);

    FontMetrics* metrics_;
    int32_t measurefont_ = -1;
    // Text heights in pixels by font index, with what they were measured for: a font's height
    // does not change with its option bits.
    struct MeasuredHeight {
        std::u16string name;
        double size = 0;
        uint8_t style = 0;
        int32_t px = -1;
        int32_t leading = 0;  // the face's external leading, pixels
    };
    std::vector<MeasuredHeight> heights_;  // the font last selected into the measuring canvas, -1 the default
};

}  // namespace halvora::word
