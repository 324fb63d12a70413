// The open document and the state that the main window keeps about it. The GUI's main window
// owns one; command-line runs and tests create it alone. Subsystems keep their own parts of the
// state in the member objects below and add members here as they land.
#pragma once

#include "foundation/translation.h"
#include "model/catalog_state.h"
#include "model/colour_space_state.h"
#include "model/document_flags.h"
#include "model/document_info_state.h"
#include "model/document_level_numbers.h"
#include "model/ext_gstate_record.h"
#include "model/file_buffer.h"
#include "model/font_state.h"
#include "model/form_state.h"
#include "model/interpreter_document_state.h"
#include "model/name_tree_state.h"
#include "model/object_edit_state.h"
#include "model/opening_state.h"
#include "model/optional_content_property.h"
#include "model/optional_content_state.h"
#include "model/outline_state.h"
#include "model/page_list_state.h"
#include "model/page_object.h"
#include "model/page_record.h"
#include "model/page_tree_state.h"
#include "model/parsed_object_stack.h"
#include "model/pattern_record.h"
#include "model/picture_record.h"
#include "model/program_state.h"
#include "model/resource_merging_state.h"
#include "model/save_inputs.h"
#include "model/save_options.h"
#include "model/shading_record.h"
#include "model/text_showing_measure.h"
#include "model/undo_ring.h"
#include "model/view_options.h"
#include "model/xref_state.h"
#include "platform/services.h"

namespace halvora {

class DocumentState {
public:
    explicit DocumentState(Services services) : services_(services) {}
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    Services& services() { return services_; }

    // The file buffer and lexer (fi, flen, fpos, ofi, oflen, ofpos).
    FileBuffer fb;
    // The parsed-object stack (dirs, adir, er).
    ParsedObjectStack parse;
    // The cross-reference table and what the trailers name (objs, aobs, rootobj, infoobj, eobj...).
    XRefState xref;

    // User-interface texts: the translation dictionary and the current language.
    Translation translation;

    // The page records in document order, with the current one (pages/apage), and the page-tree
    // work list of the opening.
    TPageRec* apage = nullptr;
    TDynaArray<TPageRec> pages{&apage};
    PageTreeState pagetree;
    // The page list's rows and thumbnails, in page order.
    PageListState pagelist;
    BookmarkPickState bookmarkpick;

    // The catalog's entries and positions, the names dictionary, and the optional content.
    CatalogState catalog;
    OptionalContentState ocprops;
    // The information page's values and the kept information dictionary (infodir).
    DocumentInfoState info;
    // DestNames, EmbeddedFiles and java.
    NameTreeState nametrees;
    // The bookmark tree and the outline items read (oldouts).
    OutlineState outlines;
    // The font records (fonts/afont) and the cursors of their inner lists.
    FontState fontrecords;
    // The installed fonts text showing measures glyphs without widths with.
    ScreenFontMeasure screenfont;
    // Extended graphics states (GStates/agstate) and optional-content properties
    // (properties/aprop) of the document.
    TGStateRec* agstate = nullptr;
    TDynaArray<TGStateRec> GStates{&agstate};
    TGStatePositions gstatepositions;
    TProperty* aprop = nullptr;
    TDynaArray<TProperty> properties{&aprop};
    // Shadings (shadings/ashading) and patterns (patterns/apattern) of the document.
    TShadingRec* ashading = nullptr;
    TDynaArray<TShadingRec> shadings{&ashading};
    TPatternRec* apattern = nullptr;
    TDynaArray<TPatternRec> patterns{&apattern};

    // Cancel flag of the opening dialog; long readers stop when it is set.
    bool BreakingNow = false;
    // The opening of files (inopenfile, afilename, the version box, invalidfilefound...).
    OpeningState opening;

    // Page objects of the interpreted pages (texte/atext) and the interpreter's working list
    // (Ltexte/Latext); the interpreter's options, selection bookkeeping and screen resolution.
    ttext* atext = nullptr;
    TDynaArray<ttext> texte{&atext};
    ttext* Latext = nullptr;
    TDynaArray<ttext> Ltexte{&Latext};
    InterpreterDocState interp;
    // The pixel converters (CMYKTORGB, RGBTOCMYK, uselcms) and the colour-space records
    // (colors/acolor).
    ColourServices colour;
    // The picture and form XObject records (bilder/abild) and "Read in pictures".
    PictureState pictures;
    // The renamed resources of forms and patterns (ress, ressapp, ares).
    RessState merging;
    // The interactive form's defaults and the annotation reading switch.
    FormState form;
    // The undo ring's list of changed pages and its switches.
    UndoRingState undo;
    // The object clipboard; it shares the cursor atext with texte.
    TDynaArray<ttext> copytexte{&atext};
    // Selection filter, colour model, opacity and swatches of object editing.
    ObjectEditState objectedit;
    // The program's folder, settings and lists kept between runs (options, recent files...).
    ProgramState program;
    // The encryption choices a save applies; opening an encrypted file fills them.
    SaveEncryptionOptions saveoptions;
    // The other save options and the lists of editing that the document save reads.
    SaveInputs saveinputs;
    // The numbers a save gives the document-level objects it writes anew (name trees, metadata,
    // names dictionary, outline root); valid for the save in progress only.
    DocumentLevelSaveNumbers savenumbers;
    // The state flags of the document and its commands, and the view fields.
    DocumentFlags flags;
    ViewState view;
    // The view options the page painters read.
    ViewOptions viewoptions;

private:
    Services services_;
};

}  // namespace halvora
