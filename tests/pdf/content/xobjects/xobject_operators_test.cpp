// Do, gs, marked content and inline images: look-ups by page and name, the records and their
// boxes, optional-content visibility, the inline dictionary's abbreviations and the data's end.
#include "pdf/content/inline_image.h"
#include "pdf/content/inline_picture.h"
#include "pdf/content/interpreter_fixture.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "platform/dib/dib_codecs.h"
#include "platform/dib/dib_depth.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace halvora {
namespace {

using testing::InterpreterTest;

class XObjectTest : public InterpreterTest {
protected:
    // A picture record known on 1-based page `page` under `name`.
    TBild& AddPicture(const char16_t* name, int page = 1) {
        const uint32_t i = AddPictureRecord(doc);
        TBild& b = doc.pictures.bilder[i];
        TPicPage* p = b.picpages.Add();
        p->page = page - 1;
        p->name = name;
        return b;
    }
    TBild& AddForm(const char16_t* name, const std::string& content, TBox bbox = {0, 0, 10, 20}) {
        TBild& b = AddPicture(name);
        b.isform = true;
        b.bbox = bbox;
        b.formpoi.assign(content.begin(), content.end());
        b.formlen = static_cast<int32_t>(content.size());
        return b;
    }
    std::vector<const ttext*> Pictures() const {
        std::vector<const ttext*> out;
        for (const ttext* t : Records()) {
            if (t->objtyp == kObjPicture) out.push_back(t);
        }
        return out;
    }
    // A property on page 1 under the name for the group obj 0 R, with the group's state.
    void AddGroup(const char16_t* name, int32_t obj, bool visible) {
        TProperty* prop = doc.properties.Add();
        prop->obj = obj;
        TPicPage* p = prop->pages.Add();
        p->page = 0;
        p->name = name;
        TOCGEntry* g = doc.ocprops.ocgs.Add();
        g->obj = obj;
        g->visible = visible;
    }
};

TEST_F(XObjectTest, DoRecordsCoverNameThroughDoWithTheBoxOfTheCtm) {
    AddPicture(u"/Im1").isimage = true;
    std::string content = "0 1 -1 0 0 0 cm 50 0 0 20 300 400 cm";
    content.resize(100, ' ');
    content += "/Im1 Do";
    Run(content);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const ttext& t = *pictures[0];
    EXPECT_EQ(t.bildnr, 0);
    EXPECT_EQ(t.textcommand, u"/Im1");
    EXPECT_EQ(t.streampos, 100);
    EXPECT_EQ(t.streamend, 106);
    // The unit square through (0 50 -20 0 -400 300): x from -420 to -400, y from 300 to 350.
    EXPECT_FLOAT_EQ(t.xp, -420);
    EXPECT_FLOAT_EQ(t.yp, 300);
    EXPECT_FLOAT_EQ(t.xw, 20);
    EXPECT_FLOAT_EQ(t.yh, 50);
    EXPECT_NEAR(t.alpha, 90, 1e-4);
    EXPECT_FLOAT_EQ(t.fsize, 12);
    EXPECT_TRUE(Log().empty());
}

TEST_F(XObjectTest, FormRecordsTakeTheirBoxFromTheBBox) {
    AddForm(u"/Fm1", "0 0 m 1 1 l S", {5, 10, 25, 50});
    Run("2 0 0 2 100 100 cm /Fm1 Do");
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FLOAT_EQ(pictures[0]->xp, 110);
    EXPECT_FLOAT_EQ(pictures[0]->yp, 120);
    EXPECT_FLOAT_EQ(pictures[0]->xw, 40);
    EXPECT_FLOAT_EQ(pictures[0]->yh, 80);
    // Not split: the form's own paths stay out of the page.
    EXPECT_TRUE(Paths().empty());
}

TEST_F(XObjectTest, UnknownNamesAndNamesOfOtherPagesAreListedAndStillRecorded) {
    AddPicture(u"/Im2", 2).isimage = true;
    TBild& merged = AddPicture(u"/Other", 3);
    merged.isimage = true;
    merged.isrenamedfromXObject = true;
    merged.toincludename = u"/Im9";
    Run("/Im2 Do /Nope Do /Im9 Do");
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0]->bildnr, -2);
    EXPECT_EQ(pictures[1]->bildnr, -2);
    EXPECT_EQ(pictures[2]->bildnr, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Invalid name for Image: /Im2", "Invalid name for Image: /Nope"}));
}

TEST_F(XObjectTest, MarkedContentHidesByOptionalContentAndNests) {
    AddGroup(u"/Off", 10, false);
    AddGroup(u"/On", 11, true);
    AddPicture(u"/Im1").isimage = true;
    Run("/OC /Off BDC 0 0 m S q /Im1 Do Q /OC /On BDC 1 1 m S EMC 2 2 m S EMC 3 3 m S EMC EMC 4 4 m S");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_FLOAT_EQ(paths[0]->path[0].endx, 1);  // the visible group inside the hidden one
    EXPECT_FLOAT_EQ(paths[1]->path[0].endx, 3);
    EXPECT_FLOAT_EQ(paths[2]->path[0].endx, 4);
    EXPECT_TRUE(Pictures().empty());
    // Markers are made in hidden content too.
    size_t markers = 0;
    for (const ttext* t : Records()) markers += IsStateMarker(*t);
    EXPECT_EQ(markers, 2u);

    // Other tags, unknown properties and inline dictionaries change nothing; BMC saves as well.
    Run("/Span <</MCID 0>> BDC /OC /Unknown BDC /OC <</Type /OCMD>> BDC 0 0 m S EMC EMC EMC "
        "/OC /Off BDC /X BMC EMC 1 1 m S EMC 2 2 m S");
    ASSERT_EQ(Paths().size(), 2u);
    EXPECT_FLOAT_EQ(Paths()[1]->path[0].endx, 2);
}

TEST_F(XObjectTest, PicturesWithTheirOwnOptionalContentFollowIt) {
    TOCGEntry* g = doc.ocprops.ocgs.Add();
    g->obj = 7;
    g->visible = false;
    TBild& hidden = AddPicture(u"/Im1");
    hidden.isimage = true;
    hidden.ocposssetted = true;
    hidden.ocprops.obj = 7;
    Run("/Im1 Do");
    EXPECT_TRUE(Pictures().empty());
    g->visible = true;
    Run("/Im1 Do");
    EXPECT_EQ(Pictures().size(), 1u);
}

TEST_F(XObjectTest, GsSelectsTheLastMatchingRecordAndItsMatrix) {
    auto add = [&](const char16_t* name, int page, bool allpages) {
        TGStateRec* g = doc.GStates.Add();
        TPicPage* p = g->pages.Add();
        p->page = page - 1;
        p->name = name;
        g->allpages = allpages;
    };
    add(u"/GS1", 1, false);
    add(u"/GS1", 2, false);
    add(u"/GS2", 3, true);
    add(u"/GS1", 1, false);
    Run("2 0 0 2 0 0 cm /GS1 gs 1 0 0 1 5 5 cm 0 0 m S /GS2 gs 0 0 m S /Bad gs 0 0 m S q Q");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0]->gstate->gstatenr, 4);
    EXPECT_EQ(paths[0]->gstate->gstatename, u"/GS1");
    EXPECT_EQ(paths[0]->gstate->gscm, (TMatrixx{2, 0, 0, 2, 0, 0}));
    EXPECT_EQ(paths[1]->gstate->gstatenr, 3);
    EXPECT_EQ(paths[1]->gstate->gscm, (TMatrixx{2, 0, 0, 2, 10, 10}));
    EXPECT_EQ(paths[2]->gstate->gstatenr, 3);  // unknown: the state in force stays
    EXPECT_EQ(paths[2]->gstate->gstatename, u"/GS2");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Invalid name for GraphicSate: /Bad"}));
    EXPECT_EQ(Records().back()->gstate->gstatenr, 3);
}

// A drawing's records keep their graphics-state values in blocks shared between the records
// made in equal states; a change to one record's values leaves the others as they were.
TEST_F(XObjectTest, RecordsMadeInOneStateShareItsValues) {
    for (const char16_t* name : {u"/GS1", u"/GS2"}) {
        TGStateRec* g = doc.GStates.Add();
        TPicPage* p = g->pages.Add();
        p->page = 0;
        p->name = name;
    }
    Run("0 0 m S /GS1 gs 0 0 m S q Q 1 1 m S /GS2 gs 2 2 m S 1 0 0 1 5 5 cm /GS1 gs 3 3 m S /GS1 gs 4 4 m S");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 6u);
    EXPECT_EQ(paths[0]->gstate->gstatenr, 0);
    EXPECT_EQ(paths[0]->gstate->gscm, kIdentityMatrix);
    EXPECT_FALSE(paths[0]->gstate.SharesWith(paths[1]->gstate));
    EXPECT_TRUE(paths[1]->gstate.SharesWith(paths[2]->gstate));  // q and Q between them
    EXPECT_EQ(paths[3]->gstate->gstatename, u"/GS2");
    EXPECT_FALSE(paths[3]->gstate.SharesWith(paths[1]->gstate));
    // The same name under another CTM is another state; set again, it is the same one.
    EXPECT_EQ(paths[4]->gstate->gscm, (TMatrixx{1, 0, 0, 1, 5, 5}));
    EXPECT_FALSE(paths[4]->gstate.SharesWith(paths[1]->gstate));
    EXPECT_TRUE(paths[5]->gstate.SharesWith(paths[4]->gstate));

    ttext copy = CopyPageObject(*paths[1]);
    EXPECT_TRUE(copy.gstate.SharesWith(paths[1]->gstate));
    EditState(copy).pat0 = 7;
    EditState(copy).gstatename = u"/GS9";
    EXPECT_EQ(copy.gstate->pat0, 7);
    EXPECT_EQ(copy.gstate->gstatename, u"/GS9");
    EXPECT_EQ(paths[1]->gstate->pat0, 0);
    EXPECT_EQ(paths[2]->gstate->gstatename, u"/GS1");
    // A record no other shares with is changed in place; one without a block reads a new record's.
    EXPECT_EQ(*ttext().gstate, TRecordState{});
    const TRecordState* before = &*copy.gstate;
    EditState(copy).pat1 = 3;
    EXPECT_EQ(&*copy.gstate, before);
}

TEST_F(XObjectTest, SplitFormsAreInterpretedAsPageContent) {
    AddForm(u"/Fm1", "q 0 0 m 5 5 l S");
    doc.interp.DivideFormsCheck = true;
    doc.interp.picwasreadedin = true;
    Run("1 0 0 1 10 0 cm /Fm1 Do 1 1 m S");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FLOAT_EQ(paths[0]->path[1].endx, 15);
    // The content now holds the form between CRs, its missing Q added; the record of the form stays.
    const TPageRec& page = doc.pages[0];
    EXPECT_EQ(std::string(page.content.begin(), page.content.begin() + page.contentlen),
              "1 0 0 1 10 0 cm \rq 0 0 m 5 5 l S\r\nQ\r\n\r1 1 m S");
    EXPECT_TRUE(page.contentchanged);
    EXPECT_TRUE(doc.interp.needloading);
    EXPECT_EQ(Pictures().size(), 1u);

    // Transparency groups and appearance streams are not split.
    doc.pages[0].contentchanged = false;
    doc.pictures.bilder[0].isgroupobject = true;
    Run("/Fm1 Do");
    EXPECT_FALSE(doc.pages[0].contentchanged);
}

TEST_F(XObjectTest, FormsThatPlaceThemselvesAreSplitOnce) {
    AddForm(u"/Fm1", "0 0 m S /Fm2 Do /Fm1 Do");
    AddForm(u"/Fm2", "1 1 m S /Fm1 Do /Fm2 Do");
    doc.interp.DivideFormsCheck = true;
    doc.interp.picwasreadedin = true;
    Run("/Fm1 Do /Fm1 Do");
    // Each outer Do splits Fm1 and, inside it, Fm2 once; every Do of a form being read stays a
    // picture record only (five records per outer Do).
    EXPECT_EQ(Paths().size(), 4u);
    EXPECT_EQ(Pictures().size(), 2u * 5u);
}

TEST_F(XObjectTest, AFormPlacedAgainThroughAnotherRecordOfItsObjectIsNotSplitAgain) {
    // Object 6 placed by the page as /X1 and by form 8 as /X1 again: two records, one form.
    AddForm(u"/X1", "0 0 m S /X0 Do").obj = 6;
    AddForm(u"/X0", "1 1 m S /Y1 Do").obj = 8;
    AddForm(u"/Y1", "0 0 m S /X0 Do").obj = 6;
    doc.interp.DivideFormsCheck = true;
    doc.interp.picwasreadedin = true;
    Run("/X1 Do");
    EXPECT_EQ(Paths().size(), 2u);
}

TEST_F(XObjectTest, InlineImagesAreRecordedFromBIToTheEndMarker) {
    std::string content = "q BI /W 8 /H 1 /BPC 8 /CS /G ID ";
    content += std::string{'\x01', '\x02', 'E', 'I', ' ', '\x05', '\x06', '\x07'};  // eight samples
    content += "EI\n0 0 m S Q";
    Run(content);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const ttext& t = *pictures[0];
    EXPECT_EQ(t.bildnr, -1);
    EXPECT_EQ(t.streampos, 2);
    EXPECT_EQ(t.streamend, static_cast<int32_t>(content.find("EI\n0") + 2));
    const std::shared_ptr<const dib> picture = InlinePictureOf(doc, t);
    ASSERT_TRUE(picture);
    EXPECT_EQ(DibWidth(*picture), 8);
    EXPECT_EQ(DibHeight(*picture), 1);
    EXPECT_TRUE(t.textcommand.empty());
    EXPECT_EQ(Paths().size(), 1u);

    // With a filter the data ends at the first marker: the same samples in hex give no picture
    // (they are cut at "EI "), and the rest is read as operators.
    Run("BI /W 8 /H 1 /BPC 8 /CS /G /F /AHx ID 0102EI 0 0 m S");
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(Paths().size(), 1u);

    // Hidden images and images whose data is short make no record.
    Run("BI /W 8 /H 2 /BPC 8 /CS /G ID 12345678EI\n");
    EXPECT_TRUE(Pictures().empty());
}

TEST_F(XObjectTest, ASCII85InlineDataEndsBehindItsEndOfDataMark) {
    // "EI" and a line break are ASCII85 characters and white space: the four samples 113 121 125
    // 236 are coded "EI!!!". The data runs to its "~>", and the content behind it is read.
    std::string content = "BI /W 4 /H 1 /BPC 8 /CS /G /F /A85 ID EI\n!!!~>\nEI\n0 0 m 1 1 l S";
    Run(content);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const ttext& t = *pictures[0];
    EXPECT_EQ(t.streamend, static_cast<int32_t>(content.find("~>\nEI") + 5));
    const std::shared_ptr<const dib> picture = InlinePictureOf(doc, t);
    ASSERT_TRUE(picture);
    ASSERT_EQ(DibWidth(*picture), 4);
    const dib& di = *picture;
    for (const auto& [x, v] : {std::pair{0, 113}, std::pair{1, 121}, std::pair{2, 125}, std::pair{3, 236}}) {
        EXPECT_EQ(DibColourAt(di, x, 0).g, v) << x;
    }
    EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(XObjectTest, DamagedFlateInlineImagesKeepTheSamplesBeforeTheDamage) {
    // A zlib stream whose stored block holds the first row (10 20) and whose next block has the
    // invalid type 3, with bytes behind it: inflating stops with a data error after two samples.
    const std::string damaged{'\x78', '\x01', '\x00', '\x02', '\x00', '\xFD', '\xFF', '\x0A', '\x14', '\x07', '\x00', '\x00', '\x00'};
    for (const char* filter : {"/Fl", "[/Fl]", "[/AHx /Fl]"}) {
        SCOPED_TRACE(filter);
        std::string data = damaged;
        if (std::string(filter).find("AHx") != std::string::npos) {
            data = "78010002 00FDFF0A140700 0000>";
        }
        const std::string content = std::string("q BI /W 2 /H 2 /BPC 8 /CS /G /F ") + filter + " ID " + data + "\nEI\nQ 0 0 m S";
        Run(content);
        const auto pictures = Pictures();
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->streamend, static_cast<int32_t>(content.find("EI\nQ") + 2));
        const std::shared_ptr<const dib> picture = InlinePictureOf(doc, *pictures[0]);
        ASSERT_TRUE(picture);
        const dib& di = *picture;
        ASSERT_EQ(DibWidth(di), 2);
        ASSERT_EQ(DibHeight(di), 2);
        for (const auto& [x, y, v] : {std::tuple{0, 0, 10}, std::tuple{1, 0, 20}, std::tuple{0, 1, 0}, std::tuple{1, 1, 0}}) {
            EXPECT_EQ(DibColourAt(di, x, y).g, v) << x << "," << y;
        }
        EXPECT_EQ(Paths().size(), 1u);
    }
    // Data of which nothing inflates still makes no picture, and the content after it is read.
    Run("BI /W 2 /H 2 /BPC 8 /CS /G /F /Fl ID xyzw\nEI\n0 0 m S");
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(XObjectTest, IndexedInlineImagesGetTheirPaletteAndTheNextImageNone) {
    std::string content = "BI /W 2 /H 1 /BPC 1 /CS [/I /RGB 1 <FF0000 0000FF>] ID ";
    content += '\x40';
    content += "\nEI\nBI /W 1 /H 1 /BPC 8 /CS /G ID ";
    content += '\x80';
    content += "\nEI\n";
    Run(content);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    const std::shared_ptr<const dib> first = InlinePictureOf(doc, *pictures[0]);
    ASSERT_TRUE(first);
    const dib& indexed = *first;
    ASSERT_NE(indexed.pmi, nullptr);
    ASSERT_LE(DibBitCount(indexed), 8);
    const RGBQUAD red = indexed.pmi->bmiColors[0];
    const RGBQUAD blue = indexed.pmi->bmiColors[1];
    EXPECT_EQ((std::array<int, 3>{red.rgbRed, red.rgbGreen, red.rgbBlue}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ((std::array<int, 3>{blue.rgbRed, blue.rgbGreen, blue.rgbBlue}), (std::array<int, 3>{0, 0, 255}));
    ASSERT_TRUE(InlinePictureOf(doc, *pictures[1]));
}

TEST_F(XObjectTest, InlineImageRecordsKeepTheCodedImageAndDecodeItWhereUsed) {
    // A 16 x 2 bi-level picture, black in its first 8 columns, coded Group 4 (1 = black).
    BilevelBitmap black(16, 2);
    for (int y = 0; y < 2; ++y) black.FillSpan(y, 0, 8, 1);
    const std::vector<uint8_t> g4 = EncodeFaxGroup4(black);
    const std::string fax(g4.begin(), g4.end());
    // The same size in grey, 0x10 in its first 8 columns and 0xF0 in the others, as a JPEG.
    std::vector<uint8_t> greys(32, 0x10);
    for (int y = 0; y < 2; ++y) std::fill_n(greys.begin() + y * 16 + 8, 8, 0xF0);
    std::vector<uint8_t> jpegbytes;
    ASSERT_TRUE(dibcodec::WriteJpegSamples(greys, 16, 2, 1, 100, jpegbytes));
    const std::string jpeg(jpegbytes.begin(), jpegbytes.end());
    struct Case {
        const char* name;
        std::string image;
        uint8_t left, right;  // grey of pixels (0, 0) and (15, 1) as decoded
        bool inverted;        // painted inverted
        bool keptdecoded;     // the record keeps the picture decoded when the page was read
    };
    const Case cases[] = {
        {"plain samples", "BI /W 16 /H 2 /BPC 8 /CS /G ID " + std::string(16, '\x10') + std::string(16, '\xF0'), 0x10, 0xF0,
         false, false},
        {"hex with a decode array", "BI /W 2 /H 2 /BPC 8 /CS /G /F /AHx /D [1 0] ID 10F01020>", 0x10, 0x20, true, false},
        {"fax", "BI /W 16 /H 2 /BPC 1 /CS /G /F /CCF /DP << /K -1 /Columns 16 >> ID " + fax, 0, 255, false, false},
        // The fax decoder applies the inversion itself: the record is not painted inverted again.
        {"fax, black is 1", "BI /W 16 /H 2 /BPC 1 /CS /G /F /CCF /DP << /K -1 /Columns 16 /BlackIs1 true >> ID " + fax,
         255, 0, false, false},
        // Decoding a JPEG at every repaint would cost more than its pixels: it is decoded once.
        {"JPEG", "BI /W 16 /H 2 /BPC 8 /CS /G /F /DCT ID " + jpeg, 0x10, 0xF0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("q 10 0 0 10 0 0 cm " + c.image + "\nEI\nQ");
        ASSERT_EQ(Pictures().size(), 1u);
        ttext* found = nullptr;
        for (ttext& r : doc.texte) {
            if (r.objtyp == kObjPicture) found = &r;
        }
        ttext& t = *found;
        EXPECT_EQ(t.inverted, c.inverted);
        const std::shared_ptr<const dib> picture = InlinePictureOf(doc, t);
        ASSERT_TRUE(picture);
        EXPECT_EQ(DibWidth(*picture), static_cast<int32_t>(c.image.find("/W 16") != std::string::npos ? 16 : 2));
        const int32_t right = DibWidth(*picture) - 1;
        EXPECT_EQ(DibColourAt(*picture, 0, 0).g, c.left);
        EXPECT_EQ(DibColourAt(*picture, right, 1).g, c.right);
        if (c.keptdecoded) {
            // Every use takes the one picture the record keeps.
            EXPECT_EQ(RareOf(t).bilddi, picture);
            EXPECT_EQ(InlinePictureOf(doc, t), picture);
            EXPECT_EQ(DecodedInlinePicture(doc, t), picture.get());
            continue;
        }
        // The record holds no picture; each use decodes its own.
        EXPECT_EQ(RareOf(t).bilddi.get(), nullptr);
        EXPECT_NE(InlinePictureOf(doc, t), picture);
        // Editing takes the decoded picture into the record, where later uses find it.
        const dib* kept = DecodedInlinePicture(doc, t);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept, RareOf(t).bilddi.get());
        EXPECT_EQ(InlinePictureOf(doc, t).get(), kept);
        EXPECT_EQ(DibColourAt(*kept, right, 1).g, c.right);
    }
}

// The dictionary reader alone, on the tokens after BI.
InlineImage ReadDict(DocumentState& doc, const std::string& dict) {
    std::vector<uint8_t> buffer(dict.begin(), dict.end());
    int32_t length = static_cast<int32_t>(buffer.size());
    TDynaArray<ttext> list;
    TInterpState st(doc, list, buffer, length);
    st.thepage = 1;
    doc.fb.Point(buffer.data(), length, 0);
    InlineImage img;
    ReadInlineImageDict(st, img);
    doc.fb.Point(nullptr, 0, 0);
    return img;
}

TEST_F(XObjectTest, InlineDictionariesTakeAbbreviationsAndFullNames) {
    struct Case {
        const char* dict;
        int w, h, bpc, comps, filterkind;
        bool mask, inversion;
    };
    const Case cases[] = {
        {"/W 3 /H 4 /BPC 2 /CS /RGB ID", 3, 4, 2, 3, 0, false, false},
        {"/Width 3 /Height 4 /BitsPerComponent 2 /ColorSpace /DeviceCMYK ID", 3, 4, 2, 4, 0, false, false},
        {"/IM true /F [/A85 /Fl] ID", 0, 0, 1, 1, 2, true, false},  // a stencil mask has one bit per sample
        {"/ImageMask false /Filter /CCF /DP << /K -1 /BlackIs1 true >> ID", 0, 0, 0, 1, 3, false, true},
        {"/D [1 0] /BlackIs1 true /F /DCT ID", 0, 0, 0, 1, 1, false, false},
        {"/Decode [0 1] /F /RL /W x ID", 0, 0, 0, 1, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        const InlineImage img = ReadDict(doc, c.dict);
        EXPECT_EQ(img.Width, c.w);
        EXPECT_EQ(img.Height, c.h);
        EXPECT_EQ(img.BitsPerComponent, c.bpc);
        EXPECT_EQ(img.components, c.comps);
        EXPECT_EQ(img.filterkind, c.filterkind);
        EXPECT_EQ(img.ImageMask, c.mask);
        EXPECT_EQ(img.inversion, c.inversion);
    }
    EXPECT_EQ(ReadDict(doc, "/F [/AHx /LZW] ID").filters, (std::vector<std::string>{"/AHx", "/LZW"}));
    const InlineImage dp = ReadDict(doc, "/DP << /Predictor 12 /BitsPerComponent 16 /Columns 5 /Colors 3 >> ID");
    EXPECT_EQ(dp.predictor, 12);
    EXPECT_EQ(dp.prebits, 16);
    EXPECT_EQ(dp.precolumns, 5);
    EXPECT_EQ(dp.precolors, 3);
    // An unreadable number keeps the value and writes the number line.
    EXPECT_EQ(Log().back(), "Exception 'x' is not a valid integer value 0");
}

TEST_F(XObjectTest, InlineSizesAreComputedWithoutOverflow) {
    InlineImage img;
    img.Width = 2'000'000'000;
    img.Height = 2'000'000'000;
    img.BitsPerComponent = 16;
    img.components = 4;
    EXPECT_GT(InlineImageExpectedSize(img), int64_t{1} << 30);
    // Such an image takes no data and makes no record, and the content after it is read.
    Run("BI /W 2000000000 /H 2000000000 /BPC 16 /CS /CMYK ID abcd EI 0 0 m S");
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(Paths().size(), 1u);
    img.Width = -5;
    EXPECT_EQ(InlineImageExpectedSize(img), 0);
}

}  // namespace
}  // namespace halvora
