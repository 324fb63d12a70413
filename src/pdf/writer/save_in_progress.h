// The state that one document save shares with all its steps: the bytes written so far, the
// object counter of the numbering contract, the cross-reference list, the shared resource texts,
// the catalog entries and the positions at which the copy of loaded objects inserts text.
#pragma once

#include "foundation/paged_table.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct AnnotationSaveState;

// A copy of a loaded annotation that an earlier page already lists: written under its own number
// so that no annotation object sits on two pages.
struct TAnnotationCopy {
    uint32_t page = 0;      // index into the page list
    uint32_t comment = 0;   // index into the page's annotation list
    int32_t source = 0;     // the loaded object copied
    int32_t number = 0;     // the number reserved for the copy
};

// One entry of the save's cross-reference list. For a free entry, offset is the next free number;
// for an object inside object stream objstm (above 0), offset is its index in that stream.
struct TNewXRefEntry {
    int32_t objnr = 0;
    int64_t offset = 0;
    int32_t gen = 0;
    bool inuse = false;
    int32_t objstm = 0;
};

// An object written into an object stream: its number and its body (without header and endobj).
struct TPackedObject {
    int32_t objnr = 0;
    std::string body;
};

// What the copy of loaded objects inserts at a patch position.
enum class PatchKind {
    ResourceDict,     // a page's own resource dictionary object: the missing kinds
    FontDict,         // a page's /Font dictionary
    XObjectDict,
    ColorSpaceDict,
    ShadingDict,
    PatternDict,
    ExtGStateDict,
    NamesEntry,       // catalog insertions (before the /Pages key)
    AcroFormEntry,
    MetadataEntry,
    OutlinesEntry,
    PageModeInsert,
    PageModeOverwrite,  // replaces the old /PageMode entry
    RenameOldKey,       // "old" in front of a catalog key whose value is written anew
    Literal,            // the text `insert`, then `skip` source bytes left out (later writers)
};

struct TPatchPosition {
    int64_t pos = 0;
    PatchKind kind = PatchKind::ResourceDict;
    int32_t page = -1;  // index into the page list for the page kinds
    std::string insert;  // Literal: the text written
    int64_t skip = 0;    // Literal: source bytes left out after it
};

// The save's facts about one page, valid for this save only.
struct TPageSaveFields {
    bool sharedcontentnew = false;  // the changed content gets a new number: another page shares it
    int32_t newcontentobj = 0;
    int64_t pagepos = -1;           // output position of the page object
    int32_t pageobj = 0, pagegen = 0;  // the number it is written under (see WritePageTree)
    int64_t contentpos = -1;        // output position of the new content stream
    // "name obj gen R" entries of pictures and fonts that editing named on this page.
    std::string editedxobjects, editedfonts;
    // The resource names its new content uses: scanned once, as both the numbering pass and the
    // page's entry need them. The content they were read from is named by its bytes and length.
    std::set<std::string> contentnames;
    const uint8_t* contentnamesof = nullptr;
    int32_t contentnameslength = -1;
};

// How one picture record is written anew in this save, decided once in the numbering pass and
// followed by the writing pass: its number and, for JBIG2, the number of its globals stream.
// DeviceSamples: a shrink recodes a grey or CMYK picture in its own colour space.
enum class PictureEncoding { ColorKeyed, Cmyk, Bilevel, TrueColour, Indexed, DeviceSamples };
struct TPicturePlan {
    uint32_t index = 0;   // into the picture list
    bool added = false;   // a new object from the running counter; else the loaded number
    int32_t obj = 0, gen = 0;
    PictureEncoding encoding = PictureEncoding::TrueColour;
    bool jbig2 = false;
    int32_t globals = 0;  // reserved number of the JBIG2 globals stream
    bool reload = false;  // decoded only for this save: decoded again when written, then released
};

class SaveInProgress {
public:
    // The writing of one file starts from the loaded file's entry count (aobs).
    explicit SaveInProgress(int32_t aobs) : counter(aobs - 1), aobs_(aobs) {}

    // Line writers: one byte per UTF-16 unit (its low eight bits) for the wide forms.
    void WritePDFLine(std::string_view text) { Write(text), out += '\r'; }
    void WritePDFLineLF(std::string_view text) { Write(text), out += '\n'; }
    void WritePDFLineCRLF(std::string_view text) { Write(text), out += "\r\n"; }
    void WritePDFText(std::string_view text) { Write(text); }
    void WritePDFLine(std::u16string_view text) { WritePDFText(text), out += '\r'; }
    void WritePDFText(std::u16string_view text);
    void Write(std::string_view bytes) { out.append(bytes); }
    int64_t Position() const { return static_cast<int64_t>(out.size()); }

    // Numbering pass: takes the next number of the reserved range.
    int32_t Reserve() { return ++counter; }
    // Ends the numbering pass: the reserved range is aobs .. lastreserved.
    void EndNumbering() {
        lastreserved = counter;
        unreserved = counter;
        counter = aobs_ - 1;
    }
    // Writing pass: the next reserved number, opened as an object (header line written).
    int32_t OpenObject();
    // An object under a number given elsewhere (a loaded number, or a reserved one).
    void OpenObjectAs(int32_t objnr, int32_t gen);
    // A number for an object the numbering pass did not reserve: always above every reserved one.
    int32_t NextUnreserved() { return ++unreserved; }
    // Adds a cross-reference entry at the current position.
    void AddXRef(int32_t objnr, int32_t gen, bool inuse) { xrefs.push_back({objnr, Position(), gen, inuse}); }
    // The highest number given in this save (the /Size of the trailer is one more).
    int32_t HighestNumber() const { return std::max({counter, unreserved, aobs_ - 1}); }
    int32_t aobs() const { return aobs_; }
    // The writing pass gave out exactly the reserved numbers.
    bool NumberingKept() const { return counter == lastreserved; }

    std::string out;  // the file being written
    int32_t counter;  // the object counter: the last number given
    int32_t lastreserved = 0;
    int32_t unreserved = 0;

    std::vector<TNewXRefEntry> xrefs;
    std::vector<int32_t> freenumbers;
    int32_t helvobj = 0, zadbobj = 0;
    std::string fontres, xobjres, csres, shadingres, patternres, gsres;
    std::string metadataentry, acroformentry, namesentry, outlinesentry;
    int32_t outputintentobj = 0;  // PDF/A: the output intent, the profile the number after it
    std::set<std::u16string> writtenfieldnames;  // full field names written in this save
    std::vector<TPatchPosition> patchpositions;
    std::set<int32_t> sharedcontents;
    std::vector<TAnnotationCopy> annotationcopies;  // in page and annotation order
    std::shared_ptr<AnnotationSaveState> annotations;  // the annotation writer's look-ups
    int32_t newcontentcount = 0;
    PagedTable<uint8_t> replaced;  // per loaded object number: not copied
    std::vector<TPicturePlan> pictureplans;  // in picture-list order
    std::vector<TPageSaveFields> pagefields;
    int64_t startxrefpos = 0;
    int64_t pagesrootpos = -1;  // the page-tree root written by the page writer
    int64_t infopos = -1;       // the information dictionary written anew
    // The loaded file held objects in object streams: those are written into object streams
    // again (as compact as they were read) and the table is a cross-reference stream.
    bool packing = false;
    std::vector<TPackedObject> packed;
    std::string documentid;     // the hexadecimal identifier of the trailer
    bool failed = false;        // a step found the file cannot be written correctly
    std::u16string failure;     // what it found

private:
    int32_t aobs_;
};

}  // namespace halvora
