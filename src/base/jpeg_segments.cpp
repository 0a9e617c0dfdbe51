#include "jpeg_segments.h"

#include <cstring>

namespace stampora::jpeg {
namespace {

constexpr std::uint8_t kTem = 0x01, kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA;

// Real files have a few dozen markers before their picture data (a profile in 255 APP2
// segments is the most anyone writes) and rarely a fill byte: past these counts a file is
// built to keep readers busy.
constexpr int kMaxMarkers = 10000;
constexpr int kMaxFillBytes = 65536;

bool IsStandalone(std::uint8_t marker)
{
    return marker == kTem || marker == kSoi || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

bool IsFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

JpegWalk WalkJpegSegments(std::uint64_t size, const JpegByteReader& read,
                          const JpegSegmentVisitor& visit)
{
    std::uint8_t b[4];
    if (size < 2 || !read(0, b, 2) || b[0] != 0xFF || b[1] != kSoi)
        return {JpegWalkEnd::Damaged, 0};
    std::uint64_t pos = 2;
    int markers = 0, fillBytes = 0;
    for (;;) {
        // A read that fails where the size says there are bytes is a file cut short under us.
        if (size - pos < 2 || !read(pos, b, 2))
            return {JpegWalkEnd::Truncated, pos};
        if (b[0] != 0xFF)
            return {JpegWalkEnd::Damaged, pos};
        const std::uint8_t marker = b[1];
        if (marker == 0xFF) {
            if (++fillBytes > kMaxFillBytes)
                return {JpegWalkEnd::TooMany, pos};
            ++pos;
            continue;
        }
        if (++markers > kMaxMarkers)
            return {JpegWalkEnd::TooMany, pos};
        if (marker == 0x00)
            return {JpegWalkEnd::Damaged, pos};
        if (marker == kEoi)
            return {JpegWalkEnd::EndOfImage, pos};
        if (IsStandalone(marker)) {
            if (!visit({marker, pos, 0, true}))
                return {JpegWalkEnd::Stopped, pos};
            pos += 2;
            continue;
        }
        if (size - pos < 4 || !read(pos + 2, b + 2, 2))
            return {JpegWalkEnd::Truncated, pos};
        const unsigned length = (unsigned(b[2]) << 8) | b[3];
        if (length < 2)
            return {JpegWalkEnd::Damaged, pos};
        if (length > size - pos - 2)
            return {JpegWalkEnd::Truncated, pos};
        if (marker == kSos) {
            // A scan header with nothing after it: decoders make up a grey picture from that.
            return {size - pos - 2 > length ? JpegWalkEnd::Scan : JpegWalkEnd::Truncated, pos};
        }
        if (!visit({marker, pos, length - 2, false}))
            return {JpegWalkEnd::Stopped, pos};
        pos += 2 + length;
    }
}

JpegWalk WalkJpegSegments(const std::uint8_t* data, std::size_t size,
                          const JpegSegmentVisitor& visit)
{
    const auto read = [&](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
        if (offset > size || n > size - offset)
            return false;
        std::memcpy(into, data + offset, n);
        return true;
    };
    return WalkJpegSegments(size, read, visit);
}

} // namespace stampora::jpeg
