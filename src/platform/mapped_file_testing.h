// For tests of the bus-error guard: files mapped while this is set take no read lease, so that a
// test can cut the file under the mapping as a writer does whose lease break found no memory for
// a copy.
#pragma once

namespace halvora {

void MapFilesWithoutLeaseForTesting(bool without);

}  // namespace halvora
