// The annotation readers that opening a file runs. They belong to the annotations layer above
// this one, which installs them at start-up; the opening calls them only through this table.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPageRec;

struct AnnotationReaders {
    // The catalog's interactive form (/AcroForm).
    void (*readform)(DocumentState&) = nullptr;
    // The annotations of the current page (apage), then their appearance streams.
    void (*readpageannotations)(DocumentState&) = nullptr;
    void (*readappearances)(DocumentState&) = nullptr;
    // After the last page: the checked states of the form's buttons.
    void (*setcheckedstates)(DocumentState&) = nullptr;
    // The same for the buttons of one page (0-based), read after the opening.
    void (*setpagecheckedstates)(DocumentState&, uint32_t) = nullptr;
    // At the end of the opening: every appearance stream interpreted.
    void (*interpretappearances)(DocumentState&) = nullptr;
    // The appearance streams of one page's annotations interpreted.
    void (*interpretpageappearances)(DocumentState&, TPageRec&) = nullptr;
};

// Installs the readers; a program does so once, before it opens a file.
void InstallAnnotationReaders(const AnnotationReaders& readers);

// The installed readers. Throws std::logic_error when none are installed: a program built without
// them would open every file without its annotations.
const AnnotationReaders& InstalledAnnotationReaders();

}  // namespace halvora
