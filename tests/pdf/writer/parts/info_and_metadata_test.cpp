// The information dictionary and the XMP packet of the save: the two date forms, the texts as
// UTF-16 strings and as escaped UTF-8, the kept entries, and the objects in a saved file.
#include "parts_fixture.h"

#include "pdf/writer/info_writer.h"
#include "pdf/writer/xmp_writer.h"

#include <functional>
#include <memory>

namespace halvora::testing {
namespace {

TEST(SaveDates, ZoneSignFollowsTheBias) {
    const TInfoDate d{2024, 1, 2};
    const TInfoTime t{3, 4, 5};
    struct Case {
        int32_t bias;
        const char* pdf;
        const char* xmp;
    };
    for (const Case& c : {Case{-60, "D:20240102030405+01'00'", "2024-01-02T03:04:05+01:00"},
                          Case{0, "D:20240102030405-00'00'", "2024-01-02T03:04:05-00:00"},
                          Case{300, "D:20240102030405-05'00'", "2024-01-02T03:04:05-05:00"},
                          Case{-330, "D:20240102030405+05'30'", "2024-01-02T03:04:05+05:30"}}) {
        EXPECT_EQ(PDFDateText(d, t, c.bias), c.pdf) << c.bias;
        EXPECT_EQ(XMPDateText(d, t, c.bias), c.xmp) << c.bias;
    }
    EXPECT_EQ(PDFDateText({987, 11, 30}, {23, 59, 0}, -60), "D:09871130235900+01'00'");
}

// A stored date keeps its own zone while it is unchanged: written in this machine's zone, the
// same figures would name another moment.
TEST(SaveDates, AnUnchangedLoadedDateKeepsItsZone) {
    const TInfoDate d{2017, 8, 19};
    const TInfoTime t{0, 18, 59};
    struct Case {
        const char* loaded;
        TInfoTime shown;
        int32_t bias;
    };
    for (const Case& c : {Case{"(D:20170819001859+02'00')", t, -120}, Case{"(D:20170819001859-05'30')", t, 330},
                          Case{"(D:20170819001859+0100)", t, -60}, Case{"(D:20170819001859+03)", t, -180},
                          Case{"(D:20170819001859Z)", t, 0}, Case{"(D:20170819001859Z00'00')", t, 0},
                          // no zone, a broken zone, or a date the user changed: this machine's zone
                          Case{"(D:20170819001859)", t, 45}, Case{"(D:20170819001859+2)", t, 45},
                          Case{"(D:20170819001859+25'00')", t, 45}, Case{"(D:20170819001859+02'00')", {0, 19, 0}, 45},
                          Case{"(D:20170819)", {0, 0, 0}, 45}}) {
        DocumentInfoState info;
        *info.infodir.Add() = TDirEntry{{"/CreationDate", c.loaded}};
        EXPECT_EQ(DateBias(info, "/CreationDate", d, c.shown, 45), c.bias) << c.loaded;
        EXPECT_EQ(DateBias(info, "/ModDate", d, c.shown, 45), 45) << c.loaded;
    }
    DocumentInfoState info;
    *info.infodir.Add() = TDirEntry{{"/CreationDate", "(D:20170819001859+02'00')"}};
    info.creationdate = d;
    info.creationtime = t;
    info.moddate = {2026, 1, 1};
    EXPECT_NE(BuildXMPPacket(info, 0, false).find("<xmp:CreateDate>2017-08-19T00:18:59+02:00</xmp:CreateDate>"),
              std::string::npos);
}

TEST(XmpPacket, EscapesMarkupAndWritesUtf8) {
    EXPECT_EQ(XMLEscapedUtf8(u"a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
    EXPECT_EQ(XMLEscapedUtf8(u"\u00e9\u4e2d"), "\xC3\xA9\xE4\xB8\xAD");
    // Characters XML cannot carry are left out; a surrogate pair stays one character.
    EXPECT_EQ(XMLEscapedUtf8(u"a\x01" u"b\xD800" u"c\U0001F600"), "abc\xF0\x9F\x98\x80");
}

class InfoAndMetadata : public SaveFixture {
protected:
    void FillInformationPage(DocumentState& d) {
        d.info.producer = u"Prod";
        d.info.creator = u"Tool <1> & co";
        d.info.author = u"\u00c5sa \u4e2d";
        d.info.title = u"T(i)tle\\";
        d.info.subject = u"Sub";
        d.info.keywords = u"k1, k2";
        d.info.creationdate = {2024, 1, 2};
        d.info.creationtime = {3, 4, 5};
        d.info.moddate = {2025, 12, 31};
        d.info.modtime = {23, 0, 9};
        d.program.timezone.Bias = -60;
    }
};

TEST_F(InfoAndMetadata, PacketHasTheFixedLinesAndEscapedValues) {
    FillInformationPage(doc);
    const std::string packet = BuildXMPPacket(doc.info, -60, false);
    EXPECT_EQ(packet.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\" ?>\r", 0), 0u);
    EXPECT_NE(packet.find("\r<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"3.1-702\">\r"
                          "   <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r"
                          "      <rdf:Description rdf:about=\"\"\r"
                          "            xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\r"
                          "            xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\">\r"
                          "         <xmp:CreatorTool>Tool &lt;1&gt; &amp; co</xmp:CreatorTool>\r"
                          "         <xmp:CreateDate>2024-01-02T03:04:05+01:00</xmp:CreateDate>\r"
                          "         <xmp:ModifyDate>2025-12-31T23:00:09+01:00</xmp:ModifyDate>\r"
                          "      </rdf:Description>\r"
                          "         <rdf:Description rdf:about=\"\"\r"
                          "            xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\r"
                          "         <dc:format>application/pdf</dc:format>\r"
                          "         <dc:title>\r"
                          "            <rdf:Alt>\r"
                          "               <rdf:li xml:lang=\"x-default\">T(i)tle\\</rdf:li>\r"
                          "            </rdf:Alt>\r"
                          "         </dc:title>\r"),
              std::string::npos)
        << packet;
    EXPECT_NE(packet.find("               <rdf:li>\xC3\x85sa \xE4\xB8\xAD</rdf:li>\r            </rdf:Seq>\r"),
              std::string::npos);
    EXPECT_NE(packet.find("         <pdf:Producer>Prod</pdf:Producer>\r         <pdf:Keywords>k1, k2</pdf:Keywords>\r"),
              std::string::npos);
    EXPECT_EQ(packet.find("pdfaid"), std::string::npos);
    const std::string end = "      </rdf:Description>\r   </rdf:RDF>\r</x:xmpmeta>\r<?xpacket end=\"w\"?>";
    EXPECT_EQ(packet.substr(packet.size() - end.size()), end);

    const std::string pdfa = BuildXMPPacket(doc.info, -60, true);
    EXPECT_NE(pdfa.find("      <rdf:Description rdf:about=\"\"\r            xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\r"
                        "         <pdfaid:part>1</pdfaid:part>\r         <pdfaid:conformance>B</pdfaid:conformance>\r"
                        "      </rdf:Description>\r   </rdf:RDF>"),
              std::string::npos);
}

TEST_F(InfoAndMetadata, SavedFileCarriesInfoAndMetadata) {
    Open(doc, OnePageFile({}, "<< /Producer (old) /Custom (kept) /Trapped /False /Title (old) >>"));
    ASSERT_TRUE(doc.xref.infosetted);
    FillInformationPage(doc);
    const std::string saved = SaveAndReopen();
    // Loaded entries the page does not show are kept; the page's texts are UTF-16 with a BOM.
    const std::string info = "6 0 obj\r<<\r/Custom (kept)\r/Trapped /False\r/Producer (\\376\\377\\000\\120\\000\\162";
    EXPECT_NE(saved.find(info), std::string::npos) << saved;
    EXPECT_EQ(saved.find("(old)"), std::string::npos);
    EXPECT_NE(saved.find("/CreationDate (D:20240102030405+01'00')\r/ModDate (D:20251231230009+01'00')\r>>\rendobj\r"),
              std::string::npos);
    EXPECT_EQ(back.info.title, u"T(i)tle\\");
    EXPECT_EQ(back.info.author, u"\u00c5sa \u4e2d");
    EXPECT_EQ(back.info.creator, u"Tool <1> & co");
    EXPECT_EQ(back.info.creationdate, (TInfoDate{2024, 1, 2}));
    EXPECT_EQ(back.info.modtime, (TInfoTime{23, 0, 9}));
    // The information dictionary carries the properties: a file that had no metadata gets none.
    EXPECT_FALSE(back.catalog.metadatasetted);
    EXPECT_EQ(saved.find("/Type /Metadata"), std::string::npos);
    ExpectQpdfClean(Path("saved.pdf"));
}

// Without an information dictionary, typed properties reach the file through new metadata.
TEST_F(InfoAndMetadata, TypedPropertiesWithoutInformationDictionaryGoToMetadata) {
    Open(doc, OnePageFile());
    ASSERT_FALSE(doc.xref.infosetted);
    doc.info.title = u"Typed title";
    const std::string saved = SaveAndReopen();
    EXPECT_TRUE(back.catalog.metadatasetted);
    EXPECT_NE(saved.find("Typed title"), std::string::npos);
    ExpectQpdfClean(Path("saved.pdf"));
}

TEST_F(InfoAndMetadata, NoInfoDictionaryIsMadeAndLoadedMetadataIsReplaced) {
    const std::string xmp = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>";
    Open(doc, OnePageFile(" /Metadata 6 0 R", {}, {StreamObj(xmp, " /Type /Metadata /Subtype /XML")}));
    ASSERT_FALSE(doc.xref.infosetted);
    ASSERT_TRUE(doc.catalog.metadatasetted);
    FillInformationPage(doc);
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(saved.find("/Info "), std::string::npos);
    EXPECT_EQ(saved.find("/CreationDate"), std::string::npos);
    // The metadata stream is written anew under its loaded number, once.
    EXPECT_NE(saved.find("6 0 obj\r<</Type /Metadata\r"), std::string::npos);
    EXPECT_EQ(saved.find("6 0 obj", saved.find("6 0 obj") + 1), std::string::npos);
    EXPECT_EQ(saved.find("x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"), std::string::npos);
    EXPECT_EQ(back.catalog.metadataobj, 6);
    ExpectQpdfClean(Path("saved.pdf"));
}

// The saved packet of object n as qpdf decodes it, asked with an XPath by xmllint.
std::string PacketValue(const std::string& pdf, int n, const std::string& xpath, const std::string& packet) {
    if (RunTool("qpdf --show-object=" + std::to_string(n) + " --filtered-stream-data '" + pdf + "' > '" + packet + "'").exitcode != 0) {
        return "qpdf failed";
    }
    std::string out = RunTool("xmllint --xpath \"" + xpath + "\" '" + packet + "'").out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// A save that changes none of the properties keeps the loaded packet as it is; a changed text or
// date goes into that packet, which keeps what only it holds (a conformance claim, a custom
// property) and loses the old values of the changed properties, in element or attribute form.
TEST_F(InfoAndMetadata, LoadedMetadataKeepsWhatOnlyItHolds) {
    if (!ToolInstalled("qpdf") || !ToolInstalled("xmllint")) GTEST_SKIP() << "qpdf or xmllint missing";
    const std::string xmp = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                            "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>2</pdfaid:part>"
                            "</rdf:Description><rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
                            "xmlns:my=\"http://example.org/my/\" pdf:Producer=\"Old producer\" my:Job=\"J-17\"/>"
                            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old title</rdf:li></rdf:Alt></dc:title>"
                            "<dc:language><rdf:Bag><rdf:li>de</rdf:li></rdf:Bag></dc:language>"
                            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    struct Case {
        const char* what;
        std::function<void(DocumentState&)> change;
        const char* title;  // as the saved packet gives it
    };
    const Case cases[] = {
        {"nothing changed", [](DocumentState&) {}, "Old title"},
        {"a title typed", [](DocumentState& d) { d.info.title = u"New <title>"; }, "New <title>"},
        {"a text the dictionary lacked", [](DocumentState& d) { d.info.subject = u"New subject"; }, "Old title"},
        {"the modification date", [](DocumentState& d) { d.info.moddate = {2026, 1, 1}; }, "Old title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessServices h, h2;
        auto d = std::make_unique<DocumentState>(h.services());
        auto b = std::make_unique<DocumentState>(h2.services());
        Open(*d, OnePageFile(" /Metadata 7 0 R", "<< /Title (Old title) /Producer (Old producer) /ModDate (D:20200102030405Z) >>",
                             {StreamObj(xmp, " /Type /Metadata /Subtype /XML")}));
        ASSERT_TRUE(d->xref.infosetted);
        ASSERT_TRUE(d->catalog.metadatasetted);
        c.change(*d);
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(*d, saved));
        const std::string pdf = Path("saved.pdf");
        WriteFile(pdf, saved);
        ASSERT_EQ(openfilenow(*b, pdf), kOpenRead);
        EXPECT_EQ(saved.find("7 0 obj", saved.find("7 0 obj") + 1), std::string::npos);
        EXPECT_EQ(b->catalog.metadataobj, 7);
        ExpectQpdfClean(pdf);
        const auto value = [&](const std::string& xpath) { return PacketValue(pdf, 7, xpath, Path("packet.xml")); };
        EXPECT_EQ(value("string(//*[local-name()='title']//*[local-name()='li'])"), c.title);
        EXPECT_EQ(value("count(//*[local-name()='title'])"), "1");
        EXPECT_EQ(value("string(//*[local-name()='part'])"), "2");
        EXPECT_EQ(value("string(//@*[local-name()='Job'])"), "J-17");
        EXPECT_EQ(value("string(//*[local-name()='language']//*[local-name()='li'])"), "de");
        // The producer once, in one form.
        EXPECT_EQ(value("count(//*[local-name()='Producer']|//@*[local-name()='Producer'])"), "1");
    }
}

}  // namespace
}  // namespace halvora::testing
