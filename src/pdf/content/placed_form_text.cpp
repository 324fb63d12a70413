#include "pdf/content/placed_form_text.h"

#include "model/document_state.h"
#include "pdf/content/font_cursor_kept.h"
#include "pdf/content/interpreter.h"
#include "pdf/resources/xobject_directory.h"

#include <algorithm>

namespace halvora {

namespace {

// Forms inside forms deeper than this are not read (a chain of forms placing each other).
constexpr size_t kMaxPlacedFormDepth = 32;

}  // namespace

void InterpretContentForPage(DocumentState& doc, int32_t thepage, std::vector<uint8_t> content,
                             TDynaArray<ttext>& list, const TMatrixx* initial, bool colours, uint32_t c1, uint32_t c2,
                             const RecordSink* sink) {
    ClearTextList(list);
    InterpreterDocState& in = doc.interp;
    const bool savedFree = in.donotfreeobjects, savedUndo = in.donotsaveundointerpret, savedLoad = in.needloading;
    ttext* const savedCursor = doc.atext;
    in.donotfreeobjects = true;
    in.donotsaveundointerpret = true;
    auto length = static_cast<int32_t>(content.size());
    if (sink) {
        InterPretContentInto(doc, content, length, thepage, initial, list, *sink);
    } else {
        InterPretPage(doc, content, length, thepage, false, initial != nullptr, initial, list, doc.Ltexte, false,
                      colours, c1, c2);
    }
    in.donotfreeobjects = savedFree;
    in.donotsaveundointerpret = savedUndo;
    in.needloading = savedLoad;
    doc.atext = savedCursor;
}

TBild* PlacedFormText::FormToRead(const ttext& placed, std::vector<uint8_t>& content) {
    auto& bilder = doc_.pictures.bilder;
    if (placed.objtyp != kObjPicture || placed.bildnr < 0 || static_cast<uint32_t>(placed.bildnr) >= bilder.count) {
        return nullptr;
    }
    // A form split into the content keeps an empty record where its name stood; its text records
    // are already in the list beside it.
    if (placed.streamend == placed.streampos) return nullptr;
    TBild& b = bilder[static_cast<uint32_t>(placed.bildnr)];
    if (!b.isform || open_.size() >= kMaxPlacedFormDepth) return nullptr;
    for (const TBild* o : open_) {
        if (o == &b || (b.obj > 0 && o->obj == b.obj && o->gen == b.gen)) return nullptr;
    }
    if (b.formpoi.empty()) LoadOnePicture(doc_, b);
    const size_t len = std::min<size_t>(b.formpoi.size(), static_cast<size_t>(std::max(b.formlen, 0)));
    if (len == 0) return nullptr;
    content.assign(b.formpoi.begin(), b.formpoi.begin() + static_cast<std::ptrdiff_t>(len));
    return &b;
}

void PlacedFormText::Collect(const ttext& placed, int32_t page, std::vector<const ttext*>& out) {
    std::vector<uint8_t> content;
    TBild* b = FormToRead(placed, content);
    if (!b) return;
    auto& list = *lists_.emplace_back(std::make_unique<TDynaArray<ttext>>());
    // The content carries the form's own matrix; the placement's CTM starts it.
    InterpretContentForPage(doc_, page, std::move(content), list, &placed.matrix0);
    open_.push_back(b);
    for (uint32_t k = 0; k < list.count; ++k) {
        const ttext& t = list[k];
        if (t.objtyp == kObjText && t.textobj) {
            out.push_back(&t);
        } else {
            Collect(t, page, out);
        }
    }
    open_.pop_back();
}

void PlacedFormText::Stream(const ttext& placed, int32_t page, FormTextReader& reader) {
    std::vector<uint8_t> content;
    TBild* b = FormToRead(placed, content);
    if (!b) return;
    reader.Begin();
    // Only the records that may place a form stay, in content order.
    TDynaArray<ttext> placements;
    const RecordSink sink = [&](ttext& t) {
        // The reader looks the record's text up while the interpreter runs.
        const FontCursorKept kept(doc_.fontrecords);
        if (t.objtyp == kObjText && t.textobj) {
            reader.Text(t);
            return true;
        }
        if (t.objtyp != kObjPicture || t.bildnr < 0) return true;
        reader.Placement();
        return false;
    };
    InterpretContentForPage(doc_, page, std::move(content), placements, &placed.matrix0, false, 0, 0, &sink);
    open_.push_back(b);
    for (uint32_t k = 0; k < placements.count; ++k) {
        reader.Nested(k);
        Stream(placements[k], page, reader);
    }
    open_.pop_back();
    reader.End();
}

}  // namespace halvora
