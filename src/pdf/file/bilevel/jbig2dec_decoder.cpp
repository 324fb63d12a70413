// A thin wrapper over jbig2dec's embedded-stream interface. Its allocations go through a
// counting allocator so that a hostile stream cannot make it take unbounded memory.
#include "pdf/file/bilevel/jbig2dec_decoder.h"

#include <cstdlib>
#include <cstring>

#if __has_include(<jbig2.h>)
#define HALVORA_HAVE_JBIG2DEC 1
#include "platform/lazy_jbig2dec.h"
#endif

namespace halvora {

#ifdef HALVORA_HAVE_JBIG2DEC

namespace {

// Four times the largest bitmap we accept: room for the page, its regions and dictionaries.
constexpr size_t kMemoryLimit = static_cast<size_t>(kMaxBilevelPixels / 8) * 4;

// jbig2dec hands its allocator back to every call, so the budget lives in a struct that starts
// with the allocator. Each block carries its size in front of it.
struct CountingAllocator {
    Jbig2Allocator base;
    size_t in_use = 0;
    bool fatal = false;
};

constexpr size_t kHeader = alignof(std::max_align_t);

CountingAllocator* Self(Jbig2Allocator* a) { return reinterpret_cast<CountingAllocator*>(a); }

void* Alloc(Jbig2Allocator* a, size_t size) {
    CountingAllocator* self = Self(a);
    if (size > kMemoryLimit || self->in_use + size > kMemoryLimit) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    self->in_use += size;
    return block + kHeader;
}

void Free(Jbig2Allocator* a, void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    Self(a)->in_use -= size;
    std::free(block);
}

void* Realloc(Jbig2Allocator* a, void* p, size_t size) {
    if (!p) return Alloc(a, size);
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    CountingAllocator* self = Self(a);
    if (size > kMemoryLimit || self->in_use - old + size > kMemoryLimit) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    self->in_use = self->in_use - old + size;
    return grown + kHeader;
}

void OnError(void* data, const char*, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL) static_cast<CountingAllocator*>(data)->fatal = true;
}

// Feeds the stream (with its globals) and takes the page; jbig2dec is told the page is
// complete when the stream has no end-of-page segment.
std::optional<BilevelBitmap> Decode(CountingAllocator& alloc, std::span<const uint8_t> stream,
                                    std::span<const uint8_t> globals) {
    const Jbig2decFunctions& jb = Jbig2dec();
    if (!jb.complete) return std::nullopt;
    Jbig2GlobalCtx* global_ctx = nullptr;
    if (!globals.empty()) {
        Jbig2Ctx* g = jb.ctxNew(&alloc.base, JBIG2_OPTIONS_EMBEDDED, nullptr, OnError, &alloc, JBIG2_VERSION_MAJOR,
                                JBIG2_VERSION_MINOR);
        if (!g) return std::nullopt;
        jb.dataIn(g, globals.data(), globals.size());
        global_ctx = jb.makeGlobalCtx(g);
    }
    Jbig2Ctx* ctx = jb.ctxNew(&alloc.base, JBIG2_OPTIONS_EMBEDDED, global_ctx, OnError, &alloc, JBIG2_VERSION_MAJOR,
                              JBIG2_VERSION_MINOR);
    if (!ctx) {
        if (global_ctx) jb.globalCtxFree(global_ctx);
        return std::nullopt;
    }
    std::optional<BilevelBitmap> result;
    if (jb.dataIn(ctx, stream.data(), stream.size()) >= 0 && !alloc.fatal) {
        Jbig2Image* image = jb.pageOut(ctx);
        if (!image && jb.completePage(ctx) >= 0) image = jb.pageOut(ctx);
        if (image) {
            if (BilevelSizeAllowed(image->width, image->height)) {
                BilevelBitmap out(static_cast<int32_t>(image->width), static_cast<int32_t>(image->height), 0);
                for (int32_t y = 0; y < out.height; ++y) {
                    std::memcpy(out.Row(y), image->data + static_cast<size_t>(y) * image->stride, out.stride);
                }
                out.ClearPadding();
                result = std::move(out);
            }
            jb.releasePage(ctx, image);
        }
    }
    jb.ctxFree(ctx);
    if (global_ctx) jb.globalCtxFree(global_ctx);
    return result;
}

}  // namespace

bool Jbig2decAvailable() { return Jbig2dec().complete; }

std::optional<BilevelBitmap> DecodeJbig2WithJbig2dec(std::span<const uint8_t> stream, std::span<const uint8_t> globals) {
    CountingAllocator alloc{{Alloc, Free, Realloc}};
    return Decode(alloc, stream, globals);
}

#else

bool Jbig2decAvailable() { return false; }

std::optional<BilevelBitmap> DecodeJbig2WithJbig2dec(std::span<const uint8_t>, std::span<const uint8_t>) {
    return std::nullopt;
}

#endif

}  // namespace halvora
