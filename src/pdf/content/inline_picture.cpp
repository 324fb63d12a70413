// Inline pictures kept coded in their records and decoded where they are used.
#include "pdf/content/inline_picture.h"

#include "model/document_state.h"
#include "model/page_object.h"

namespace halvora {

namespace {

// InlineImage::filterkind of an image whose last filter is DCTDecode.
constexpr int32_t kJpegCoded = 1;

// The coded image, held as the deleter of a record's shared pointer, which finds it again through
// std::get_deleter. The pointer itself points at no picture: a record holds no header or colour
// table of its own, and nothing can paint or write into a picture that is not there.
struct CodedImageOwner {
    InlineImage coded;
    void operator()(dib*) const {}
};

}  // namespace

std::shared_ptr<dib> InlineRecordPicture(InlineImage coded, std::shared_ptr<dib> picture) {
    if (coded.filterkind == kJpegCoded) return picture;
    return {nullptr, CodedImageOwner{std::move(coded)}};
}

std::shared_ptr<const dib> InlinePictureOf(const DocumentState& doc, const ttext& t) {
    const std::shared_ptr<dib>& kept = RareOf(t).bilddi;
    if (const CodedImageOwner* owner = std::get_deleter<CodedImageOwner>(kept)) {
        InlineImage img = owner->coded;
        auto picture = std::make_shared<dib>();
        DecodeInlineImage(doc.colour.CMYKTORGB, img, *picture);
        return picture->poi ? picture : nullptr;
    }
    return kept && kept->poi ? kept : nullptr;
}

const dib* DecodedInlinePicture(const DocumentState& doc, ttext& t) {
    std::shared_ptr<const dib> picture = InlinePictureOf(doc, t);
    if (!picture) return nullptr;
    if (picture != RareOf(t).bilddi) Rare(t).bilddi = std::const_pointer_cast<dib>(std::move(picture));
    return RareOf(t).bilddi.get();
}

}  // namespace halvora
