#include "heif_io.h"

#include "bitmap.h"
#include "color_manage.h"
#include "filter.h"

#include <QCoreApplication>

#include <algorithm>
#include <avif/avif.h>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace stampora::heif {

namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

QString NotAPicture(const QString& why)
{
    return QStringLiteral("%1 (%2)").arg(
        CodecText::tr("not a picture, or one that is damaged or of an unknown kind"), why);
}

// The libraries end some of their messages with a line break, which would split the line of the
// report it goes into.
QString NotAPicture(const char* libraryWhy)
{
    return NotAPicture(QString::fromUtf8(libraryWhy).trimmed());
}

struct HeifParts {
    heif_context* Context = nullptr;
    heif_image_handle* Handle = nullptr;
    heif_image* Image = nullptr;
    ~HeifParts()
    {
        if (Image)
            heif_image_release(Image);
        if (Handle)
            heif_image_handle_release(Handle);
        if (Context)
            heif_context_free(Context);
    }
};

// Opens the primary picture's handle; false with the reason.
bool OpenHeif(const QByteArray& data, HeifParts& parts, QString& reason)
{
    parts.Context = heif_context_alloc();
    if (!parts.Context) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
    heif_error error = heif_context_read_from_memory_without_copy(
        parts.Context, data.constData(), std::size_t(data.size()), nullptr);
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(parts.Context, &parts.Handle);
    if (error.code != heif_error_Ok) {
        reason = NotAPicture(error.message);
        return false;
    }
    return true;
}

struct AvifDecoderDeleter {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};
using AvifDecoderPtr = std::unique_ptr<avifDecoder, AvifDecoderDeleter>;

// A decoder parsed over data; null with the reason.
AvifDecoderPtr ParseAvif(const QByteArray& data, QString& reason)
{
    AvifDecoderPtr decoder(avifDecoderCreate());
    if (!decoder) {
        reason = CodecText::tr("not enough memory to read the file");
        return nullptr;
    }
    decoder->maxThreads = 1; // the batch decodes one picture per worker already
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    avifResult result =
        avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(data.constData()),
                               std::size_t(data.size()));
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) {
        reason = NotAPicture(avifResultToString(result));
        return nullptr;
    }
    return decoder;
}

bool CheckSize(long long width, long long height, QString& reason)
{
    if (width <= 0 || height <= 0) {
        reason = NotAPicture(CodecText::tr("no picture size"));
        return false;
    }
    if (width * height > MaxImagePixels()) {
        reason = TooLargeReason(width, height);
        return false;
    }
    return true;
}

// Straight RGBA rows into the bitmap's premultiplied ARGB.
void FromRgba(const uint8_t* rows, int stride, int width, int height, TkxBitmap& out)
{
    out.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows + std::ptrdiff_t(y) * stride;
        TkxColor* q = out.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[3];
            const auto pm = [a](unsigned c) {
                return (c * a + 127) / 255;
            };
            q[x] = (TkxColor(a) << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
        }
    }
}

// The space colour signalling of the nclx kind names: Display P3 (the P3 primaries with the sRGB
// curve, as phones write it), or sRGB (empty) for anything else: BT.709 is sRGB's primaries,
// and the spaces of HDR video are beyond what these pictures are converted from.
QByteArray NclxProfile(int primaries, int transfer)
{
    constexpr int kP3Primaries = 12, kSrgbCurve = 13;
    return primaries == kP3Primaries && transfer == kSrgbCurve ? DisplayP3Profile() : QByteArray();
}

// The colour profile of a HEIF picture: its ICC profile, or what its nclx box says.
QByteArray HeifProfile(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        // A profile is a few kilobytes; the container's own length bounds it anyway.
        if (size == 0 || size > (std::size_t(64) << 20))
            return {};
        QByteArray icc(qsizetype(size), '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return icc;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return {};
    const QByteArray profile =
        NclxProfile(int(nclx->color_primaries), int(nclx->transfer_characteristics));
    heif_nclx_color_profile_free(nclx);
    return profile;
}

} // namespace

QSize ProbeHeifSize(const QByteArray& data)
{
    HeifParts parts;
    QString reason;
    if (!OpenHeif(data, parts, reason))
        return {};
    return {heif_image_handle_get_width(parts.Handle), heif_image_handle_get_height(parts.Handle)};
}

QSize ProbeAvifSize(const QByteArray& data)
{
    QString reason;
    const AvifDecoderPtr decoder = ParseAvif(data, reason);
    if (!decoder)
        return {};
    return {int(decoder->image->width), int(decoder->image->height)};
}

bool DecodeHeif(const QByteArray& data, TkxBitmap& out, QString& reason, TkxColourProfile want,
                QByteArray* profile)
{
    HeifParts parts;
    if (!OpenHeif(data, parts, reason))
        return false;
    if (!CheckSize(heif_image_handle_get_width(parts.Handle),
                   heif_image_handle_get_height(parts.Handle), reason))
        return false;
    const heif_error error = heif_decode_image(parts.Handle, &parts.Image, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok) {
        reason = NotAPicture(error.message);
        return false;
    }
    const int width = heif_image_get_width(parts.Image, heif_channel_interleaved);
    const int height = heif_image_get_height(parts.Image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* rows =
        heif_image_get_plane_readonly(parts.Image, heif_channel_interleaved, &stride);
    if (!rows || !CheckSize(width, height, reason)) {
        if (reason.isEmpty())
            reason = NotAPicture(CodecText::tr("no picture data"));
        return false;
    }
    try {
        FromRgba(rows, stride, width, height, out);
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
    QByteArray space;
    stampora::cms::ToWantedSpace(HeifProfile(parts.Handle), want, out.Bits(),
                                 std::size_t(out.PixelCount()), stampora::cms::Alpha::Premultiplied,
                                 &space);
    if (profile)
        *profile = space;
    return true;
}

bool DecodeAvif(const QByteArray& data, TkxBitmap& out, QString& reason, TkxColourProfile want,
                QByteArray* profile)
{
    const AvifDecoderPtr decoder = ParseAvif(data, reason);
    if (!decoder)
        return false;
    if (!CheckSize(decoder->image->width, decoder->image->height, reason))
        return false;
    const avifResult result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK) {
        reason = NotAPicture(avifResultToString(result));
        return false;
    }
    const avifImage* image = decoder->image;
    try {
        out.SetSize(int(image->width), int(image->height));
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
    // Straight into the bitmap: BGRA bytes are ARGB32 words on this little-endian machine.
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_TRUE;
    rgb.pixels = reinterpret_cast<uint8_t*>(out.Bits());
    rgb.rowBytes = image->width * 4;
    const avifResult converted = avifImageYUVToRGB(image, &rgb);
    if (converted != AVIF_RESULT_OK) {
        reason = NotAPicture(avifResultToString(converted));
        return false;
    }
    const QByteArray own =
        image->icc.size > 0
            ? QByteArray(reinterpret_cast<const char*>(image->icc.data), qsizetype(image->icc.size))
            : NclxProfile(int(image->colorPrimaries), int(image->transferCharacteristics));
    QByteArray space;
    stampora::cms::ToWantedSpace(own, want, out.Bits(), std::size_t(out.PixelCount()),
                                 stampora::cms::Alpha::Premultiplied, &space);
    if (profile)
        *profile = space;
    return true;
}

bool EncodeAvif(const TkxBitmap& bitmap, int quality, const QByteArray& exif, const QByteArray& xmp,
                QByteArray& out, QString& reason, const QByteArray& icc)
{
    quality = std::clamp(quality < 0 ? 60 : quality, 0, 100);
    const auto format = quality >= 100 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420;
    std::unique_ptr<avifImage, void (*)(avifImage*)> image(
        avifImageCreate(uint32_t(bitmap.Width()), uint32_t(bitmap.Height()), 8, format),
        &avifImageDestroy);
    std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(),
                                                                 &avifEncoderDestroy);
    if (!image || !encoder) {
        reason = CodecText::tr("not enough memory to encode the picture");
        return false;
    }
    // Pixels without a profile are sRGB, and the file says so: left unspecified, every decoder
    // guesses, and not all guess alike. Pixels with a profile are what the profile says, which
    // decoders take before the nclx box: its primaries and curve stay unspecified rather than
    // contradict it. The matrix is the one the conversion below applies (BT.601 is libavif's
    // for an image that names none), over the full range of the samples.
    if (icc.isEmpty()) {
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    }
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    image->yuvRange = AVIF_RANGE_FULL;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_TRUE;
    rgb.pixels = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(bitmap.Bits()));
    rgb.rowBytes = uint32_t(bitmap.Width()) * 4;
    bool opaque = true;
    for (qsizetype i = 0; i < bitmap.PixelCount() && opaque; ++i)
        opaque = (bitmap.Bits()[i] >> 24) == 0xFF;
    if (opaque)
        rgb.ignoreAlpha = AVIF_TRUE; // no alpha plane for an opaque picture
    avifResult result = avifImageRGBToYUV(image.get(), &rgb);
    if (result == AVIF_RESULT_OK && !exif.isEmpty())
        avifImageSetMetadataExif(image.get(), reinterpret_cast<const uint8_t*>(exif.constData()),
                                 std::size_t(exif.size()));
    // With a profile the encoder writes it beside the nclx box it always writes.
    if (result == AVIF_RESULT_OK && !icc.isEmpty())
        avifImageSetProfileICC(image.get(), reinterpret_cast<const uint8_t*>(icc.constData()),
                               std::size_t(icc.size()));
    if (result == AVIF_RESULT_OK && !xmp.isEmpty())
        avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(xmp.constData()),
                                std::size_t(xmp.size()));
    // Quality 100 is the finest quantizer (0), quality 0 the coarsest (63).
    const int quantizer =
        int(std::lround((100 - quality) * double(AVIF_QUANTIZER_WORST_QUALITY) / 100.0));
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
    encoder->speed = 8; // a batch's pace: within a few percent of the slower settings' size
    encoder->maxThreads = 1;
    avifRWData output = AVIF_DATA_EMPTY;
    if (result == AVIF_RESULT_OK)
        result = avifEncoderWrite(encoder.get(), image.get(), &output);
    if (result != AVIF_RESULT_OK) {
        avifRWDataFree(&output);
        reason = CodecText::tr("cannot encode AVIF (%1)")
                     .arg(QString::fromUtf8(avifResultToString(result)));
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(output.data), qsizetype(output.size));
    avifRWDataFree(&output);
    return true;
}

} // namespace stampora::heif
