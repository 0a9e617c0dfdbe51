#include "filter_qt.h"

#include "bitmap.h"
#include "codec_console.h"
#include "color_manage.h"
#include "format_encoders.h"
#include "geometry.h"
#include "gif_writer.h"
#include "heif_io.h"
#include "jpeg_io.h"
#include "jpeg_segments.h"
#include "large_buffer.h"
#include "picture_file.h"
#include "picture_metadata.h"
#include "png_io.h"
#include "resample.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRgb>
#include <QSaveFile>
#include <QStringList>
#include <QTransform>

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Context of this file's texts in the translations (TkxFilterQt's members name it in
// QCoreApplication::translate: lupdate does not see the class they belong to).
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

using stampora::PictureFile;
using stampora::PictureKind;
using stampora::PictureLayout;
using stampora::jpeg::JpegInfo;

// Qt refuses images above 128 MB by default, which a 24-megapixel photo already exceeds. Our own
// pixel limit guards against bombs; Qt's only has to let the largest allowed picture through
// as 16-bit RGBA, for the few readers that cannot tell a size before decoding.
void RaiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long long mb = MaxImagePixels() * 8 / (1024 * 1024) + 1;
        QImageReader::setAllocationLimit(static_cast<int>(std::min<long long>(mb, INT_MAX)));
    });
}

QString Named(const QString& fileName, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

const std::uint8_t* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

QString NotAPicture()
{
    return CodecText::tr("not a picture, or one that is damaged or of an unknown kind");
}

// The first bytes of a device, by which its format is recognised; the device is left at its
// start.
PictureKind KindOfDevice(QIODevice& device)
{
    device.seek(0);
    const QByteArray head = device.read(16);
    device.seek(0);
    return stampora::KindOf(head);
}

// Reads up to n bytes at pos into out: how many came, or -1 when the first read failed.
qint64 ReadFully(QIODevice& device, qint64 pos, std::uint8_t* out, qint64 n)
{
    if (!device.seek(pos))
        return -1;
    qint64 done = 0;
    while (done < n) {
        const qint64 got = device.read(reinterpret_cast<char*>(out + done), n - done);
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break; // shortened meanwhile: take what is there
        done += got;
    }
    return done;
}

// A JPEG file's bytes in memory, where the decoder needs them. The bytes live in a LargeBuffer
// (see large_buffer.h for why); View shares them as a QByteArray.
struct FileBytes {
    stampora::LargeBuffer Buffer;
    QByteArray View;
};

bool ReadJpegFile(PictureFile& file, FileBytes& bytes, QString& reason)
{
    // Nearly every JPEG is read whole, at once. A larger file is read only as far as a picture
    // of the size its frame header gives can need (baseline data is at most about 6 bytes a
    // pixel): what lies beyond, another picture or junk, is never read.
    constexpr qint64 kHeadBytes = qint64(64) << 20;
    constexpr qint64 kBytesPerPixel = 8;
    const qint64 size = file.size();
    if (size <= 0) {
        reason = CodecText::tr("the file is empty");
        return false;
    }
    try {
        const qint64 first = std::min(size, kHeadBytes);
        stampora::LargeBuffer buffer{std::size_t(first),
                                     stampora::LargeBuffer::Fill::Uninitialized};
        qint64 got = ReadFully(file, 0, buffer.Data(), first);
        if (got < 0) {
            reason = CodecText::tr("cannot read the file (%1)").arg(file.errorString());
            return false;
        }
        if (got == first && size > first) {
            const stampora::jpeg::JpegLayout layout =
                stampora::jpeg::ReadLayout(buffer.Data(), std::size_t(got));
            const qint64 pixels = qint64(layout.Width) * layout.Height;
            const qint64 limit = std::min(size, kHeadBytes + kBytesPerPixel * pixels);
            if (layout.NoImage.isEmpty() && pixels > 0 && pixels <= MaxImagePixels() &&
                limit > got) {
                stampora::LargeBuffer larger{std::size_t(limit),
                                             stampora::LargeBuffer::Fill::Uninitialized};
                std::memcpy(larger.Data(), buffer.Data(), std::size_t(got));
                const qint64 more = ReadFully(file, got, larger.Data() + got, limit - got);
                if (more > 0)
                    got += more;
                buffer = std::move(larger);
            }
        }
        if (got == 0) {
            reason = CodecText::tr("the file is empty");
            return false;
        }
        bytes.Buffer = std::move(buffer);
        bytes.View = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.Buffer.Data()),
                                             qsizetype(got));
        return true;
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
}

void PrepareReader(QImageReader& reader)
{
    RaiseQtAllocationLimit();
    stampora::QuietImageLibraries();
    reader.setAutoTransform(false); // the caller turns the picture, by the entry's angle
    reader.setDecideFormatFromContent(true);
}

QString CannotRead(const QImageReader& reader)
{
    return QStringLiteral("%1 (%2)").arg(NotAPicture(), reader.errorString());
}

// The stored size Qt's reader announces, or failing that the one the structure check read (Qt's
// TIFF reader tells none for a size it cannot hold). Zero when neither knows.
void AnnouncedSize(const QImageReader& reader, const PictureLayout& layout, qint64& width,
                   qint64& height)
{
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        width = size.width();
        height = size.height();
    } else {
        width = layout.Width > 0 && layout.Height > 0 ? layout.Width : 0;
        height = width > 0 ? layout.Height : 0;
    }
}

// Whether width x height is past the limit. A TIFF header may claim up to 2^64 a side, whose
// product does not fit in 64 bits: wrapped round, it once passed the limit.
bool TooManyPixels(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && height > MaxImagePixels() / width;
}

// Formats laid out like the bitmap's pixels (32 bits, BGRA in memory): a reader decodes them
// straight into the bitmap's buffer.
bool SharesBitmapLayout(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Rows a reader never wrote are told by a pattern that no reader leaves over a whole row (for
// 32-bit formats its alpha of 1 cannot even come from an opaque picture).
constexpr unsigned char kUntouched[4] = {0xFD, 0x02, 0xFE, 0x01};

qsizetype RowBytes(const QImage& image)
{
    return (qsizetype(image.width()) * image.depth() + 7) / 8;
}

void MarkUntouched(QImage& image)
{
    uchar* bits = image.bits();
    const qsizetype rowBytes = RowBytes(image);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = bits + qsizetype(y) * image.bytesPerLine();
        for (qsizetype i = 0; i < rowBytes; ++i)
            row[i] = kUntouched[i & 3];
    }
}

bool IsUntouched(const QImage& image, int y)
{
    const uchar* row = image.constBits() + qsizetype(y) * image.bytesPerLine();
    const qsizetype rowBytes = RowBytes(image);
    for (qsizetype i = 0; i < rowBytes; ++i) {
        if (row[i] != kUntouched[i & 3])
            return false;
    }
    return true;
}

// Copies any decoded QImage into out (of the same size) as premultiplied ARGB, a band of rows at
// a time: the picture is never held twice over in another format. With toSrgb its colour space
// is converted to sRGB on the way; otherwise its pixels keep their values.
void ConvertInto(const QImage& image, TkxBitmap& out, bool toSrgb = true)
{
    const int w = image.width(), h = image.height();
    out.SetSize(w, h);
    const QColorSpace space = image.colorSpace();
    const bool manage = toSrgb && space.isValid() && space != QColorSpace(QColorSpace::SRgb);
    const int band = std::max(1, int((qsizetype(4) << 20) / (qsizetype(w) * 4)));
    for (int y0 = 0; y0 < h; y0 += band) {
        const int rows = std::min(band, h - y0);
        // Read-only over the decoded rows: every conversion below makes its own copy.
        QImage slice(image.constScanLine(y0), w, rows, image.bytesPerLine(), image.format());
        if (image.colorCount() > 0)
            slice.setColorTable(image.colorTable());
        if (manage) {
            slice.setColorSpace(space);
            slice.convertToColorSpace(QColorSpace::SRgb);
        }
        slice.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (slice.isNull())
            throw std::bad_alloc();
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.ScanLine(y0 + r), slice.constScanLine(r), std::size_t(w) * 4);
    }
}

// Finishes pixels a reader decoded into out's own buffer (image wraps it): premultiplied, and
// with toSrgb in sRGB.
void FinishInPlace(QImage& image, TkxBitmap& out, bool toSrgb = true)
{
    const QColorSpace space = image.colorSpace();
    if (toSrgb && space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        // Qt converts 32-bit pixels where they are; should it ever copy, the copy is taken.
        image.convertToColorSpace(QColorSpace::SRgb);
        if (image.constBits() != reinterpret_cast<const uchar*>(out.Bits())) {
            ConvertInto(image, out);
            return;
        }
    }
    TkxColor* p = out.Bits();
    const std::int64_t n = out.PixelCount();
    if (image.format() == QImage::Format_RGB32) {
        for (std::int64_t i = 0; i < n; ++i)
            p[i] |= 0xFF000000u;
    } else if (image.format() == QImage::Format_ARGB32) {
        for (std::int64_t i = 0; i < n; ++i) {
            if ((p[i] >> 24) != 0xFF)
                p[i] = qPremultiply(p[i]);
        }
    }
}

// The image Qt's reader decodes into, when it tells size and format beforehand: the bitmap's
// own buffer where the layouts agree (InPlace), an image of the reader's format otherwise. A
// null image when the reader tells nothing: it then makes an image of its own.
struct QtTarget {
    QImage Image;
    bool InPlace = false;
};

QtTarget PrepareTarget(const QImageReader& reader, qint64 width, qint64 height, bool truncated,
                       TkxBitmap& out)
{
    const QImage::Format format = width > 0 ? reader.imageFormat() : QImage::Format_Invalid;
    QtTarget target;
    if (format == QImage::Format_Invalid)
        return target;
    if (SharesBitmapLayout(format)) {
        out.SetSize(int(width), int(height));
        target.Image = QImage(reinterpret_cast<uchar*>(out.Bits()), int(width), int(height),
                              qsizetype(width) * 4, format);
        target.InPlace = true;
    } else {
        target.Image = QImage(int(width), int(height), format);
        if (target.Image.isNull())
            throw std::bad_alloc();
    }
    // Rows of a file cut short that the reader never reaches keep the mark.
    if (truncated)
        MarkUntouched(target.Image);
    return target;
}

// Which rows of a marked image the reader left untouched; answers how many it decoded.
int FindUntouchedRows(const QImage& image, std::vector<bool>& untouched)
{
    untouched.resize(std::size_t(image.height()));
    int decodedRows = image.height();
    for (int y = 0; y < image.height(); ++y) {
        untouched[std::size_t(y)] = IsUntouched(image, y);
        decodedRows -= untouched[std::size_t(y)] ? 1 : 0;
    }
    return decodedRows;
}

// Puts what the reader decoded into out, in the colour space wanted: into sRGB by Qt, as every
// picture has always been; into another space by Little CMS, from the space the reader found
// (its profile as the file holds it). The untouched rows stay transparent.
void Deliver(QImage& image, bool inPlace, const std::vector<bool>& untouched, TkxColourProfile want,
             TkxBitmap& out, stampora::cms::DecodedColour& told)
{
    const bool toSrgb = want == TkxColourProfile::Srgb;
    if (inPlace && image.constBits() == reinterpret_cast<const uchar*>(out.Bits()))
        FinishInPlace(image, out, toSrgb);
    else
        ConvertInto(image, out, toSrgb);
    if (!toSrgb) {
        const QColorSpace space = image.colorSpace();
        stampora::cms::ToWantedSpace(space.isValid() ? space.iccProfile() : QByteArray(), want,
                                     out.Bits(), std::size_t(out.PixelCount()),
                                     stampora::cms::Alpha::Premultiplied, &told.Profile);
    }
    for (std::size_t y = 0; y < untouched.size(); ++y) {
        if (untouched[y])
            std::memset(out.ScanLine(int(y)), 0, std::size_t(out.Width()) * 4);
    }
}

// What a decode that succeeded has to tell: how much of a file cut short it decoded, or what
// the look at its structure found; empty when nothing.
QString DecodeWarning(const PictureLayout& layout, bool marked, int decodedRows, int height)
{
    if (marked && decodedRows < height)
        return CodecText::tr("the file is cut short; %1 of %2 rows were decoded")
            .arg(decodedRows)
            .arg(height);
    if (layout.Truncated)
        return CodecText::tr("the file is cut short; the end of the picture is missing");
    return layout.Warning;
}

// Reads the picture with the reader into out. Throws std::bad_alloc when memory runs out.
bool ReadWithQt(QImageReader& reader, const PictureLayout& layout, qint64 width, qint64 height,
                TkxBitmap& out, QString& reason, QString& warning, TkxColourProfile want,
                stampora::cms::DecodedColour& told)
{
    QtTarget target = PrepareTarget(reader, width, height, layout.Truncated, out);
    QImage& image = target.Image;
    const uchar* given = image.constBits();
    const bool read = reader.read(&image);
    // A reader that made an image of its own leaves nothing to tell its rows by.
    const bool marked = layout.Truncated && given && image.constBits() == given;
    if (!read && !marked) {
        reason = layout.Truncated ? CodecText::tr("the file is cut short, and no part of the "
                                                  "picture could be decoded (%1)")
                                        .arg(reader.errorString())
                                  : CannotRead(reader);
        return false;
    }
    if (image.isNull()) {
        reason = CannotRead(reader);
        return false;
    }
    // Some readers (MNG, for one) cannot tell the size before decoding: check what came out.
    if (qint64(image.width()) * image.height() > MaxImagePixels()) {
        reason = TooLargeReason(image.width(), image.height());
        return false;
    }
    std::vector<bool> untouched;
    const int decodedRows = marked ? FindUntouchedRows(image, untouched) : image.height();
    if (decodedRows == 0) {
        reason =
            CodecText::tr("the file is cut short, and no part of the picture could be decoded");
        return false;
    }
    Deliver(image, target.InPlace, untouched, want, out, told);
    const QString said = DecodeWarning(layout, marked, decodedRows, image.height());
    if (!said.isEmpty())
        warning = said;
    return true;
}

// Decodes a picture of a kind Qt's readers take (neither PNG nor HEIF nor AVIF), first refusing
// one whose announced size is above the limit.
bool DecodeWithQtReader(QIODevice& device, const PictureLayout& layout, TkxBitmap& out,
                        QString& reason, QString& warning, TkxColourProfile want,
                        stampora::cms::DecodedColour& told)
{
    device.seek(0);
    QImageReader reader(&device);
    PrepareReader(reader);
    qint64 width = 0, height = 0;
    AnnouncedSize(reader, layout, width, height);
    if (TooManyPixels(width, height)) {
        reason = TooLargeReason(width, height);
        return false;
    }
    try {
        return ReadWithQt(reader, layout, width, height, out, reason, warning, want, told);
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory for %1 × %2 pixels").arg(width).arg(height);
        return false;
    }
}

// Decodes the picture on device (of the kind its first bytes say) with Qt's readers, into out,
// in the colour space wanted (which *colour, when given, describes). A picture whose file is cut
// short decodes as far as its data goes, with a warning.
bool DecodeWithQt(QIODevice& device, PictureKind kind, TkxBitmap& out, QString& reason,
                  QString& warning, TkxColourProfile want = TkxColourProfile::Srgb,
                  stampora::cms::DecodedColour* colour = nullptr)
{
    stampora::cms::DecodedColour ignored;
    stampora::cms::DecodedColour& told = colour ? *colour : ignored;
    told = {};
    // HEIF and AVIF have libraries of their own; Qt reads neither.
    if (kind == PictureKind::Heif || kind == PictureKind::Avif) {
        device.seek(0);
        const QByteArray data = device.readAll();
        return kind == PictureKind::Heif
                   ? stampora::heif::DecodeHeif(data, out, reason, want, &told.Profile)
                   : stampora::heif::DecodeAvif(data, out, reason, want, &told.Profile);
    }
    const PictureLayout layout = stampora::CheckLayout(device, kind);
    if (!layout.NoImage.isEmpty() || !layout.Damaged.isEmpty()) {
        reason = !layout.NoImage.isEmpty() ? layout.NoImage : layout.Damaged;
        return false;
    }
    if (kind != PictureKind::Png)
        return DecodeWithQtReader(device, layout, out, reason, warning, want, told);
    if (!stampora::png::Decode(device, out, reason, warning, want, &told.Profile))
        return false;
    if (warning.isEmpty() && layout.Truncated)
        warning = CodecText::tr("the file is cut short; the end of the picture is missing");
    return true;
}

// Decodes a picture held in memory (a stream's bytes, an embedded thumbnail), at full size or
// reduced by a JPEG denominator.
bool DecodeData(const QByteArray& data, TkxBitmap& out, QString& reason, QString& warning,
                int jpegDenominator = 1)
{
    if (stampora::jpeg::LooksLikeJpeg(Bytes(data), std::size_t(data.size())))
        return stampora::jpeg::Decode(Bytes(data), std::size_t(data.size()), jpegDenominator, out,
                                      reason, warning);
    QByteArray raw = QByteArray::fromRawData(data.constData(), data.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    return DecodeWithQt(buffer, stampora::KindOf(data.left(16)), out, reason, warning);
}

// Stored size of the picture on device (not a JPEG), from its header only; invalid when unknown,
// with the reason in refusal where the header tells one (a size above the limit, a damaged
// header).
QSize ProbeQtSize(QIODevice& device, PictureKind kind, QString& refusal)
{
    if (kind == PictureKind::Heif || kind == PictureKind::Avif) {
        device.seek(0);
        const QByteArray data = device.readAll();
        const QSize size = kind == PictureKind::Heif ? stampora::heif::ProbeHeifSize(data)
                                                     : stampora::heif::ProbeAvifSize(data);
        if (size.isValid() && qint64(size.width()) * size.height() > MaxImagePixels()) {
            refusal = TooLargeReason(size.width(), size.height());
            return {};
        }
        return size;
    }
    const PictureLayout layout = stampora::CheckLayout(device, kind);
    if (!layout.Damaged.isEmpty()) {
        refusal = layout.Damaged;
        return {};
    }
    if (kind == PictureKind::Png) {
        // libpng reads the chunks before the picture data, each bounded by the file's size;
        // a file that ends before them is not handed to it at all.
        qint64 width = 0, height = 0;
        if (!layout.NoImage.isEmpty()) {
            refusal = layout.NoImage;
            return {};
        }
        if (!stampora::png::ReadSize(device, width, height, refusal))
            return {};
        if (width * height > MaxImagePixels()) {
            refusal = TooLargeReason(width, height);
            return {};
        }
        return {int(width), int(height)};
    }
    device.seek(0);
    QImageReader reader(&device);
    PrepareReader(reader);
    qint64 width = 0, height = 0;
    AnnouncedSize(reader, layout, width, height);
    if (TooManyPixels(width, height)) {
        refusal = TooLargeReason(width, height);
        return {};
    }
    if (width == 0 && reader.canRead()) {
        // A few readers only know the size once they have decoded the picture.
        QImage image;
        if (reader.read(&image))
            return image.size();
    }
    if (width <= 0 || height <= 0) {
        // In the words a decode of the file would use, so that the list and the batch agree.
        refusal = CannotRead(reader);
        return {};
    }
    return {int(width), int(height)};
}

// Walks a JPEG file's segments up to its frame header and reads the size there, so that a
// folder of large photos can be listed without reading them whole. A file over the walk's budget
// is refused in the words its decode would use.
QSize ProbeJpegFileSize(QIODevice& file, QString& refusal)
{
    const auto read = [&](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
        return file.seek(qint64(offset)) &&
               file.read(reinterpret_cast<char*>(into), qint64(n)) == qint64(n);
    };
    QSize size;
    const stampora::jpeg::JpegWalk walk = stampora::jpeg::WalkJpegSegments(
        std::uint64_t(file.size()), read, [&](const stampora::jpeg::JpegSegment& segment) {
            if (!stampora::jpeg::IsFrameHeader(segment.Marker))
                return true;
            std::uint8_t sof[5];
            if (segment.Size >= 5 && read(segment.PayloadOffset(), sof, 5))
                size = QSize((sof[3] << 8) | sof[4], (sof[1] << 8) | sof[2]);
            return false; // the first frame header tells, or nothing does
        });
    if (walk.End == stampora::jpeg::JpegWalkEnd::TooMany)
        refusal = stampora::jpeg::TooManyMarkersReason();
    return size.isEmpty() ? QSize() : size;
}

// Scales src (consumed) to exactly target with the resampling filter into out.
bool ScaleInto(TkxBitmap& src, QSize target, TkxBitmap& out, QString& reason)
{
    if (src.Width() == target.width() && src.Height() == target.height()) {
        out.Swap(src);
        return true;
    }
    try {
        ResampleBitmap(src, {0, 0, float(src.Width()), float(src.Height())}, target.width(),
                       target.height(), out);
        return true;
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory for %1 × %2 pixels")
                     .arg(target.width())
                     .arg(target.height());
        return false;
    }
}

// Quarter turns copy pixels exactly. quarter is 90 or 270 (clockwise); tiles keep both the
// reads and the writes in cache.
void RotateQuarter(const TkxBitmap& src, int quarter, TkxBitmap& dst)
{
    const int w = src.Width(), h = src.Height();
    constexpr int kTile = 64;
    for (int ty = 0; ty < h; ty += kTile) {
        for (int tx = 0; tx < w; tx += kTile) {
            const int yEnd = std::min(h, ty + kTile), xEnd = std::min(w, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                const TkxColor* row = src.ScanLine(y);
                for (int x = tx; x < xEnd; ++x) {
                    // 90° clockwise: (x, y) goes to (h - 1 - y, x); 270°: to (y, w - 1 - x).
                    if (quarter == 90)
                        dst.ScanLine(x)[h - 1 - y] = row[x];
                    else
                        dst.ScanLine(w - 1 - x)[y] = row[x];
                }
            }
        }
    }
}

// Draws src turned by angle degrees about its centre into bitmap, sized to the bounds of the
// turned corners (trunc); pixels outside the turned picture keep what bitmap held.
void DrawRotated(const TkxBitmap& src, double angle, TkxBitmap& bitmap)
{
    const double w = src.Width(), h = src.Height();
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // Row-vector convention: a point p maps to p × M, the translation in the third row.
    QTransform m = QTransform::fromTranslate(-w / 2, -h / 2) * QTransform(c, s, -s, c, 0, 0);
    const QRectF bounds = m.mapRect(QRectF(0, 0, w, h));
    m *= QTransform::fromTranslate(bounds.width() / 2, bounds.height() / 2);
    bitmap.SetSize(static_cast<int>(std::trunc(bounds.width())),
                   static_cast<int>(std::trunc(bounds.height())));
    QPainter painter(&bitmap.Image());
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.setTransform(m);
    painter.drawImage(QRectF(0, 0, w, h), src.Image());
}

// Formats without transparency get the picture laid on white, which is what a transparent
// area looks like on a page; dropping the alpha of premultiplied pixels would turn it black.
void FlattenOnWhite(const TkxBitmap& src, TkxBitmap& dst)
{
    dst.Assign(src);
    dst.LayOnWhite();
}

// The opaque pixels of a bitmap as a QImage without alpha sharing its memory.
QImage OpaqueView(const TkxBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  qsizetype(bitmap.Width()) * 4, QImage::Format_RGB32);
}

// The density as the writers of the other formats take it: dots per metre on the image.
QImage WithResolution(QImage image, const TkxResolution& resolution)
{
    if (!resolution.IsSet())
        return image;
    const double perMetre = resolution.Units == TkxResolution::PerInch ? 1 / 0.0254 : 100;
    image.setDotsPerMeterX(int(std::lround(resolution.X * perMetre)));
    image.setDotsPerMeterY(int(std::lround(resolution.Y * perMetre)));
    return image;
}

bool WriteWithQt(const QImage& image, const char* format, QIODevice& device, QString& reason,
                 int quality = -1)
{
    QImageWriter writer(&device, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (qstrcmp(format, "tiff") == 0)
        writer.setCompression(1); // LZW: lossless and much smaller than raw samples
    if (!writer.write(image)) {
        reason = CodecText::tr("cannot write the picture (%1)").arg(writer.errorString());
        return false;
    }
    return true;
}

// Writes what a Qt writer makes of image onto device, with the profile (when there is one)
// embedded in what it wrote.
bool WriteWithProfile(const QImage& image, const char* format, QIODevice& device,
                      const QByteArray& profile, QString& reason, int quality = -1)
{
    if (profile.isEmpty())
        return WriteWithQt(image, format, device, reason, quality);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!WriteWithQt(image, format, buffer, reason, quality))
        return false;
    QByteArray bytes = buffer.data();
    buffer.close();
    buffer.setData(QByteArray()); // one copy of the file at a time
    const TkxStatus embedded = EmbedColourProfile(bytes, profile);
    if (!embedded) {
        reason = embedded.Reason();
        return false;
    }
    if (device.write(bytes) != bytes.size()) {
        reason = CodecText::tr("cannot write the picture (%1)").arg(device.errorString());
        return false;
    }
    return true;
}

bool Encode(const TkxFormatInfo& format, const TkxBitmap& bitmap, const TkxSaveParams& params,
            QIODevice& device, QString& reason)
{
    if (!params.Profile.isEmpty() && !format.HoldsProfile) {
        reason = CodecText::tr("BMP and GIF hold no colour profile");
        return false;
    }
    try {
        if (format.Transparency || params.Opaque || bitmap.IsOpaque())
            return format.Encoder(bitmap, params, device, reason);
        TkxBitmap flat;
        FlattenOnWhite(bitmap, flat);
        return format.Encoder(flat, params, device, reason);
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory to encode the picture");
        return false;
    }
}

} // namespace

namespace stampora::encoders {

bool Jpeg(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    // libjpeg-turbo takes 1..100; 75 is the usual default when no quality is given.
    const int q = params.Quality < 0 ? 75 : std::clamp(params.Quality, 1, 100);
    return stampora::jpeg::Encode(pixels, q, device, reason, params.Resolution,
                                  {params.Progressive, params.Chroma444, params.Profile});
}

bool Png(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    TkxPngContents contents;
    contents.Resolution = params.Resolution;
    contents.IccProfile = params.Profile;
    contents.ExifTiff = params.ExifTiff;
    contents.XmpPacket = params.XmpPacket;
    contents.Comment = params.Comment;
    return stampora::png::Encode(pixels, contents, device, reason);
}

bool Bmp(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    return WriteWithQt(WithResolution(OpaqueView(pixels), params.Resolution), "bmp", device,
                       reason);
}

bool Tiff(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    const bool opaque = params.Opaque || pixels.IsOpaque();
    return WriteWithProfile(
        WithResolution(opaque ? OpaqueView(pixels) : pixels.Image(), params.Resolution), "tiff",
        device, params.Profile, reason);
}

bool Gif(const TkxBitmap& pixels, const TkxSaveParams&, QIODevice& device, QString& reason)
{
    return stampora::gif::Encode(pixels, device, reason);
}

bool Webp(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    // Qt's WebP writer writes lossless at quality 100 and lossy below.
    const int q =
        params.Lossless ? 100 : std::clamp(params.Quality < 0 ? 80 : params.Quality, 0, 99);
    const bool opaque = params.Opaque || pixels.IsOpaque();
    return WriteWithProfile(opaque ? OpaqueView(pixels) : pixels.Image(), "webp", device,
                            params.Profile, reason, q);
}

bool Avif(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason)
{
    QByteArray bytes;
    if (!stampora::heif::EncodeAvif(pixels, params.Quality, params.ExifTiff, params.XmpPacket,
                                    bytes, reason, params.Profile))
        return false;
    if (device.write(bytes) != bytes.size()) {
        reason = CodecText::tr("cannot write the picture (%1)").arg(device.errorString());
        return false;
    }
    return true;
}

} // namespace stampora::encoders

QString TkxFilterQt::GetFileTypes() const
{
    return QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico;*.webp;*.heic;"
                          "*.heif;*.avif");
}

TkxResult<TkxPoint> TkxFilterQt::GetImageSize(const QString& fileName)
{
    PictureFile file;
    QString reason;
    if (!file.Open(fileName, reason)) {
        return TkxStatus::Failed(Named(fileName, reason));
    }
    if (file.size() == 0) {
        return TkxStatus::Failed(
            Named(fileName, QCoreApplication::translate("Codec", "the file is empty")));
    }
    const PictureKind kind = KindOfDevice(file);
    QString refusal;
    const QSize size = kind == PictureKind::Jpeg ? ProbeJpegFileSize(file, refusal)
                                                 : ProbeQtSize(file, kind, refusal);
    if (!refusal.isEmpty()) {
        return TkxStatus::Failed(Named(fileName, refusal));
    }
    if (!size.isValid() || size.isEmpty()) {
        return TkxStatus::Failed(Named(fileName, NotAPicture()));
    }
    if (qint64(size.width()) * size.height() > MaxImagePixels()) {
        return TkxStatus::Failed(Named(fileName, TooLargeReason(size.width(), size.height())));
    }
    return TkxPoint{float(size.width()), float(size.height())};
}

TkxStatus TkxFilterQt::LoadFromFile(const QString& fileName, TkxBitmap& bitmap,
                                    const TkxLoadOptions& options, TkxLoaded* loaded)
{
    QString reason, warning;
    TkxBitmap decoded;
    int denominator = 1;
    stampora::cms::DecodedColour colour;
    bool jpeg = false;
    {
        PictureFile file;
        if (!file.Open(fileName, reason))
            return TkxStatus::Failed(Named(fileName, reason));
        if (file.size() == 0)
            return TkxStatus::Failed(
                Named(fileName, QCoreApplication::translate("Codec", "the file is empty")));
        const PictureKind kind = KindOfDevice(file);
        jpeg = kind == PictureKind::Jpeg;
        if (jpeg) {
            FileBytes bytes;
            if (!ReadJpegFile(file, bytes, reason))
                return TkxStatus::Failed(Named(fileName, reason));
            denominator = stampora::jpeg::ReductionFor(options.TargetScale);
            if (!stampora::jpeg::Decode(Bytes(bytes.View), std::size_t(bytes.View.size()),
                                        denominator, decoded, reason, warning, options.Colour,
                                        &colour))
                return TkxStatus::Failed(Named(fileName, reason));
        } else if (!DecodeWithQt(file, kind, decoded, reason, warning, options.Colour, &colour)) {
            return TkxStatus::Failed(Named(fileName, reason));
        }
    } // the encoded file is no longer needed; freed before turning
    const double angle = std::isfinite(options.Rotate) ? double(options.Rotate) : 0.0;
    if (loaded) {
        loaded->Scale = 1.0 / denominator;
        loaded->Profile = colour.Profile;
        loaded->Opaque = jpeg;
        loaded->AsStored = jpeg && denominator == 1 && !colour.Converted && !options.Flip &&
                           std::fmod(angle, 360.0) == 0;
    }

    try {
        if (options.Flip)
            decoded.FlipHorizontal();
        if (angle == std::trunc(angle) && std::fmod(angle, 90.0) == 0) {
            int quarter = static_cast<int>(std::fmod(angle, 360.0));
            if (quarter < 0)
                quarter += 360;
            if (quarter == 90 || quarter == 270) {
                TkxBitmap turned(decoded.Height(), decoded.Width());
                RotateQuarter(decoded, quarter, turned);
                bitmap.Swap(turned);
            } else {
                if (quarter == 180)
                    std::reverse(decoded.Bits(), decoded.Bits() + decoded.PixelCount());
                bitmap.Swap(decoded);
            }
        } else {
            DrawRotated(decoded, angle, bitmap);
        }
    } catch (const std::bad_alloc&) {
        return TkxStatus::Failed(
            Named(fileName,
                  QCoreApplication::translate("Codec", "not enough memory to turn the picture")));
    }
    QStringList warnings;
    if (!warning.isEmpty())
        warnings
            << QCoreApplication::translate("Codec", "the picture may be damaged (%1)").arg(warning);
    if (colour.NotKept == stampora::cms::ProfileSpace::Cmyk)
        warnings << QCoreApplication::translate(
            "Codec", "its own colour space is CMYK, which RGB pixels cannot be in: its colours "
                     "are written in sRGB");
    else if (colour.NotKept == stampora::cms::ProfileSpace::Gray)
        warnings << QCoreApplication::translate(
            "Codec", "its own colour profile is a grey one, which RGB pixels cannot carry: its "
                     "colours are written in sRGB");
    if (!warnings.isEmpty())
        return TkxStatus::Done(Named(fileName, warnings.join(QStringLiteral("; "))));
    return TkxStatus::Done();
}

TkxStatus TkxFilterQt::LoadThumbnailFromFile(const QString& fileName, bool useEmbedded,
                                             float fitWidth, float fitHeight, TkxBitmap& bitmap)
{
    PictureFile file;
    QString reason, warning;
    if (!file.Open(fileName, reason))
        return TkxStatus::Failed(Named(fileName, reason));
    if (file.size() == 0)
        return TkxStatus::Failed(
            Named(fileName, QCoreApplication::translate("Codec", "the file is empty")));
    const PictureKind kind = KindOfDevice(file);
    const bool jpeg = kind == PictureKind::Jpeg;
    FileBytes bytes;
    QSize stored;
    QString refusal;
    if (jpeg) {
        if (!ReadJpegFile(file, bytes, reason))
            return TkxStatus::Failed(Named(fileName, reason));
        JpegInfo info;
        QString ignored;
        if (stampora::jpeg::ReadInfo(Bytes(bytes.View), std::size_t(bytes.View.size()), info,
                                     ignored))
            stored = QSize(info.Width, info.Height);
    } else {
        stored = ProbeQtSize(file, kind, refusal);
    }
    if (!refusal.isEmpty())
        return TkxStatus::Failed(Named(fileName, refusal));
    if (!stored.isValid() || stored.isEmpty())
        return TkxStatus::Failed(Named(fileName, NotAPicture()));

    const float w = float(stored.width()), h = float(stored.height());
    TkxRect r{0, 0, w, h};
    float s = FitRect(r, TkxRect{0, 0, fitWidth, fitHeight});
    if (!(s > 0))
        s = 0.001f;
    if (s < 1)
        s = 1; // a thumbnail is never larger than the picture

    const auto atLeastOne = [](float v) {
        return std::max(1, static_cast<int>(std::trunc(v)));
    };
    // With the embedded thumbnail the box is filled at the picture's proportions.
    const QSize target = useEmbedded ? QSize(atLeastOne(w / s), atLeastOne(h / s))
                                     : QSize(atLeastOne(r.Width()), atLeastOne(r.Height()));
    TkxBitmap result;
    if (useEmbedded && jpeg) {
        // Cameras keep their thumbnail in the JPEG's EXIF block.
        const QByteArray embedded = TkxPictureMetadata::ExifThumbnail(bytes.View);
        TkxBitmap thumb;
        QString thumbReason, thumbWarning;
        if (!embedded.isEmpty() && DecodeData(embedded, thumb, thumbReason, thumbWarning) &&
            ScaleInto(thumb, target, result, thumbReason)) {
            bitmap.Swap(result);
            return TkxStatus::Done();
        }
    }
    // No usable thumbnail of its own: a reduced copy of the picture. A JPEG is decoded at the
    // smallest of its cheap reduced sizes that keeps what the filter needs to finish the job as
    // well as from the whole picture.
    TkxBitmap decoded;
    if (jpeg) {
        const double needed = std::max(double(target.width()) / stored.width(),
                                       double(target.height()) / stored.height());
        if (!stampora::jpeg::Decode(Bytes(bytes.View), std::size_t(bytes.View.size()),
                                    stampora::jpeg::ReductionFor(needed), decoded, reason, warning))
            return TkxStatus::Failed(Named(fileName, reason));
    } else if (!DecodeWithQt(file, kind, decoded, reason, warning)) {
        return TkxStatus::Failed(Named(fileName, reason));
    }
    if (!ScaleInto(decoded, target, result, reason))
        return TkxStatus::Failed(Named(fileName, reason));
    bitmap.Swap(result);
    if (!warning.isEmpty())
        return TkxStatus::Done(Named(
            fileName,
            QCoreApplication::translate("Codec", "the picture may be damaged (%1)").arg(warning)));
    return TkxStatus::Done();
}

TkxStatus TkxFilterQt::SaveToFile(const QString& fileName, const TkxBitmap& bitmap,
                                  const QString& params)
{
    const TkxFormatInfo* format = FindOutputFormat(QFileInfo(fileName).suffix());
    if (format == nullptr)
        return TkxStatus::Failed(
            Named(fileName, QCoreApplication::translate(
                                "Codec", "unknown picture file extension; nothing was written")));
    const TkxResult<TkxSaveParams> parsed = ParseSaveParams(params);
    if (!parsed)
        return TkxStatus::Failed(Named(fileName, parsed.Reason()));
    QString reason;
    // Written beside the target and renamed into place: a failed save never leaves half a file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return TkxStatus::Failed(
            Named(fileName, QCoreApplication::translate("Codec", "cannot create the file (%1)")
                                .arg(file.errorString())));
    if (!Encode(*format, bitmap, parsed.Value(), file, reason))
        return TkxStatus::Failed(Named(fileName, reason));
    if (!file.commit())
        return TkxStatus::Failed(
            Named(fileName, QCoreApplication::translate("Codec", "cannot write the file (%1)")
                                .arg(file.errorString())));
    return TkxStatus::Done();
}

TkxStatus TkxFilterQt::LoadFromStream(QIODevice& stream, TkxBitmap& bitmap)
{
    QByteArray data;
    try {
        data = stream.readAll();
    } catch (const std::bad_alloc&) {
        return TkxStatus::Failed(
            QCoreApplication::translate("Codec", "not enough memory to read the picture data"));
    }
    if (data.isEmpty())
        return TkxStatus::Failed(QCoreApplication::translate("Codec", "no picture data"));
    TkxBitmap decoded;
    QString reason, warning;
    if (!DecodeData(data, decoded, reason, warning))
        return TkxStatus::Failed(reason);
    bitmap.Swap(decoded);
    if (!warning.isEmpty())
        return TkxStatus::Done(
            QCoreApplication::translate("Codec", "the picture may be damaged (%1)").arg(warning));
    return TkxStatus::Done();
}

TkxStatus TkxFilterQt::SaveToStream(QIODevice& stream, const TkxBitmap& bitmap,
                                    const QString& format, const QString& params)
{
    const TkxResult<TkxSaveParams> parsed = ParseSaveParams(params);
    if (!parsed)
        return parsed.Status();
    return SaveToStream(stream, bitmap, format, parsed.Value());
}

TkxStatus TkxFilterQt::SaveToStream(QIODevice& stream, const TkxBitmap& bitmap,
                                    const QString& format, const TkxSaveParams& params)
{
    const TkxFormatInfo* f = FindOutputFormat(format);
    if (f == nullptr)
        f = FindOutputFormat(TkxOutputFormat::Png);
    QString reason;
    if (!Encode(*f, bitmap, params, stream, reason))
        return TkxStatus::Failed(reason);
    return TkxStatus::Done();
}

TkxResult<QByteArray> EncodeAvifFile(const TkxBitmap& bitmap, int quality,
                                     const QByteArray& exifTiff, const QByteArray& xmpPacket,
                                     const QByteArray& icc)
{
    QByteArray output;
    QString reason;
    if (!stampora::heif::EncodeAvif(bitmap, quality, exifTiff, xmpPacket, output, reason, icc))
        return TkxStatus::Failed(reason);
    return output;
}

TkxResult<QByteArray> EncodePngFile(const TkxBitmap& bitmap, const TkxPngContents& contents)
{
    QString reason;
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (stampora::png::Encode(bitmap, contents, buffer, reason)) {
            buffer.close();
            return bytes;
        }
    } catch (const std::bad_alloc&) {
        reason = QCoreApplication::translate("Codec", "not enough memory to encode the picture");
    }
    return TkxStatus::Failed(reason);
}

TkxResolution ReadPictureResolution(const QString& fileName)
{
    stampora::PictureFile file;
    QString reason;
    if (!file.Open(fileName, reason))
        return {};
    // The density sits in the headers, well within the first bytes: JPEG's JFIF segment comes
    // first, PNG's pHYs before the picture data, BMP's in its fixed header.
    const QByteArray head = file.read(64 * 1024);
    const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
    const std::size_t n = std::size_t(head.size());
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
               (std::uint32_t(p[at + 2]) << 8) | p[at + 3];
    };
    const auto le32 = [&](std::size_t at) {
        return std::int32_t(std::uint32_t(p[at]) | (std::uint32_t(p[at + 1]) << 8) |
                            (std::uint32_t(p[at + 2]) << 16) | (std::uint32_t(p[at + 3]) << 24));
    };
    const auto perMetre = [](double x, double y) {
        if (!(x > 0 && y > 0))
            return TkxResolution{};
        return TkxResolution{TkxResolution::PerInch, x * 0.0254, y * 0.0254};
    };
    switch (stampora::KindOf(head.left(16))) {
    case stampora::PictureKind::Jpeg:
        return stampora::jpeg::JfifResolution(p, n);
    case stampora::PictureKind::Png:
        // Chunks after the 8-byte signature: length, type, data, CRC.
        for (std::size_t at = 8; at + 12 <= n;) {
            const std::uint32_t length = be32(at);
            if (std::memcmp(p + at + 4, "IDAT", 4) == 0 || length > n)
                break;
            if (std::memcmp(p + at + 4, "pHYs", 4) == 0 && length == 9 && at + 8 + 9 <= n) {
                if (p[at + 16] != 1) // unit 0: an aspect ratio only
                    break;
                return perMetre(be32(at + 8), be32(at + 12));
            }
            at += 12 + std::size_t(length);
        }
        return {};
    case stampora::PictureKind::Bmp:
        // BITMAPINFOHEADER and its successors: pixels per metre at 38 and 42.
        if (n >= 46 && le32(14) >= 40)
            return perMetre(le32(38), le32(42));
        return {};
    default:
        return {};
    }
}
