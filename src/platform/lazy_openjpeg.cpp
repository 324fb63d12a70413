/*
 * Looks up openjpeg's functions for decoding and encoding in one pass, at the first call of
 * Openjpeg(), and keeps them in a table that lasts until the program ends. The flag complete
 * covers both directions together, so one missing function, even one needed only for writing,
 * leaves the table unusable for reading too.
 */
#include "platform/lazy_openjpeg.h"

#include "platform/lazy_library.h"

namespace halvora {

const OpenjpegFunctions& Openjpeg() {
    // Threads that call at the same time wait here until the first has filled the table, so none
    // sees it half filled.
    static const OpenjpegFunctions functions = [] {
        static LazyLibrary library("libopenjp2.so.7");
        OpenjpegFunctions f;
        // Each name must stay paired with the member declared for that function: Load casts the
        // address to the member's type, so the compiler cannot notice a swapped pair. Were
        // opj_decode absent, readHeader would be set, decode and endDecompress would be null, and
        // complete would be false.
        f.complete = library.Load(f.streamCreate, "opj_stream_create") &&
                     library.Load(f.streamDestroy, "opj_stream_destroy") &&
                     library.Load(f.streamSetUserData, "opj_stream_set_user_data") &&
                     library.Load(f.streamSetUserDataLength, "opj_stream_set_user_data_length") &&
                     library.Load(f.streamSetReadFunction, "opj_stream_set_read_function") &&
                     library.Load(f.streamSetWriteFunction, "opj_stream_set_write_function") &&
                     library.Load(f.streamSetSkipFunction, "opj_stream_set_skip_function") &&
                     library.Load(f.streamSetSeekFunction, "opj_stream_set_seek_function") &&
                     library.Load(f.setErrorHandler, "opj_set_error_handler") &&
                     library.Load(f.setWarningHandler, "opj_set_warning_handler") &&
                     library.Load(f.setInfoHandler, "opj_set_info_handler") &&
                     library.Load(f.createDecompress, "opj_create_decompress") &&
                     library.Load(f.setDefaultDecoderParameters, "opj_set_default_decoder_parameters") &&
                     library.Load(f.setupDecoder, "opj_setup_decoder") &&
                     library.Load(f.readHeader, "opj_read_header") && library.Load(f.decode, "opj_decode") &&
                     library.Load(f.endDecompress, "opj_end_decompress") &&
                     library.Load(f.createCompress, "opj_create_compress") &&
                     library.Load(f.setDefaultEncoderParameters, "opj_set_default_encoder_parameters") &&
                     library.Load(f.setupEncoder, "opj_setup_encoder") &&
                     library.Load(f.startCompress, "opj_start_compress") && library.Load(f.encode, "opj_encode") &&
                     library.Load(f.endCompress, "opj_end_compress") &&
                     library.Load(f.destroyCodec, "opj_destroy_codec") &&
                     library.Load(f.imageCreate, "opj_image_create") &&
                     library.Load(f.imageDestroy, "opj_image_destroy");
        return f;
    }();
    return functions;
}

}  // namespace halvora
