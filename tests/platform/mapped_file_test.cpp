// Mapping a file: the bytes come back as they are on disk, files that cannot be mapped safely are
// left to reading, and a file shortened under its mapping reads as zeros instead of ending the
// process.
#include "platform/mapped_file.h"
#include "platform/mapped_file_reads.h"
#include "platform/mapped_file_testing.h"
#include "platform/resident_pages.h"

#include "foundation/scratch_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvora {
namespace {

using testing::ScratchFolder;
using testing::WriteWholeFile;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

std::string_view View(const MappedFile& m) { return {reinterpret_cast<const char*>(m.data()), m.size()}; }


// Runs write in another process and tells whether it succeeded there.
bool InAnotherProcess(const std::function<bool()>& write) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(write() ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MappedFile, HoldsTheFileAndOutlivesTheCallersDescriptor) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const std::string bytes = Pattern(3 * 4096 + 17);
    WriteWholeFile(file, bytes);
    MappedFile moved;
    {
        Descriptor fd(open(file.c_str(), O_RDONLY));
        MappedFile m = MappedFile::Map(fd.get(), bytes.size());
        ASSERT_TRUE(m.mapped());
        moved = std::move(m);
        EXPECT_FALSE(m.mapped());
    }
    EXPECT_EQ(View(moved), bytes);
    EXPECT_FALSE(moved.Changed());
}

// Giving back the pages of a mapping loses nothing: they read as the file again. Bytes that are
// not a whole mapping are left alone.
TEST(MappedFile, DroppedPagesReadAsTheFileAgain) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const std::string bytes = Pattern(5 * 4096 + 3);
    WriteWholeFile(file, bytes);
    Descriptor fd(open(file.c_str(), O_RDONLY));
    MappedFile m = MappedFile::Map(fd.get(), bytes.size());
    ASSERT_TRUE(m.mapped());
    EXPECT_EQ(View(m), bytes);
    DropResidentFilePages(m.data(), m.size());
    EXPECT_EQ(View(m), bytes);
    EXPECT_FALSE(m.Changed());

    // Not a mapping, or only a part of one: nothing is dropped.
    std::vector<uint8_t> heap(bytes.begin(), bytes.end());
    DropResidentFilePages(heap.data(), heap.size());
    EXPECT_EQ(std::string(heap.begin(), heap.end()), bytes);
    DropResidentFilePages(m.data() + 4096, 4096);
    DropResidentFilePages(m.data(), 4096);
    DropResidentFilePages(nullptr, 0);
    EXPECT_EQ(View(m), bytes);
}

// Where a mapping is unsafe or impossible nothing is mapped, and the caller reads instead.
TEST(MappedFile, NothingIsMappedWhereReadingMustServe) {
    ScratchFolder folder;
    const auto empty = folder.path() / "empty";
    const auto small = folder.path() / "small";
    WriteWholeFile(empty, "");
    WriteWholeFile(small, "0123456789");
    int pipeends[2];
    ASSERT_EQ(pipe(pipeends), 0);
    Descriptor reading(pipeends[0]), writing(pipeends[1]);
    Descriptor emptyfd(open(empty.c_str(), O_RDONLY)), smallfd(open(small.c_str(), O_RDONLY));
    Descriptor folderfd(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY));

    EXPECT_FALSE(MappedFile::Map(-1, 100).mapped());
    EXPECT_FALSE(MappedFile::Map(reading.get(), 100).mapped());
    EXPECT_FALSE(MappedFile::Map(folderfd.get(), 100).mapped());
    EXPECT_FALSE(MappedFile::Map(emptyfd.get(), 100).mapped());
    EXPECT_FALSE(MappedFile::Map(smallfd.get(), 9).mapped());
    EXPECT_TRUE(MappedFile::Map(smallfd.get(), 10).mapped());
}

// Another program writes the file in place (as a program rewriting its output does) while it is
// mapped: the mapping's lease holds that program back until the mapping has copied the bytes it
// opened, so it keeps them, and the program's writes reach the file.
TEST(MappedFile, AFileWrittenByAnotherProgramKeepsTheOpenedBytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(6 * page + 5);
    const std::string other = "rewritten";
    struct Case {
        const char* writer;
        std::function<bool(const std::string&)> write;
        std::string onDisk;
    };
    const std::vector<Case> cases = {
        {"truncating open", [&](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
             const bool ok = fd >= 0 && write(fd, other.data(), other.size()) == static_cast<ssize_t>(other.size());
             if (fd >= 0) close(fd);
             return ok;
         }, other},
        {"cut by name", [&](const std::string& path) { return truncate(path.c_str(), 10) == 0; }, bytes.substr(0, 10)},
        {"write in the middle", [&](const std::string& path) {
             const int fd = open(path.c_str(), O_RDWR);
             const bool ok = fd >= 0 && pwrite(fd, other.data(), other.size(), static_cast<off_t>(3 * page)) ==
                                            static_cast<ssize_t>(other.size());
             if (fd >= 0) close(fd);
             return ok;
         }, bytes.substr(0, 3 * page) + other + bytes.substr(3 * page + other.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        ScratchFolder folder;
        const auto file = folder.path() / "f.bin";
        WriteWholeFile(file, bytes);
        Descriptor fd(open(file.c_str(), O_RDONLY));
        MappedFile m = MappedFile::Map(fd.get(), bytes.size());
        ASSERT_TRUE(m.mapped());
        EXPECT_TRUE(View(m).substr(0, page) == std::string_view(bytes).substr(0, page));  // partly read before

        ASSERT_TRUE(InAnotherProcess([&] { return c.write(file.string()); }));
        EXPECT_TRUE(View(m) == bytes);
        EXPECT_FALSE(m.Changed());
        EXPECT_TRUE(testing::ReadWholeFile(file) == c.onDisk);
        // The copy is the document's own now: giving pages back must not lose it.
        DropResidentFilePages(m.data(), m.size());
        EXPECT_TRUE(View(m) == bytes);
    }
}

// The bytes CopyFileBytes gives from offset, count of them at most.
std::string Copied(std::span<const uint8_t> file, size_t offset, size_t count) {
    std::string into(count, '?');
    const size_t got = CopyFileBytes(file, offset, std::span(reinterpret_cast<uint8_t*>(into.data()), into.size()));
    into.resize(got);
    return into;
}

long MinorFaults() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Bytes copied from a mapping are the mapping's, read from the file without faulting in its pages:
// up to the end of the file from any offset, the opened bytes after a writer broke the lease, and
// zeros past a cut made without one. Bytes in memory are copied as they are.
TEST(MappedFile, CopiedBytesAreTheMappingsWithoutTouchingIt) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(1024 * page + 7);
    WriteWholeFile(file, bytes);
    {
        Descriptor fd(open(file.c_str(), O_RDONLY));
        MappedFile m = MappedFile::Map(fd.get(), bytes.size());
        ASSERT_TRUE(m.mapped());
        const std::span<const uint8_t> mapped(m.data(), m.size());
        const size_t size = bytes.size();
        const struct {
            size_t offset, count;
        } reads[] = {{0, 10}, {page - 3, 6}, {size - 5, 21}, {size - 1, 1}, {size, 4}, {size + 9, 4}, {17, 0}};
        for (const auto& r : reads) {
            SCOPED_TRACE(::testing::Message() << r.offset << " " << r.count);
            const size_t from = std::min(r.offset, size);
            EXPECT_EQ(Copied(mapped, r.offset, r.count), bytes.substr(from, std::min(r.count, size - from)));
        }
        std::string whole(size, '\0');
        const long before = MinorFaults();
        CopyFileBytes(mapped, 0, std::span(reinterpret_cast<uint8_t*>(whole.data()), whole.size()));
        EXPECT_LT(MinorFaults() - before, 16);
        EXPECT_TRUE(whole == bytes);

        // Another program rewrites the file: the mapping keeps the opened bytes, and so do copies.
        ASSERT_TRUE(InAnotherProcess([&] { return truncate(file.c_str(), 10) == 0; }));
        EXPECT_TRUE(Copied(mapped, page - 3, 2 * page) == bytes.substr(page - 3, 2 * page));

        std::vector<uint8_t> heap(bytes.begin(), bytes.end());
        EXPECT_EQ(Copied(heap, 5, 8), bytes.substr(5, 8));
    }
    WriteWholeFile(file, bytes);
    const WithoutLease withoutLease;
    Descriptor fd(open(file.c_str(), O_RDONLY));
    MappedFile m = MappedFile::Map(fd.get(), bytes.size());
    ASSERT_TRUE(m.mapped());
    const size_t cut = 3 * page + 10;
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(cut)), 0);
    const std::string copied = Copied(std::span<const uint8_t>(m.data(), m.size()), cut - 4, 2 * page);
    EXPECT_TRUE(copied == bytes.substr(cut - 4, 4) + std::string(2 * page - 4, '\0'));
    EXPECT_TRUE(m.Changed());
}

// The descriptor of its own by which a mapping of file holds the lease (not the caller's, skip).
int LeaseDescriptor(const std::filesystem::path& file, int skip) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        std::error_code ec;
        if (fd != skip && std::filesystem::read_symlink(entry.path(), ec) == file) return fd;
    }
    return -1;
}

// A lease's break signal is queued: one that arrives after its mapping was released, when the
// descriptor's number is held by another mapping, leaves that mapping and its lease alone.
TEST(MappedFile, ALateBreakSignalLeavesTheMappingThatReusedItsDescriptor) {
    ScratchFolder folder;
    const auto first = folder.path() / "first.bin";
    const auto second = folder.path() / "second.bin";
    const std::string bytes = Pattern(3 * 4096);
    WriteWholeFile(first, bytes);
    WriteWholeFile(second, bytes);
    Descriptor firstfd(open(first.c_str(), O_RDONLY)), secondfd(open(second.c_str(), O_RDONLY));
    int stale = -1;
    {
        MappedFile m = MappedFile::Map(firstfd.get(), bytes.size());
        ASSERT_TRUE(m.mapped());
        stale = LeaseDescriptor(first, firstfd.get());
    }
    MappedFile m = MappedFile::Map(secondfd.get(), bytes.size());
    ASSERT_TRUE(m.mapped());
    ASSERT_EQ(LeaseDescriptor(second, secondfd.get()), stale);
    ASSERT_EQ(fcntl(stale, F_GETLEASE), F_RDLCK);

    siginfo_t info {};
    info.si_signo = SIGRTMIN + 4;
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_fd = stale;
    ASSERT_EQ(syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGRTMIN + 4, &info), 0);
    EXPECT_EQ(fcntl(stale, F_GETLEASE), F_RDLCK);

    // The lease still answers a real writer: the mapping keeps the opened bytes.
    ASSERT_TRUE(InAnotherProcess([&] { return truncate(second.c_str(), 10) == 0; }));
    EXPECT_TRUE(View(m) == bytes);
    EXPECT_FALSE(m.Changed());
}

// Where no lease can be had, the file is open for writing already (by another program, or by the
// caller itself), nothing is mapped: the caller reads the file into memory.
TEST(MappedFile, NothingIsMappedWhileTheFileIsOpenForWriting) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    WriteWholeFile(file, Pattern(2 * 4096));
    {
        Descriptor writer(open(file.c_str(), O_WRONLY));
        Descriptor reader(open(file.c_str(), O_RDONLY));
        EXPECT_FALSE(MappedFile::Map(reader.get(), 1 << 20).mapped());
    }
    {
        Descriptor both(open(file.c_str(), O_RDWR));
        EXPECT_FALSE(MappedFile::Map(both.get(), 1 << 20).mapped());
    }
    Descriptor reader(open(file.c_str(), O_RDONLY));
    EXPECT_TRUE(MappedFile::Map(reader.get(), 1 << 20).mapped());
}

// A caller that can do without the lease still gets the mapping of a file open for writing
// elsewhere, and is still guarded: the writer cutting the file leaves zeros past the cut, not a
// bus error.
TEST(MappedFile, AMappingThatNeedsNoLeaseIsStillGuardedAgainstACut) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(6 * page);
    WriteWholeFile(file, bytes);
    Descriptor writer(open(file.c_str(), O_WRONLY));
    Descriptor reader(open(file.c_str(), O_RDONLY));
    ASSERT_FALSE(MappedFile::Map(reader.get(), bytes.size(), MappedFile::Lease::Required).mapped());
    MappedFile m = MappedFile::Map(reader.get(), bytes.size(), MappedFile::Lease::IfAvailable);
    ASSERT_TRUE(m.mapped());
    EXPECT_FALSE(m.Changed());
    ASSERT_EQ(ftruncate(writer.get(), 10), 0);
    const std::string after(View(m));
    EXPECT_TRUE(after.substr(0, 10) == bytes.substr(0, 10));
    EXPECT_TRUE(after.substr(page) == std::string(bytes.size() - page, '\0'));
    EXPECT_TRUE(m.Changed());
}

// A mapping whose lease was broken without a copy (no memory for one) meets a program that cuts
// the file: the pages past the new end read as zeros, the pages before it keep their bytes, and
// the mapping says the file changed.
TEST(MappedFile, AFileShortenedUnderTheMappingReadsAsZerosPastTheCut) {
    const WithoutLease withoutLease;
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string bytes = Pattern(8 * page + 100);
    WriteWholeFile(file, bytes);
    Descriptor fd(open(file.c_str(), O_RDONLY));
    MappedFile m = MappedFile::Map(fd.get(), bytes.size());
    ASSERT_TRUE(m.mapped());
    EXPECT_EQ(View(m), bytes);  // every page is in memory before the cut

    const size_t cut = 3 * page + 10;
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(cut)), 0);
    const std::string after(View(m));
    EXPECT_TRUE(after.substr(0, cut) == bytes.substr(0, cut));
    EXPECT_TRUE(after.substr(4 * page) == std::string(bytes.size() - 4 * page, '\0'));
    EXPECT_TRUE(m.Changed());
}

TEST(MappedFile, ARewrittenFileCountsAsChanged) {
    const WithoutLease withoutLease;
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    WriteWholeFile(file, "first version");
    Descriptor fd(open(file.c_str(), O_RDONLY));
    MappedFile m = MappedFile::Map(fd.get(), 100);
    ASSERT_TRUE(m.mapped());
    WriteWholeFile(file, "second, longer version");
    EXPECT_TRUE(m.Changed());
}

// The guard takes only the faults of its own mappings: a read past the end of a shortened file
// that some other code mapped still ends the process.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProcess) {
    ScratchFolder folder;
    const auto file = folder.path() / "f.bin";
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    WriteWholeFile(file, Pattern(4 * page));
    Descriptor fd(open(file.c_str(), O_RDONLY));
    MappedFile ours = MappedFile::Map(fd.get(), 4 * page);  // the guard is installed
    ASSERT_TRUE(ours.mapped());
    EXPECT_DEATH(
        {
            void* other = mmap(nullptr, 4 * page, PROT_READ, MAP_PRIVATE, fd.get(), 0);
            if (other == MAP_FAILED) return;
            if (truncate(file.c_str(), 0) != 0) return;
            volatile const char* bytes = static_cast<const char*>(other);
            (void)bytes[2 * page];
        },
        "");
}

}  // namespace
}  // namespace halvora
