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
#include <webp/decode.h>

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
            // Readers draw the frame on the logical screen and cut off what lies beyond it; a
            // frame wholly outside leaves a picture of nothing but the background.
            const unsigned screenWidth = screen[6] | (unsigned(screen[7]) << 8);
            const unsigned screenHeight = screen[8] | (unsigned(screen[9]) << 8);
            const unsigned left = descriptor[1] | (unsigned(descriptor[2]) << 8);
            const unsigned top = descriptor[3] | (unsigned(descriptor[4]) << 8);
            const unsigned width = descriptor[5] | (unsigned(descriptor[6]) << 8);
            const unsigned height = descriptor[7] | (unsigned(descriptor[8]) << 8);
            if (screenWidth > 0 && screenHeight > 0) {
                if (left >= screenWidth || top >= screenHeight)
                    layout.Warning = CodecText::tr(
                        "the picture's frame lies outside the picture, which is left empty");
                else if (left + width > screenWidth || top + height > screenHeight)
                    layout.Warning = CodecText::tr("the picture's frame lies partly outside the "
                                                   "picture; what lies outside is cut off");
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

QString DamagedBmp(const QString& what)
{
    return CodecText::tr("damaged BMP header (%1)").arg(what);
}

// BMP: the header's fields are checked first, since Qt's reader only says that it cannot read a
// picture whose header is wrong; then an uncompressed pixel array has a known size, and Qt's
// reader leaves what is missing black.
PictureLayout CheckBmp(QIODevice& device)
{
    PictureLayout layout;
    unsigned char header[54] = {};
    const qint64 have = std::min<qint64>(device.size(), sizeof header);
    if (have < 18 || !ReadAt(device, 0, header, have)) {
        layout.NoImage = EndsBeforeData();
        return layout;
    }
    const qint64 offset = Le32(header + 10);
    const std::uint32_t infoSize = Le32(header + 14);
    // The sizes of the headers BMP has had: the first one, OS/2's two, Windows' four.
    const bool core = infoSize == 12;
    if (!core && infoSize != 16 && infoSize != 40 && infoSize != 52 && infoSize != 56 &&
        infoSize != 64 && infoSize != 108 && infoSize != 124) {
        layout.Damaged = DamagedBmp(
            CodecText::tr("its size of %1 bytes is that of no BMP header").arg(infoSize));
        return layout;
    }
    if (have < 14 + std::min<qint64>(infoSize, 40)) {
        layout.NoImage = EndsBeforeData();
        return layout;
    }
    const auto le16 = [&](int at) {
        return unsigned(header[at]) | (unsigned(header[at + 1]) << 8);
    };
    const qint64 width = core ? qint64(le16(18)) : qint64(std::int32_t(Le32(header + 18)));
    const qint64 signedHeight = core ? qint64(le16(20)) : qint64(std::int32_t(Le32(header + 22)));
    const qint64 height = std::abs(signedHeight);
    const unsigned bits = core ? le16(24) : le16(28);
    const std::uint32_t compression = core || infoSize < 20 ? 0 : Le32(header + 30);
    const std::uint32_t colours = infoSize >= 40 ? Le32(header + 46) : 0;
    if (width <= 0) {
        layout.Damaged = DamagedBmp(CodecText::tr("a width of %1 pixels").arg(width));
        return layout;
    }
    if (height == 0) {
        layout.Damaged = DamagedBmp(CodecText::tr("a height of 0 pixels"));
        return layout;
    }
    // The size goes to the limit check: Qt's reader announces none it finds absurd.
    layout.Width = width;
    layout.Height = height;
    if (width <= INT_MAX && height <= INT_MAX)
        layout.Size = QSize(int(width), int(height));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        layout.Damaged = DamagedBmp(
            CodecText::tr("%1 bits per pixel, where BMP has 1, 4, 8, 16, 24 or 32").arg(bits));
        return layout;
    }
    // 0: plain rows, 1 and 2: run lengths of 8 and 4 bits, 3: rows with bit masks.
    if (compression > 3) {
        layout.Damaged = DamagedBmp(
            CodecText::tr("compression method %1, which BMP does not have").arg(compression));
        return layout;
    }
    if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression == 3 && bits != 16 && bits != 32)) {
        layout.Damaged = DamagedBmp(
            CodecText::tr("compression method %1 with %2 bits per pixel, which it cannot hold")
                .arg(compression)
                .arg(bits));
        return layout;
    }
    if (bits <= 8 && colours > 256) {
        layout.Damaged = DamagedBmp(
            CodecText::tr("a colour table of %1 colours, where it holds at most 256").arg(colours));
        return layout;
    }
    if (offset >= device.size()) {
        layout.NoImage = EndsBeforeData();
        return layout;
    }
    // Only plain rows tell their size; run-length data does not.
    if (compression == 1 || compression == 2)
        return layout;
    // Compared by division: a header may claim rows that no product of them fits in.
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    if (height > (device.size() - offset) / stride)
        layout.Truncated = true;
    return layout;
}

// WebP: libwebp reads the header (the RIFF frame, the extended header and the bitstream's) and
// says what is wrong with it, which Qt's reader does not pass on.
PictureLayout CheckWebp(QIODevice& device)
{
    PictureLayout layout;
    // Chunks before the bitstream (a colour profile) may be long; when the header is not within
    // the first bytes, Qt's reader judges the file.
    const qint64 size = device.size();
    QByteArray head(std::min<qint64>(size, 256 * 1024), Qt::Uninitialized);
    if (!ReadAt(device, 0, head.data(), head.size()))
        return layout;
    WebPBitstreamFeatures features;
    const VP8StatusCode status =
        WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(head.constData()),
                        std::size_t(head.size()), &features);
    switch (status) {
    case VP8_STATUS_OK:
        layout.Width = features.width;
        layout.Height = features.height;
        layout.Size = QSize(features.width, features.height);
        break;
    case VP8_STATUS_NOT_ENOUGH_DATA:
        if (head.size() == size)
            layout.NoImage = EndsBeforeData();
        break;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        layout.Damaged = CodecText::tr("the WebP file uses a feature that cannot be decoded here");
        break;
    case VP8_STATUS_OUT_OF_MEMORY:
        layout.Damaged = CodecText::tr("not enough memory to read the file");
        break;
    default: { // VP8_STATUS_BITSTREAM_ERROR, and what no header read returns
        // libwebp tells no more than that; the first fields are named where they are the fault.
        const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
        QString what = CodecText::tr("its header fields do not describe a picture");
        if (head.size() >= 20) {
            QByteArray fourcc = head.mid(12, 4);
            for (char& c : fourcc) {
                if (c < 0x20 || c > 0x7E)
                    c = '?';
            }
            if (Le32(b + 4) < 12)
                what = CodecText::tr("a RIFF size of %1 bytes").arg(Le32(b + 4));
            else if (fourcc != "VP8 " && fourcc != "VP8L" && fourcc != "VP8X")
                what = CodecText::tr("a first chunk \"%1\", where a picture chunk belongs")
                           .arg(QString::fromLatin1(fourcc));
            else if (fourcc == "VP8L" && b[20] != 0x2F)
                what = CodecText::tr("a lossless bitstream without its signature");
            else if (fourcc == "VP8 " && head.size() >= 30) {
                const unsigned w = (b[26] | (unsigned(b[27]) << 8)) & 0x3FFF;
                const unsigned h = (b[28] | (unsigned(b[29]) << 8)) & 0x3FFF;
                if (b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A)
                    what = CodecText::tr("a VP8 frame without its start code");
                else if (w == 0 || h == 0)
                    what = CodecText::tr("a VP8 frame of %1 × %2 pixels").arg(w).arg(h);
            }
        }
        layout.Damaged = CodecText::tr("damaged WebP header (%1)").arg(what);
        break;
    }
    }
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
    const TkxResult<RegularFile> opened = OpenRegularFile(
        fileName, QCoreApplication::translate("Codec", "cannot open the file (%1)"));
    if (!opened) {
        reason = opened.Reason();
        return false;
    }
    FFd = opened.Value().Fd;
    FSize = opened.Value().Size;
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
    case PictureKind::Webp:
        return CheckWebp(device);
    default:
        return {};
    }
}

} // namespace stampora
