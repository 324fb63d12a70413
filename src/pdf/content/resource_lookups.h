// What one interpreter run has looked up by resource name. Every font, colour-space and picture
// record lists each page that uses it and under which name, so a scan of the records for one name
// costs as much as the document has pages, and a page names the same few resources over and over:
// without remembering, a pass over a long document grows with the square of its pages. The
// records do not change during a run; should a list change its size or move, what was remembered
// from it is dropped.
#pragma once

#include "pdf/resources/ext_gstate_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace halvora {

// Answers by name from one record list: a record index, or -1 for a name without a record.
template <class Name>
class NameLookupMemo {
public:
    // The remembered answers, emptied first when the list is not the one they came from.
    std::unordered_map<Name, int32_t>& For(const void* list, size_t count) {
        if (list != list_ || count != count_) {
            list_ = list;
            count_ = count;
            answers_.clear();
            complete = false;
        }
        return answers_;
    }

    // Set by a caller that filled in every name the list knows for the run's page at once.
    bool complete = false;

private:
    const void* list_ = nullptr;
    size_t count_ = 0;
    std::unordered_map<Name, int32_t> answers_;
};

// The graphics-state records (1-based numbers, in list order) each name selects on the run's page:
// a gs operator applies every one of them. Filled by one pass over the records on the first gs.
// With them, the font each record selects: read from the file once, though a page may set the same
// state tens of thousands of times.
class GStateLookupMemo {
public:
    using Numbers = std::vector<int32_t>;
    using Font = std::optional<GStateFont>;
    // The remembered answers, emptied first when the list is not the one they came from; filled
    // says whether they are complete.
    std::unordered_map<std::u16string, Numbers>& For(const void* list, size_t count, bool& filled) {
        if (list != list_ || count != count_) {
            list_ = list;
            count_ = count;
            answers_.clear();
            fonts_.clear();
            styles_.clear();
            filled_ = false;
        }
        filled = filled_;
        filled_ = true;
        return answers_;
    }

    // The font of record number (1-based), read by read(number) the first time it is asked for
    // since For last found the list unchanged.
    template <class Read>
    const Font& FontOf(int32_t number, Read&& read) {
        auto found = fonts_.find(number);
        if (found == fonts_.end()) found = fonts_.emplace(number, read(number)).first;
        return found->second;
    }

    // The line style record number sets, read as FontOf reads the font.
    template <class Read>
    const GStateLineStyle& LineStyleOf(int32_t number, Read&& read) {
        auto found = styles_.find(number);
        if (found == styles_.end()) found = styles_.emplace(number, read(number)).first;
        return found->second;
    }

private:
    const void* list_ = nullptr;
    size_t count_ = 0;
    bool filled_ = false;
    std::unordered_map<std::u16string, Numbers> answers_;
    std::unordered_map<int32_t, Font> fonts_;
    std::unordered_map<int32_t, GStateLineStyle> styles_;
};

struct ResourceLookups {
    NameLookupMemo<std::u16string> fonts;         // Tf
    NameLookupMemo<std::string> colourspaces;     // CS, cs and inline images: the last record named
    NameLookupMemo<std::u16string> pictures;      // Do: the first record named
    NameLookupMemo<std::string> patterns;         // scn and SCN with a name: the last record named
    GStateLookupMemo gstates;                     // gs
};

}  // namespace halvora
