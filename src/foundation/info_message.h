// The information box of the program: the text with the information icon, no caption, OK.
#pragma once

#include "platform/services.h"

#include <string_view>

namespace halvora {

inline void ShowInfoMessage(MessageSink& messages, std::u16string_view text) {
    messages.show(MessageKind::Information, text);
}

}  // namespace halvora
