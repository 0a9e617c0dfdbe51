#include "png_io.h"

#include "bitmap.h"
#include "color_manage.h"
#include "filter.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QIODevice>
#include <QImage>
#include <QRgb>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

namespace stampora::png {
namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

// Chunks the codec has no use for. libpng would store each of them (a text chunk may claim up to
// 2 GB); listed here, they are skipped as they are read and never held in memory. What remains
// is the picture's structure and its colour: PLTE, tRNS, iCCP, sRGB, gAMA, cHRM.
constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0eXIf\0sPLT\0tIME\0bKGD\0hIST\0pHYs\0oFFs\0"
                                "pCAL\0sCAL\0sBIT";
// For the size alone, the colour chunks are of no use either.
constexpr png_byte kColourChunks[] = "iCCP\0sRGB\0gAMA\0cHRM";

// Compressed chunks (iCCP) may unpack to more than they take in the file; a profile is rarely
// above a few hundred kilobytes, so this much is allowed whatever the file's size.
constexpr qint64 kChunkFloor = qint64(4) << 20;

// One libpng decoder over a device, and what it said. libpng reports an error by a long jump out
// of its own frames, back to the setjmp of the call in progress (Guarded): nothing between them
// may own anything, so the decoder's state lives here and the callbacks only store into it.
// Runs fn, which calls libpng on png; false when libpng gave up inside it. fn must own nothing
// that needs destroying while it calls libpng.
template <typename Fn> bool GuardedCall(png_structp png, Fn& fn)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    fn();
    return true;
}

// What libpng said when it gave up, kept for the reason a reader or writer gives. libpng's error
// pointer points here; the handler stores and jumps back to the call in progress.
struct LibpngFailure {
    bool NoMemory = false;
    QString Message;

    [[noreturn]] static void OnError(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<LibpngFailure*>(png_get_error_ptr(png));
        if (std::strstr(message, "memory") || std::strstr(message, "Insufficient"))
            self->NoMemory = true;
        try {
            self->Message = QString::fromLatin1(message).trimmed();
        } catch (const std::bad_alloc&) {
            self->NoMemory = true;
        }
        png_longjmp(png, 1);
    }

    // The first few warnings, which say more of a damaged file than the error that ends it.
    QStringList Warnings;
    static void KeepWarning(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<LibpngFailure*>(png_get_error_ptr(png));
        if (self->Warnings.size() < 4) {
            try {
                self->Warnings << QString::fromLatin1(message).trimmed();
            } catch (const std::bad_alloc&) {
            }
        }
    }
};

class Reader {
public:
    explicit Reader(QIODevice& device)
        : FDevice(device)
    {
    }
    ~Reader()
    {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Makes the decoder, bounded by what the device can hold; false when there is no memory.
    bool Create(bool sizeOnly)
    {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FFailure, &LibpngFailure::OnError,
                                     &LibpngFailure::KeepWarning);
        if (!Png)
            return false;
        Info = png_create_info_struct(Png);
        if (!Info)
            return false;
        png_set_read_fn(Png, this, &Reader::OnRead);
        // Our own limit on pixels is checked on the header; libpng's default (a million pixels a
        // side) would refuse honest panoramas.
        png_set_user_limits(Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // No chunk may claim more than the file holds: a length beyond it is refused before
        // anything is allocated for it.
        const qint64 limit = std::clamp<qint64>(FDevice.size(), kChunkFloor, PNG_UINT_31_MAX);
        png_set_chunk_malloc_max(Png, png_alloc_size_t(limit));
        png_set_chunk_cache_max(Png, 64);
        png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, kSkipped,
                                    int(std::count(std::begin(kSkipped), std::end(kSkipped), 0)));
        if (sizeOnly)
            png_set_keep_unknown_chunks(
                Png, PNG_HANDLE_CHUNK_NEVER, kColourChunks,
                int(std::count(std::begin(kColourChunks), std::end(kColourChunks), 0)));
#ifdef PNG_MAXIMUM_INFLATE_WINDOW
        // Some writers set a window smaller than the one they used; accepting it costs a little
        // memory and reads pictures other programs show.
        png_set_option(Png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
        return true;
    }

    template <typename Fn> bool Guarded(Fn fn)
    {
        return GuardedCall(Png, fn);
    }

    // Why libpng gave up, in words.
    QString Reason() const
    {
        if (!FReadError.isEmpty())
            return CodecText::tr("cannot read the file (%1)").arg(FReadError);
        if (FEnded)
            return CodecText::tr("the file is cut short");
        if (FFailure.NoMemory)
            return CodecText::tr("not enough memory to read the file");
        QStringList said = FFailure.Warnings;
        said << FFailure.Message;
        said.removeDuplicates();
        return CodecText::tr("damaged PNG data (%1)").arg(said.join(QLatin1String("; ")));
    }

    // The data ended before libpng had what it asked for.
    bool Ended() const
    {
        return FEnded;
    }

    png_structp Png = nullptr;
    png_infop Info = nullptr;
    // Progress of a decode: the pass (0 … 6) and the rows of it done.
    int Pass = 0;
    int Rows = 0;

private:
    static void OnRead(png_structp png, png_bytep data, size_t length)
    {
        auto* self = static_cast<Reader*>(png_get_io_ptr(png));
        // What libpng said about an earlier chunk does not explain a fault in this one.
        if (png_get_io_state(png) & PNG_IO_CHUNK_HDR)
            self->FFailure.Warnings.clear();
        size_t done = 0;
        qint64 got = 0;
        while (done < length) {
            got = self->FDevice.read(reinterpret_cast<char*>(data + done), qint64(length - done));
            if (got <= 0)
                break;
            done += size_t(got);
        }
        if (done < length) {
            if (got < 0) {
                try {
                    self->FReadError = self->FDevice.errorString();
                } catch (const std::bad_alloc&) {
                    self->FFailure.NoMemory = true;
                }
            } else {
                self->FEnded = true;
            }
            png_error(png, "the file ends early");
        }
    }

    QIODevice& FDevice;
    bool FEnded = false;
    LibpngFailure FFailure;
    QString FReadError;
};

// The embedded profile as the file holds it; empty when there is none.
QByteArray EmbeddedProfile(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
        return QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength));
    return {};
}

// The colour space the file states, in the order the format gives them weight: an embedded
// profile, then the sRGB chunk, then gamma with or without primaries. Invalid when it states
// none (the pixels are taken as sRGB) or none that can be used.
QColorSpace StatedSpace(png_structp png, png_infop info)
{
    if (const QByteArray profile = EmbeddedProfile(png, info); !profile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(profile);
        if (space.isValid())
            return space;
    }
    int intent = -1;
    if (png_get_sRGB(png, info, &intent) && intent >= 0 && intent <= 3)
        return QColorSpace(QColorSpace::SRgb);
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma) && gamma > 0) {
        // The chunk gives the encoding exponent; the space wants the decoding one.
        const float exponent = float(1 / gamma);
        double wx, wy, rx, ry, gx, gy, bx, by;
        if (png_get_cHRM(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by)) {
            const QColorSpace space({wx, wy}, {rx, ry}, {gx, gy}, {bx, by},
                                    QColorSpace::TransferFunction::Gamma, exponent);
            if (space.isValid())
                return space;
        }
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                           exponent);
    }
    return {};
}

// The straight BGRA pixels of out to sRGB (by Qt, as PNG pictures have always been) or to the
// space wanted (by Little CMS, from the embedded profile itself where it has one that Little CMS
// reads, so that a profile Qt cannot read is not lost), then premultiplied where they are not
// opaque.
void Finish(TkxBitmap& out, const QColorSpace& space, bool alpha, TkxColourProfile want,
            const QByteArray& embedded, QByteArray* profile)
{
    const int w = out.Width(), h = out.Height();
    if (want != TkxColourProfile::Srgb) {
        const bool rgb = stampora::cms::SpaceOf(embedded) == stampora::cms::ProfileSpace::Rgb;
        const QByteArray own = rgb ? embedded : space.isValid() ? space.iccProfile() : QByteArray();
        QByteArray converted;
        stampora::cms::ToWantedSpace(own, want, out.Bits(), std::size_t(out.PixelCount()),
                                     stampora::cms::Alpha::Straight, &converted);
        if (profile)
            *profile = converted;
    } else if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        QImage view(reinterpret_cast<uchar*>(out.Bits()), w, h, qsizetype(w) * 4,
                    QImage::Format_ARGB32);
        view.setColorSpace(space);
        view.convertToColorSpace(QColorSpace::SRgb);
        // Qt converts 32-bit pixels where they are; should it ever copy, the copy is taken.
        if (view.constBits() != reinterpret_cast<const uchar*>(out.Bits())) {
            for (int y = 0; y < h; ++y)
                std::memcpy(out.ScanLine(y), view.constScanLine(y), std::size_t(w) * 4);
        }
    }
    if (!alpha)
        return;
    TkxColor* p = out.Bits();
    const std::int64_t n = out.PixelCount();
    for (std::int64_t i = 0; i < n; ++i) {
        if ((p[i] >> 24) != 0xFF)
            p[i] = qPremultiply(p[i]);
    }
}

// One libpng encoder onto a device, and what went wrong. The same long jumps as the Reader's:
// the state lives here, and Guarded runs the calls.
class Writer {
public:
    explicit Writer(QIODevice& device)
        : FDevice(device)
    {
    }
    ~Writer()
    {
        if (Png)
            png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Create()
    {
        Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &FFailure, &LibpngFailure::OnError,
                                      &Writer::OnWarning);
        if (!Png)
            return false;
        Info = png_create_info_struct(Png);
        if (!Info)
            return false;
        png_set_write_fn(Png, this, &Writer::OnWrite, &Writer::OnFlush);
        return true;
    }

    template <typename Fn> bool Guarded(Fn fn) { return GuardedCall(Png, fn); }

    QString Reason() const
    {
        if (!FWriteError.isEmpty())
            return CodecText::tr("cannot write the picture (%1)").arg(FWriteError);
        if (FFailure.NoMemory)
            return CodecText::tr("not enough memory to encode the picture");
        return CodecText::tr("cannot write the picture (%1)").arg(FFailure.Message);
    }

    png_structp Png = nullptr;
    png_infop Info = nullptr;

private:
    static void OnWrite(png_structp png, png_bytep data, size_t length)
    {
        auto* self = static_cast<Writer*>(png_get_io_ptr(png));
        if (self->FDevice.write(reinterpret_cast<const char*>(data), qint64(length)) ==
            qint64(length))
            return;
        try {
            self->FWriteError = self->FDevice.errorString();
        } catch (const std::bad_alloc&) {
            self->FFailure.NoMemory = true;
        }
        png_error(png, "write failed");
    }

    static void OnFlush(png_structp) {}

    // A warning on writing says that libpng left a chunk out (a profile it finds wrong): the
    // picture is whole all the same, and nothing may reach the console.
    static void OnWarning(png_structp, png_const_charp) {}

    QIODevice& FDevice;
    LibpngFailure FFailure;
    QString FWriteError;
};

// A text chunk's keyword and text as libpng takes them; the bytes stay alive in the caller's
// arrays until png_set_text has copied them.
png_text TextChunk(const char* keyword, QByteArray& text, bool international)
{
    png_text chunk{};
    chunk.compression = international ? PNG_ITXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_NONE;
    chunk.key = const_cast<png_charp>(keyword);
    chunk.text = text.data();
    chunk.text_length = international ? 0 : size_t(text.size());
    chunk.itxt_length = international ? size_t(text.size()) : 0;
    chunk.lang = const_cast<png_charp>("");
    chunk.lang_key = const_cast<png_charp>("");
    return chunk;
}

// Pixels per metre, as pHYs counts them.
png_uint_32 PerMetre(const TkxResolution& resolution, double value)
{
    const double perMetre =
        resolution.Units == TkxResolution::PerInch ? value / 0.0254 : value * 100;
    return png_uint_32(std::clamp<double>(std::lround(perMetre), 1, PNG_UINT_31_MAX));
}

} // namespace

bool Encode(const TkxBitmap& bitmap, const TkxPngContents& contents, QIODevice& device,
            QString& reason)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    const bool opaque = bitmap.IsOpaque();
    // libpng reads what it is given as text up to its first zero byte: none may cut a text
    // short. The arrays outlive every call that uses them.
    QByteArray xmp = contents.XmpPacket;
    xmp.removeIf([](char c) { return c == 0; });
    QString commentText = contents.Comment;
    commentText.remove(QChar(0));
    // A comment in Latin-1 is the plain text chunk that every reader shows; anything else needs
    // the international one, in UTF-8.
    const bool latin1 = std::all_of(commentText.cbegin(), commentText.cend(),
                                    [](QChar c) { return c.unicode() < 0x100; });
    QByteArray comment = latin1 ? commentText.toLatin1() : commentText.toUtf8();
    QByteArray icc = contents.IccProfile;
    std::vector<png_text> texts;
    if (!xmp.isEmpty())
        texts.push_back(TextChunk("XML:com.adobe.xmp", xmp, true));
    if (!comment.isEmpty())
        texts.push_back(TextChunk("Comment", comment, !latin1));
    // A transparent picture is written straight, as the format holds it, a row at a time.
    std::vector<TkxColor> straight(opaque ? 0 : std::size_t(width));

    Writer writer(device);
    if (!writer.Create()) {
        reason = CodecText::tr("not enough memory to encode the picture");
        return false;
    }
    png_structp png = writer.Png;
    png_infop info = writer.Info;
    const bool written = writer.Guarded([&] {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        const TkxResolution& resolution = contents.Resolution;
        if (resolution.IsSet())
            png_set_pHYs(png, info, PerMetre(resolution, resolution.X),
                         PerMetre(resolution, resolution.Y), PNG_RESOLUTION_METER);
        if (!icc.isEmpty())
            png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(icc.constData()),
                         png_uint_32(icc.size()));
        if (!contents.ExifTiff.isEmpty())
            png_set_eXIf_1(
                png, info, png_uint_32(contents.ExifTiff.size()),
                reinterpret_cast<png_bytep>(const_cast<char*>(contents.ExifTiff.constData())));
        if (!texts.empty())
            png_set_text(png, info, texts.data(), int(texts.size()));
        png_write_info(png, info);
        // The bitmap's bytes are B, G, R, A: libpng swaps them, and drops the fourth of an opaque
        // picture, as it writes.
        png_set_bgr(png);
        if (opaque)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int y = 0; y < height; ++y) {
            const TkxColor* row = bitmap.ScanLine(y);
            if (!opaque) {
                for (int x = 0; x < width; ++x)
                    straight[std::size_t(x)] = qUnpremultiply(row[x]);
                row = straight.data();
            }
            png_write_row(png, reinterpret_cast<png_const_bytep>(row));
        }
        png_write_end(png, nullptr);
    });
    if (!written) {
        reason = writer.Reason();
        return false;
    }
    return true;
}

bool ReadSize(QIODevice& device, qint64& width, qint64& height, QString& reason)
{
    device.seek(0);
    Reader reader(device);
    if (!reader.Create(true)) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
    if (!reader.Guarded([&reader] { png_read_info(reader.Png, reader.Info); })) {
        reason = reader.Reason();
        return false;
    }
    width = png_get_image_width(reader.Png, reader.Info);
    height = png_get_image_height(reader.Png, reader.Info);
    return true;
}

bool Decode(QIODevice& device, TkxBitmap& out, QString& reason, QString& warning,
            TkxColourProfile want, QByteArray* profile)
{
    device.seek(0);
    Reader reader(device);
    if (!reader.Create(false)) {
        reason = CodecText::tr("not enough memory to read the file");
        return false;
    }
    png_structp png = nullptr;
    png_infop info = nullptr;
    int passes = 1;
    if (!reader.Guarded([&] {
            png = reader.Png;
            info = reader.Info;
            png_read_info(png, info);
        })) {
        reason = reader.Reason();
        return false;
    }
    const qint64 width = png_get_image_width(png, info);
    const qint64 height = png_get_image_height(png, info);
    if (width * height > MaxImagePixels()) {
        reason = TooLargeReason(width, height);
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    const bool alpha =
        (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const QColorSpace space = StatedSpace(png, info);
    const QByteArray embedded =
        want == TkxColourProfile::Srgb ? QByteArray() : EmbeddedProfile(png, info);

    // Every kind of PNG comes out as 8-bit BGRA, the bitmap's byte order: palettes, low bit
    // depths and transparency keys expanded, 16 bits rounded to 8, grey spread to RGB, and an
    // opaque alpha added where the file has none.
    size_t rowBytes = 0;
    if (!reader.Guarded([&] {
            png_set_expand(png);
            png_set_scale_16(png);
            png_set_gray_to_rgb(png);
            png_set_bgr(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
            rowBytes = png_get_rowbytes(png, info);
        })) {
        reason = reader.Reason();
        return false;
    }
    if (rowBytes != size_t(width) * 4) {
        reason = CodecText::tr("damaged PNG data (%1)")
                     .arg(CodecText::tr("its rows cannot be laid out as pixels"));
        return false;
    }

    TkxBitmap decoded;
    try {
        decoded.SetSize(int(width), int(height)); // transparent until a row is decoded
    } catch (const std::bad_alloc&) {
        reason = CodecText::tr("not enough memory for %1 × %2 pixels").arg(width).arg(height);
        return false;
    }
    // An interlaced picture fills in pixels pass by pass; a plain one row by row. What the file
    // holds up to a fault is kept, and the rest stays transparent.
    const bool complete = reader.Guarded([&] {
        for (reader.Pass = 0; reader.Pass < passes; ++reader.Pass) {
            for (reader.Rows = 0; reader.Rows < height; ++reader.Rows)
                png_read_row(png, reinterpret_cast<png_bytep>(decoded.ScanLine(reader.Rows)),
                             nullptr);
        }
    });
    if (!complete) {
        const bool nothing = reader.Pass == 0 && reader.Rows == 0;
        if (nothing) {
            reason = reader.Ended() ? CodecText::tr("the file is cut short, and no part of the "
                                                    "picture could be decoded")
                                    : reader.Reason();
            return false;
        }
        if (interlaced) {
            warning =
                reader.Ended()
                    ? CodecText::tr("the file is cut short; the end of the picture is "
                                    "missing")
                    : CodecText::tr("%1; the picture is decoded in part").arg(reader.Reason());
        } else {
            warning = reader.Ended()
                          ? CodecText::tr("the file is cut short; %1 of %2 rows were decoded")
                                .arg(reader.Rows)
                                .arg(height)
                          : CodecText::tr("%1; %2 of %3 rows were decoded")
                                .arg(reader.Reason())
                                .arg(reader.Rows)
                                .arg(height);
        }
    }
    // Pixels an interlaced pass never reached are transparent in an opaque picture too.
    Finish(decoded, space, alpha || (!complete && interlaced), want, embedded, profile);
    if (!complete && !interlaced) {
        for (int y = reader.Rows; y < height; ++y)
            std::memset(decoded.ScanLine(y), 0, std::size_t(width) * 4);
    }
    out.Swap(decoded);
    return true;
}

} // namespace stampora::png
