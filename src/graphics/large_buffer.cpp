#include "large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace stampora {
namespace {

// Below this calloc is as good: the allocator reuses freed memory for small blocks.
constexpr std::size_t kMapThreshold = 4u << 20;

// A few freed mappings are kept for the next picture-sized buffer: a render allocates and frees
// several buffers of the picture's size, and clearing a mapping that is already in memory costs a
// fraction of faulting fresh pages in (measured here: 5 ms against 20-60 ms for 48 MB). Room for
// the source, work and encoder buffers of two parallel renders; an idle window gives them back
// with ReleaseCachedBuffers().
constexpr std::size_t kCacheEntries = 8;
constexpr std::size_t kCacheBytes = 512u << 20;

struct Mapping {
    void* Address;
    std::size_t Bytes;
};

class MappingCache {
public:
    // A cached mapping of at least bytes (and not wastefully larger), or nullptr.
    Mapping Take(std::size_t bytes)
    {
        const std::lock_guard lock(FLock);
        auto best = FFree.end();
        for (auto it = FFree.begin(); it != FFree.end(); ++it) {
            if (it->Bytes >= bytes && it->Bytes - bytes <= bytes / 4 &&
                (best == FFree.end() || it->Bytes < best->Bytes))
                best = it;
        }
        if (best == FFree.end())
            return {nullptr, 0};
        const Mapping m = *best;
        FFree.erase(best);
        FTotal -= m.Bytes;
        return m;
    }

    void Clear()
    {
        std::vector<Mapping> release;
        {
            const std::lock_guard lock(FLock);
            release.swap(FFree);
            FTotal = 0;
        }
        for (const Mapping& r : release)
            munmap(r.Address, r.Bytes);
    }

    // Keeps the mapping, or unmaps it (and the oldest ones) when the cache is full.
    void Give(Mapping m)
    {
        std::vector<Mapping> release;
        {
            const std::lock_guard lock(FLock);
            if (m.Bytes > kCacheBytes) {
                release.push_back(m);
            } else {
                FFree.push_back(m);
                FTotal += m.Bytes;
                while (FFree.size() > kCacheEntries || FTotal > kCacheBytes) {
                    release.push_back(FFree.front());
                    FTotal -= FFree.front().Bytes;
                    FFree.erase(FFree.begin());
                }
            }
        }
        for (const Mapping& r : release)
            munmap(r.Address, r.Bytes);
    }

private:
    std::mutex FLock;
    std::vector<Mapping> FFree;
    std::size_t FTotal = 0;
};

MappingCache& Cache()
{
    // Never destroyed: buffers may be freed during static destruction.
    static MappingCache* cache = new MappingCache;
    return *cache;
}

} // namespace

void ReleaseCachedBuffers()
{
    Cache().Clear();
}

LargeBuffer::LargeBuffer(std::size_t bytes, Fill fill)
{
    if (bytes == 0)
        return;
    if (bytes >= kMapThreshold) {
        const Mapping cached = Cache().Take(bytes);
        if (cached.Address) {
            if (fill == Fill::Zeros)
                std::memset(cached.Address, 0, bytes);
            FData = static_cast<std::uint8_t*>(cached.Address);
            FCapacity = cached.Bytes;
        } else {
            void* p =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            // Only a hint: without huge pages the buffer works the same, just slower to touch.
            madvise(p, bytes, MADV_HUGEPAGE);
            FData = static_cast<std::uint8_t*>(p);
            FCapacity = bytes;
        }
        FMapped = true;
    } else {
        FData = static_cast<std::uint8_t*>(fill == Fill::Zeros ? std::calloc(bytes, 1)
                                                               : std::malloc(bytes));
        if (!FData)
            throw std::bad_alloc();
    }
    FSize = bytes;
}

LargeBuffer::~LargeBuffer()
{
    Release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr))
    , FSize(std::exchange(other.FSize, 0))
    , FCapacity(std::exchange(other.FCapacity, 0))
    , FMapped(std::exchange(other.FMapped, false))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
        FMapped = std::exchange(other.FMapped, false);
    }
    return *this;
}

void LargeBuffer::Release() noexcept
{
    if (!FData)
        return;
    if (FMapped) {
        try {
            Cache().Give({FData, FCapacity});
        } catch (...) {
            munmap(FData, FCapacity); // no room to remember it: just give it back
        }
    } else {
        std::free(FData);
    }
    FData = nullptr;
    FSize = 0;
    FCapacity = 0;
}

} // namespace stampora
