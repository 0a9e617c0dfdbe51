#include "kx_filter_qt.h"

#include "gif_writer.h"
#include "img_data.h"
#include "jpeg_io.h"
#include "kx_bitmap.h"
#include "kx_geometry.h"
#include "kx_resample.h"
#include "large_buffer.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>

namespace {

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

// A whole file in memory. The bytes live in a LargeBuffer (see large_buffer.h for why); View
// shares them as a QByteArray.
struct FileBytes {
    stampora::LargeBuffer Buffer;
    QByteArray View;
};

bool ReadWholeFile(const QString& fileName, FileBytes& bytes, QString& reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot open the file (%1)").arg(file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        reason = QStringLiteral("the file is empty");
        return false;
    }
    try {
        bytes.Buffer = stampora::LargeBuffer(std::size_t(size));
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("not enough memory to read the file");
        return false;
    }
    // Another program may be shortening the file while we read: take what is there.
    const qint64 got = file.read(reinterpret_cast<char*>(bytes.Buffer.Data()), size);
    if (got <= 0) {
        reason = QStringLiteral("cannot read the file (%1)").arg(file.errorString());
        return false;
    }
    bytes.View = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.Buffer.Data()), got);
    return true;
}

void PrepareReader(QImageReader& reader)
{
    RaiseQtAllocationLimit();
    reader.setAutoTransform(false); // the caller turns the picture, by the entry's angle
    reader.setDecideFormatFromContent(true);
}

QString CannotRead(const QImageReader& reader)
{
    return QStringLiteral("not a picture, or one that is damaged or of an unknown kind (%1)")
        .arg(reader.errorString());
}

// Copies any QImage into out as premultiplied ARGB, in sRGB.
bool AdoptQImage(QImage image, TkxBitmap& out, QString& reason)
{
    try {
        const QColorSpace space = image.colorSpace();
        if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
            image.convertToColorSpace(QColorSpace::SRgb);
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            throw std::bad_alloc();
        out.SetSize(image.width(), image.height());
        const std::size_t rowBytes = std::size_t(out.Width()) * 4;
        for (int y = 0; y < out.Height(); ++y)
            std::memcpy(out.ScanLine(y), image.constScanLine(y), rowBytes);
        return true;
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("not enough memory for %1 × %2 pixels")
                     .arg(image.width())
                     .arg(image.height());
        return false;
    }
}

// Decodes through Qt's readers, optionally reduced to scaledSize.
bool DecodeWithQt(const QByteArray& data, QSize scaledSize, TkxBitmap& out, QString& reason)
{
    QByteArray raw = QByteArray::fromRawData(data.constData(), data.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxImagePixels()) {
        reason = TooLargeReason(size.width(), size.height());
        return false;
    }
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        reason = CannotRead(reader);
        return false;
    }
    // Some readers (MNG, for one) cannot tell the size before decoding: check what came out.
    if (qint64(image.width()) * image.height() > MaxImagePixels()) {
        reason = TooLargeReason(image.width(), image.height());
        return false;
    }
    return AdoptQImage(std::move(image), out, reason);
}

// Decodes a whole file's bytes at full size (or reduced by a JPEG denominator).
bool DecodeData(const QByteArray& data, TkxBitmap& out, QString& reason, QString& warning,
                int jpegDenominator = 1)
{
    if (stampora::jpeg::LooksLikeJpeg(Bytes(data), std::size_t(data.size())))
        return stampora::jpeg::Decode(Bytes(data), std::size_t(data.size()), jpegDenominator, out,
                                      reason, warning);
    return DecodeWithQt(data, {}, out, reason);
}

// Stored size of a picture in memory, from its header only; invalid when unknown.
QSize ProbeSize(const QByteArray& data)
{
    if (stampora::jpeg::LooksLikeJpeg(Bytes(data), std::size_t(data.size()))) {
        JpegInfo info;
        QString ignored;
        if (!stampora::jpeg::ReadInfo(Bytes(data), std::size_t(data.size()), info, ignored))
            return {};
        return {info.Width, info.Height};
    }
    QByteArray raw = QByteArray::fromRawData(data.constData(), data.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader);
    return reader.size();
}

// Walks a JPEG file's segments up to its frame header and reads the size there, so that a
// folder of large photos can be listed without reading them whole.
QSize ProbeJpegFileSize(QFile& file)
{
    auto readBytes = [&](char* buffer, qint64 n) {
        return file.read(buffer, n) == n;
    };
    char head[4];
    if (!readBytes(head, 2))
        return {};
    const qint64 size = file.size();
    while (file.pos() + 4 <= size) {
        unsigned char marker[2];
        if (!readBytes(reinterpret_cast<char*>(marker), 1) || marker[0] != 0xFF)
            return {};
        do {
            if (!readBytes(reinterpret_cast<char*>(marker + 1), 1))
                return {};
        } while (marker[1] == 0xFF);
        const unsigned m = marker[1];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8))
            continue; // markers without a length
        if (m == 0xD9 || m == 0xDA)
            return {}; // end of image or scan before any frame header
        unsigned char lengthBytes[2];
        if (!readBytes(reinterpret_cast<char*>(lengthBytes), 2))
            return {};
        const unsigned length = (unsigned(lengthBytes[0]) << 8) | lengthBytes[1];
        if (length < 2)
            return {};
        const bool frameHeader = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frameHeader) {
            unsigned char sof[5];
            if (length < 7 || !readBytes(reinterpret_cast<char*>(sof), 5))
                return {};
            const int height = (sof[1] << 8) | sof[2];
            const int width = (sof[3] << 8) | sof[4];
            if (width == 0 || height == 0)
                return {};
            return {width, height};
        }
        if (!file.seek(file.pos() + length - 2))
            return {};
    }
    return {};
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
        reason = QStringLiteral("not enough memory for %1 × %2 pixels")
                     .arg(target.width())
                     .arg(target.height());
        return false;
    }
}

// Decodes data reduced to target: a JPEG at the smallest of its cheap reduced sizes that keeps
// what the filter needs to finish the job as well as from the whole picture.
bool DecodeReduced(const QByteArray& data, QSize stored, QSize target, TkxBitmap& out,
                   QString& reason, QString& warning)
{
    int denominator = 1;
    const bool jpeg = stampora::jpeg::LooksLikeJpeg(Bytes(data), std::size_t(data.size()));
    if (jpeg) {
        const double needed = std::max(double(target.width()) / stored.width(),
                                       double(target.height()) / stored.height());
        denominator = stampora::jpeg::ReductionFor(needed);
    }
    TkxBitmap decoded;
    if (!(jpeg ? stampora::jpeg::Decode(Bytes(data), std::size_t(data.size()), denominator, decoded,
                                        reason, warning)
               : DecodeWithQt(data, {}, decoded, reason)))
        return false;
    return ScaleInto(decoded, target, out, reason);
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

enum class OutFormat { None, Jpeg, Png, Bmp, Tiff, Gif };

OutFormat FormatOfName(const QString& name)
{
    const QString n = name.toLower();
    if (n == u"jpeg" || n == u"jpg")
        return OutFormat::Jpeg;
    if (n == u"png")
        return OutFormat::Png;
    if (n == u"bmp")
        return OutFormat::Bmp;
    if (n == u"tif" || n == u"tiff")
        return OutFormat::Tiff;
    if (n == u"gif")
        return OutFormat::Gif;
    return OutFormat::None;
}

// Formats without transparency get the picture laid on white, which is what a transparent
// area looks like on a page; dropping the alpha of premultiplied pixels would turn it black.
void FlattenOnWhite(const TkxBitmap& src, TkxBitmap& dst)
{
    dst.SetSize(src.Width(), src.Height());
    const TkxColor* in = src.Bits();
    TkxColor* out = dst.Bits();
    for (std::int64_t i = 0, n = src.PixelCount(); i < n; ++i) {
        const TkxColor p = in[i];
        const TkxColor white = 255 - (p >> 24);
        out[i] = 0xFF000000u | (p + white * 0x010101u);
    }
}

// The opaque pixels of a bitmap as a QImage without alpha sharing its memory.
QImage OpaqueView(const TkxBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  qsizetype(bitmap.Width()) * 4, QImage::Format_RGB32);
}

bool WriteWithQt(const QImage& image, const char* format, QIODevice& device, QString& reason)
{
    QImageWriter writer(&device, format);
    if (qstrcmp(format, "tiff") == 0)
        writer.setCompression(1); // LZW: lossless and much smaller than raw samples
    if (!writer.write(image)) {
        reason = QStringLiteral("cannot write the picture (%1)").arg(writer.errorString());
        return false;
    }
    return true;
}

bool Encode(OutFormat format, const TkxBitmap& bitmap, int quality, QIODevice& device,
            QString& reason)
{
    try {
        const bool opaque = bitmap.IsOpaque();
        TkxBitmap flat;
        const TkxBitmap* pixels = &bitmap;
        if (!opaque && (format == OutFormat::Jpeg || format == OutFormat::Bmp)) {
            FlattenOnWhite(bitmap, flat);
            pixels = &flat;
        }
        switch (format) {
        case OutFormat::Jpeg: {
            // libjpeg-turbo takes 1..100; 75 is the usual default when no quality is given.
            const int q = quality < 0 ? 75 : std::clamp(quality, 1, 100);
            return stampora::jpeg::Encode(*pixels, q, device, reason);
        }
        case OutFormat::Png:
            return WriteWithQt(opaque ? OpaqueView(bitmap) : bitmap.Image(), "png", device, reason);
        case OutFormat::Bmp:
            return WriteWithQt(OpaqueView(*pixels), "bmp", device, reason);
        case OutFormat::Tiff:
            return WriteWithQt(opaque ? OpaqueView(bitmap) : bitmap.Image(), "tiff", device,
                               reason);
        case OutFormat::Gif:
            return stampora::gif::Encode(bitmap, device, reason);
        case OutFormat::None:
            break;
        }
        reason = QStringLiteral("unsupported picture format");
        return false;
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("not enough memory to encode the picture");
        return false;
    }
}

} // namespace

QString TkxFilterQt::GetFileTypes() const
{
    return QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico");
}

TkxPoint TkxFilterQt::GetImageSize(const QString& fileName)
{
    ClearError();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(Named(fileName, QStringLiteral("cannot open the file (%1)").arg(file.errorString())));
        return {};
    }
    QSize size;
    const QByteArray head = file.peek(3);
    if (stampora::jpeg::LooksLikeJpeg(Bytes(head), std::size_t(head.size()))) {
        size = ProbeJpegFileSize(file);
    } else {
        QImageReader reader(&file);
        PrepareReader(reader);
        size = reader.size();
        if (!size.isValid() && reader.canRead()) {
            // A few readers only know the size once they have decoded the picture.
            QImage image;
            if (reader.read(&image))
                size = image.size();
        }
    }
    if (!size.isValid() || size.isEmpty()) {
        Fail(Named(fileName,
                   QStringLiteral("not a picture, or one that is damaged or of an unknown kind")));
        return {};
    }
    if (qint64(size.width()) * size.height() > MaxImagePixels()) {
        Fail(Named(fileName, TooLargeReason(size.width(), size.height())));
        return {};
    }
    return {float(size.width()), float(size.height())};
}

bool TkxFilterQt::LoadFromFile(const QString& fileName, TkxBitmap& bitmap,
                               const TkxLoadOptions& options, double* scale)
{
    ClearError();
    QString reason, warning;
    TkxBitmap decoded;
    int denominator = 1;
    {
        FileBytes file;
        if (!ReadWholeFile(fileName, file, reason))
            return Fail(Named(fileName, reason));
        if (stampora::jpeg::LooksLikeJpeg(Bytes(file.View), std::size_t(file.View.size())))
            denominator = stampora::jpeg::ReductionFor(options.TargetScale);
        if (!DecodeData(file.View, decoded, reason, warning, denominator))
            return Fail(Named(fileName, reason));
    } // the encoded file is no longer needed; freed before turning
    if (scale)
        *scale = 1.0 / denominator;

    const double angle = std::isfinite(options.Rotate) ? double(options.Rotate) : 0.0;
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
        return Fail(Named(fileName, QStringLiteral("not enough memory to turn the picture")));
    }
    if (!warning.isEmpty())
        Warn(Named(fileName, QStringLiteral("the picture may be damaged (%1)").arg(warning)));
    return true;
}

bool TkxFilterQt::LoadThumbnailFromFile(const QString& fileName, bool useEmbedded, float fitWidth,
                                        float fitHeight, TkxBitmap& bitmap)
{
    ClearError();
    FileBytes file;
    QString reason, warning;
    if (!ReadWholeFile(fileName, file, reason))
        return Fail(Named(fileName, reason));
    const QByteArray& data = file.View;
    const QSize stored = ProbeSize(data);
    if (!stored.isValid() || stored.isEmpty())
        return Fail(
            Named(fileName,
                  QStringLiteral("not a picture, or one that is damaged or of an unknown kind")));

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
    TkxBitmap result;
    if (useEmbedded) {
        const QSize target(atLeastOne(w / s), atLeastOne(h / s));
        const QByteArray embedded = TimgData::ExifThumbnail(data);
        TkxBitmap thumb;
        QString thumbReason, thumbWarning;
        if (!embedded.isEmpty() && DecodeData(embedded, thumb, thumbReason, thumbWarning) &&
            ScaleInto(thumb, target, result, thumbReason)) {
            bitmap.Swap(result);
            return true;
        }
        // No usable thumbnail of its own: a reduced copy of the picture, like any other.
        if (!DecodeReduced(data, stored, target, result, reason, warning))
            return Fail(Named(fileName, reason));
    } else {
        const QSize target(atLeastOne(r.Width()), atLeastOne(r.Height()));
        if (!DecodeReduced(data, stored, target, result, reason, warning))
            return Fail(Named(fileName, reason));
    }
    bitmap.Swap(result);
    if (!warning.isEmpty())
        Warn(Named(fileName, QStringLiteral("the picture may be damaged (%1)").arg(warning)));
    return true;
}

bool TkxFilterQt::SaveToFile(const QString& fileName, const TkxBitmap& bitmap,
                             const QString& params)
{
    ClearError();
    const OutFormat format = FormatOfName(QFileInfo(fileName).suffix());
    if (format == OutFormat::None)
        return Fail(
            Named(fileName, QStringLiteral("unknown picture file extension; nothing was written")));
    int quality = -1;
    QString reason;
    if (!ParseSaveParams(params, &quality, &reason))
        return Fail(Named(fileName, reason));
    // Written beside the target and renamed into place: a failed save never leaves half a file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(
            Named(fileName, QStringLiteral("cannot create the file (%1)").arg(file.errorString())));
    if (!Encode(format, bitmap, quality, file, reason))
        return Fail(Named(fileName, reason));
    if (!file.commit())
        return Fail(
            Named(fileName, QStringLiteral("cannot write the file (%1)").arg(file.errorString())));
    return true;
}

bool TkxFilterQt::LoadFromStream(QIODevice& stream, TkxBitmap& bitmap)
{
    ClearError();
    QByteArray data;
    try {
        data = stream.readAll();
    } catch (const std::bad_alloc&) {
        return Fail(QStringLiteral("not enough memory to read the picture data"));
    }
    if (data.isEmpty())
        return Fail(QStringLiteral("no picture data"));
    TkxBitmap decoded;
    QString reason, warning;
    if (!DecodeData(data, decoded, reason, warning))
        return Fail(reason);
    bitmap.Swap(decoded);
    if (!warning.isEmpty())
        Warn(QStringLiteral("the picture may be damaged (%1)").arg(warning));
    return true;
}

bool TkxFilterQt::SaveToStream(QIODevice& stream, const TkxBitmap& bitmap, const QString& format,
                               const QString& params)
{
    ClearError();
    OutFormat f = FormatOfName(format);
    if (f == OutFormat::None)
        f = OutFormat::Png;
    int quality = -1;
    QString reason;
    if (!ParseSaveParams(params, &quality, &reason))
        return Fail(reason);
    if (!Encode(f, bitmap, quality, stream, reason))
        return Fail(reason);
    return true;
}
