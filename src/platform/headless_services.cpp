#include "platform/headless_services.h"

#include "foundation/utf.h"

#include <cstdio>

namespace halvora {

namespace {

// Many message texts begin with "Error: " themselves; after the line's own tag that word would
// stand twice.
std::u16string_view WithoutTagWord(std::u16string_view text, std::string_view tag) {
    if (text.size() <= tag.size() || text[tag.size()] != u':') return text;
    for (size_t i = 0; i < tag.size(); ++i) {
        const char16_t c = text[i];
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        if (lower != static_cast<char16_t>(tag[i])) return text;
    }
    text.remove_prefix(tag.size() + 1);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    return text;
}

}  // namespace

void StderrMessageSink::show(MessageKind kind, std::u16string_view text, std::u16string_view caption) {
    if (kind == MessageKind::Error) errorShown_ = true;
    shown_.emplace_back(text);
    const char* tag = kind == MessageKind::Error ? "error" : kind == MessageKind::Warning ? "warning" : "info";
    std::string line = ToUtf8(WithoutTagWord(text, tag));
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
