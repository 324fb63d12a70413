// zlib inflate into a growing buffer, strict and tolerant, for zlib and raw deflate data.
#include "pdf/file/filters/inflate_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace halvora {

namespace {

constexpr int kZlibWindow = 15;
constexpr int kRawWindow = -15;
// zlib counts in 32-bit units; bigger spans are handed over in slices.
constexpr size_t kSlice = size_t{1} << 30;
// Where the first output block stops growing with the estimate; more comes by doubling.
constexpr size_t kFirstBlockCap = size_t{64} << 20;
constexpr size_t kMinBlock = 4096;

// zlib's state and window (about 40 KB) made once per thread and reset for every stream: made
// anew each time they cost more than inflating the thousands of small inline pictures some
// pages hold.
class ReusedInflateState {
public:
    ReusedInflateState() = default;
    ~ReusedInflateState() {
        if (ready_) inflateEnd(&z_);
    }
    ReusedInflateState(const ReusedInflateState&) = delete;
    ReusedInflateState& operator=(const ReusedInflateState&) = delete;

    // The state, reset for a stream of these window bits; null when it is in use or cannot be had.
    z_stream* Take(int window_bits) {
        if (busy_) return nullptr;
        if (ready_ && inflateReset2(&z_, window_bits) != Z_OK) {
            inflateEnd(&z_);
            ready_ = false;
        }
        if (!ready_) {
            z_ = z_stream{};
            if (inflateInit2(&z_, window_bits) != Z_OK) return nullptr;
            ready_ = true;
        }
        busy_ = true;
        return &z_;
    }
    void Give() { busy_ = false; }

private:
    z_stream z_{};
    bool ready_ = false;
    bool busy_ = false;
};

thread_local ReusedInflateState reusedInflateState;

// One zlib inflate stream over an input span, writing into an output vector that grows by
// doubling up to one byte past the limit (so that passing the limit can be seen).
class Inflater {
public:
    Inflater(std::span<const uint8_t> in, int window_bits, size_t estimate, size_t max_output)
        : in_(in), max_output_(ClampFilterOutputLimit(max_output)) {
        // The block first: if it cannot be had, no zlib state is left behind.
        Resize(std::min({std::max(estimate, kMinBlock), kFirstBlockCap, max_output_ + 1}));
        if (z_stream* reused = reusedInflateState.Take(window_bits)) {
            z_ = reused;
        } else if (inflateInit2(&own_, window_bits) == Z_OK) {
            z_ = &own_;
        }
        started_ = z_ != nullptr;
    }
    ~Inflater() {
        if (z_ == &own_) {
            inflateEnd(&own_);
        } else if (z_ != nullptr) {
            reusedInflateState.Give();
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool started() const { return started_; }
    bool InputLeft() const { return consumed_ < in_.size(); }
    bool OutputFull() const { return produced_ == capacity_; }
    bool OverLimit() const { return produced_ > max_output_; }
    bool progressed() const { return progressed_; }

    // One inflate call into the free room; a full output grows first.
    int Step(int flush) {
        if (OutputFull()) Grow();
        const size_t give = std::min(in_.size() - consumed_, kSlice);
        const size_t room = std::min(capacity_ - produced_, kSlice);
        z_->next_in = const_cast<Bytef*>(in_.data() + consumed_);
        z_->avail_in = static_cast<uInt>(give);
        z_->next_out = out_.get() + produced_;
        z_->avail_out = static_cast<uInt>(room);
        const int ret = inflate(z_, flush);
        const size_t used = give - z_->avail_in;
        const size_t made = room - z_->avail_out;
        consumed_ += used;
        produced_ += made;
        progressed_ = used > 0 || made > 0;
        return ret;
    }

    void TakeOutput(std::vector<uint8_t>& out) { out.assign(out_.get(), out_.get() + produced_); }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    void Grow() {
        const size_t cap = max_output_ + 1;
        if (capacity_ >= cap) return;
        const size_t grown = capacity_ > cap / 2 ? cap : std::max(capacity_ * 2, kMinBlock);
        Resize(std::min(grown, cap));
    }

    // The output block is left uninitialised: zlib writes every byte that is kept, and a large
    // block then costs only the pages that are written (the estimate may be ten times the
    // input). realloc keeps what is written and may grow a large block without copying it.
    void Resize(size_t size) {
        void* p = std::realloc(out_.get(), size);
        if (p == nullptr) throw std::bad_alloc();
        static_cast<void>(out_.release());
        out_.reset(static_cast<uint8_t*>(p));
        capacity_ = size;
    }

    z_stream own_{};
    z_stream* z_ = nullptr;  // the thread's reused state, or own_
    std::span<const uint8_t> in_;
    size_t consumed_ = 0;
    std::unique_ptr<uint8_t, Free> out_;
    size_t capacity_ = 0;
    size_t produced_ = 0;
    size_t max_output_;
    bool started_ = false;
    bool progressed_ = false;
};

// Inflates until the stream ends; anything else is a failure.
FilterResult InflateStrict(std::span<const uint8_t> in, int window_bits, size_t estimate,
                           std::vector<uint8_t>& out, size_t max_output) {
    Inflater z(in, window_bits, estimate, max_output);
    if (!z.started()) return FilterResult::NotDecoded;
    for (;;) {
        const bool was_full = z.OutputFull();
        const int ret = z.Step(Z_NO_FLUSH);
        if (z.OverLimit()) return FilterResult::TooLarge;
        if (ret == Z_STREAM_END) {
            z.TakeOutput(out);
            return FilterResult::Decoded;
        }
        const bool can_go_on = ret == Z_OK || (ret == Z_BUF_ERROR && (was_full || z.OutputFull() || z.InputLeft()));
        if (!can_go_on || (!z.progressed() && !was_full)) return FilterResult::NotDecoded;
    }
}

FilterResult InflateTolerant(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                             size_t max_output) {
    out.clear();
    Inflater z(in, kZlibWindow, estimate, max_output);
    if (!z.started()) return FilterResult::TooLarge;
    int ret = z.Step(Z_FINISH);
    if (z.OverLimit()) return FilterResult::TooLarge;
    if (ret != Z_DATA_ERROR) {
        // Goes on while output is pending too: input may be used up with bytes still to come.
        while ((ret == Z_OK || ret == Z_BUF_ERROR) && (z.InputLeft() || z.OutputFull())) {
            const bool was_full = z.OutputFull();
            ret = z.Step(Z_FINISH);
            if (z.OverLimit()) return FilterResult::TooLarge;
            if (!z.progressed() && !was_full) break;
        }
    }
    z.TakeOutput(out);
    const bool ok = ret == Z_STREAM_END || ret == Z_OK || ret == Z_NEED_DICT || ret == Z_BUF_ERROR;
    return ok ? FilterResult::Decoded : FilterResult::NotDecoded;
}

}  // namespace

FilterResult InflateZlibStrict(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                               size_t max_output) {
    try {
        return InflateStrict(in, kZlibWindow, estimate, out, max_output);
    } catch (const std::bad_alloc&) {
        out.clear();
        return FilterResult::TooLarge;
    }
}

FilterResult InflateBuffer(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                           size_t max_output) {
    try {
        return InflateTolerant(in, estimate, out, max_output);
    } catch (const std::bad_alloc&) {
        out.clear();
        return FilterResult::TooLarge;
    }
}

void InflateRawBuffer(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                      size_t max_output) {
    FilterResult result = FilterResult::NotDecoded;
    try {
        result = InflateStrict(in, kRawWindow, estimate, out, max_output);
    } catch (const std::bad_alloc&) {
        throw EDecompressionError();
    }
    if (result != FilterResult::Decoded) throw EDecompressionError();
}

}  // namespace halvora
