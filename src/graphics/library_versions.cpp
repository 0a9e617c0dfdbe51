#include "library_versions.h"

#include "metadata_library.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <gif_lib.h>
#include <lcms2.h>

#include <avif/avif.h>
#include <jconfig.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace {

#define STAMPORA_STRINGIFY_(x) #x
#define STAMPORA_STRINGIFY(x) STAMPORA_STRINGIFY_(x)

// libtiff reports a banner ("LIBTIFF, Version 4.5.0\nCopyright ..."): the number alone.
QString TiffVersion()
{
    static const QRegularExpression number(QStringLiteral("(\\d+(?:\\.\\d+)+)"));
    const QRegularExpressionMatch match = number.match(QString::fromLatin1(TIFFGetVersion()));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::vector<TkxLibraryVersion> LibraryVersions()
{
    // Little CMS and libwebp report numbers packed into an integer: 2140 is 2.14, 0x010300 is
    // 1.3.0. libjpeg-turbo and giflib do not report theirs at run time: the headers' it is.
    const int lcms = cmsGetEncodedCMMversion();
    const int webp = WebPGetDecoderVersion();
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("libjpeg-turbo"),
         QString::fromLatin1(STAMPORA_STRINGIFY(LIBJPEG_TURBO_VERSION))},
        {QStringLiteral("Exiv2"), MetadataLibraryVersion()},
        {QStringLiteral("giflib"),
         QStringLiteral("%1.%2.%3").arg(GIFLIB_MAJOR).arg(GIFLIB_MINOR).arg(GIFLIB_RELEASE)},
        {QStringLiteral("Little CMS"),
         QStringLiteral("%1.%2").arg(lcms / 1000).arg(lcms / 10 % 100)},
        {QStringLiteral("libpng"), QString::fromLatin1(png_get_libpng_ver(nullptr))},
        {QStringLiteral("libtiff"), TiffVersion()},
        {QStringLiteral("libwebp"), QStringLiteral("%1.%2.%3")
                                        .arg((webp >> 16) & 0xff)
                                        .arg((webp >> 8) & 0xff)
                                        .arg(webp & 0xff)},
        {QStringLiteral("libheif"), QString::fromLatin1(heif_get_version())},
        {QStringLiteral("libavif"), QString::fromLatin1(avifVersion())},
    };
}
