#include "platform/mapped_file.h"
#include "platform/mapped_file_reads.h"
#include "platform/mapped_file_testing.h"
#include "platform/resident_pages.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace halvora {

namespace {

// The guard's records of live mappings. The SIGBUS handler reads them, so they are plain atomics
// in a fixed table: no lock, no allocation. A mapping that finds no free record is not made.
struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
    std::atomic<int> fd{-1};           // the descriptor that holds the mapping's read lease
    std::atomic<int> state{0};         // kUnused, kLive, or kBusy while one party works on it
    std::atomic<bool> copied{false};   // the mapping holds a private copy of the file's bytes
};
constexpr int kUnused = 0, kLive = 1, kBusy = 2;
constexpr size_t kGuardedRanges = 256;
std::array<GuardedRange, kGuardedRanges> guarded;
std::atomic<bool> claimed[kGuardedRanges];

struct sigaction previous {};
uintptr_t pageSize = 4096;

// A read past the end of a shortened file: the pages from the faulting one to the mapping's end
// become zeros, so that the read and every later one complete. Any other SIGBUS goes on to the
// handler that was there before ours.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedRange& range : guarded) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        const uintptr_t page = at & ~(pageSize - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            range.cut.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) return previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        return previous.sa_handler(signal);
    }
    // The default action: returning re-runs the faulting read, which now ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

// Another program opening the file for writing (or cutting it) breaks our read lease: the kernel
// holds that program back and sends this signal. The mapping's bytes are copied into private
// memory in place before the lease is given up, so that the document keeps the bytes it opened.
int LeaseSignal() { return SIGRTMIN + 4; }
std::atomic<bool> leasesOff{false};

// Replaces the file pages of a mapping by a private copy of them, at the same addresses.
void CopyInPlace(GuardedRange& range) {
    const uintptr_t begin = range.begin.load(std::memory_order_acquire);
    const uintptr_t end = range.end.load(std::memory_order_acquire);
    if (begin == 0 || end <= begin || range.copied.load()) return;
    const size_t size = end - begin;
    const size_t length = (size + pageSize - 1) & ~(pageSize - 1);
    void* copy = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return;  // the file's change is then told by Changed()
    std::memcpy(copy, reinterpret_cast<const void*>(begin), size);
    mprotect(copy, length, PROT_READ);
    if (mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(begin)) == MAP_FAILED) {
        munmap(copy, length);
        return;
    }
    range.copied.store(true, std::memory_order_release);
}

void OnLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const int fd = info->si_fd;
    // The signal is queued: it can arrive after its mapping was released and the descriptor's
    // number given to another mapping, whose lease then still reads as held. Only a lease that is
    // being broken reads as given up already.
    if (fd < 0 || fcntl(fd, F_GETLEASE) == F_RDLCK) {
        errno = savedErrno;
        return;
    }
    for (GuardedRange& range : guarded) {
        if (range.fd.load(std::memory_order_acquire) != fd) continue;
        // Another thread may be giving the pages back or releasing the mapping: wait for it. The
        // thread itself blocks this signal meanwhile, so it never waits for itself.
        for (;;) {
            int expected = kLive;
            if (range.state.compare_exchange_strong(expected, kBusy)) {
                CopyInPlace(range);
                range.state.store(kLive, std::memory_order_release);
                break;
            }
            if (expected != kBusy) break;
            sched_yield();
        }
    }
    // The writer waits until the lease is given up.
    fcntl(fd, F_SETLEASE, F_UNLCK);
    errno = savedErrno;
}

bool InstallLeaseHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = OnLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(LeaseSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

// Keeps the lease signal from this thread while it works on a mapping, so that the handler never
// waits for the thread it interrupted.
class LeaseSignalBlock {
public:
    LeaseSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, LeaseSignal());
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~LeaseSignalBlock() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    LeaseSignalBlock(const LeaseSignalBlock&) = delete;
    LeaseSignalBlock& operator=(const LeaseSignalBlock&) = delete;

private:
    sigset_t old_;
};

// Takes the range for this thread: false when it is no live mapping.
bool Hold(GuardedRange& range) {
    for (;;) {
        int expected = kLive;
        if (range.state.compare_exchange_strong(expected, kBusy)) return true;
        if (expected != kBusy) return false;
        sched_yield();
    }
}

// A read lease on fd, whose break the handler above answers. False where none can be had: the file
// is open for writing somewhere, belongs to another user, or its file system keeps no leases.
bool TakeReadLease(int fd) {
    if (leasesOff.load()) return true;
    if (!InstallLeaseHandler()) return false;
    return fcntl(fd, F_SETSIG, LeaseSignal()) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

bool InstallGuard() {
    static const bool installed = [] {
        const long page = sysconf(_SC_PAGESIZE);
        if (page > 0) pageSize = static_cast<uintptr_t>(page);
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &previous) == 0;
    }();
    return installed;
}

int ClaimRange() {
    for (size_t i = 0; i < kGuardedRanges; ++i) {
        bool expected = false;
        if (claimed[i].compare_exchange_strong(expected, true)) return static_cast<int>(i);
    }
    return -1;
}

// File systems whose pages can fail to arrive (network, user-space): read errors there must reach
// the reader as errors, not as zeros.
bool RemoteFileSystem(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
        return true;
    default:
        return false;
    }
}

}  // namespace

MappedFile MappedFile::Map(int fd, size_t maxLength, Lease lease) {
    MappedFile file;
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return file;
    if (static_cast<uint64_t>(st.st_size) > maxLength || RemoteFileSystem(fd) || !InstallGuard()) return file;
    const int slot = ClaimRange();
    if (slot < 0) return file;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto size = static_cast<size_t>(st.st_size);
    void* data = own < 0 ? MAP_FAILED : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, own, 0);
    if (data == MAP_FAILED) {
        if (own >= 0) close(own);
        claimed[static_cast<size_t>(slot)].store(false);
        return file;
    }
    GuardedRange& range = guarded[static_cast<size_t>(slot)];
    range.cut.store(false);
    range.copied.store(false);
    range.fd.store(own, std::memory_order_release);
    range.end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
    range.begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
    range.state.store(kLive, std::memory_order_release);
    file.data_ = static_cast<const uint8_t*>(data);
    file.size_ = size;
    file.fd_ = own;
    file.slot_ = slot;
    file.modified_ = st.st_mtim;
    // Without a lease another program could rewrite the file under the document unseen: such a
    // file is read into memory instead, unless the caller accepts that. One written between the
    // look above and the lease is too.
    const bool leased = TakeReadLease(own);
    struct stat now {};
    if ((!leased && lease == Lease::Required) || fstat(own, &now) != 0 || now.st_size != st.st_size ||
        now.st_mtim.tv_sec != st.st_mtim.tv_sec || now.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        file.Release();
    }
    return file;
}

void MapFilesWithoutLeaseForTesting(bool without) { leasesOff.store(without); }

void DropResidentFilePages(const uint8_t* data, size_t size) {
    const auto begin = reinterpret_cast<uintptr_t>(data);
    if (begin == 0 || size == 0) return;
    const LeaseSignalBlock block;
    for (GuardedRange& range : guarded) {
        if (range.begin.load(std::memory_order_acquire) != begin) continue;
        if (range.end.load(std::memory_order_acquire) != begin + size || !Hold(range)) return;
        // Only the pages of the file itself, which come back from it when read again; a private
        // copy made when another program wrote the file would be lost.
        if (!range.copied.load(std::memory_order_acquire)) madvise(const_cast<uint8_t*>(data), size, MADV_DONTNEED);
        range.state.store(kLive, std::memory_order_release);
        return;
    }
}

size_t CopyFileBytes(std::span<const uint8_t> file, size_t offset, std::span<uint8_t> into) {
    if (offset >= file.size()) return 0;
    const size_t count = std::min(into.size(), file.size() - offset);
    size_t done = 0;
    const auto begin = reinterpret_cast<uintptr_t>(file.data());
    {
        // Held, no writer can change the file before the lease's handler has copied the mapping.
        const LeaseSignalBlock block;
        for (GuardedRange& range : guarded) {
            if (range.begin.load(std::memory_order_acquire) != begin) continue;
            if (range.end.load(std::memory_order_acquire) != begin + file.size() || !Hold(range)) break;
            // A copy made for a writer, or zeros past a cut, are the mapping's bytes, not the file's.
            if (!range.copied.load(std::memory_order_acquire) && !range.cut.load(std::memory_order_acquire)) {
                const int fd = range.fd.load(std::memory_order_acquire);
                while (done < count) {
                    const ssize_t got = pread(fd, into.data() + done, count - done, static_cast<off_t>(offset + done));
                    if (got < 0 && errno == EINTR) continue;
                    if (got <= 0) break;
                    done += static_cast<size_t>(got);
                }
            }
            range.state.store(kLive, std::memory_order_release);
            break;
        }
    }
    // What the file did not give (it was cut under a mapping without a lease) is read as the mapping
    // reads it.
    if (done < count) std::memcpy(into.data() + done, file.data() + offset + done, count - done);
    return count;
}

bool IsFileMapping(std::span<const uint8_t> bytes) {
    const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    if (begin == 0) return false;
    return std::any_of(guarded.begin(), guarded.end(), [&](const GuardedRange& range) {
        return range.begin.load(std::memory_order_acquire) == begin &&
               range.end.load(std::memory_order_acquire) == begin + bytes.size();
    });
}

MappedFile::~MappedFile() { Release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      modified_(other.modified_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
        modified_ = other.modified_;
    }
    return *this;
}

bool MappedFile::Changed() const {
    if (!data_) return false;
    const GuardedRange& range = guarded[static_cast<size_t>(slot_)];
    if (range.cut.load(std::memory_order_acquire)) return true;
    // Copied before the writer went on: the bytes are the ones that were opened.
    if (range.copied.load(std::memory_order_acquire)) return false;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return true;
    return static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != modified_.tv_sec ||
           st.st_mtim.tv_nsec != modified_.tv_nsec;
}

void MappedFile::Release() {
    if (!data_) return;
    // The guard forgets the range before it is unmapped, so that it never maps zeros over an
    // address that has been given to something else.
    GuardedRange& range = guarded[static_cast<size_t>(slot_)];
    {
        // The lease's handler finishes a copy it began before the range is given up.
        const LeaseSignalBlock block;
        Hold(range);
        range.fd.store(-1, std::memory_order_release);
        range.begin.store(0, std::memory_order_release);
        range.end.store(0, std::memory_order_release);
        range.state.store(kUnused, std::memory_order_release);
    }
    fcntl(fd_, F_SETLEASE, F_UNLCK);
    munmap(const_cast<uint8_t*>(data_), size_);
    close(fd_);
    claimed[static_cast<size_t>(slot_)].store(false);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    slot_ = -1;
}

}  // namespace halvora
