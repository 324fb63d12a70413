#include "pdf/file/annotation_reader_hook.h"

#include <stdexcept>

namespace halvora {

namespace {

// Constant-initialised, so an installation made while other start-up objects are built holds.
constinit AnnotationReaders installedAnnotationReaders{};
constinit bool annotationReadersInstalled = false;

}  // namespace

void InstallAnnotationReaders(const AnnotationReaders& readers) {
    installedAnnotationReaders = readers;
    annotationReadersInstalled = true;
}

const AnnotationReaders& InstalledAnnotationReaders() {
    if (!annotationReadersInstalled) throw std::logic_error("the annotation readers are not installed");
    return installedAnnotationReaders;
}

}  // namespace halvora
