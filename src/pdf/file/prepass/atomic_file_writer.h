// Writing a user's file safely: the bytes go to a new private file in the target's own folder,
// which replaces the target by a rename only when everything was written. A failure leaves the
// target as it was and removes the temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file (exclusively, mode 0600) next to path; false when it cannot be.
    bool Create(const std::string& path);
    // Writes bytes, flushes them to disk, gives the file the target's mode (an existing target's,
    // else the usual mode of new files) and renames it over the target. False on any error.
    bool Commit(const std::vector<uint8_t>& bytes);
    // Erases the temporary file; the target stays as it was.
    void Discard();

private:

    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace halvora
