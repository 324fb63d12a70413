// FreeType faces of font records: opening a program held in memory or an installed font file, and
// choosing its charmap.
#pragma once

#include "model/font_face_handle.h"
#include "platform/installed_font_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace halvora {

class DocumentState;
struct TPDFFont;

// The document's FreeType instance, started on first use; nothing when FreeType cannot start.
std::shared_ptr<FtLibrary> EnsureFreeType(DocumentState& doc);

// Opens data (len bytes, kept alive by the caller as long as the face) as font's face: on
// success faceloaded and faceready are set and the charmap is chosen. A face FreeType refuses
// leaves faceloaded false and reports nothing.
bool LoadFontFaceNow(DocumentState& doc, TPDFFont& font, const uint8_t* data, size_t len);

// Opens face index of the installed file as font's face, FreeType reading the file in place
// through the mapping every face of that file shares (no copy of the program is kept; a file cut
// short under it reads as zeros): on success as LoadFontFaceNow, and systemfontfile names the
// file. Nothing is opened when the file is no longer the one stamped.
bool LoadFontFaceFromFile(DocumentState& doc, TPDFFont& font, InstalledFontFile file);

// Makes charmap number index (0-based, the face's order) the selected one; false when the face
// has no such charmap.
bool SetCharmapByIndex(FT_FaceRec_* face, int32_t index);

// Selects the face's preferred charmap: Windows Unicode, then any Unicode-platform map, then Mac
// Roman, then Windows Symbol, setting charmapkind 1, 1, 2, 3. When none fits, the last charmap
// stays selected and charmapkind keeps its value.
void SetFontEncoding(TPDFFont& font);
// Selects the Mac Roman charmap (charmapkind 2) when the face has one.
void SetFontEncodingMac(TPDFFont& font);

}  // namespace halvora
