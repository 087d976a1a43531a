#include "gis_reader/allocation_watch.h"

#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define TARVELIN_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELIN_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<bool> allocationFailed{false};

}  // namespace

#ifndef TARVELIN_SANITIZED_ALLOCATOR
// C's allocation functions, defined in the program so that every library's calls come here:
// glibc's own do the work, a failure is noted. operator new allocates through malloc.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    if (block == nullptr && size > 0) {
        allocationFailed.store(true, std::memory_order_relaxed);
    }
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    if (block == nullptr && count > 0 && size > 0) {
        allocationFailed.store(true, std::memory_order_relaxed);
    }
    return block;
}

void* realloc(void* block, std::size_t size) {
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size > 0) {
        allocationFailed.store(true, std::memory_order_relaxed);
    }
    return moved;
}
}
#endif

namespace tarvelin::gis_reader {

namespace {

// Room for what GDAL and the C++ runtime take beyond the data they read (thread stacks, caches).
constexpr std::uint64_t kHeadroom = std::uint64_t{64} << 20;

// The kernel's count of the process's data, VmData in /proc/self/status; 0 when unknown.
std::uint64_t DataBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    unsigned long long kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr &&
           std::sscanf(line, "VmData: %llu kB", &kib) != 1) {
    }
    std::fclose(status);
    return kib << 10;
}

}  // namespace

bool AllocationFailed() { return allocationFailed.load(std::memory_order_relaxed); }

void LimitData([[maybe_unused]] std::uint64_t budgetMb) {
#ifndef TARVELIN_SANITIZED_ALLOCATOR
    const std::uint64_t held = DataBytes();
    rlimit limit{};
    if (held == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0) {
        return;  // then the budget's checks alone hold
    }
    const std::uint64_t wanted = held + (budgetMb << 20) + kHeadroom;
    if (limit.rlim_cur == RLIM_INFINITY || wanted < limit.rlim_cur) {
        limit.rlim_cur = static_cast<rlim_t>(wanted);
        static_cast<void>(::setrlimit(RLIMIT_DATA, &limit));
    }
#endif
}

}  // namespace tarvelin::gis_reader
