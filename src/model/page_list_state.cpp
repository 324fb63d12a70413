// Filling the page list after a document was read.
#include "model/page_list_state.h"

#include "model/document_state.h"
#include "foundation/utf.h"

namespace halvora {

namespace {

// "&Page " and the like lose their accelerator marks in a caption.
std::u16string WithoutAccelerators(std::u16string s) {
    std::erase(s, u'&');
    return s;
}

}  // namespace

const uint32_t* IconPixels::White() {
    static const std::vector<uint32_t> white(kCount, 0xFFFFFFFFu);
    return white.data();
}

void FillPageListRows(DocumentState& doc) {
    PageListState& list = doc.pagelist;
    const std::u16string caption = WithoutAccelerators(doc.translation.LanguageMessage(29));
    const std::u16string kept = doc.translation.LanguageMessage(30);
    list.rows.clear();
    list.images.clear();
    list.inreadintump = false;
    list.rows.reserve(doc.pages.count);
    list.images.resize(doc.pages.count);
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        list.rows.push_back({caption + FromUtf8(std::to_string(i + 1)), kept, static_cast<int32_t>(i), i == 0});
    }
}

}  // namespace halvora
