// The document information dictionary as the information page shows and edits it: six texts,
// the creation and modification date and time, and the parsed entries the writer carries over.
#pragma once

#include "model/document_info_state.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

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
