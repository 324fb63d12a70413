#include "platform/lazy_libjpeg.h"

#include "platform/lazy_library.h"

namespace halvora {

const LibjpegFunctions& Libjpeg() {
    static const LibjpegFunctions functions = [] {
        static LazyLibrary library("libjpeg.so.62");
        LibjpegFunctions f;
        f.complete = library.Load(f.stdError, "jpeg_std_error") &&
                     library.Load(f.createDecompress, "jpeg_CreateDecompress") &&
                     library.Load(f.destroyDecompress, "jpeg_destroy_decompress") &&
                     library.Load(f.memSrc, "jpeg_mem_src") && library.Load(f.readHeader, "jpeg_read_header") &&
                     library.Load(f.startDecompress, "jpeg_start_decompress") &&
                     library.Load(f.readScanlines, "jpeg_read_scanlines") &&
                     library.Load(f.finishDecompress, "jpeg_finish_decompress") &&
                     library.Load(f.createCompress, "jpeg_CreateCompress") &&
                     library.Load(f.destroyCompress, "jpeg_destroy_compress") &&
                     library.Load(f.memDest, "jpeg_mem_dest") && library.Load(f.setDefaults, "jpeg_set_defaults") &&
                     library.Load(f.setColorspace, "jpeg_set_colorspace") &&
                     library.Load(f.setQuality, "jpeg_set_quality") &&
                     library.Load(f.startCompress, "jpeg_start_compress") &&
                     library.Load(f.writeScanlines, "jpeg_write_scanlines") &&
                     library.Load(f.finishCompress, "jpeg_finish_compress");
        return f;
    }();
    return functions;
}

}  // namespace halvora
