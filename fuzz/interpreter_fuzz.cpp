// Fuzz target for the content interpreter: any bytes as a page's content, with a few resource
// records for Do, gs, BDC and inline colour spaces to find (including a form that places itself
// and is split into the content). Every run must end, and every record must lie in the content.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "platform/headless_services.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace halvora;

void AddResources(DocumentState& doc) {
    const uint32_t image = AddPictureRecord(doc);
    doc.pictures.bilder[image].isimage = true;
    doc.pictures.bilder[image].picpages.Add()->name = u"/Im1";
    const uint32_t form = AddPictureRecord(doc);
    TBild& f = doc.pictures.bilder[form];
    f.isform = true;
    f.bbox = {0, 0, 10, 10};
    const std::string content = "q 0 0 m 1 1 l S /Fm1 Do /Im1 Do Q q";
    f.formpoi.assign(content.begin(), content.end());
    f.formlen = static_cast<int32_t>(content.size());
    f.picpages.Add()->name = u"/Fm1";
    doc.GStates.Add()->pages.Add()->name = u"/GS1";
    doc.properties.Add()->pages.Add()->name = u"/OC1";
    TTColor* c = doc.colour.colors.Add();
    c->pages.Add()->name = u"/CS1";
    c->indexcount = 1;
    c->ikind = 3;
    c->rpal = {255, 0, 0, 0, 0, 255};
    c->rpallen = 6;
    doc.interp.DivideFormsCheck = true;
    doc.interp.picwasreadedin = true;
    doc.interp.donotsaveundointerpret = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.interp.ShowErrorMessagesCheck = true;
    AddResources(doc);
    TPageRec* page = doc.pages.Add();
    // An exact-size buffer, so that any read past the content is caught by the address sanitizer.
    page->content.assign(data, data + size);
    page->contentlen = static_cast<int32_t>(size);
    InterPretPage(doc, page->content, page->contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte, false, false,
                  0, 0);
    const int32_t length = doc.pages[0].contentlen;
    for (const ttext& t : doc.texte) {
        if (t.streampos < 0 || t.streampos > length || t.streamend > length + 1 || t.streamend2 > length)
            std::abort();
    }
    return 0;
}
