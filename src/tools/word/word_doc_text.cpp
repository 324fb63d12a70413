// Reading a document: the order of the tables, the stream offset of each character, the
// properties from the FKP pages and section descriptors, the page setup and the text ranges of
// the body and of the first section's headers and footers.
#include "tools/word/word_doc_reader.h"

#include "foundation/ansi_code_page.h"
#include "foundation/utf.h"
#include "tools/word/word_units.h"

#include <algorithm>

namespace halvora::word::doc {

std::optional<TextPos> CpToFc(std::span<const int32_t> pieceCps, std::span<const Piece> pieces, uint32_t fcMin, int32_t cp) {
    if (cp < 0) return std::nullopt;
    if (pieces.empty()) return TextPos{static_cast<size_t>(fcMin) + static_cast<size_t>(cp), true};
    if (pieceCps.size() < pieces.size() + 1) return std::nullopt;
    const auto starts = pieceCps.first(pieces.size());
    const auto it = std::upper_bound(starts.begin(), starts.end(), cp);
    if (it == starts.begin()) return std::nullopt;
    const auto i = static_cast<size_t>(it - starts.begin() - 1);
    if (cp > pieceCps[i + 1]) return std::nullopt;
    const auto delta = static_cast<size_t>(cp - pieceCps[i]);
    const uint32_t fc = pieces[i].fc;
    if (fc & 0x40000000u) return TextPos{(fc & ~0x40000000u) / 2 + delta, true};
    return TextPos{static_cast<size_t>(fc) + 2 * delta, false};
}

std::array<uint8_t, 6> OnAllOf(bool titlePage, bool facingPages) {
    uint8_t first = 99, even = 99, odd = 1;
    if (titlePage && !facingPages) first = 0, odd = 2;
    else if (!titlePage && facingPages) even = 3, odd = 4;
    else if (titlePage && facingPages) first = 0, even = 5, odd = 6;
    return {first, first, even, even, odd, odd};
}

double HeaderDistanceMm(double distance, double margin) {
    if (distance + 1 > margin) return std::max(0.0, margin - 0.5142857 * kMmPerInch);
    return distance;
}

// 8-bit text is Windows-1252 (quotes and dashes live in 0x80-0x9F).
static char16_t Cp1252Unit(uint8_t byte) {
    static const std::u16string table = [] {
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
        return AnsiToUnicode(all);
    }();
    return byte < table.size() ? table[byte] : byte;
}

// Run r of an FKP page whose FC range holds fc, or -1. width is the size of one entry after the
// FC array: 13 for paragraph pages (BX), 1 for character pages.
static int FindRun(const std::array<uint8_t, 512>& page, size_t fc, size_t width) {
    const size_t crun = page[511];
    if (4 * (crun + 1) + width * crun > 511) return -1;
    const Input p(page);
    for (size_t r = 0; r < crun; ++r) {
        uint32_t lo = 0, hi = 0;
        Get32(p, 4 * r, lo);
        Get32(p, 4 * r + 4, hi);
        if (lo <= fc && fc < hi) return static_cast<int>(r);
    }
    return -1;
}

// The FKP page of a bin table whose FC range may hold fc, or null.
static const std::array<uint8_t, 512>* PageOf(const BinTable& bins, size_t fc) {
    if (bins.pages.empty()) return nullptr;
    const auto starts = std::span<const uint32_t>(bins.fcs).first(bins.pages.size());
    auto it = std::upper_bound(starts.begin(), starts.end(), fc);
    if (it != starts.begin()) --it;
    return &bins.pages[static_cast<size_t>(it - starts.begin())];
}

void Reader::ApplyFkpPage(const std::array<uint8_t, 512>& page, size_t run, bool paragraph) {
    const size_t crun = page[511];
    const Input p(page);
    const size_t off = 2 * static_cast<size_t>(paragraph ? page[4 * (crun + 1) + 13 * run] : page[4 * (crun + 1) + run]);
    if (paragraph) {
        const Style fallback = styles.empty() ? Style{} : styles[0];
        if (off == 0 || off > 510) {
            pap = fallback.pap;
            chp = fallback.chp;
            return;
        }
        size_t istdAt = off + 1, count = 0;
        if (const uint8_t c = page[off]; c != 0) {
            count = 2 * static_cast<size_t>(c) >= 3 ? 2 * static_cast<size_t>(c) - 3 : 0;
        } else {
            count = 2 * static_cast<size_t>(page[off + 1]);
            count = count >= 2 ? count - 2 : 0;
            istdAt = off + 2;
        }
        uint16_t istd = 0;
        if (!Get16(p.first(511), istdAt, istd)) return;
        const Style& style = istd < styles.size() ? styles[istd] : fallback;
        pap = style.pap;
        chp = style.chp;
        paraStylePap_ = pap;
        paraStyleChp_ = chp;
        if (istdAt + 2 + count <= 511) ApplySprms(p.subspan(istdAt + 2, count));
    } else {
        if (off == 0 || off > 510) return;
        const size_t count = page[off];
        if (off + 1 + count <= 511) ApplySprms(p.subspan(off + 1, count));
    }
}

void Reader::ApplyFkpProperties(size_t fc) {
    if (const auto* page = PageOf(papBins_, fc))
        if (const int r = FindRun(*page, fc, 13); r >= 0) ApplyFkpPage(*page, static_cast<size_t>(r), true);
    if (const auto* page = PageOf(chpBins_, fc))
        if (const int r = FindRun(*page, fc, 1); r >= 0) ApplyFkpPage(*page, static_cast<size_t>(r), false);
}

bool Reader::ApplySectionAt(int32_t cp) {
    // The sections holding cp (both ends included): the one starting after it and, at a
    // boundary, the one ending there; the last of them counts. Found by halving, as section
    // starts only grow.
    bool first = false;
    const size_t n = sedFcSepx_.size();
    if (n == 0 || sedCps_.size() < n + 1) return false;
    const auto starts = std::span<const int32_t>(sedCps_).first(n);
    const auto after = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), cp) - starts.begin());
    for (size_t i = after >= 2 ? after - 2 : 0; i < after; ++i) {
        if (cp < sedCps_[i] || cp > sedCps_[i + 1]) continue;
        sep = sepDefaults;
        if (sedFcSepx_[i] != 0xFFFFFFFFu) {
            uint16_t size = 0;
            if (Get16(*word_, sedFcSepx_[i], size))
                if (const std::optional<Input> sprms = Slice(*word_, static_cast<size_t>(sedFcSepx_[i]) + 2, size)) ApplySprms(*sprms);
        }
        first = cp == sedCps_[i];
    }
    return first;
}

void Reader::ApplyPageSetup() {
    const double width = TwipsToMm(sep.xaPage), height = TwipsToMm(sep.yaPage);
    const double left = TwipsToMm(sep.dxaLeft), right = TwipsToMm(sep.dxaRight);
    const double top = TwipsToMm(sep.dyaTop), bottom = TwipsToMm(sep.dyaBottom);
    // A page the layout cannot fill keeps the model's paper and margins.
    if (width < 20 || height < 20 || width > 2000 || height > 2000 || left + right > width - 10 || top + bottom > height - 10) return;
    doc_.pagewidthmm = width;
    doc_.pageheightmm = height;
    TFeld& body = doc_.felder[0];
    body.randlinks = left, body.randoben = top, body.randrechts = right, body.randunten = bottom;
    const double h = HeaderDistanceMm(TwipsToMm(sep.dyaHdrTop), top);
    const double f = HeaderDistanceMm(TwipsToMm(sep.dyaHdrBottom), bottom);
    const std::array<uint8_t, 6> onall = OnAllOf(sep.fTitlePage, facingPages);
    for (size_t a = 1; a <= 6 && a < doc_.felder.size(); ++a) {
        TFeld& area = doc_.felder[a];
        if (a % 2) {
            area.randoben = h;
            area.boxbottom = top - 0.5;
        } else {
            area.randunten = f;
            area.boxtop = bottom - 0.5;
        }
        area.randlinks = left, area.randrechts = right;
        area.onall = onall[a - 1];
    }
    doc_.SetPrinterProps();
}

bool Reader::ReadTextRange(int32_t cpFirst, int32_t cpLast) {
    ResetTableState();
    paraStart_ = true;
    const Input word(*word_);
    int shown = -1;
    for (int32_t cp = cpFirst; cp <= cpLast; ++cp) {
        const std::optional<TextPos> pos = CpToFc(pieceCps, pieces, fib.fcMin, cp);
        if (!pos) return false;
        uint16_t c = 0;
        if (pos->eightBit) {
            if (pos->offset >= word.size()) return false;
            c = Cp1252Unit(word[pos->offset]);
        } else if (!Get16(word, pos->offset, c)) {
            return false;
        }
        ApplyFkpProperties(pos->offset);
        HandleDocChar(c, cp);
        if (doc_.SetProStatus && cpLast > cpFirst) {
            const auto percent = static_cast<int>(static_cast<int64_t>(cp - cpFirst) * 100 / (cpLast - cpFirst));
            if (percent != shown) doc_.SetProStatus(shown = percent);
        }
    }
    if (doc_.SetProStatus) doc_.SetProStatus(0);
    return true;
}

bool Reader::ReadHeaderFooterStory(int32_t area, int32_t story) {
    const auto s = static_cast<size_t>(6 + story);
    if (hddCps_.size() < s + 3 || static_cast<size_t>(area) >= doc_.felder.size()) return true;
    TFeld& feld = doc_.felder[static_cast<size_t>(area)];
    if (feld.zeilen.empty()) feld.zeilen.push_back(TEinezeile{});
    doc_.cfeld = area;
    doc_.czeile = feld.anzzeilen() - 1;
    doc_.cchar = feld.zeilen.back().anz();
    const int64_t base = static_cast<int64_t>(fib.ccpText) + fib.ccpFtn;
    const int64_t first = base + hddCps_[s], last = base + hddCps_[s + 1] - 1;
    if (first < 0 || last > INT32_MAX || first > last) return true;
    return ReadTextRange(static_cast<int32_t>(first), static_cast<int32_t>(last));
}

std::string Reader::Read(const CompoundFile& file) {
    word_ = file.Stream("WordDocument");
    if (!word_) return "it has no WordDocument stream";
    if (std::string why = ReadFib(*word_, fib); !why.empty()) return why;
    table_ = file.Stream(fib.fWhichTblStm ? "1Table" : "0Table");
    if (!table_) return "it has no table stream";
    data_ = file.Stream("Data");
    ReadFontTable();
    chpBins_ = ReadBinTable(fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx);
    papBins_ = ReadBinTable(fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    ReadSectionTable();
    ReadHeaderPlc();
    ReadStyleSheet();
    ReadClx();
    ReadDop();
    ReadLists();
    ReadAssociatedStrings();
    ReadShapes();
    // Files whose associated strings hold no properties keep them in the summary information.
    if (std::all_of(doc_.DokumentProps.begin(), doc_.DokumentProps.end(), [](const std::u16string& p) { return p.empty(); })) {
        const std::array<std::string, 5> summary = file.SummaryStrings();
        constexpr std::array<size_t, 5> target{0, 1, 2, 6, 7};
        for (size_t i = 0; i < summary.size(); ++i) doc_.DokumentProps[target[i]] = FromUtf8(summary[i]);
    }
    sepDefaults = Sep{};
    sep = sepDefaults;
    ApplySectionAt(0);
    ApplyPageSetup();
    const Sep first = sep;
    bool complete = ReadTextRange(0, fib.ccpText - 1);
    // Published story order: even header, odd header, even footer, odd footer, first-page header
    // and footer; the section breaks of the body must not change which section they belong to.
    constexpr std::array<int32_t, 6> areas{3, 5, 4, 6, 1, 2};
    for (int32_t story = 0; story < 6 && complete; ++story) {
        sep = first;
        complete = ReadHeaderFooterStory(areas[static_cast<size_t>(story)], story);
    }
    if (fib.ccpFtn > 0) NotRead(Unread::Footnotes);
    if (fib.ccpEdn > 0) NotRead(Unread::Endnotes);
    if (fib.ccpAtn > 0) NotRead(Unread::Comments);
    if (fib.ccpTxbx > 0) NotRead(Unread::TextBoxes);
    ListNotRead();
    if (!complete) return "the text ends before its stated length";
    return {};
}

void Reader::ListNotRead() {
    static constexpr std::array<const char*, static_cast<size_t>(Unread::Count)> kTexts{
        "footnotes: their text is left out",
        "endnotes: their text is left out",
        "comments: left out",
        "text boxes: their text is left out",
        "text kept above and below a floating picture: flows beside it",
        "raised or lowered text: drawn on the line",
        "table cells aligned to their middle or bottom: drawn from the top",
        "floating pictures: placed at their anchor in the text, not at their own position",
        "drawn shapes without a picture: left out",
        "pictures other than JPEG, PNG and WMF: left out",
    };
    for (size_t k = 0; k < kTexts.size(); ++k)
        if (unread_[k]) doc_.notread.emplace_back(kTexts[k]);
}

}  // namespace halvora::word::doc
