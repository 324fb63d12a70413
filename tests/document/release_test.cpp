// Releasing interpreted state: what goes and what stays.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(Release, DeinterpretallKeepsOnlyPixelsNoFileHolds) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    TPageRec* page = doc.pages.Add();
    page->interpreted = true;
    page->pixwidth = 300;
    // An unchanged picture, a changed one and a new one, each with pixels.
    for (int i = 0; i < 3; ++i) {
        TBild* b = doc.pictures.bilder.Add();
        ASSERT_TRUE(b->di.Allocate(4, 4, 24));
        b->changed = i == 1;
        b->toinclude = i == 2;
    }
    deinterpretall(doc);
    EXPECT_FALSE(doc.pages[0].interpreted);
    EXPECT_EQ(doc.pages[0].pixwidth, 0);
    EXPECT_EQ(doc.pictures.bilder[0].di.poi, nullptr);
    EXPECT_NE(doc.pictures.bilder[1].di.poi, nullptr);
    EXPECT_NE(doc.pictures.bilder[2].di.poi, nullptr);
}

}  // namespace
}  // namespace halvora
