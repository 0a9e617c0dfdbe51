// Memory for pictures. A 12-megapixel bitmap is 48 MB; touched 4 KiB page by 4 KiB page, the
// page faults alone cost more than decoding the JPEG (measured here: 310 ms against 20 ms with
// transparent huge pages). Large buffers therefore come straight from the kernel, zero-filled,
// with huge pages requested, and a few freed ones are kept for reuse; small ones from calloc.
// Thread-safe: buffers may be made and freed on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stampora {

class LargeBuffer {
public:
    // What a new buffer holds: zeros, or whatever a reused one held before (for a buffer that
    // is written whole before it is read: a file read into it, an encoder's output, a decoded
    // picture). Clearing a reused buffer costs a pass over it, and a pass over pages it never
    // touched before faults every one of them in.
    enum class Fill { Zeros, Uninitialized };

    LargeBuffer() = default;
    // Throws std::bad_alloc.
    explicit LargeBuffer(std::size_t bytes, Fill fill = Fill::Zeros);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    std::uint8_t* Data() { return FData; }
    const std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    void Release() noexcept;

    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0; // of a mapping, which may be a reused, larger one
    bool FMapped = false;
};

// Gives the freed buffers kept for reuse back to the system (an idle window calls it).
void ReleaseCachedBuffers();

} // namespace stampora
