// Filling the page list after a document was read.
#include "model/page_list_state.h"

#include "model/document_state.h"

#include <string>
#include <utility>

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
        // The number's digits are appended as they are: a long document has thousands of rows.
        const std::string number = std::to_string(i + 1);
        std::u16string text;
        text.reserve(caption.size() + number.size());
        text += caption;
        text.append(number.begin(), number.end());
        list.rows.push_back({std::move(text), kept, static_cast<int32_t>(i), i == 0});
    }
}

}  // namespace halvora
