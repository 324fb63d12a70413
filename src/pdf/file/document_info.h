// The document information dictionary as the information page shows and edits it: six texts,
// the creation and modification date and time, and the parsed entries the writer carries over.
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/file/parsed_object_stack.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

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

// Empties the six texts and the kept entries and sets all four date and time values to now.
void ResetDocumentInfo(DocumentState& doc, const TInfoDate& nowdate, const TInfoTime& nowtime);
// The same with the local date and time of the clock.
void ResetDocumentInfo(DocumentState& doc);

// Reads the information dictionary whose object header the lexer has just passed. A damaged
// dictionary never makes the opening fail: a parse error it causes is cleared.
void ReadDocumentInfo(DocumentState& doc);

// Decodes a date string token such as (D:20230115093000+01'00'): the date, then the time, each
// only when it exists. The time zone is ignored. Returns what was set.
struct TInfoDateTime {
    bool hasdate = false, hastime = false;
    TInfoDate date;
    TInfoTime time;
};
TInfoDateTime ParseInfoDate(const std::string& token);

}  // namespace halvora
