// Adding pages in other places than the end: inserting in front of the current page, mixing
// the pages of another file in alternately, and cutting double pages in two. Each appends through
// the merge cycle and then moves the new pages with the page list.
#pragma once

#include "model/small_dialog_values.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The pages of files put in front of page apag (1-based); the first inserted page becomes
// current. The number of pages inserted.
int32_t InsertPagesExecute(DocumentState& doc, const std::vector<std::string>& files, int32_t apag);

// Runs add (which appends pages) and moves the pages it appended in front of page apag
// (1-based), which then shows the first of them. The number of pages inserted.
int32_t InsertByAdding(DocumentState& doc, int32_t apag, const std::function<void()>& add);
// The second half of it: the pages after the first c0 go in front of page apag.
int32_t PlaceAddedPages(DocumentState& doc, int32_t c0, int32_t apag);

// "Add only some pages of a pdf file...", first step: appends all pages of file. The choice has
// one row per appended page, none deleted; nullopt when nothing was appended.
std::optional<AddOnlySomePages> AppendForChoice(DocumentState& doc, const std::string& file);
// Second step, after OK: the appended pages whose rows are marked deleted are removed; the
// document's own pages are never marked by it.
void DropUnchosenPages(DocumentState& doc, const AddOnlySomePages& choice);

// The template of new pages: a file with one empty page in the program folder.
std::filesystem::path EmptyPageTemplate(const DocumentState& doc);
// "New and empty PDF file": the template opened as an untitled, unmodified document.
bool NewEmptyDocument(DocumentState& doc);
// "Add new and empty page": the template's page appended (a document without pages becomes the
// new document). True when the page was added.
bool AddNewEmptyPage(DocumentState& doc);
// "Insert new and empty page" n times in front of page apag: the new pages stand in front of the
// page that was there, the first of them current. The number inserted.
int32_t InsertNewEmptyPages(DocumentState& doc, int32_t n, int32_t apag);

// "Alternate mix pages with pages of another PDF file...": document page 1, added page 1,
// document page 2, ...; the surplus of the longer one follows in its order. False when nothing
// was added.
bool AlternateMixActionExecute(DocumentState& doc, const std::vector<std::string>& files);

// "Split double pages into single pages": every page twice, the left half then the right half.
bool SplitDoublePagesBtnExecute(DocumentState& doc);

}  // namespace halvora
