// One picture replaced by another in every PDF file of a folder (an old logo by a new one):
// pictures whose pixels equal the search picture within a tolerance take the replacement's
// pixels; files without such a picture are left as they are.
#pragma once

#include "platform/dib/dib.h"
#include "platform/services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The picture (any depth) has the search picture's size and each of its pixels' red, green and
// blue differs from the search picture's by at most tolerance (0 to 255).
bool PictureMatches(const dib& picture, const dib& search, int32_t tolerance);

// The open document's step: every picture that is in the file or new, not a form and decodable
// is compared; each match takes a copy of the replacement (in the replacement's own depth; no
// stencil any more above 2 bits). Returns how many were replaced.
int32_t ReplaceMatchingPictures(DocumentState& doc, const dib& search, const dib& replacement, int32_t tolerance);

struct FolderReplaceResult {
    std::vector<std::string> changed;    // written back with replaced pictures
    std::vector<std::string> unchanged;  // no matching picture: not written
    std::vector<std::string> failed;     // did not open, or could not be written: left as they were
};

// The batch over folder's *.pdf files (not its subfolders), each opened as a document of its own
// and saved over itself when a picture was replaced. The progress service reports each file and
// can stop the batch between files.
FolderReplaceResult ReplacePictureInFolder(Services services, const std::string& folder, const dib& search,
                                           const dib& replacement, int32_t tolerance);

}  // namespace halvora
