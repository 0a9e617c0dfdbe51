/*
 * Tests the JPEG segment walk by how it ends, where it stops and how many segments it shows, on
 * files that keep or break its rules. Each case runs twice through Walk: once over bytes in
 * memory, and once through a read callback that must stay inside the given size. The two runs must
 * agree on the end, the offset and the count. Seg builds segments whose length field counts its
 * own two bytes; kSoi and kEoi are the bare start and end markers.
 */
#include "jpeg_segments.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using stampora::jpeg::JpegSegment;
using stampora::jpeg::JpegWalkEnd;

QByteArray Seg(int marker, int payloadSize)
{
    // A JPEG length covers itself plus the payload, so Seg(0xE0, 14) is 18 bytes in all: a 2-byte
    // marker, the length 16 written big-endian, then 14 payload bytes.
    const int length = payloadSize + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) +
           QByteArray(payloadSize, 'x');
}

const QByteArray kSoi("\xFF\xD8", 2);
const QByteArray kEoi("\xFF\xD9", 2);

struct Walked {
    JpegWalkEnd End;
    std::uint64_t Offset;
    std::vector<JpegSegment> Seen;
};

// The walk over bytes in memory, and the same walk through a reader that fails past the end:
// both must agree on every input.
Walked Walk(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    Walked memory{};
    const auto walk = stampora::jpeg::WalkJpegSegments(data, std::size_t(bytes.size()),
                                                       [&](const JpegSegment& s) {
                                                           memory.Seen.push_back(s);
                                                           return true;
                                                       });
    memory.End = walk.End;
    memory.Offset = walk.Offset;

    std::vector<JpegSegment> seen;
    const auto read = [&](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
        // A read beyond the size handed to the walk is both a test failure and a failed read, so
        // the reader form is checked never to look past its bound.
        EXPECT_LE(offset + n, std::uint64_t(bytes.size())) << "read past the size given";
        if (offset + n > std::uint64_t(bytes.size()))
            return false;
        std::memcpy(into, data + offset, n);
        return true;
    };
    const auto viaReader = stampora::jpeg::WalkJpegSegments(std::uint64_t(bytes.size()), read,
                                                            [&](const JpegSegment& s) {
                                                                seen.push_back(s);
                                                                return true;
                                                            });
    EXPECT_EQ(viaReader.End, walk.End);
    EXPECT_EQ(viaReader.Offset, walk.Offset);
    EXPECT_EQ(seen.size(), memory.Seen.size());
    // Only the in-memory walk's segments are returned; the reader walk's segments are compared by
    // count alone.
    return memory;
}

} // namespace

// Each rule of the walk on a file that breaks it (or keeps it in an unusual way): how the walk
// ends, where, and how many markers it showed on the way.
TEST(JpegSegments, EveryRuleEndsTheWalkWhereItIsBroken)
{
    // Fixed sizes make the offsets predictable: kSoi (2) plus app0 (18) puts the next byte at 20,
    // which is where the rows expect a walk that gets past app0 to end.
    const QByteArray app0 = Seg(0xE0, 14);
    const QByteArray sos = Seg(0xDA, 10);
    const QByteArray rst("\xFF\xD3", 2), tem("\xFF\x01", 2);
    const struct {
        const char* Name;
        QByteArray Bytes;
        JpegWalkEnd End;
        std::uint64_t Offset;
        std::size_t Seen;
    } rows[] = {
        {"a scan with data", kSoi + app0 + sos + "\x12\x34" + kEoi, JpegWalkEnd::Scan, 20, 1},
        {"fill bytes before markers", kSoi + "\xFF\xFF" + app0 + "\xFF" + sos + "d",
         JpegWalkEnd::Scan, 23, 1},
        {"standalone markers have no length", kSoi + rst + tem + kSoi + app0 + sos + "d",
         JpegWalkEnd::Scan, 26, 4},
        {"end of image before a scan", kSoi + app0 + kEoi + sos + "d", JpegWalkEnd::EndOfImage, 20,
         1},
        {"a scan header with nothing after it", kSoi + app0 + sos, JpegWalkEnd::Truncated, 20, 1},
        {"a scan header cut short", kSoi + sos.left(8), JpegWalkEnd::Truncated, 2, 0},
        {"cut inside a segment", kSoi + app0.left(10), JpegWalkEnd::Truncated, 2, 0},
        {"cut inside a length", kSoi + app0 + QByteArray("\xFF\xE1\x00", 3), JpegWalkEnd::Truncated,
         20, 1},
        {"cut after a marker's 0xFF", kSoi + app0 + "\xFF", JpegWalkEnd::Truncated, 20, 1},
        {"only the start", kSoi, JpegWalkEnd::Truncated, 2, 0},
        {"a length below its own two bytes", kSoi + QByteArray("\xFF\xE1\x00\x01xx", 6) + sos,
         JpegWalkEnd::Damaged, 2, 0},
        {"a length past the end", kSoi + QByteArray("\xFF\xE1\xFF\xFF", 4) + sos + "d",
         JpegWalkEnd::Truncated, 2, 0},
        {"a byte where a marker belongs", kSoi + app0 + "junk" + sos, JpegWalkEnd::Damaged, 20, 1},
        {"a stuffed zero is no marker", kSoi + QByteArray("\xFF\x00", 2) + sos,
         JpegWalkEnd::Damaged, 2, 0},
        {"no start of image", app0 + sos + "d", JpegWalkEnd::Damaged, 0, 0},
        {"empty", {}, JpegWalkEnd::Damaged, 0, 0},
        {"more markers than any file has", kSoi + rst.repeated(10001) + sos + "d",
         JpegWalkEnd::TooMany, 2 + 2 * 10000, 10000},
        {"more fill bytes than any file has", kSoi + QByteArray(70000, char(0xFF)) + sos + "d",
         JpegWalkEnd::TooMany, 2 + 65536, 0},
    };
    // In the fill row, kSoi (2), two fill bytes, app0 (18) and one more fill byte put the scan
    // marker at 23, so the offset is the marker's own 0xFF after the fill. The limit rows expect
    // 10000 markers before TooMany at 2 + 2 × 10000, and 65536 fill bytes before TooMany at 2 +
    // 65536.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const Walked walked = Walk(row.Bytes);
        EXPECT_EQ(walked.End, row.End);
        EXPECT_EQ(walked.Offset, row.Offset);
        EXPECT_EQ(walked.Seen.size(), row.Seen);
    }
}

// A segment's offset and size locate its payload exactly, and the visitor can stop the walk.
TEST(JpegSegments, SegmentsLocateTheirPayloadAndTheVisitorCanStop)
{
    // The length 7 is the five-byte payload plus the two length bytes, so this segment is nine
    // bytes long.
    QByteArray comment = QByteArray("\xFF\xFE\x00\x07", 4) + "hello";
    const QByteArray bytes = kSoi + Seg(0xE0, 14) + comment + Seg(0xC0, 15) + Seg(0xDA, 10) + "d";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    QByteArray payload;
    const auto walk = stampora::jpeg::WalkJpegSegments(
        data, std::size_t(bytes.size()), [&](const JpegSegment& s) {
            if (s.Marker == 0xFE)
                payload = bytes.mid(qsizetype(s.PayloadOffset()), qsizetype(s.Size));
            // Returning false at the frame header stops the walk there. The offset is the start of
            // that segment, 2 + 18 + 9 = 29, and the scan after it is never reached.
            return !stampora::jpeg::IsFrameHeader(s.Marker);
        });
    EXPECT_EQ(payload, "hello");
    EXPECT_EQ(walk.End, JpegWalkEnd::Stopped);
    EXPECT_EQ(walk.Offset, std::uint64_t(2 + 18 + comment.size()));
}
