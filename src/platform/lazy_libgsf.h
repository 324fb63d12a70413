// libgsf, opened at the first Word document instead of at start-up: it loads GLib, GIO,
// libxml2 and ICU in turn, which no other run needs. GLib's functions that the reader calls
// come through the same table (the library loads them).
#pragma once

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>

namespace halvora {

struct LibgsfFunctions {
    decltype(&gsf_init) init = nullptr;
    decltype(&gsf_input_memory_new) inputMemoryNew = nullptr;
    decltype(&gsf_input_size) inputSize = nullptr;
    decltype(&gsf_input_read) inputRead = nullptr;
    decltype(&gsf_infile_msole_new) infileMsoleNew = nullptr;
    decltype(&gsf_infile_get_type) infileGetType = nullptr;
    decltype(&gsf_infile_num_children) infileNumChildren = nullptr;
    decltype(&gsf_infile_name_by_index) infileNameByIndex = nullptr;
    decltype(&gsf_infile_child_by_index) infileChildByIndex = nullptr;
    decltype(&gsf_doc_meta_data_new) docMetaDataNew = nullptr;
    decltype(&gsf_doc_meta_data_read_from_msole) docMetaDataReadFromMsole = nullptr;
    decltype(&gsf_doc_meta_data_lookup) docMetaDataLookup = nullptr;
    decltype(&gsf_doc_prop_get_val) docPropGetVal = nullptr;
    decltype(&g_log_set_handler) logSetHandler = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_type_check_instance_is_a) typeCheckInstanceIsA = nullptr;
    decltype(&g_type_check_value_holds) typeCheckValueHolds = nullptr;
    decltype(&g_value_get_string) valueGetString = nullptr;
    // All of them are there; otherwise none is used and no Word document opens.
    bool complete = false;
};

const LibgsfFunctions& Libgsf();

}  // namespace halvora
