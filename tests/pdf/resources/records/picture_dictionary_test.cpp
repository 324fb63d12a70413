// Reading XObject stream dictionaries into picture records: the key table, values given through
// references, and the defaults that stay when a value is missing or bad.
#include "pdf/file/page_reading_fixture.h"
#include "model/picture_record.h"
#include "pdf/resources/xobject_directory.h"

#include <string>

namespace halvora::testing {
namespace {

// Puts one stream dictionary into a small file, reads it into a new picture record and hands the
// record to the test. `pdf` and `doc` serve one such file per test, so tests that need a second
// dictionary build a DocumentState and a ClassicPdf of their own.
class PictureDictionary : public PageReading {
protected:
    // A record for object 5 of a file whose object 5 has the given stream dictionary entries.
    TBild& Read(const std::string& dict, const std::vector<std::pair<int, std::string>>& more = {}) {
        // Object 5 is written before the others, so that the first "<<" in the file opens its
        // dictionary and not one from `more`.
        pdf.Obj(5, Stream(dict, "abc"));
        for (const auto& [num, body] : more) pdf.Obj(num, body);
        // The bytes must be loaded before the record is read, since pos is an offset into them.
        doc.fb.Load(pdf.Bytes());
        TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
        b.obj = 5;
        b.pos = At(pdf, "<<");
        ReadInPicInfoDir(doc, b);
        return b;
    }
    ClassicPdf pdf;
};

TEST_F(PictureDictionary, NewRecordHasIdentityMatrixAndEarlyChange) {
    TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
    // These two defaults are not zero: a form without /Matrix must not be scaled to nothing, and
    // /EarlyChange counts as 1 in PDF when it is absent.
    EXPECT_EQ(b.matrix, kIdentityMatrix);
    EXPECT_EQ(b.earlychange, 1);
    // AddPictureRecord returns an index, and it also makes the new record the current one in
    // abild.
    EXPECT_EQ(doc.pictures.abild, &b);
}

TEST_F(PictureDictionary, ImageEntries) {
    TBild& b = Read("/Type /XObject /Subtype /Image /Width 7 /Height 9 /BitsPerComponent 4 /ColorSpace /DeviceRGB "
                    "/Length 3 /ImageMask false");
    EXPECT_TRUE(b.isimage);
    EXPECT_FALSE(b.isform);
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.height, 9);
    EXPECT_EQ(b.bpp, 4);
    EXPECT_EQ(b.FarbMODE, 3);
    // A device name says all there is to know about the colour space, so the flag for reading it
    // further stays clear.
    EXPECT_FALSE(b.readcolorspace);
    EXPECT_EQ(b.len, 3);
    EXPECT_FALSE(b.imagemask);
    // pos2 marks the keyword behind the dictionary, from where the stream data can be found.
    EXPECT_EQ(b.pos2, At(pdf, "stream"));
}

TEST_F(PictureDictionary, FilterCodeIsTheLastNameAndEveryNameIsKept) {
    struct Case {
        std::string filter;
        int32_t code;
        std::vector<std::string> names;
    };
    // The last name decides the code: [/FlateDecode /DCTDecode] gives DCT, since that is what
    // remains once the outer filter is undone. Short forms such as /Fl give the same code as the
    // long name but are kept in `filters` as written. /ASCII85Decode has no code of its own here
    // and leaves kPicFilterNone.
    const Case cases[] = {
        {"[/FlateDecode /DCTDecode]", kPicFilterDCT, {"/FlateDecode", "/DCTDecode"}},
        {"/ASCII85Decode", kPicFilterNone, {"/ASCII85Decode"}},
        {"[/AHx /Fl]", kPicFilterFlate, {"/AHx", "/Fl"}},
        {"/CCF", kPicFilterCCITT, {"/CCF"}},
        {"[/LZWDecode]", kPicFilterLZW, {"/LZWDecode"}},
        {"/RL", kPicFilterRunLength, {"/RL"}},
        {"/JPXDecode", kPicFilterJPX, {"/JPXDecode"}},
        {"/JBIG2Decode", kPicFilterJBIG2, {"/JBIG2Decode"}},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps the bytes and records of the previous case from
        // mixing with this one.
        HeadlessServices services;
        DocumentState d{services.services()};
        ClassicPdf p;
        p.Obj(5, Stream("/Subtype /Image /Filter " + c.filter + " /Filter /DCTDecode", "x"));
        d.fb.Load(p.Bytes());
        TBild& b = d.pictures.bilder[AddPictureRecord(d)];
        // The file has a single dictionary that matters, and object 5 is the first one written, so
        // the first "<<" is its start.
        b.pos = static_cast<int32_t>(p.text.find("<<"));
        ReadInPicInfoDir(d, b);
        EXPECT_TRUE(b.filterssetted) << c.filter;
        EXPECT_EQ(b.filter, c.code) << c.filter;
        EXPECT_EQ(b.filters, c.names) << c.filter;  // the second /Filter key is ignored
    }
}

TEST_F(PictureDictionary, FilterArrayInItsOwnObject) {
    // Object 6 is nothing but the array, so the reader has to follow the reference before it can
    // tell an array from a single name.
    TBild& b = Read("/Subtype /Image /Filter 6 0 R", {{6, "[/FlateDecode /CCITTFaxDecode]"}});
    EXPECT_EQ(b.filters, (std::vector<std::string>{"/FlateDecode", "/CCITTFaxDecode"}));
    EXPECT_EQ(b.filter, kPicFilterCCITT);
}

TEST_F(PictureDictionary, ValuesThroughReferences) {
    TBild& b = Read("/Subtype /Image /Width 6 0 R /Height 7 0 R /Length 8 0 R /ColorSpace 9 0 R",
                    {{6, "12"}, {7, "34"}, {8, "3"}, {9, "[/Indexed /DeviceRGB 1 <000000FFFFFF>]"}});
    EXPECT_EQ(b.width, 12);
    EXPECT_EQ(b.height, 34);
    EXPECT_EQ(b.len, 3);
    EXPECT_TRUE(b.readcolorspace);
    // The stored position is that of the array in object 9, not of the reference, so the colour
    // space can be read later without resolving it again.
    EXPECT_EQ(b.colorspacepos, At(pdf, "[/Indexed"));
    // /DeviceRGB inside the /Indexed array must not count: FarbMODE stays 1, as one index per
    // pixel is stored.
    EXPECT_EQ(b.FarbMODE, 1);
}

TEST_F(PictureDictionary, ColourSpaceNames) {
    // The device and Cal names give their number of components. For a resource name or an array
    // the number is not known at this point, and the value is 1.
    const std::pair<std::string, int32_t> cases[] = {
        {"/DeviceGray", 1}, {"/CalGray", 1}, {"/DeviceRGB", 3}, {"/CalRGB", 3},
        {"/DeviceCMYK", 4}, {"/CalCMYK", 4}, {"/CS0", 1},       {"[/ICCBased 9 0 R]", 1},
    };
    for (const auto& [cs, mode] : cases) {
        HeadlessServices services;
        DocumentState d{services.services()};
        ClassicPdf p;
        p.Obj(5, Stream("/ColorSpace " + cs, "x"));
        d.fb.Load(p.Bytes());
        TBild& b = d.pictures.bilder[AddPictureRecord(d)];
        b.pos = static_cast<int32_t>(p.text.find("<<"));
        ReadInPicInfoDir(d, b);
        EXPECT_EQ(b.FarbMODE, mode) << cs;
        EXPECT_EQ(b.readcolorspace, cs[0] == '[') << cs;  // a resource name is not read as a space
    }
}

TEST_F(PictureDictionary, DecodeAndBlackIs1EachToggleTheInversion) {
    // invertccitt is toggled twice: /Decode [1 0] turns it on and /BlackIs1 true turns it off
    // again. decodeinvert records the /Decode array alone and therefore stays set.
    TBild& both = Read("/Decode [1 0] /DecodeParms << /K -1 /Columns 40 /BlackIs1 true >>");
    EXPECT_TRUE(both.decodeinvert);
    EXPECT_FALSE(both.invertccitt);
    EXPECT_EQ(both.CCITTkparam, -1);
    EXPECT_EQ(both.precolumns, 40);
    // /Colors and /BitsPerComponent are absent from /DecodeParms, so the defaults 1 and 8 remain.
    EXPECT_EQ(both.precolors, 1);
    EXPECT_EQ(both.prebits, 8);
}

TEST_F(PictureDictionary, DecodeAloneInverts) {
    // The numbers are written as reals and a second, normal pair follows. The first pair is enough
    // to invert, and with no /BlackIs1 there is no second toggle.
    TBild& b = Read("/Decode [1.0 0.0 0 1]");
    EXPECT_TRUE(b.decodeinvert);
    EXPECT_TRUE(b.invertccitt);
}

TEST_F(PictureDictionary, DecodeParmsThroughAReferenceWithBadNumbers) {
    // Good and bad values are mixed on purpose. A value that is not a number leaves the default of
    // its own key, such as 1 for /Predictor, and does not stop the reading of the keys behind it:
    // /Colors 3 and /EarlyChange 0 still arrive.
    TBild& b = Read("/DecodeParms 6 0 R",
                    {{6, "<< /Predictor /x /Colors 3 /Columns 17 /BitsPerComponent q /K z /EarlyChange 0 >>"}});
    EXPECT_TRUE(b.decodeparamsssetted);
    EXPECT_EQ(b.predictor, 1);
    EXPECT_EQ(b.precolors, 3);
    EXPECT_EQ(b.precolumns, 17);
    EXPECT_EQ(b.prebits, 8);
    EXPECT_EQ(b.CCITTkparam, 0);
    EXPECT_EQ(b.earlychange, 0);
}

TEST_F(PictureDictionary, ColourKeyMaskHoldsAtMostEightValues) {
    // An array under /Mask is a colour key, a lower and an upper limit for each component: 0 to 10
    // and 200 to 255. No mask image is involved, so smasksetted stays false.
    TBild& four = Read("/Mask [0 10 200 255]");
    EXPECT_TRUE(four.istransparent);
    EXPECT_EQ(four.transmaskvalues, 4);
    EXPECT_EQ(four.transmask[2], 200);
    EXPECT_FALSE(four.smasksetted);

    HeadlessServices services;
    DocumentState d{services.services()};
    ClassicPdf p;
    // Of ten values the first eight are kept; 9 and 10 are dropped, and the count stays at 8 to
    // match what is stored.
    p.Obj(5, Stream("/Mask [1 2 3 4 5 6 7 8 9 10]", "x"));
    d.fb.Load(p.Bytes());
    TBild& many = d.pictures.bilder[AddPictureRecord(d)];
    many.pos = static_cast<int32_t>(p.text.find("<<"));
    ReadInPicInfoDir(d, many);
    EXPECT_EQ(many.transmaskvalues, 8);
    EXPECT_EQ(many.transmask[7], 8);
}

TEST_F(PictureDictionary, SoftMaskAndStencilMask) {
    // A soft mask and a stencil mask both set smasksetted; smaskisnormalmask tells which of the
    // two keys the mask came from.
    TBild& soft = Read("/SMask 6 0 R", {{6, Stream("/Subtype /Image", "m")}});
    EXPECT_TRUE(soft.smasksetted);
    EXPECT_FALSE(soft.smaskisnormalmask);
    EXPECT_EQ(soft.smaskobj, 6);
    EXPECT_EQ(soft.smaskpos, At(pdf, "<</Subtype /Image>>"));

    HeadlessServices services;
    DocumentState d{services.services()};
    ClassicPdf p;
    // The same key /Mask now holds a reference to a stream instead of an array. The kind of value
    // decides, so this is a mask image and istransparent stays false.
    p.Obj(5, Stream("/Mask 6 0 R", "x"));
    p.Obj(6, Stream("/ImageMask true", "m"));
    d.fb.Load(p.Bytes());
    TBild& stencil = d.pictures.bilder[AddPictureRecord(d)];
    stencil.pos = static_cast<int32_t>(p.text.find("<<"));
    ReadInPicInfoDir(d, stencil);
    EXPECT_TRUE(stencil.smasksetted);
    EXPECT_TRUE(stencil.smaskisnormalmask);
    EXPECT_FALSE(stencil.istransparent);
}

TEST_F(PictureDictionary, FormEntries) {
    // An empty /Group is enough to make the form a group object, and /Resources through a
    // reference must end at the dictionary in object 6.
    TBild& b = Read("/Subtype /Form /BBox [0 0 100 50.5] /Matrix [2 0 0 2 10 20] /Resources 6 0 R /Group << >>",
                    {{6, "<< /Font << >> >>"}});
    EXPECT_TRUE(b.isform);
    EXPECT_TRUE(b.isimage);  // set for every record read
    EXPECT_TRUE(b.isgroupobject);
    EXPECT_EQ(b.bbox, (TBox{0, 0, 100, 50.5f}));
    EXPECT_EQ(b.matrix, (TMatrixx{2, 0, 0, 2, 10, 20}));
    EXPECT_TRUE(b.fressetted);
    EXPECT_EQ(b.frespos, At(pdf, "<< /Font"));
}

TEST_F(PictureDictionary, FormDefaultsStayWhenMissingOrBad) {
    TBild& missing = Read("/Subtype /Form");
    EXPECT_EQ(missing.bbox, (TBox{0, 0, 0, 0}));
    EXPECT_EQ(missing.matrix, kIdentityMatrix);

    HeadlessServices services;
    DocumentState d{services.services()};
    ClassicPdf p;
    // One bad number spoils the whole value: the 2 read before the x must not end up in a
    // half-filled matrix, and a /BBox of two numbers is dropped in the same way.
    p.Obj(5, Stream("/Subtype /Form /Matrix [2 0 0 x 1 1] /BBox [0 0]", "x"));
    d.fb.Load(p.Bytes());
    TBild& bad = d.pictures.bilder[AddPictureRecord(d)];
    bad.pos = static_cast<int32_t>(p.text.find("<<"));
    ReadInPicInfoDir(d, bad);
    EXPECT_EQ(bad.matrix, kIdentityMatrix);
    EXPECT_EQ(bad.bbox, (TBox{0, 0, 0, 0}));
}

TEST_F(PictureDictionary, OptionalContentMembership) {
    // The membership dictionary names two groups and a visibility rule. Both the object number and
    // the position of the dictionary are kept, /AllOn is stored as 1, and the groups keep their
    // order.
    TBild& b = Read("/OC 6 0 R", {{6, "<< /Type /OCMD /OCGs [7 0 R 8 0 R] /P /AllOn >>"}});
    EXPECT_TRUE(b.ocposssetted);
    EXPECT_EQ(b.ocpos, At(pdf, "<< /Type /OCMD"));
    EXPECT_EQ(b.ocprops.obj, 6);
    EXPECT_TRUE(b.ocprops.isocmd);
    EXPECT_EQ(b.ocprops.vistype, 1);
    ASSERT_EQ(b.ocprops.ocgs.count, 2u);
    EXPECT_EQ(b.ocprops.ocgs[1].obj, 8);
}

TEST_F(PictureDictionary, Jbig2GlobalsAreCopiedAndClampedToTheFile) {
    TBild& b = Read("/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 6 0 R >>",
                    {{6, Stream("/Length 4", "GLOB")}});
    // The bytes are copied into the record, exactly as many as /Length says.
    EXPECT_TRUE(b.jbig2globalssetted);
    EXPECT_TRUE(b.jbig2globalslensetted);
    EXPECT_EQ(std::string(b.jbig2globalsbuf.begin(), b.jbig2globalsbuf.end()), "GLOB");

    HeadlessServices services;
    DocumentState d{services.services()};
    ClassicPdf p;
    p.Obj(5, Stream("/DecodeParms << /JBIG2Globals 6 0 R >>", "x"));
    // /Length claims far more than the file holds, and the stream is not even closed.
    p.Obj(6, "<< /Length 99999999 >>\nstream\nG");
    d.fb.Load(p.Bytes());
    TBild& huge = d.pictures.bilder[AddPictureRecord(d)];
    huge.pos = static_cast<int32_t>(p.text.find("<<"));
    ReadInPicInfoDir(d, huge);
    EXPECT_LE(huge.jbig2globalsbuf.size(), p.text.size());
    // The stored length has to shrink together with the buffer, or code that goes by
    // jbig2globalslen would read past its end.
    EXPECT_EQ(static_cast<size_t>(huge.jbig2globalslen), huge.jbig2globalsbuf.size());
}

TEST_F(PictureDictionary, RecordWithoutObjectReadsNothing) {
    // The file does contain a form dictionary with a width, so anything read by mistake from near
    // the start of the file would show up in the record.
    pdf.Obj(1, Stream("/Subtype /Form /Width 5", "x"));
    doc.fb.Load(pdf.Bytes());
    TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
    ReadInPicInfoDir(doc, b);  // pos 0: the object was not found
    EXPECT_FALSE(b.isform);
    EXPECT_EQ(b.width, 0);
}

TEST_F(PictureDictionary, DestBildFreesWhatTheRecordOwns) {
    TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
    b.toincludename = u"/Im1";
    b.formpoi = {1, 2, 3};
    b.formlen = 3;
    *b.picpages.Add() = TPicPage{0, u"/Im1"};
    // The bitmap must really exist first, or the null pointer checked below would prove nothing.
    ASSERT_TRUE(b.di.Allocate(2, 2, 24));
    DestBild(b);
    EXPECT_TRUE(b.toincludename.empty());
    EXPECT_TRUE(b.formpoi.empty());
    EXPECT_EQ(b.formlen, 0);
    EXPECT_EQ(b.picpages.count, 0u);
    EXPECT_EQ(b.di.poi, nullptr);
    // Emptying the record without removing it keeps the index of the records behind it unchanged,
    // which matters because smask refers to records by index.
    EXPECT_EQ(doc.pictures.bilder.count, 1u);  // the record itself stays
}

}  // namespace
}  // namespace halvora::testing
