#include "platform/allocation_failure.h"

#include "foundation/utf.h"

#include <cstdio>

namespace halvora {

namespace {
MessageSink* g_sink = nullptr;
}

void SetAllocationFailureSink(MessageSink* sink) { g_sink = sink; }

void ReportAllocationFailure(std::u16string_view text) {
    if (g_sink) {
        g_sink->show(MessageKind::Error, text);
        return;
    }
    std::fprintf(stderr, "halvora: error: %s\n", ToUtf8(text).c_str());
}

}  // namespace halvora
