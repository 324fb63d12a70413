// The classic cross-reference table that ends every save: the entries of pages and freed objects
// are added, the list is made unique and gap-free, the free entries are chained and the table is
// written as subsections of 20-byte lines. Linear in the number of objects.
#pragma once

#include "pdf/writer/save_in_progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The text with "0" put in front until it has at least width characters.
std::string PadLeftZeros(std::string text, size_t width);

// The list as the table lists it: one entry per number from 0 to the highest, an entry in use
// winning over a free one with the same number, gaps filled with free entries, the free entries
// chained (each names the next free number, the last 0), and then every free entry except entry 0
// removed. Sorted by number. conflicts counts numbers that two entries in use claimed.
std::vector<TNewXRefEntry> CompleteXRefEntries(const std::vector<TNewXRefEntry>& list, int32_t& conflicts);

// "xref" and the subsections of a completed list. False when an offset needs more than ten digits.
bool FormatXRefTable(const std::vector<TNewXRefEntry>& table, std::string& text);

// Adds the page objects, new content streams and the objects of deleted pages.
void AddPageXRefEntries(DocumentState& doc, SaveInProgress& save);

// Completes and writes the table and sets startxrefpos. When the save packs objects, their object
// streams are written first and the table is a cross-reference stream.
void WriteXRefTable(DocumentState& doc, SaveInProgress& save);

// The trailer's entries after /Size: /Info, /Root and /ID, one a line.
std::vector<std::string> TrailerEntries(const DocumentState& doc, const SaveInProgress& save);

}  // namespace halvora
