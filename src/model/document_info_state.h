// The document information dictionary as the information page shows and edits it: six texts,
// the creation and modification date and time, and the parsed entries the writer carries over.
#pragma once

#include "foundation/dyna_array.h"
#include "model/parsed_object_stack.h"

#include <cstdint>
#include <string>

namespace halvora {

// The value of a date control and of a time control (local time, as the file states it).
struct TInfoDate {
    uint16_t year = 0, month = 0, day = 0;
    bool operator==(const TInfoDate&) const = default;
};
struct TInfoTime {
    uint16_t hour = 0, minute = 0, second = 0;
    bool operator==(const TInfoTime&) const = default;
};

struct DocumentInfoState {
    DocumentInfoState() = default;
    DocumentInfoState(const DocumentInfoState&) = delete;
    DocumentInfoState& operator=(const DocumentInfoState&) = delete;

    // The fields of the information page, by the label beside each.
    std::u16string producer;  // Edit1 "Producer (Acrobat...):"
    std::u16string creator;   // Edit2 "Creator (Word...):"
    std::u16string author;    // Edit3 "Author:"
    std::u16string title;     // Edit4 "Title:"
    std::u16string subject;   // Edit5 "Subject:"
    std::u16string keywords;  // Edit6 "Keywords"
    TInfoDate creationdate;   // DateTimePicker1, "Created:"
    TInfoTime creationtime;   // DateTimePicker2
    TInfoDate moddate;        // DateTimePicker3, "Changed:"
    TInfoTime modtime;        // DateTimePicker4

    // The parsed entries of the information dictionary, kept for the writer.
    TDirEntry* ainfodir = nullptr;
    TDynaArray<TDirEntry> infodir{&ainfodir};
};

}  // namespace halvora
