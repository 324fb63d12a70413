// Progress of the picture library's reads: while a scope is open on a thread, the readers that
// decode row by row report the share of rows read to its Progress service, and the open ends at
// 0 (the picture library's progress messages to its window).
#pragma once

#include "platform/services.h"

#include <cstdint>

namespace halvora {

class DibProgressScope {
public:
    explicit DibProgressScope(Progress& progress);
    ~DibProgressScope();
    DibProgressScope(const DibProgressScope&) = delete;
    DibProgressScope& operator=(const DibProgressScope&) = delete;

private:
    Progress* outer_;
    int last_;
};

// Called by the readers after each row: done of total rows read. Nothing without a scope; a
// percentage is sent only when it changed.
void DibRowsRead(int64_t done, int64_t total);

}  // namespace halvora
