// Fuzz target of the security pre-pass and the rewriter: any bytes as a PDF file, read into the
// object table and, when that succeeds, rewritten plain or RC4-encrypted into memory.
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/rewriter.h"
#include "platform/headless_services.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class SilentMessages final : public halvora::MessageSink {
public:
    void show(halvora::MessageKind, std::u16string_view, std::u16string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentMessages messages;
    halvora::SilentProgress progress;
    halvora::PresetPrompter prompter({"user"});
    halvora::MemoryMessageLog log;
    halvora::Services services{messages, progress, prompter, log};
    halvora::PrepassState state;
    if (halvora::LoadAndDecryptPDFBytes(state, services, std::vector<uint8_t>(data, data + size), "fuzz.pdf") != 1) {
        return 0;
    }
    halvora::RewriteOptions options;
    // The last byte chooses between the plain and the encrypting rewrite.
    options.encrypt = size > 0 && (data[size - 1] & 1);
    options.use128 = size > 0 && (data[size - 1] & 2);
    options.userpw = "u";
    std::vector<uint8_t> out;
    halvora::RewritePDFToMemory(state, services, out, options);
    return 0;
}
