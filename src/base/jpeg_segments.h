// The segments of a JPEG file before its picture data, walked by their lengths. Every reader of
// JPEG headers in the program walks them here, so that a hostile file meets one set of rules:
// the file starts with SOI; every marker starts with 0xFF, and runs of 0xFF fill bytes are
// skipped; RSTn, TEM and a repeated SOI stand without a length; every length is at least 2 and
// within the bytes left; the walk stops at the first scan header (the entropy-coded data after
// it is never read as segments), which must have data after it; and it gives up after more
// markers or fill bytes than any real file has before its picture data. A segment holds at most
// 65,533 bytes, so the marker budget bounds the bytes walked too.
//
// Thread affinity: none; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace stampora::jpeg {

// One marker met on the walk.
struct JpegSegment {
    std::uint8_t Marker = 0;  // the code after 0xFF (0xE1 for APP1)
    std::uint64_t Offset = 0; // of the marker's 0xFF in the file
    std::uint32_t Size = 0;   // of the payload after the two length bytes
    bool Standalone = false;  // RSTn, TEM or a repeated SOI: no length, no payload
    std::uint64_t PayloadOffset() const { return Offset + 4; }
};

enum class JpegWalkEnd {
    Scan,       // at a scan header with picture data after it
    EndOfImage, // at an EOI before any scan
    Stopped,    // the visitor asked to stop at a marker
    Truncated,  // the file ends in a segment, before any scan, or right after a scan header
    Damaged,    // no SOI, a byte where a marker belongs, a stuffed 0x00 or a length below 2
    TooMany,    // over the budget of markers or fill bytes
};

// How a walk ended, and where: the offset of the marker it ended at (the SOS, the EOI, the one
// visited last, the damaged or cut one), or of the byte where a marker was missing.
struct JpegWalk {
    JpegWalkEnd End = JpegWalkEnd::Damaged;
    std::uint64_t Offset = 0;
};

// Reads exactly n bytes at offset into into; false when it cannot.
using JpegByteReader = std::function<bool(std::uint64_t offset, std::uint8_t* into, std::size_t n)>;
// Sees each marker before the first scan except EOI and SOS; false stops the walk there.
using JpegSegmentVisitor = std::function<bool(const JpegSegment&)>;

// Walks a file of size bytes that read gives, from its start.
JpegWalk WalkJpegSegments(std::uint64_t size, const JpegByteReader& read,
                          const JpegSegmentVisitor& visit);
// Walks bytes in memory; a segment's payload is at data + PayloadOffset().
JpegWalk WalkJpegSegments(const std::uint8_t* data, std::size_t size,
                          const JpegSegmentVisitor& visit);

// True for the start-of-frame markers, whose payload gives the picture's size: SOF0 to SOF15
// but DHT (0xC4), JPG (0xC8) and DAC (0xCC).
bool IsFrameHeader(std::uint8_t marker);

} // namespace stampora::jpeg
