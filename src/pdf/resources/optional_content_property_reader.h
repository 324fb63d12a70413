// Registering the pages' /Properties entries and reading the property dictionaries.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
struct TProperty;

// Registers one entry of a page's /Properties sub-dictionary: every record whose pos is the
// entry's object position gains the page entry; without one, a new record is appended with the
// reference's object and generation (0 and 0 for a direct dictionary).
void RegisterPageProperty(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos, int32_t obj,
                          int32_t gen);

// Reads every record of properties not yet read; each record is read once.
void ReadInProperties(DocumentState& doc);

// Reads the property dictionary at prop.pos (also for the property a picture record embeds).
void ReadOneProperty(DocumentState& doc, TProperty& prop);

}  // namespace halvora
