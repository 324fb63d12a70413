// The thread's current picture-reading progress.
#include "platform/dib/dib_progress.h"

namespace halvora {

namespace {

thread_local Progress* current = nullptr;
thread_local int lastPercent = -1;

}  // namespace

DibProgressScope::DibProgressScope(Progress& progress) : outer_(current), last_(lastPercent) {
    current = &progress;
    lastPercent = -1;
}

DibProgressScope::~DibProgressScope() {
    if (current) current->step(0);
    current = outer_;
    lastPercent = last_;
}

void DibRowsRead(int64_t done, int64_t total) {
    if (current == nullptr || total <= 0) return;
    const auto percent = static_cast<int>(done <= 0 ? 0 : done >= total ? 100 : done * 100 / total);
    if (percent == lastPercent) return;
    lastPercent = percent;
    current->step(percent);
}

}  // namespace halvora
