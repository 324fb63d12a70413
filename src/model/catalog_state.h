// The document catalog as the opening reads it: where the page tree, metadata, form, outlines,
// names dictionary and optional content are, and the positions at which the writer splices new
// or changed catalog entries into the copied catalog bytes.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

// Positions are byte offsets into the file buffer. The direct-dictionary positions are the key's
// position + 1: a parse started there skips the rest of the key before "<<".
struct CatalogState {
    bool pagessetted = false;
    int32_t pagesobj = 0, pagesgen = 0;
    // All five are the position of the /Pages key: new catalog entries go in front of it.
    int32_t pagemodeinsertpos = 0, acroforminsertpos = 0, Namesinsertpos = 0, metadatainsertpos = 0,
            outlinesinsertpos = 0;
    bool pagemodesetted = false;
    int32_t pagemodeoverwritepos = 0, pagemodeoverwritelen = 0;
    std::string pagemode = "/UseNone";
    std::string oldpagemode = "/UseNone";
    bool permsoverwritepossetted = false;
    int32_t permsoverwritepos = 0;
    bool metadatasetted = false;
    int32_t metadataobj = 0, metadatagen = 0;
    bool metaoverwritepossetted = false;
    int32_t metaoverwritepos = 0;
    bool acroformsetted = false;
    int32_t acroformobj = 0, acroformgen = 0;
    bool acroformoverwritepossetted = false;
    int32_t acroformoverwritepos = 0;
    bool outsetted = false;
    int32_t outobj = 0, outgen = 0;
    // The /Outlines entry read, from before its key to the next key: a save that writes no
    // outline root leaves it out of the copied catalog.
    int32_t outlinesentrypos = -1, outlinesentrylen = 0;
    bool namessetted = false;
    int32_t namessettedpos = 0;
    bool namesoverwritepossetted = false;  // the names dictionary is written inside the catalog
    int32_t namesobj = 0, namesgen = 0;
    // The first /Metadata, /AcroForm, /Names and /Outlines key of the catalog, whatever its value
    // (key position + 1, -1 when absent): a save that inserts a new entry of that kind renames the
    // old key, so that the catalog never holds the key twice.
    int32_t metadatakeypos = -1, acroformkeypos = -1, nameskeypos = -1, outlineskeypos = -1;
    bool OCPropertiessetted = false;
    int32_t OCPropertiespos = 0;

    // The names dictionary: where the three name trees start (after the object header of a
    // separate root, or the key position + 1 of a direct one).
    bool destsetted = false;
    int32_t destsettedpos = 0;
    bool embsetted = false;
    int32_t embsettedpos = 0;
    bool embsettedknowobj = false;
    int32_t embsettedobj = 0, embsettedgen = 0;
    bool javasetted = false;
    int32_t javasettedpos = 0;
    bool javasettedknowobj = false;
    int32_t javasettedobj = 0, javasettedgen = 0;
    // Tokens of the names dictionary's other entries (and of /Dests), blank-separated, which
    // the writer copies back.
    std::string namesdircont;

    // Every flag false, every number 0, the page mode "/UseNone".
    void Reset() { *this = CatalogState{}; }
};

}  // namespace halvora
