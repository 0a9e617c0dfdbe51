#include "large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace stampora {
namespace {

// Below this calloc is as good: the allocator reuses freed memory for small blocks.
constexpr std::size_t kMapThreshold = 4u << 20;

} // namespace

LargeBuffer::LargeBuffer(std::size_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes >= kMapThreshold) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // Only a hint: without huge pages the buffer works the same, just slower to touch.
        madvise(p, bytes, MADV_HUGEPAGE);
        FData = static_cast<std::uint8_t*>(p);
        FMapped = true;
    } else {
        FData = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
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
    , FMapped(std::exchange(other.FMapped, false))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FMapped = std::exchange(other.FMapped, false);
    }
    return *this;
}

void LargeBuffer::Release() noexcept
{
    if (!FData)
        return;
    if (FMapped)
        munmap(FData, FSize);
    else
        std::free(FData);
    FData = nullptr;
    FSize = 0;
}

} // namespace stampora
