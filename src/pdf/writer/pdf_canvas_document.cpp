// The file the canvas writes: header and procedure set, one content stream and its length per
// page, then at EndDoc metadata, fonts, page tree, pages, catalog, outline root, pictures, the
// cross-reference table and the trailer. Every line ends with one LF.
#include "pdf/writer/pdf_canvas.h"

#include "foundation/ansi_code_page.h"
#include "foundation/number_text.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "pdf/writer/bilevel_picture_writer.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/output_intent.h"
#include "pdf/writer/pdf_canvas_fonts.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "platform/dib/dib_depth.h"

#include <cstdio>

namespace halvora {

namespace {

// Builds the whole file as one string and hands it to the target writer only when the document
// ends. Objects are numbered by order of writing: StartObject records the byte offset, and the
// index in offsets_ is the object number. Many references are written before their object exists,
// with the number worked out in advance, so the order of writing in EndDoc and the number of
// objects each step writes must stay in line with that arithmetic. BeginDoc opens the first page
// stream, NewPage closes one and opens the next, and EndDoc or Abandon ends the document.
constexpr char kHex[] = "0123456789ABCDEF";

// The base font name: printable characters kept, delimiters and all others as #xx, then the style.
std::string BaseFontName(const std::u16string& name, bool bold, bool italic) {
    // '#' is in the list because it starts an escape itself.
    static constexpr std::string_view kDelimiters = "#%()/<>[]{}";
    std::string out;
    for (const char16_t c : name) {
        if (c >= 33 && c <= 126 && kDelimiters.find(static_cast<char>(c)) == std::string_view::npos) {
            out += static_cast<char>(c);
            continue;
        }
        // A space (0x20) becomes #20, so "Microsoft Sans Serif" gives Microsoft#20Sans#20Serif. An
        // odd number of digits gets a leading zero, as 9 becomes 09, and the empty() test lets
        // character 0 still yield a digit.
        std::string digits;
        for (uint32_t v = c; v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), kHex[v & 15]);
        if (digits.size() % 2) digits.insert(digits.begin(), '0');
        out += "#" + digits;
    }
    if (bold && italic) return out + ",BoldItalic";
    if (italic) return out + ",Italic";
    if (bold) return out + ",Bold";
    return out;
}

// The packet's id takes 25 draws from the canvas's generator, ahead of the trailer's identifier,
// so with one seed a PDF/A file and a plain one get different identifiers.
std::string PdfaPacket(std::mt19937& random) {
    std::string id;
    for (int i = 0; i < 25; ++i) id += static_cast<char>('a' + random() % 26);
    const char* const lines[] = {
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"3.1-702\">",
        "   <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
        "      <rdf:Description rdf:about=\"\"",
        "            xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">",
        "         <pdfaid:part>1</pdfaid:part>",
        "         <pdfaid:conformance>B</pdfaid:conformance>",
        "      </rdf:Description>",
        "   </rdf:RDF>",
        "</x:xmpmeta>",
        "<?xpacket end=\"w\"?>",
    };
    std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"" + id + "\"?>";
    // The CR goes before each line, so the packet has no line end of its own after the last one,
    // and its size is exactly the /Length EndDoc writes.
    for (const char* line : lines) packet += std::string("\r") + line;
    return packet;
}

}  // namespace

// Must run while no page stream is open: write would otherwise send the object header into the
// page's content and the recorded offset would be wrong.
void TPDFCanvas::StartObject(bool dictionary) {
    offsets_.push_back(static_cast<int64_t>(file_.size()));
    writeln(std::to_string(offsets_.size() - 1) + " 0 obj");
    if (dictionary) writeln("<<");
}

// Closes what StartObject(true) opened; objects started with false write their own endobj.
void TPDFCanvas::EndDictionary() {
    writeln(">>");
    writeln("endobj");
}

bool TPDFCanvas::BeginDoc(const std::string& fname) {
    // An open document is not replaced; it has to be ended or abandoned first.
    if (isincreation_) return false;
    // Comes before any state is cleared, so a failure leaves the canvas closed and otherwise as it
    // was.
    if (!target_.Create(fname)) return false;
    file_.clear();
    offsets_.assign(1, 0);  // object 0: the free head of the table
    // EndDoc writes an output intent only for PDF/A, but the catalog names one whenever this
    // number is above 0. Without the reset a plain file after a PDF/A one would refer to an object
    // of the earlier file.
    intentobjnr_ = 0;
    pages_.clear();
    fonts_.clear();
    images_.clear();
    // PDF/A-1 files are version 1.4 and mark themselves binary in their second line.
    writeln(ispdfa ? "%PDF-1.4" : "%PDF-1.3");
    // ispdfa is read here and again by EndDoc and WritePicture, so it has to keep its value while
    // the document is open.
    if (ispdfa) writeln("%\xE2\xE3\xCF\xD3");
    // This becomes object 1, which every page names as /ProcSet 1 0 R.
    StartObject(false);
    writeln("[/PDF /Text /ImageB /ImageC /ImageI]");
    writeln("endobj");
    isincreation_ = true;
    OpenPageStream();
    // The stream object just opened is the last one in the table, here number 2. EndDoc finds all
    // other page streams from it.
    pageobjnr_ = static_cast<int32_t>(offsets_.size()) - 1;
    return true;
}

void TPDFCanvas::OpenPageStream() {
    StartObject(false);
    // The compressed length is unknown until the page is closed, so it is given as a reference to
    // the next object number, which FinishPageStream fills. Nothing else may start an object while
    // the page is open.
    writeln("<< /Length " + std::to_string(offsets_.size()) + " 0 R /Filter /FlateDecode >>");
    writeln("stream");
    // Each page's content starts from the default graphics state, so font, brush and pen set on
    // the page before do not count here.
    fontsetted_ = brushsetted_ = pensetted_ = false;
    stream_.clear();
    streamcapacity_ = 0;
    instream_ = true;
}

void TPDFCanvas::FinishPageStream() {
    // Has to come first: until it is false, write would append the compressed data and the object
    // ends to the page's own text.
    instream_ = false;
    const std::string data = ZlibCompress(stream_);
    // Swapping with an empty string gives the buffer's memory back, which clear() need not do.
    std::string().swap(stream_);
    streamcapacity_ = 0;
    write(data);
    writeln("");
    writeln("endstream");
    writeln("endobj");
    StartObject(false);
    // Counts the compressed bytes only, without the LF written before endstream.
    writeln(std::to_string(data.size()));
    writeln("endobj");
    // The size is taken when the page closes, so a change of PageWidth or PaperWidth during a page
    // still applies to it.
    pages_.push_back({PageWidth, PageHeight, PaperWidth, PaperHeight});
}

// Every page takes two objects, stream and length: the first has 2 and 3, the second 4 and 5.
// EndDoc relies on that step of two.
void TPDFCanvas::NewPage() {
    if (!isincreation_) return;
    FinishPageStream();
    OpenPageStream();
}

void TPDFCanvas::WriteFonts() {
    // The first loop writes exactly one object per entry, so entry n, counted from 0, is object
    // fontobjnr_ + n. EndDoc numbers the /F resources by the same rule.
    fontobjnr_ = static_cast<int32_t>(offsets_.size());
    // The objects of the Unicode entries follow all font dictionaries, four for each.
    int32_t extra = fontobjnr_ + static_cast<int32_t>(fonts_.size());
    for (const FontEntry& f : fonts_) {
        if (f.unicode) {
            StartObject(true);
            writeln("/Type /Font");
            writeln("/Subtype /Type0");
            writeln("/BaseFont /" + BaseFontName(f.name, f.bold, f.italic));
            writeln("/Encoding /Identity-H");
            // With fontobjnr_ 10 and three entries, the last two Unicode, extra starts at 13: the
            // second entry names 13 and 16, the third 17 and 20.
            writeln("/DescendantFonts [" + std::to_string(extra) + " 0 R]");
            writeln("/ToUnicode " + std::to_string(extra + 3) + " 0 R");
            EndDictionary();
            extra += 4;
            continue;
        }
        StartObject(true);
        writeln("/Type /Font");
        writeln("/Subtype /TrueType");
        writeln("/Encoding /WinAnsiEncoding");
        writeln("/BaseFont /" + BaseFontName(f.name, f.bold, f.italic));
        const CanvasFontDescriptor d = metrics_->Descriptor(f.name, f.bold, f.italic);
        writeln("/FontDescriptor <</Type/FontDescriptor");
        writeln("/FontBBox[" + std::to_string(d.bbox[0]) + " " + std::to_string(d.bbox[1]) + " " + std::to_string(d.bbox[2]) +
                " " + std::to_string(d.bbox[3]) + "]");
        writeln("/Flags 4/Ascent " + std::to_string(d.ascent) + "/Descent " + std::to_string(d.descent) + "/ItalicAngle " +
                std::to_string(d.italicangle) + ">>");
        writeln("/FirstChar " + std::to_string(d.firstchar));
        writeln("/LastChar " + std::to_string(d.lastchar));
        std::string widths = "/Widths [";
        for (const int32_t w : d.widths) widths += std::to_string(w) + " ";
        // Without a usable face there are no measured widths, and each code from first to last
        // gets 500, so the array keeps one number per code.
        if (d.widths.empty())
            for (int32_t c = d.firstchar; c <= d.lastchar; ++c) widths += "500 ";
        writeln(widths);
        writeln("]");
        EndDictionary();
    }
    // Runs in the order of the first loop, since the numbers were handed out in that order.
    for (const FontEntry& f : fonts_)
        if (f.unicode) WriteUnicodeFontObjects(f);
}

// The descendant CID font, its descriptor, the embedded font program and the ToUnicode map of
// a Unicode entry, numbered as WriteFonts announced them.
void TPDFCanvas::WriteUnicodeFontObjects(const FontEntry& f) {
    // Equals the value of extra announced for this entry. The four objects follow as font,
    // descriptor, program and ToUnicode map; leaving one out would shift every later number.
    const int32_t first = static_cast<int32_t>(offsets_.size());
    const std::string name = BaseFontName(f.name, f.bold, f.italic);
    StartObject(true);
    writeln("/Type /Font");
    writeln("/Subtype /CIDFontType2");
    writeln("/BaseFont /" + name);
    writeln("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    writeln("/FontDescriptor " + std::to_string(first + 1) + " 0 R");
    // Character codes in the page text are glyph indices of the embedded program, so widths and
    // map below are keyed by glyph, not by character.
    writeln("/CIDToGIDMap /Identity");
    std::string widths = "/W [";
    // Only glyphs in the entry's map are listed, in rising order as std::map keeps them.
    for (const auto& [glyph, c] : f.glyphs)
        widths += std::to_string(glyph) + " [" + std::to_string(metrics_->GlyphWidth1000(f.name, f.bold, f.italic, glyph)) + "] ";
    writeln(widths + "]");
    EndDictionary();
    const CanvasFontDescriptor d = metrics_->Descriptor(f.name, f.bold, f.italic);
    StartObject(true);
    writeln("/Type /FontDescriptor");
    writeln("/FontName /" + name);
    writeln("/Flags 4");
    writeln("/FontBBox [" + std::to_string(d.bbox[0]) + " " + std::to_string(d.bbox[1]) + " " + std::to_string(d.bbox[2]) + " " +
            std::to_string(d.bbox[3]) + "]");
    writeln("/ItalicAngle " + std::to_string(d.italicangle) + " /Ascent " + std::to_string(d.ascent) + " /Descent " +
            std::to_string(d.descent) + " /CapHeight " + std::to_string(d.ascent) + " /StemV 80");
    writeln("/FontFile2 " + std::to_string(first + 2) + " 0 R");
    EndDictionary();
    const std::vector<uint8_t> program = metrics_->FontProgram(f.name, f.bold, f.italic);
    const std::string packed = ZlibCompress(std::string_view(reinterpret_cast<const char*>(program.data()), program.size()));
    StartObject(false);
    // /Length is the packed size and /Length1 the size of the font program after unpacking.
    writeln("<< /Length " + std::to_string(packed.size()) + " /Length1 " + std::to_string(program.size()) +
            " /Filter /FlateDecode >>");
    writeln("stream");
    write(packed);
    writeln("");
    writeln("endstream");
    writeln("endobj");
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Writes exactly four digits and drops higher bits, so callers pass values up to 0xFFFF.
    auto hex4 = [](uint32_t v) {
        std::string out;
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[v >> shift & 15];
        return out;
    };
    std::vector<std::pair<uint16_t, char32_t>> entries(f.glyphs.begin(), f.glyphs.end());
    // A bfchar block may hold at most 100 entries: 250 glyphs make blocks of 100, 100 and 50, and
    // no glyphs make none.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            const char32_t c = entries[k].second;
            // Characters above 0xFFFF go in as a UTF-16 surrogate pair: for 0x1F600 the rest is
            // 0xF600, giving D83D and DE00, written as D83DDE00.
            std::string unicode = c > 0xFFFF ? hex4(0xD800 + ((c - 0x10000) >> 10)) + hex4(0xDC00 + ((c - 0x10000) & 0x3FF)) : hex4(c);
            cmap += "<" + hex4(entries[k].first) + "> <" + unicode + ">\n";
        }
        cmap += "endbfchar\n";
    }
    // The text ends in its own LF, which /Length counts, so endstream follows without an extra
    // line end.
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    StartObject(false);
    writeln("<< /Length " + std::to_string(cmap.size()) + " >>");
    writeln("stream");
    write(cmap);
    writeln("endstream");
    writeln("endobj");
}

// One picture object: 1 bit as G4, everything else as JPEG; where the JPEG cannot be made the
// picture is written by Flate, so every stored picture has its object.
void TPDFCanvas::WritePicture(const dib& d) {
    StartObject(false);
    const std::string w = std::to_string(DibWidth(d)), h = std::to_string(DibHeight(d));
    if (DibBitCount(d) == 1) {
        const std::vector<uint8_t> coded = EncodeFaxGroup4(BlackPixelsOf(d, false));
        writeln("<<");
        writeln("/Type /XObject /Subtype /Image");
        writeln("/Width " + w + " /Height " + h + " /BitsPerComponent 1");
        // G4 data does not carry its own dimensions, so the decoder needs /Columns and /Rows from
        // here, equal to the picture's width and height.
        writeln("/Length " + std::to_string(coded.size()) + " /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms <</K -1 /Columns " +
                w + " /Rows " + h + ">>");
        writeln(">>");
        writeln("stream");
        write(std::string_view(reinterpret_cast<const char*>(coded.data()), coded.size()));
        writeln("");
        writeln("endstream");
        writeln("endobj");
        return;
    }
    // Ends with /Length because the number is appended only after the data has been made by one of
    // the two ways below.
    const std::string space =
        ispdfa ? " /ColorSpace " + std::string(kCalRgbSpace) + " /Length " : std::string(" /ColorSpace /DeviceRGB /Length ");
    std::vector<uint8_t> jpeg;
    std::string data, filter;
    if (SaveDibToMemory(d, static_cast<int32_t>(DibFileType::Jif), jpeg, dibsettings) && !jpeg.empty()) {
        data.assign(jpeg.begin(), jpeg.end());
        filter = "/DCTDecode";
    } else {
        // Works on a copy, since the change to 24 bits alters the picture and d is the stored one.
        dib rgb = d;
        DepthUpTo(rgb, 24);
        // If 24 bits cannot be reached, white stands in at three bytes per pixel, so the data
        // still fits the dictionary: 10 by 4 pixels give 120 bytes.
        data = ZlibCompress(rgb.poi && DibBitCount(rgb) == 24 ? RgbRows(rgb) : std::string(3u * DibWidth(d) * DibHeight(d), '\xFF'));
        filter = "/FlateDecode";
    }
    writeln("<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h + " /BitsPerComponent 8" + space +
            std::to_string(data.size()) + " /Filter " + filter + " >>");
    writeln("stream");
    write(data);
    writeln("");
    writeln("endstream");
    writeln("endobj");
}

// The sRGB output intent a PDF/A file names in its catalog, and its profile.
void TPDFCanvas::WriteOutputIntent() {
    intentobjnr_ = 0;
    const std::string profile = SrgbProfileV2();
    // With no profile no object is written and the number stays 0, which makes EndDoc leave
    // /OutputIntents out of the catalog.
    if (profile.empty()) return;
    StartObject(false);
    writeln("<< /N 3 /Length " + std::to_string(profile.size()) + " >>");
    writeln("stream");
    write(profile);
    writeln("");
    writeln("endstream");
    writeln("endobj");
    const auto profileobj = static_cast<int32_t>(offsets_.size()) - 1;
    // The intent is the object after the profile, so its number is the table's size before
    // StartObject adds it.
    intentobjnr_ = static_cast<int32_t>(offsets_.size());
    StartObject(false);
    writeln(OutputIntentDictionary(profileobj));
    writeln("endobj");
}

// Offsets and page sizes are left in place because BeginDoc resets them. With isincreation_ false,
// a later EndDoc returns false and writes nothing.
void TPDFCanvas::Abandon() {
    isincreation_ = instream_ = false;
    std::string().swap(file_);
    std::string().swap(stream_);
    images_.clear();
    fonts_.clear();
    target_.Discard();
}

bool TPDFCanvas::EndDoc() {
    if (!isincreation_) return false;
    // Closes the last page, after which write goes to the file; everything below depends on that.
    FinishPageStream();
    if (ispdfa) {
        metaobjnr_ = static_cast<int32_t>(offsets_.size());
        StartObject(false);
        const std::string packet = PdfaPacket(random_);
        writeln("<</Type /Metadata");
        writeln("/Subtype /XML /Length " + std::to_string(packet.size()) + ">>");
        writeln("stream");
        writeln(packet);
        writeln("endstream");
        writeln("endobj");
        WriteOutputIntent();
    }
    WriteFonts();
    const auto count = static_cast<int32_t>(pages_.size());
    // Base of the numbers that follow. With parentnr_ 10 and two pages, the pages are 11 and 12,
    // the catalog 13, the outline root 14 and the first picture 15, hence the count + 3 below.
    parentnr_ = static_cast<int32_t>(offsets_.size());
    StartObject(true);
    writeln("/Type /Pages");
    writeln("/Count " + std::to_string(count));
    std::string kids = "/Kids [";
    for (int32_t i = 0; i < count; ++i) kids += std::to_string(parentnr_ + 1 + i) + (i + 1 < count ? " 0 R " : " 0 R]");
    writeln(kids);
    EndDictionary();
    std::string pictures;
    for (size_t k = 0; k < images_.size(); ++k)
        pictures += "/Im" + std::to_string(k) + " " + std::to_string(parentnr_ + count + 3 + static_cast<int32_t>(k)) + " 0 R";
    std::string fonts;
    // Font resources count from 1 and picture resources from 0, so /F1 is fonts_[0].
    for (size_t n = 1; n <= fonts_.size(); ++n)
        fonts += "/F" + std::to_string(n) + " " + std::to_string(fontobjnr_ + static_cast<int32_t>(n) - 1) + " 0 R";
    // Every page lists all pictures and fonts of the document, whether it uses them or not, so no
    // record per page is needed.
    for (int32_t i = 0; i < count; ++i) {
        StartObject(true);
        writeln("/Type /Page");
        writeln("/Parent " + std::to_string(parentnr_) + " 0 R");
        write("/Resources <<");
        writeln("/XObject << " + pictures + " >>");
        write("/Font << " + fonts);
        writeln(">> /ProcSet 1 0 R");
        writeln(">>");
        const PageSize& size = pages_[static_cast<size_t>(i)];
        if (size.paperwidth > 0 && size.paperheight > 0) {
            // Rounds to hundredths of a point: 595.276 becomes 595.28.
            auto points = [](double v) { return FloatToStrGeneral(std::round(v * 100) / 100); };
            writeln("/MediaBox [0 0 " + points(size.paperwidth) + " " + points(size.paperheight) + "]");
        } else {
            // The default 595 by 841 gives a box of 594 by 840.
            writeln("/MediaBox [0 0 " + std::to_string(size.width - 1) + " " + std::to_string(size.height - 1) + "]");
        }
        // Stream objects lie two apart: with pageobjnr_ 2 the third page (i = 2) has its content
        // in object 6.
        writeln("/Contents " + std::to_string(pageobjnr_ + 2 * i) + " 0 R");
        EndDictionary();
    }
    rootObjNr_ = static_cast<int32_t>(offsets_.size());
    StartObject(true);
    writeln("/Type /Catalog");
    writeln("/Pages " + std::to_string(parentnr_) + " 0 R");
    writeln("/Outlines " + std::to_string(rootObjNr_ + 1) + " 0 R");
    if (ispdfa) writeln("/Metadata " + std::to_string(metaobjnr_) + " 0 R");
    if (intentobjnr_ > 0) writeln("/OutputIntents [" + std::to_string(intentobjnr_) + " 0 R]");
    EndDictionary();
    StartObject(true);
    writeln("/Type /Outlines");
    writeln("/Count 0");
    EndDictionary();
    // One object per picture in list order, straight after the outline root, as the /Im numbers
    // above assume.
    for (const auto& d : images_) WritePicture(*d);
    // Taken before the xref keyword is written, because startxref has to point at that word.
    const int64_t startxref = static_cast<int64_t>(file_.size());
    writeln("xref");
    writeln("0 " + std::to_string(offsets_.size()));
    for (size_t i = 0; i < offsets_.size(); ++i) {
        char entry[32];
        // Each entry must be exactly 20 bytes, as readers find entry n by multiplication: 10
        // digits, a space, 5 digits, a space, the letter, then space and LF. Object 0 is the free
        // entry with generation 65535.
        std::snprintf(entry, sizeof entry, "%010lld %05d %c \n", static_cast<long long>(i == 0 ? 0 : offsets_[i]),
                      i == 0 ? 65535 : 0, i == 0 ? 'f' : 'n');
        write(entry);
    }
    std::string id;
    for (int i = 0; i < 17; ++i) {
        const auto b = static_cast<uint8_t>(random_() & 0xFF);
        id += kHex[b >> 4], id += kHex[b & 15];
    }
    writeln("trailer");
    writeln("<<");
    writeln("/Size " + std::to_string(offsets_.size()));
    writeln("/Root " + std::to_string(rootObjNr_) + " 0 R");
    // Both parts of the identifier are the same, as is usual for a file that has not been updated
    // since it was created.
    writeln("/ID [ <" + id + "><" + id + "> ]");
    writeln(">>");
    writeln("startxref");
    writeln(std::to_string(startxref));
    write("%%EOF");
    // Cleared before Commit, so the document counts as closed even when Commit fails and the
    // result is false.
    isincreation_ = false;
    images_.clear();
    fonts_.clear();
    // Commit gets a copy of the bytes; file_ keeps its own until the next BeginDoc or Abandon.
    return target_.Commit(std::vector<uint8_t>(file_.begin(), file_.end()));
}

}  // namespace halvora
