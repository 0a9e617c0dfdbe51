#include "picture_file.h"

#include "file_system.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace stampora {
namespace {

// Context of this file's texts in the translations (PictureFile's members name it in
// QCoreApplication::translate: lupdate does not see the class they belong to).
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

// Reads exactly n bytes at pos; false when the device ends (or fails) before.
bool ReadAt(QIODevice& device, qint64 pos, void* out, qint64 n)
{
    // Checked first: a buffer complains on the console about a seek past its end.
    return pos >= 0 && n <= device.size() - pos && device.seek(pos) &&
           device.read(static_cast<char*>(out), n) == n;
}

unsigned Be16(const unsigned char* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

std::uint32_t Be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

std::uint32_t Le32(const unsigned char* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
           p[0];
}

QString EndsBeforeData()
{
    return CodecText::tr("the file holds no picture data (it ends before the picture begins)");
}

// PNG: chunk by chunk by their lengths, to the end of the image data. Qt's reader gives up on a
// file cut inside its data and keeps nothing, so the codec has to know beforehand.
PictureLayout CheckPng(QIODevice& device)
{
    PictureLayout layout;
    const qint64 size = device.size();
    qint64 pos = 8;
    bool data = false;
    for (;;) {
        unsigned char header[8];
        if (!ReadAt(device, pos, header, 8)) {
            if (data)
                layout.Truncated = true;
            else
                layout.NoImage = EndsBeforeData();
            return layout;
        }
        const qint64 length = Be32(header);
        const qint64 end = pos + 12 + length;
        if (std::memcmp(header + 4, "IDAT", 4) == 0) {
            if (length > 0 && pos + 8 < size)
                data = true;
        } else if (std::memcmp(header + 4, "IEND", 4) == 0) {
            if (!data)
                layout.NoImage = CodecText::tr("the file holds no picture data");
            return layout;
        }
        if (end > size) {
            if (data)
                layout.Truncated = true;
            else
                layout.NoImage = EndsBeforeData();
            return layout;
        }
        pos = end;
    }
}

// Skips a chain of GIF sub-blocks from pos; returns the position after its terminator, or -1
// when the file ends first. *bytes (when given) counts the data in them.
qint64 SkipSubBlocks(QIODevice& device, qint64 pos, qint64* bytes = nullptr)
{
    const qint64 size = device.size();
    for (;;) {
        unsigned char n;
        if (!ReadAt(device, pos, &n, 1))
            return -1;
        if (n == 0)
            return pos + 1;
        if (bytes)
            *bytes += std::min<qint64>(n, size - pos - 1);
        pos += 1 + n;
        if (pos > size)
            return -1;
    }
}

// GIF: blocks up to the end of the first picture, the only one decoded.
PictureLayout CheckGif(QIODevice& device)
{
    PictureLayout layout;
    unsigned char screen[13];
    if (!ReadAt(device, 0, screen, 13)) {
        layout.NoImage = EndsBeforeData();
        return layout;
    }
    qint64 pos = 13;
    if (screen[10] & 0x80)
        pos += 3 * (qint64(2) << (screen[10] & 7)); // the global colour table
    for (;;) {
        unsigned char block;
        if (!ReadAt(device, pos, &block, 1)) {
            layout.NoImage = EndsBeforeData();
            return layout;
        }
        if (block == 0x21) { // an extension: its label, then sub-blocks
            pos = SkipSubBlocks(device, pos + 2);
            if (pos < 0) {
                layout.NoImage = EndsBeforeData();
                return layout;
            }
        } else if (block == 0x2C) {
            unsigned char descriptor[10];
            if (!ReadAt(device, pos, descriptor, 10)) {
                layout.NoImage = EndsBeforeData();
                return layout;
            }
            pos += 10;
            if (descriptor[9] & 0x80)
                pos += 3 * (qint64(2) << (descriptor[9] & 7)); // a local colour table
            qint64 bytes = 0;
            const qint64 end = SkipSubBlocks(device, pos + 1, &bytes);
            if (bytes == 0)
                layout.NoImage =
                    end < 0 ? EndsBeforeData() : CodecText::tr("the file holds no picture data");
            else if (end < 0)
                layout.Truncated = true;
            return layout;
        } else {
            // The trailer, or something no reader would take for a picture: the decoder says.
            if (block == 0x3B)
                layout.NoImage = CodecText::tr("the file holds no picture data");
            return layout;
        }
    }
}

// BMP: an uncompressed pixel array has a known size; Qt's reader leaves what is missing black.
PictureLayout CheckBmp(QIODevice& device)
{
    PictureLayout layout;
    unsigned char header[34];
    if (!ReadAt(device, 0, header, 34))
        return layout; // too short to say: the decoder judges
    const qint64 offset = Le32(header + 10);
    const std::uint32_t infoSize = Le32(header + 14);
    if (infoSize < 40)
        return layout; // the old OS/2 header: rare, left to the decoder
    const qint64 width = std::int32_t(Le32(header + 18));
    const qint64 height = std::abs(qint64(std::int32_t(Le32(header + 22))));
    const unsigned bits = header[28] | (unsigned(header[29]) << 8);
    const std::uint32_t compression = Le32(header + 30);
    // Only plain rows (BI_RGB, BI_BITFIELDS) tell their size; run-length data does not.
    if ((compression != 0 && compression != 3) || width <= 0 || bits == 0 || bits > 32)
        return layout;
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    const qint64 needed = offset + stride * height;
    if (offset >= device.size())
        layout.NoImage = EndsBeforeData();
    else if (needed > device.size())
        layout.Truncated = true;
    return layout;
}

// TIFF: the first directory's size and where its strips or tiles lie.
class TiffReader {
public:
    explicit TiffReader(QIODevice& device)
        : FDevice(device)
    {
    }

    PictureLayout Check()
    {
        PictureLayout layout;
        unsigned char head[16];
        if (!ReadAt(FDevice, 0, head, 8))
            return layout;
        FLittle = head[0] == 'I';
        const unsigned version = U16(head + 2);
        qint64 ifd;
        if (version == 43) { // BigTIFF: 64-bit offsets
            if (!ReadAt(FDevice, 0, head, 16))
                return layout;
            FBig = true;
            ifd = qint64(U64(head + 8));
        } else {
            ifd = U32(head + 4);
        }
        const qint64 entrySize = FBig ? 20 : 12;
        unsigned char countBytes[8];
        if (ifd <= 0 || !ReadAt(FDevice, ifd, countBytes, FBig ? 8 : 2)) {
            layout.NoImage = EndsBeforeData();
            return layout;
        }
        const std::uint64_t count = FBig ? U64(countBytes) : U16(countBytes);
        std::uint64_t offsetsTag = 0, countsTag = 0;
        Entry offsets{}, counts{};
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, 4096); ++i) {
            unsigned char e[20];
            if (!ReadAt(FDevice, ifd + (FBig ? 8 : 2) + qint64(i) * entrySize, e, entrySize)) {
                layout.NoImage = EndsBeforeData();
                return layout;
            }
            const Entry entry = ParseEntry(e);
            switch (entry.Tag) {
            case 256:
                layout.Width = qint64(FirstValue(entry));
                break;
            case 257:
                layout.Height = qint64(FirstValue(entry));
                break;
            case 273: // StripOffsets
            case 324: // TileOffsets
                offsets = entry;
                offsetsTag = entry.Tag;
                break;
            case 279: // StripByteCounts
            case 325: // TileByteCounts
                counts = entry;
                countsTag = entry.Tag;
                break;
            default:
                break;
            }
        }
        if (layout.Width > 0 && layout.Height > 0 && layout.Width <= INT_MAX &&
            layout.Height <= INT_MAX)
            layout.Size = QSize(int(layout.Width), int(layout.Height));
        if (offsetsTag && countsTag && offsets.Count == counts.Count && offsets.Count > 0 &&
            offsets.Count <= (1u << 20)) {
            // Where the last piece of picture data ends.
            std::uint64_t end = 0;
            bool any = false;
            for (std::uint64_t i = 0; i < offsets.Count; ++i) {
                std::uint64_t at = 0, length = 0;
                if (!Value(offsets, i, at) || !Value(counts, i, length))
                    return layout;
                if (length == 0)
                    continue;
                if (at < std::uint64_t(FDevice.size()))
                    any = true;
                end = std::max(end, at + length);
            }
            if (!any)
                layout.NoImage = EndsBeforeData();
            else if (end > std::uint64_t(FDevice.size()))
                layout.Truncated = true;
        }
        return layout;
    }

private:
    struct Entry {
        unsigned Tag;
        unsigned Type;
        std::uint64_t Count;
        unsigned char Inline[8];
    };

    unsigned U16(const unsigned char* p) const
    {
        return FLittle ? p[0] | (unsigned(p[1]) << 8) : Be16(p);
    }
    std::uint32_t U32(const unsigned char* p) const { return FLittle ? Le32(p) : Be32(p); }
    std::uint64_t U64(const unsigned char* p) const
    {
        const std::uint64_t a = U32(p), b = U32(p + 4);
        return FLittle ? a | (b << 32) : (a << 32) | b;
    }

    Entry ParseEntry(const unsigned char* e) const
    {
        Entry entry{};
        entry.Tag = U16(e);
        entry.Type = U16(e + 2);
        entry.Count = FBig ? U64(e + 4) : U32(e + 4);
        std::memcpy(entry.Inline, e + (FBig ? 12 : 8), FBig ? 8 : 4);
        return entry;
    }

    static unsigned TypeSize(unsigned type)
    {
        switch (type) {
        case 3: // SHORT
            return 2;
        case 4:  // LONG
        case 13: // IFD
            return 4;
        case 16: // LONG8
        case 17: // SLONG8
        case 18: // IFD8
            return 8;
        default:
            return 0;
        }
    }

    // Value i of an array of SHORT, LONG or LONG8, inline or at the offset the entry holds.
    bool Value(const Entry& entry, std::uint64_t i, std::uint64_t& value)
    {
        const unsigned n = TypeSize(entry.Type);
        if (n == 0 || i >= entry.Count)
            return false;
        unsigned char bytes[8];
        const std::uint64_t total = entry.Count * n;
        if (total <= (FBig ? 8u : 4u)) {
            std::memcpy(bytes, entry.Inline + i * n, n);
        } else {
            const std::uint64_t at = FBig ? U64(entry.Inline) : U32(entry.Inline);
            if (!ReadAt(FDevice, qint64(at + i * n), bytes, n))
                return false;
        }
        value = n == 2 ? U16(bytes) : n == 4 ? U32(bytes) : U64(bytes);
        return true;
    }

    std::uint64_t FirstValue(const Entry& entry)
    {
        std::uint64_t value = 0;
        Value(entry, 0, value);
        return value;
    }

    QIODevice& FDevice;
    bool FLittle = true;
    bool FBig = false;
};

} // namespace

PictureFile::~PictureFile()
{
    close();
}

bool PictureFile::Open(const QString& fileName, QString& reason)
{
    close();
    bool special = false;
    qint64 size = 0;
    const int fd = OpenRegularFile(fileName, &reason, &size, &special);
    if (fd < 0) {
        if (!special)
            reason = QCoreApplication::translate("Codec", "cannot open the file (%1)").arg(reason);
        return false;
    }
    FFd = fd;
    FSize = size;
    FOffset = 0;
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

bool PictureFile::seek(qint64 pos)
{
    if (FFd < 0 || pos < 0 || !QIODevice::seek(pos))
        return false;
    FOffset = pos;
    return true;
}

void PictureFile::close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    FSize = 0;
    FOffset = 0;
    if (isOpen())
        QIODevice::close();
}

qint64 PictureFile::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min(maxSize, FSize - FOffset);
    if (n <= 0)
        return 0;
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(FFd, data + done, std::size_t(n - done), FOffset + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            setErrorString(SystemReason(errno));
            if (done == 0)
                return -1;
            break;
        }
        if (got == 0)
            break; // shortened meanwhile: what is there
        done += got;
    }
    FOffset += done;
    return done;
}

qint64 PictureFile::writeData(const char*, qint64)
{
    return -1;
}

PictureLayout CheckLayout(QIODevice& device, PictureKind kind)
{
    switch (kind) {
    case PictureKind::Png:
        return CheckPng(device);
    case PictureKind::Gif:
        return CheckGif(device);
    case PictureKind::Bmp:
        return CheckBmp(device);
    case PictureKind::Tiff:
        return TiffReader(device).Check();
    default:
        return {};
    }
}

} // namespace stampora
