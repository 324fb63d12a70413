// Installs the annotation readers into the opening of files when the program starts. Every
// program that links the core compiles this file into itself (cmake/Sources.cmake), so that the
// opening reads annotations in each of them while the reading layer never names this one.
#include "annotations/annotation_reading.h"
#include "pdf/file/annotation_reader_hook.h"

namespace {

const bool kAnnotationReadersInstalledAtStart = [] {
    halvora::AnnotationReaders readers;
    readers.readform = halvora::ReadAcroForm;
    readers.readpageannotations = halvora::ReadPageAnnotations;
    readers.readappearances = halvora::ReadAnnotationAppearances;
    readers.setcheckedstates = halvora::SetCheckedStates;
    readers.interpretappearances = halvora::InterPretAllComAppearances;
    halvora::InstallAnnotationReaders(readers);
    return true;
}();

}  // namespace
