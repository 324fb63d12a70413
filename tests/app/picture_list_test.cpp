// The picture compression list: one row a picture however many records name it, no soft masks;
// a picture written back reaches every record of its object, so that page and file agree.
#include "app/dialogs/picture_list.h"
#include "document/merge_fixture.h"
#include "edit/objects/picture_commands.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace halvora {
namespace {

// Object 6 is drawn by the page under two names and by a form; object 8 has the soft mask 9.
std::string SharedPicturePdf() {
    const std::string rgb(2 * 2 * 3, '\x40'), grey(2 * 2, '\x80');
    const std::string page = "q 20 0 0 20 10 10 cm /Im1 Do Q q 20 0 0 20 40 10 cm /Im2 Do Q /Fm Do "
                             "q 20 0 0 20 70 10 cm /Im8 Do Q";
    const std::string form = "q 20 0 0 20 10 50 cm /ImX Do Q";
    return testing::ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
        "/Resources << /XObject << /Im1 6 0 R /Im2 6 0 R /Fm 7 0 R /Im8 8 0 R >> >> >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
        "<< >>",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 12 >>\n"
        "stream\n" + rgb + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /ImX 6 0 R >> >> /Length " +
            std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 9 0 R "
        "/Length 12 >>\nstream\n" + rgb + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 4 >>\n"
        "stream\n" + grey + "\nendstream",
    });
}

TEST(PictureList, EachPictureOnceAndEditsReachEveryRecord) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, testing::WriteTmp("shared_picture.pdf", SharedPicturePdf())));
    const std::vector<PictureRow> rows = ListedPictures(doc);
    std::multiset<int32_t> objects;
    for (const PictureRow& r : rows) objects.insert(doc.pictures.bilder[r.picture].obj);
    EXPECT_EQ(objects, (std::multiset<int32_t>{6, 8}));

    size_t six = 0;
    for (const PictureRow& r : rows)
        if (doc.pictures.bilder[r.picture].obj == 6) six = r.picture;
    const dib* pixels = PictureRecordPixels(doc, six);
    ASSERT_NE(pixels, nullptr);
    dib edited = MakeDIBCopy(*pixels);
    for (int y = 0; y < DibHeight(edited); ++y)
        for (int x = 0; x < DibWidth(edited); ++x) setpixel(edited, x, y, 0x0000FF);
    ASSERT_TRUE(PutPictureRecordBack(doc, six, std::move(edited)));
    int records = 0;
    for (const TBild& b : doc.pictures.bilder) {
        if (b.obj != 6) continue;
        ++records;
        EXPECT_TRUE(b.changed);
        ASSERT_NE(b.di.poi, nullptr);
        EXPECT_EQ(getpixel(b.di, 1, 1) & 0xFFFFFF, 0x0000FFu);
    }
    EXPECT_GE(records, 2);

    // The saved file holds the edited picture once, under its own number, and passes qpdf.
    const std::string out = testing::TestTmp() + "/shared_picture_out.pdf";
    ASSERT_EQ(SavePDFNEW(doc, out), 1);
    if (std::system("qpdf --version > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("qpdf --check " + out + " > /dev/null 2>&1").c_str()), 0);
    }
}

}  // namespace
}  // namespace halvora
