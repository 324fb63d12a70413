// Compressed streams written by the generating steps of the save.
#include "pdf/writer/flate_stream_writer.h"

#include "pdf/writer/save_in_progress.h"

namespace halvora {

void WriteStreamBody(SaveInProgress& save, std::string_view bytes) {
    save.WritePDFLineLF("stream");
    save.Write(bytes);
    save.Write("\n");
    save.WritePDFLine("endstream");
    save.WritePDFLine("endobj");
}

void WriteFlateStream(SaveInProgress& save, std::string_view data) {
    const std::string z = ZlibCompress(data);
    save.WritePDFLine("<< /Length " + std::to_string(z.size() + 1) + " /Filter /FlateDecode");
    save.WritePDFLine(">>");
    WriteStreamBody(save, z);
}

void WriteFontProgramStream(SaveInProgress& save, std::string_view program) {
    WriteFontProgramStream(save, program, "/Length1 " + std::to_string(program.size()));
}

void WriteFontProgramStream(SaveInProgress& save, std::string_view program, const std::string& entries) {
    const std::string z = ZlibCompress(program);
    save.WritePDFLine("<< /Length " + std::to_string(z.size() + 1) + " " + entries + " /Filter /FlateDecode");
    save.WritePDFLine(">>");
    WriteStreamBody(save, z);
}

}  // namespace halvora
