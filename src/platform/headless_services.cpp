#include "platform/headless_services.h"

#include "foundation/utf.h"

#include <cstdio>

namespace halvora {

void StderrMessageSink::show(MessageKind kind, std::u16string_view text, std::u16string_view caption) {
    if (kind == MessageKind::Error) errorShown_ = true;
    shown_.emplace_back(text);
    const char* tag = kind == MessageKind::Error ? "error" : kind == MessageKind::Warning ? "warning" : "info";
    std::string line = ToUtf8(text);
    if (!caption.empty()) line = ToUtf8(caption) + ": " + line;
    std::fprintf(stderr, "halvora: %s: %s\n", tag, line.c_str());
}

std::optional<std::string> PresetPrompter::askPassword(std::u16string_view) {
    ++passwordRequests_;
    if (passwords_.empty()) return std::nullopt;
    std::string next = std::move(passwords_.front());
    passwords_.pop_front();
    return next;
}

bool PresetPrompter::askYesNo(std::u16string_view, bool defaultAnswer) { return defaultAnswer; }

}  // namespace halvora
