#include "container_blocks.h"

#include <QCoreApplication>

#include <algorithm>
#include <avif/avif.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <libheif/heif.h>
#include <limits>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace stampora {
namespace {

// Context of this file's texts in the translations.
struct MetadataText {
    Q_DECLARE_TR_FUNCTIONS(Metadata)
};

// The open file as the libraries see it: Size is the length taken when it was opened, so a file
// that grows meanwhile is read as it was, and one that shrinks reads short and fails.
struct FileSpan {
    int Fd = -1;
    qint64 Size = 0;
    qint64 Position = 0;
};

bool ReadAt(const FileSpan& file, qint64 offset, void* out, std::size_t n)
{
    if (offset < 0 || offset > file.Size || qint64(n) > file.Size - offset)
        return false;
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(file.Fd, p, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        offset += got;
        n -= std::size_t(got);
    }
    return true;
}

bool IsTiffHeader(const char* p, qsizetype n)
{
    return n >= 4 && ((std::memcmp(p, "II*\0", 4) == 0) || (std::memcmp(p, "MM\0*", 4) == 0));
}

// ---- through libheif

// libheif asks for every range before it reads it (wait_for_file_size), and a box that claims
// more than the file holds ends its reading there.
const heif_reader kHeifReader = {
    1,
    [](void* userdata) -> int64_t { return static_cast<FileSpan*>(userdata)->Position; },
    [](void* data, std::size_t size, void* userdata) -> int {
        auto* file = static_cast<FileSpan*>(userdata);
        if (!ReadAt(*file, file->Position, data, size))
            return -1;
        file->Position += qint64(size);
        return 0;
    },
    [](int64_t position, void* userdata) -> int {
        auto* file = static_cast<FileSpan*>(userdata);
        if (position < 0 || position > file->Size)
            return -1;
        file->Position = position;
        return 0;
    },
    [](int64_t target, void* userdata) -> heif_reader_grow_status {
        return target >= 0 && target <= static_cast<FileSpan*>(userdata)->Size
                   ? heif_reader_grow_status_size_reached
                   : heif_reader_grow_status_size_beyond_eof;
    },
};

struct HeifContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

bool ReadWithHeif(FileSpan& file, ContainerBlocks& blocks, QString& reason)
{
    const std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    if (!context) {
        reason = MetadataText::tr("not enough memory to read the file");
        return false;
    }
    heif_error error = heif_context_read_from_reader(context.get(), &kHeifReader, &file, nullptr);
    heif_image_handle* primary = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context.get(), &primary);
    if (error.code != heif_error_Ok) {
        reason = QString::fromUtf8(error.message);
        return false;
    }
    const std::unique_ptr<heif_image_handle, HeifHandleRelease> handle(primary);
    const int count = heif_image_handle_get_number_of_metadata_blocks(primary, nullptr);
    if (count <= 0)
        return true;
    std::vector<heif_item_id> ids(std::size_t(count), 0);
    const int listed =
        heif_image_handle_get_list_of_metadata_block_IDs(primary, nullptr, ids.data(), count);
    ids.resize(std::size_t(std::clamp(listed, 0, count)));
    for (const heif_item_id id : ids) {
        const char* type = heif_image_handle_get_metadata_type(primary, id);
        const char* contentType = heif_image_handle_get_metadata_content_type(primary, id);
        const bool exif = type != nullptr && std::strcmp(type, "Exif") == 0;
        const bool xmp = type != nullptr && std::strcmp(type, "mime") == 0 &&
                         contentType != nullptr &&
                         std::strncmp(contentType, "application/rdf+xml", 19) == 0;
        if (!exif && !xmp)
            continue;
        // The library holds the item already, read from the file: its size is within the file's.
        const std::size_t size = heif_image_handle_get_metadata_size(primary, id);
        if (size == 0 || size > std::size_t(std::numeric_limits<qsizetype>::max()))
            continue;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(primary, id, data.data()).code != heif_error_Ok)
            continue;
        if (exif) {
            const QByteArray tiff = TiffOfExifItem(data);
            if (!tiff.isEmpty())
                blocks.Exif.append(tiff);
        } else {
            blocks.Xmp.append(data);
        }
    }
    return true;
}

// ---- through libavif

// An avifIO over the open file. libavif owns it once it is set on a decoder, and destroys it
// with the decoder.
struct AvifFileIo {
    avifIO Io{};
    FileSpan File;
    std::vector<uint8_t> Buffer; // the last range read, as libavif asks it to stay
};

avifResult AvifRead(avifIO* io, uint32_t /*readFlags*/, uint64_t offset, std::size_t size,
                    avifROData* out)
{
    auto* self = reinterpret_cast<AvifFileIo*>(io);
    const auto length = uint64_t(self->File.Size);
    if (offset > length)
        return AVIF_RESULT_IO_ERROR;
    // A range that runs past the end is cut at the end, as the interface asks.
    const std::size_t n = std::size_t(std::min<uint64_t>(size, length - offset));
    try {
        self->Buffer.resize(n);
    } catch (const std::bad_alloc&) {
        return AVIF_RESULT_OUT_OF_MEMORY;
    }
    if (n > 0 && !ReadAt(self->File, qint64(offset), self->Buffer.data(), n))
        return AVIF_RESULT_IO_ERROR;
    out->data = self->Buffer.data();
    out->size = n;
    return AVIF_RESULT_OK;
}

struct AvifDecoderDestroy {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

bool ReadWithAvif(const FileSpan& file, ContainerBlocks& blocks, QString& reason)
{
    const std::unique_ptr<avifDecoder, AvifDecoderDestroy> decoder(avifDecoderCreate());
    auto* io = new (std::nothrow) AvifFileIo;
    if (!decoder || !io) {
        delete io;
        reason = MetadataText::tr("not enough memory to read the file");
        return false;
    }
    io->File = file;
    io->Io.destroy = [](avifIO* self) {
        delete reinterpret_cast<AvifFileIo*>(self);
    };
    io->Io.read = &AvifRead;
    io->Io.sizeHint = uint64_t(file.Size);
    io->Io.persistent = AVIF_FALSE;
    avifDecoderSetIO(decoder.get(), &io->Io);
    decoder->maxThreads = 1;
    decoder->ignoreExif = AVIF_FALSE;
    decoder->ignoreXMP = AVIF_FALSE;
    const avifResult result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) {
        reason = QString::fromUtf8(avifResultToString(result));
        return false;
    }
    const avifImage* image = decoder->image;
    // The library gives the EXIF from its TIFF header on; an older one gave the item as stored.
    const QByteArray exif(reinterpret_cast<const char*>(image->exif.data),
                          qsizetype(image->exif.size));
    const QByteArray tiff =
        IsTiffHeader(exif.constData(), exif.size()) ? exif : TiffOfExifItem(exif);
    if (!tiff.isEmpty())
        blocks.Exif.append(tiff);
    if (image->xmp.size > 0)
        blocks.Xmp.append(
            QByteArray(reinterpret_cast<const char*>(image->xmp.data), qsizetype(image->xmp.size)));
    return true;
}

} // namespace

QByteArray TiffOfExifItem(const QByteArray& item)
{
    const qsizetype n = item.size();
    if (n < 8)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(item.constData());
    const qint64 offset = (qint64(b[0]) << 24) | (qint64(b[1]) << 16) | (qint64(b[2]) << 8) | b[3];
    if (offset <= n - 8 && IsTiffHeader(item.constData() + 4 + offset, n - 4 - offset))
        return item.mid(4 + offset);
    constexpr qsizetype kLookAhead = 64;
    for (qsizetype at = 4; at + 4 <= n && at < 4 + kLookAhead; ++at) {
        if (IsTiffHeader(item.constData() + at, n - at))
            return item.mid(at);
    }
    return {};
}

TkxResult<ContainerBlocks> ReadContainerBlocks(int fd, qint64 size, bool avif)
{
    ContainerBlocks blocks;
    QString reason;
    FileSpan file{fd, size, 0};
    if (ReadWithHeif(file, blocks, reason))
        return blocks;
    if (!avif)
        return TkxStatus::Failed(reason);
    // libheif's reason stays the one given: it is the reader of first resort.
    QString avifReason;
    blocks = {};
    if (ReadWithAvif(FileSpan{fd, size, 0}, blocks, avifReason))
        return blocks;
    return TkxStatus::Failed(reason);
}

} // namespace stampora
