// Embedding an ICC profile into an encoded file (colour_space.h). Each format keeps its
// profile its own way; each is written here through the library that knows the format where
// there is one (libtiff, libwebp's mux) and by hand where the structure is a list of chunks.
#include "colour_space.h"
#include "jpeg_io.h"
#include "picture_kind.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <webp/mux.h>
#include <zlib.h>

namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

std::uint32_t Be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) |
           u[3];
}

void AppendBe32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xFF);
}

// PNG: an iCCP chunk right after the header, where the format wants it (before PLTE and IDAT);
// an iCCP or sRGB chunk the file had goes, as a file may state only one of them.
bool EmbedInPng(QByteArray& png, const QByteArray& icc, QString* error)
{
    constexpr qsizetype kSignature = 8;
    if (png.size() < kSignature + 12 + 13 || png.mid(12, 4) != "IHDR") {
        *error = CodecText::tr("the encoded data is not a PNG");
        return false;
    }
    uLongf packedSize = compressBound(uLong(icc.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(icc.constData()), uLong(icc.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        *error = CodecText::tr("not enough memory to encode the picture");
        return false;
    }
    packed.truncate(qsizetype(packedSize));
    // The profile's name (Latin-1, 1 to 79 bytes), a zero, compression method 0, the data.
    QByteArray body = QByteArrayLiteral("ICC profile");
    body += '\0';
    body += '\0';
    body += packed;
    QByteArray chunk;
    AppendBe32(chunk, std::uint32_t(body.size()));
    chunk += "iCCP";
    chunk += body;
    AppendBe32(chunk, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4),
                                          uInt(chunk.size() - 4))));

    constexpr qsizetype kHeader = kSignature + 12 + 13; // the signature and IHDR
    QByteArray result = png.left(kHeader);
    result += chunk;
    qsizetype at = kHeader;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = Be32(png.constData() + at);
        if (length > std::uint32_t(png.size() - at - 12)) {
            *error = CodecText::tr("the encoded data is not a PNG");
            return false;
        }
        const QByteArray type = png.mid(at + 4, 4);
        if (type != "iCCP" && type != "sRGB")
            result += png.mid(at, qsizetype(12 + length));
        at += qsizetype(12 + length);
    }
    png = result;
    return true;
}

// TIFF: libtiff opens the file in memory for update and writes its first directory anew, with
// the profile in it, at the end of the file; the picture data stays where it is.
class MemoryTiff {
public:
    explicit MemoryTiff(QByteArray& bytes)
        : FBytes(bytes)
    {
    }

    bool SetProfile(const QByteArray& icc, QString* error)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) {
            *error = CodecText::tr("not enough memory to encode the picture");
            return false;
        }
        TIFFOpenOptionsSetErrorHandlerExtR(options, &MemoryTiff::OnError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &MemoryTiff::OnWarning, this);
        TIFF* tiff = TIFFClientOpenExt("output", "r+m", this, &Read, &Write, &Seek, &Close, &Size,
                                       nullptr, nullptr, options);
        TIFFOpenOptionsFree(options);
        bool done = tiff && TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()),
                                         icc.constData()) == 1;
        done = done && TIFFRewriteDirectory(tiff) == 1;
        if (tiff)
            TIFFClose(tiff);
        if (!done || !FError.isEmpty()) {
            *error = CodecText::tr("cannot write the colour profile into the TIFF file (%1)")
                         .arg(FError.isEmpty() ? QStringLiteral("libtiff") : FError);
            return false;
        }
        return true;
    }

private:
    static MemoryTiff& Of(thandle_t handle) { return *static_cast<MemoryTiff*>(handle); }

    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size)
    {
        MemoryTiff& self = Of(handle);
        const qint64 n =
            std::max<qint64>(0, std::min<qint64>(size, self.FBytes.size() - self.FPos));
        std::memcpy(buffer, self.FBytes.constData() + self.FPos, std::size_t(n));
        self.FPos += n;
        return tmsize_t(n);
    }

    static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size)
    {
        MemoryTiff& self = Of(handle);
        if (self.FPos + size > self.FBytes.size())
            self.FBytes.resize(qsizetype(self.FPos + size));
        std::memcpy(self.FBytes.data() + self.FPos, buffer, std::size_t(size));
        self.FPos += size;
        return size;
    }

    static toff_t Seek(thandle_t handle, toff_t offset, int whence)
    {
        MemoryTiff& self = Of(handle);
        qint64 base = 0;
        if (whence == SEEK_CUR)
            base = self.FPos;
        else if (whence == SEEK_END)
            base = self.FBytes.size();
        self.FPos = base + qint64(offset);
        return toff_t(self.FPos);
    }

    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return toff_t(Of(handle).FBytes.size()); }

    static int OnError(TIFF*, void* user, const char*, const char* format, va_list args)
    {
        char message[512];
        std::vsnprintf(message, sizeof message, format, args);
        static_cast<MemoryTiff*>(user)->FError = QString::fromLocal8Bit(message).trimmed();
        return 1;
    }
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    QByteArray& FBytes;
    qint64 FPos = 0;
    QString FError;
};

// WebP: libwebp's mux sets the ICCP chunk (and turns a simple file into the extended form that
// may hold one).
bool EmbedInWebp(QByteArray& webp, const QByteArray& icc, QString* error)
{
    const WebPData input{reinterpret_cast<const uint8_t*>(webp.constData()),
                         std::size_t(webp.size())};
    std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxCreate(&input, 0), &WebPMuxDelete);
    WebPMuxError status = mux ? WEBP_MUX_OK : WEBP_MUX_BAD_DATA;
    const WebPData profile{reinterpret_cast<const uint8_t*>(icc.constData()),
                           std::size_t(icc.size())};
    if (status == WEBP_MUX_OK)
        status = WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0);
    WebPData output;
    WebPDataInit(&output);
    if (status == WEBP_MUX_OK)
        status = WebPMuxAssemble(mux.get(), &output);
    if (status != WEBP_MUX_OK) {
        WebPDataClear(&output);
        *error = CodecText::tr("cannot write the colour profile into the WebP file (mux error %1)")
                     .arg(int(status));
        return false;
    }
    webp = QByteArray(reinterpret_cast<const char*>(output.bytes), qsizetype(output.size));
    WebPDataClear(&output);
    return true;
}

} // namespace

TkxStatus EmbedColourProfile(QByteArray& file, const QByteArray& icc)
{
    QString reason;
    bool done = false;
    if (icc.isEmpty()) {
        reason = CodecText::tr("no colour profile to embed");
    } else {
        switch (stampora::KindOf(file.left(16))) {
        case stampora::PictureKind::Jpeg: {
            const TkxStatus inserted = stampora::jpeg::InsertProfile(file, icc);
            done = inserted.Ok();
            reason = inserted.Reason();
            break;
        }
        case stampora::PictureKind::Png:
            done = EmbedInPng(file, icc, &reason);
            break;
        case stampora::PictureKind::Tiff: {
            QByteArray updated = file;
            done = MemoryTiff(updated).SetProfile(icc, &reason);
            if (done)
                file = updated;
            break;
        }
        case stampora::PictureKind::Webp:
            done = EmbedInWebp(file, icc, &reason);
            break;
        default:
            reason = CodecText::tr("this format holds no colour profile");
            break;
        }
    }
    return done ? TkxStatus::Done() : TkxStatus::Failed(reason);
}
