// The selection of page objects as the window's commands ask about it. Kept apart from the window
// headers: the editing kernel's view geometry and the window's page view share a name.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// Page objects selected on the selection's page.
int32_t SelectedObjectCount(DocumentState& doc);
// Page objects, annotations or form fields selected: something "Delete" would remove.
bool SomethingToDelete(DocumentState& doc);
// "Select all objects" on the current page, with the selection filter.
void SelectAllObjects(DocumentState& doc);
void SelectNoObjects(DocumentState& doc);

}  // namespace halvora
