// Where record arrays report a block they could not get. The program installs its message sink
// at start-up; without one the report goes to stderr.
#pragma once

#include "platform/services.h"

#include <string_view>

namespace halvora {

void SetAllocationFailureSink(MessageSink* sink);
void ReportAllocationFailure(std::u16string_view text);

}  // namespace halvora
