#include "platform/lazy_libgsf.h"

#include "platform/lazy_library.h"

namespace halvora {

const LibgsfFunctions& Libgsf() {
    static const LibgsfFunctions functions = [] {
        static LazyLibrary library("libgsf-1.so.114");
        LibgsfFunctions f;
        f.complete = library.Load(f.init, "gsf_init") && library.Load(f.inputMemoryNew, "gsf_input_memory_new") &&
                     library.Load(f.inputSize, "gsf_input_size") && library.Load(f.inputRead, "gsf_input_read") &&
                     library.Load(f.infileMsoleNew, "gsf_infile_msole_new") &&
                     library.Load(f.infileGetType, "gsf_infile_get_type") &&
                     library.Load(f.infileNumChildren, "gsf_infile_num_children") &&
                     library.Load(f.infileNameByIndex, "gsf_infile_name_by_index") &&
                     library.Load(f.infileChildByIndex, "gsf_infile_child_by_index") &&
                     library.Load(f.docMetaDataNew, "gsf_doc_meta_data_new") &&
                     library.Load(f.docMetaDataReadFromMsole, "gsf_doc_meta_data_read_from_msole") &&
                     library.Load(f.docMetaDataLookup, "gsf_doc_meta_data_lookup") &&
                     library.Load(f.docPropGetVal, "gsf_doc_prop_get_val") &&
                     library.Load(f.logSetHandler, "g_log_set_handler") &&
                     library.Load(f.errorFree, "g_error_free") && library.Load(f.objectUnref, "g_object_unref") &&
                     library.Load(f.typeCheckInstanceIsA, "g_type_check_instance_is_a") &&
                     library.Load(f.typeCheckValueHolds, "g_type_check_value_holds") &&
                     library.Load(f.valueGetString, "g_value_get_string");
        return f;
    }();
    return functions;
}

}  // namespace halvora
