// Installs the annotation readers into the opening of files when the program starts. Every
// program that links the core compiles this file into itself (cmake/Sources.cmake), so that the
// opening reads annotations in each of them while the reading layer never names this one.
#include "annotations/annotation_reading.h"
#include "annotations/appearance_reading.h"
#include "model/page_first_use.h"
#include "pdf/file/annotation_reader_hook.h"
#include "pdf/file/page_annotations.h"
#include "pdf/file/page_content.h"
#include "pdf/resources/page_resource_pass.h"

namespace {

const bool kAnnotationReadersInstalledAtStart = [] {
    halvora::AnnotationReaders readers;
    readers.readform = halvora::ReadAcroForm;
    readers.readpageannotations = halvora::ReadPageAnnotations;
    readers.readappearances = halvora::ReadAnnotationAppearances;
    readers.setcheckedstates = halvora::SetCheckedStates;
    readers.setpagecheckedstates = halvora::SetPageCheckedStates;
    readers.interpretappearances = halvora::InterPretAllComAppearances;
    readers.interpretpageappearances = halvora::InterPretComAppearances;
    halvora::InstallAnnotationReaders(readers);
    halvora::PageFirstUseReaders firstuse;
    firstuse.records = halvora::ReadPendingPageRecords;
    firstuse.annotations = halvora::ReadPendingPageAnnotations;
    firstuse.content = [](halvora::DocumentState& doc, halvora::TPageRec& page) { halvora::LoadPageContent(doc, page); };
    halvora::InstallPageFirstUseReaders(firstuse);
    return true;
}();

}  // namespace
