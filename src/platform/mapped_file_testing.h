// For tests of the bus-error guard: files mapped while this is set take no read lease, so that a
// test can cut the file under the mapping as a writer does whose lease break found no memory for
// a copy.
#pragma once

namespace halvora {

void MapFilesWithoutLeaseForTesting(bool without);

// Files opened while it lives are mapped without the read lease: as a document whose lease was
// broken and no copy of its file could be made.
class WithoutLease {
public:
    WithoutLease() { MapFilesWithoutLeaseForTesting(true); }
    ~WithoutLease() { MapFilesWithoutLeaseForTesting(false); }
    WithoutLease(const WithoutLease&) = delete;
    WithoutLease& operator=(const WithoutLease&) = delete;
};

}  // namespace halvora
