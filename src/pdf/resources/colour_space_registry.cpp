// Registering colour spaces by page and name, and finding them again by page and name.
#include "model/document_state.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/page_resource_indexes.h"

namespace halvora {

namespace {

// The operand bytes against the stored name, one byte per UTF-16 unit.
bool SameName(std::u16string_view stored, std::string_view name) {
    if (stored.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (stored[i] != static_cast<char16_t>(static_cast<uint8_t>(name[i]))) return false;
    }
    return true;
}

void AddPage(TTColor& color, int32_t page, std::u16string_view name) {
    TPicPage* entry = color.pages.Add();
    entry->page = page;
    entry->name.assign(name);
}

}  // namespace

bool ColourSpaceNamed(const TTColor& color, std::string_view name, int32_t thepage) {
    for (const TPicPage& entry : color.pages) {
        if ((entry.page + 1 == thepage || color.isrenamedfromXObject) && SameName(entry.name, name)) return true;
    }
    return false;
}

void RegisterPageColorSpace(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    RecordKeyIndex<int32_t> fresh;
    RegisterPageColorSpace(doc, page, name, pos, fresh);
}

void RegisterPageColorSpace(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos,
                            RecordKeyIndex<int32_t>& colourspaces) {
    TDynaArray<TTColor>& colors = doc.colour.colors;
    if (const auto* same = colourspaces.Find(colors, pos, [](const TTColor& c) { return c.pos; })) {
        for (const uint32_t i : *same) AddPage(colors[i], page, name);
        return;
    }
    TTColor* color = colors.Add();
    color->pos = pos;
    AddPage(*color, page, name);
}

void AppendMergedColorSpace(DocumentState& doc, std::u16string_view newname, int32_t pos) {
    TTColor* color = doc.colour.colors.Add();
    color->isrenamedfromXObject = true;
    color->pos = pos;
    for (int32_t page = 0; page < static_cast<int32_t>(doc.pages.count); ++page) AddPage(*color, page, newname);
}

}  // namespace halvora
