#include "jpeg_io.h"

#include "bitmap.h"
#include "color_manage.h"
#include "filter.h"
#include "jpeg_segments.h"
#include "large_buffer.h"

#include <QCoreApplication>
#include <QIODevice>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace stampora::jpeg {
namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

using stampora::LargeBuffer;

struct HandleDeleter {
    void operator()(void* h) const noexcept { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// libjpeg-turbo's reduced decodes are cheap but not as clean as the filter: decoding at exactly
// the target size is 36 to 41 dB from the filtered full decode on real photos, which shows on
// fine detail. Leaving the filter a reduction of 2.5 or more keeps it above 46 dB.
constexpr double kReducedDecodeMargin = 2.5;

constexpr std::uint8_t kSoi = 0xD8, kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp14 = 0xEE;

unsigned ReadBe16(const std::uint8_t* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

// Reads the segments before the first scan, collecting the ICC chunks, the Adobe transform flag
// and the JFIF resolution. A damaged segment list just ends the walk (the decoder will judge the
// data).
void ScanSegments(const std::uint8_t* data, std::size_t size, JpegInfo& info)
{
    static constexpr char kIccTag[] = "ICC_PROFILE"; // followed by a zero byte
    std::array<QByteArray, 256> chunks;
    int chunkCount = 0;
    bool chunksConsistent = true;

    WalkJpegSegments(data, size, [&](const JpegSegment& segment) {
        const std::uint8_t marker = segment.Marker;
        const std::uint8_t* payload = data + segment.PayloadOffset();
        const std::size_t payloadSize = segment.Size;

        if (marker == kApp2 && payloadSize > 14 && std::memcmp(payload, kIccTag, 12) == 0) {
            const int seq = payload[12];
            const int count = payload[13];
            if (seq == 0 || count == 0 || seq > count || (chunkCount && chunkCount != count) ||
                !chunks[seq].isNull())
                chunksConsistent = false;
            else {
                chunkCount = count;
                chunks[seq] = QByteArray(reinterpret_cast<const char*>(payload + 14),
                                         qsizetype(payloadSize - 14));
            }
        } else if (marker == kApp14 && payloadSize >= 12 && std::memcmp(payload, "Adobe", 5) == 0) {
            info.AdobeInverted = true;
        } else if (marker == kApp0 && payloadSize >= 12 && std::memcmp(payload, "JFIF", 5) == 0 &&
                   !info.Resolution.IsSet()) {
            // units (0: aspect ratio only, 1: per inch, 2: per centimetre), then X and Y.
            const int units = payload[7];
            const unsigned x = ReadBe16(payload + 8), y = ReadBe16(payload + 10);
            if ((units == 1 || units == 2) && x > 0 && y > 0)
                info.Resolution = {units == 1 ? TkxResolution::PerInch
                                              : TkxResolution::PerCentimetre,
                                   double(x), double(y)};
        }
        return true;
    });

    if (!chunksConsistent || chunkCount == 0)
        return;
    QByteArray icc;
    for (int i = 1; i <= chunkCount; ++i) {
        if (chunks[i].isNull())
            return; // a missing chunk: better no profile than a broken one
        icc += chunks[i];
    }
    info.Icc = icc;
}

QString ErrorText(void* handle)
{
    return QString::fromLocal8Bit(tjGetErrorStr2(handle)).trimmed();
}

} // namespace

bool LooksLikeJpeg(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == kSoi && data[2] == 0xFF;
}

JpegLayout ReadLayout(const std::uint8_t* data, std::size_t size)
{
    JpegLayout layout;
    bool frame = false;
    const JpegWalk walk = WalkJpegSegments(data, size, [&](const JpegSegment& segment) {
        if (IsFrameHeader(segment.Marker) && segment.Size >= 5) {
            const std::uint8_t* payload = data + segment.PayloadOffset();
            layout.Height = int(ReadBe16(payload + 1));
            layout.Width = int(ReadBe16(payload + 3));
            frame = true;
        }
        return true;
    });
    switch (walk.End) {
    case JpegWalkEnd::Truncated:
        layout.NoImage =
            frame
                ? CodecText::tr("the file holds no picture data (it ends before the picture data)")
                : CodecText::tr(
                      "the file holds no picture data (it ends before the picture begins)");
        break;
    case JpegWalkEnd::EndOfImage:
        layout.NoImage =
            frame
                ? CodecText::tr("the file holds no picture data (it ends before the picture data)")
                : CodecText::tr("the file holds no picture data");
        break;
    case JpegWalkEnd::TooMany:
        layout.NoImage = TooManyMarkersReason();
        break;
    default:
        break; // a scan, or damage the decoder says more about
    }
    return layout;
}

QString TooManyMarkersReason()
{
    return CodecText::tr(
        "damaged JPEG data (more markers before the picture data than any picture has)");
}

bool ReadInfo(const std::uint8_t* data, std::size_t size, JpegInfo& info, QString& error)
{
    Handle h(tjInitDecompress());
    if (!h) {
        error = CodecText::tr("the JPEG decoder could not start");
        return false;
    }
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(h.get(), data, static_cast<unsigned long>(size), &width, &height,
                            &subsamp, &colorspace) != 0) {
        error = CodecText::tr("damaged JPEG data (%1)").arg(ErrorText(h.get()));
        return false;
    }
    // A stream of tables alone passes the header read with no size: there is no picture in it.
    if (width <= 0 || height <= 0) {
        error = CodecText::tr("the file holds no picture data");
        return false;
    }
    info.Width = width;
    info.Height = height;
    info.ColorSpace = colorspace;
    ScanSegments(data, size, info);
    return true;
}

bool Decode(const std::uint8_t* data, std::size_t size, int denominator, TkxBitmap& out,
            QString& error, QString& warning, TkxColourProfile want, cms::DecodedColour* colour)
{
    const JpegLayout layout = ReadLayout(data, size);
    if (!layout.NoImage.isEmpty()) {
        error = layout.NoImage;
        return false;
    }
    JpegInfo info;
    if (!ReadInfo(data, size, info, error))
        return false;
    if (static_cast<long long>(info.Width) * info.Height > MaxImagePixels()) {
        error = TooLargeReason(info.Width, info.Height);
        return false;
    }
    const tjscalingfactor factor{1, denominator};
    const int width = TJSCALED(info.Width, factor);
    const int height = TJSCALED(info.Height, factor);

    Handle h(tjInitDecompress());
    if (!h) {
        error = CodecText::tr("the JPEG decoder could not start");
        return false;
    }
    // Limit the scans of a progressive file: a crafted file with thousands of them would
    // otherwise keep the decoder busy for minutes.
    const int flags = TJFLAG_LIMITSCANS;
    const auto checked = [&](int status) {
        if (status == 0)
            return true;
        if (tjGetErrorCode(h.get()) == TJERR_WARNING) {
            warning = ErrorText(h.get());
            return true;
        }
        error = CodecText::tr("damaged JPEG data (%1)").arg(ErrorText(h.get()));
        return false;
    };

    try {
        // The decoder writes every row, also of a file cut short (it goes on with grey).
        out.SetSizeToOverwrite(width, height);
        auto* bytes = reinterpret_cast<unsigned char*>(out.Bits());
        const std::size_t count = std::size_t(width) * std::size_t(height);
        const cms::ProfileSpace space = cms::SpaceOf(info.Icc);
        cms::DecodedColour ignored;
        cms::DecodedColour& told = colour ? *colour : ignored;
        told = {};
        // A CMYK or grey profile cannot describe RGB pixels: kept, such a picture goes to sRGB.
        const QByteArray converted = cms::ConvertedTarget(want);

        if (info.ColorSpace == TJCS_CMYK || info.ColorSpace == TJCS_YCCK) {
            // CMYK has 4 bytes a pixel too, so it is decoded in place and converted there.
            if (!checked(tjDecompress2(h.get(), data, static_cast<unsigned long>(size), bytes,
                                       width, 0, height, TJPF_CMYK, flags)))
                return false;
            cms::CmykToRgb(space == cms::ProfileSpace::Cmyk ? info.Icc : QByteArray(),
                           info.AdobeInverted, bytes, out.Bits(), count, converted);
            told.Profile = converted;
            told.Converted = true;
            if (want == TkxColourProfile::Keep)
                told.NotKept = cms::ProfileSpace::Cmyk;
            return true;
        }
        if (info.ColorSpace == TJCS_GRAY && space == cms::ProfileSpace::Gray) {
            std::vector<std::uint8_t> gray(count);
            if (!checked(tjDecompress2(h.get(), data, static_cast<unsigned long>(size), gray.data(),
                                       width, 0, height, TJPF_GRAY, flags)))
                return false;
            cms::GrayToRgb(info.Icc, gray.data(), out.Bits(), count, converted);
            told.Profile = converted;
            told.Converted = true;
            if (want == TkxColourProfile::Keep)
                told.NotKept = cms::ProfileSpace::Gray;
            return true;
        }
        if (!checked(tjDecompress2(h.get(), data, static_cast<unsigned long>(size), bytes, width, 0,
                                   height, TJPF_BGRA, flags)))
            return false;
        if (want != TkxColourProfile::Srgb) {
            cms::ToWantedSpace(info.Icc, want, out.Bits(), count, cms::Alpha::Opaque,
                               &told.Profile);
            told.Converted = true; // as far as anyone relying on the file's numbers can tell
        } else if (space == cms::ProfileSpace::Rgb && info.ColorSpace != TJCS_GRAY &&
                   !cms::IsSrgb(info.Icc)) {
            cms::RgbToSrgb(info.Icc, out.Bits(), count);
            told.Converted = true;
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = CodecText::tr("not enough memory for %1 × %2 pixels").arg(width).arg(height);
        return false;
    }
}

int ReductionFor(double scale)
{
    for (int d : {8, 4, 2}) {
        if (1.0 / d >= kReducedDecodeMargin * scale)
            return d;
    }
    return 1;
}

TkxResolution JfifResolution(const std::uint8_t* data, std::size_t size)
{
    JpegInfo info;
    if (LooksLikeJpeg(data, size))
        ScanSegments(data, size, info);
    return info.Resolution;
}

bool Encode(const TkxBitmap& bitmap, int quality, QIODevice& device, QString& error,
            const TkxResolution& resolution, const EncodeOptions& options)
{
    const int subsampling = options.Chroma444 ? TJSAMP_444 : TJSAMP_420;
    const int flags = TJFLAG_NOREALLOC | (options.Progressive ? TJFLAG_PROGRESSIVE : 0);
    Handle h(tjInitCompress());
    if (!h) {
        error = CodecText::tr("the JPEG encoder could not start");
        return false;
    }
    try {
        // A buffer of the worst-case size, of which only the pages the encoder writes are ever
        // touched; TurboJPEG must not swap it for one of its own.
        const unsigned long capacity = tjBufSize(bitmap.Width(), bitmap.Height(), subsampling);
        if (capacity == static_cast<unsigned long>(-1)) {
            error = CodecText::tr("JPEG cannot hold a picture of %1 × %2 pixels")
                        .arg(bitmap.Width())
                        .arg(bitmap.Height());
            return false;
        }
        LargeBuffer buffer(capacity, LargeBuffer::Fill::Uninitialized);
        unsigned char* out = buffer.Data();
        unsigned long size = capacity;
        if (tjCompress2(h.get(), reinterpret_cast<const unsigned char*>(bitmap.Bits()),
                        bitmap.Width(), 0, bitmap.Height(), TJPF_BGRA, &out, &size, subsampling,
                        quality, flags) != 0) {
            error = CodecText::tr("JPEG encoding failed (%1)").arg(ErrorText(h.get()));
            return false;
        }
        // The encoder writes a JFIF header that gives an aspect ratio only; the density asked
        // for goes into it (16-bit values, in the same units).
        const bool jfif =
            size > 18 && out[2] == 0xFF && out[3] == kApp0 && std::memcmp(out + 6, "JFIF", 5) == 0;
        if (resolution.IsSet() && jfif) {
            const auto density = [](double v) {
                return unsigned(std::clamp<long>(std::lround(v), 1, 0xFFFF));
            };
            out[13] = resolution.Units == TkxResolution::PerCentimetre ? 2 : 1;
            const unsigned x = density(resolution.X), y = density(resolution.Y);
            out[14] = std::uint8_t(x >> 8);
            out[15] = std::uint8_t(x & 0xFF);
            out[16] = std::uint8_t(y >> 8);
            out[17] = std::uint8_t(y & 0xFF);
        }
        // A profile goes right after the JFIF header, where readers look for it; the rest of
        // the file follows as the encoder wrote it.
        std::size_t head = 0;
        QByteArray segments;
        if (!options.Profile.isEmpty()) {
            TkxResult<QByteArray> made = ProfileSegments(options.Profile);
            if (!made) {
                error = made.Reason();
                return false;
            }
            segments = std::move(made).Value();
            head = jfif ? 4 + ReadBe16(out + 4) : 2;
        }
        const auto write = [&](const void* bytes, qint64 n) {
            if (device.write(static_cast<const char*>(bytes), n) == n)
                return true;
            error = CodecText::tr("cannot write the picture (%1)").arg(device.errorString());
            return false;
        };
        if (!write(out, qint64(head)) || !write(segments.constData(), segments.size()) ||
            !write(out + head, qint64(size - head)))
            return false;
        return true;
    } catch (const std::bad_alloc&) {
        error = CodecText::tr("not enough memory to encode the picture");
        return false;
    }
}

TkxResult<QByteArray> ProfileSegments(const QByteArray& icc)
{
    static constexpr char kIccTag[] = "ICC_PROFILE"; // with its zero byte: 12 bytes
    constexpr qsizetype kPerSegment = 0xFFFF - 2 - 14;
    const qsizetype count = (icc.size() + kPerSegment - 1) / kPerSegment;
    if (icc.isEmpty() || count > 255)
        return TkxStatus::Failed(
            CodecText::tr("the colour profile (%1 bytes) does not fit in a JPEG file")
                .arg(icc.size()));
    QByteArray segments;
    segments.reserve(icc.size() + count * 18);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray part = icc.mid(i * kPerSegment, kPerSegment);
        const qsizetype length = 2 + 14 + part.size();
        segments += char(0xFF);
        segments += char(kApp2);
        segments += char(length >> 8);
        segments += char(length & 0xFF);
        segments.append(kIccTag, 12);
        segments += char(i + 1);
        segments += char(count);
        segments += part;
    }
    return segments;
}

TkxStatus InsertProfile(QByteArray& jpeg, const QByteArray& icc)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
    const std::size_t size = std::size_t(jpeg.size());
    if (!LooksLikeJpeg(data, size))
        return TkxStatus::Failed(CodecText::tr("the encoded data is not a JPEG"));
    const TkxResult<QByteArray> made = ProfileSegments(icc);
    if (!made)
        return made.Status();
    const QByteArray& segments = made.Value();
    // The segments before the picture data: the leading APP0 and APP1 ones stay first, any
    // profile segments go, everything else stays in its order.
    QByteArray leading, rest;
    bool atStart = true;
    const JpegWalk walk = WalkJpegSegments(data, size, [&](const JpegSegment& segment) {
        if (segment.Standalone)
            return false;
        const QByteArray whole = jpeg.mid(qsizetype(segment.Offset), qsizetype(4 + segment.Size));
        const bool profile = segment.Marker == kApp2 && segment.Size >= 14 &&
                             std::memcmp(data + segment.PayloadOffset(), "ICC_PROFILE", 12) == 0;
        atStart = atStart && (segment.Marker == kApp0 || segment.Marker == kApp1);
        if (atStart)
            leading += whole;
        else if (!profile)
            rest += whole;
        return true;
    });
    jpeg = jpeg.left(2) + leading + segments + rest + jpeg.mid(qsizetype(walk.Offset));
    return TkxStatus::Done();
}

} // namespace stampora::jpeg
