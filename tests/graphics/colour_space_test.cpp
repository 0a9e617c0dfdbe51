// Output colour spaces in the codec: the profiles the program makes, pictures decoded into
// Display P3 as Little CMS converts them, pictures kept in their own space, and profiles
// embedded in every format that holds one. The references are independent of the code under
// test: Qt's readers give the pixels as stored, and the test makes its own Display P3 profile.
#include "bitmap.h"
#include "colour_space.h"
#include "filter.h"
#include "image_compare.h"
#include "test_support.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>
#include <vector>

namespace {

// A picture with every hue, some greys and saturated corners, as Qt's writers take it.
QImage Swatches()
{
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, QColor::fromHsv(x * 359 / 95, 255 - y * 3, 255 - y).rgb());
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    return image;
}

QString WriteTagged(const QString& path, const QColorSpace& space, int quality = -1)
{
    QImage image = Swatches();
    image.setColorSpace(space);
    QImageWriter writer(path);
    if (quality >= 0)
        writer.setQuality(quality); // WebP at 100: lossless
    EXPECT_TRUE(writer.write(image)) << path.toStdString();
    return path;
}

// The pixels as the file stores them (Qt's reader converts nothing), with the space it found.
QImage Stored(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

struct LcmsProfile {
    cmsHPROFILE Handle;
    explicit LcmsProfile(cmsHPROFILE handle)
        : Handle(handle)
    {
    }
    ~LcmsProfile()
    {
        if (Handle)
            cmsCloseProfile(Handle);
    }
};

// Display P3 as its definition gives it: the P3 primaries, D65, the sRGB curve.
cmsHPROFILE MakeDisplayP3()
{
    const cmsCIExyY d65{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p3, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// The stored pixels converted by Little CMS from the file's own profile (sRGB without one) into
// Display P3, perceptually, as the codec converts pictures.
QImage IntoDisplayP3(const QImage& stored)
{
    const QByteArray own = stored.colorSpace().isValid() ? stored.colorSpace().iccProfile() : "";
    LcmsProfile from(own.isEmpty() ? cmsCreate_sRGBProfile()
                                   : cmsOpenProfileFromMem(own.constData(), own.size()));
    LcmsProfile to(MakeDisplayP3());
    cmsHTRANSFORM t =
        cmsCreateTransform(from.Handle, TYPE_BGRA_8, to.Handle, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    EXPECT_NE(t, nullptr);
    QImage out = stored.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        cmsDoTransform(t, out.constScanLine(y), out.scanLine(y), cmsUInt32Number(out.width()));
    cmsDeleteTransform(t);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct Source {
    const char* Name;
    QString Path;
};

// Sources with a matrix profile in each format that holds one, and one without any.
std::vector<Source> ProfiledSources(const TempFolder& tmp)
{
    return {
        {"jpeg_adobe_rgb", TestData("adobergb_canon_eos_7d.jpg")},
        {"jpeg_gamma_1_8", TestData("orientation6_icc_generic_rgb.jpg")},
        {"jpeg_without_profile", TestData("no_metadata_hopper.jpg")},
        {"png_adobe_rgb", WriteTagged(tmp.Path("adobe.png"), QColorSpace::AdobeRgb)},
        {"tiff_pro_photo", WriteTagged(tmp.Path("prophoto.tif"), QColorSpace::ProPhotoRgb)},
        {"webp_adobe_rgb", WriteTagged(tmp.Path("adobe.webp"), QColorSpace::AdobeRgb, 100)},
    };
}

TkxLoadOptions Wanting(TkxColourProfile colour)
{
    TkxLoadOptions options;
    options.Colour = colour;
    return options;
}

} // namespace

TEST(ColourProfiles, AreCompactTheSpacesTheyNameAndTheSameInEveryRun)
{
    const struct {
        const char* Name;
        const QByteArray& Profile;
        QColorSpace::NamedColorSpace Space;
    } rows[] = {
        {"sRGB", CompactSrgbProfile(), QColorSpace::SRgb},
        {"Display P3", DisplayP3Profile(), QColorSpace::DisplayP3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_LT(row.Profile.size(), 1024);
        const QColorSpace read = QColorSpace::fromIccProfile(row.Profile);
        EXPECT_EQ(read, QColorSpace(row.Space)); // Qt compares primaries and curves
        EXPECT_EQ(read.description(), QString::fromLatin1(row.Name));
        // Little CMS would stamp the time of making: an output would differ from run to run.
        EXPECT_EQ(row.Profile.mid(24, 12).toHex(), "07e800010001000000000000");
    }
}

TEST(ColourDecode, IntoDisplayP3AsLittleCmsConvertsIt)
{
    TempFolder tmp;
    for (const Source& source : ProfiledSources(tmp)) {
        SCOPED_TRACE(source.Name);
        TkxBitmap bitmap;
        TkxLoaded loaded;
        ASSERT_TRUE(Succeeded(
            bitmap.LoadFromFile(source.Path, Wanting(TkxColourProfile::DisplayP3), &loaded)));
        EXPECT_EQ(loaded.Profile, DisplayP3Profile());
        // The same decoder and the same 8-bit transform: at most one apart.
        EXPECT_TRUE(ImagesMatch(QStringLiteral("p3_") + source.Name, bitmap.Image(),
                                IntoDisplayP3(Stored(source.Path)), {1, 0}));
    }

    // A figure of its own: sRGB's pure red is (234, 51, 35) in Display P3.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(tmp.Path("red.png")));
    TkxBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(tmp.Path("red.png"), Wanting(TkxColourProfile::DisplayP3)));
    QImage expected(4, 4, QImage::Format_ARGB32_Premultiplied);
    expected.fill(qRgb(234, 51, 35));
    EXPECT_TRUE(ImagesMatch("p3_red", bitmap.Image(), expected, {1, 0}));
}

TEST(ColourDecode, KeepLeavesThePixelsAndCarriesTheSourcesProfile)
{
    TempFolder tmp;
    for (const Source& source : ProfiledSources(tmp)) {
        SCOPED_TRACE(source.Name);
        TkxBitmap bitmap;
        TkxLoaded loaded;
        ASSERT_TRUE(
            Succeeded(bitmap.LoadFromFile(source.Path, Wanting(TkxColourProfile::Keep), &loaded)));
        const QImage stored = Stored(source.Path);
        // The profile as the file holds it, byte for byte; none for a picture without one.
        EXPECT_EQ(loaded.Profile,
                  stored.colorSpace().isValid() ? stored.colorSpace().iccProfile() : QByteArray());
        EXPECT_TRUE(ImagesMatch(QStringLiteral("kept_") + source.Name, bitmap.Image(),
                                stored.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    }
}

// Keep cannot keep CMYK (nor a grey profile): RGB pixels cannot be in such a space. The picture
// is converted to sRGB as it always was, without a profile of its own, and the load says so.
TEST(ColourDecode, ACmykPictureKeptGoesToSrgbAndSaysSo)
{
    for (const char* name : {"cmyk_photo_swop_icc.jpg", "cmyk_adobe_ycck.jpg"}) {
        SCOPED_TRACE(name);
        TkxBitmap srgb, kept;
        TkxLoaded loaded;
        ASSERT_TRUE(Succeeded(srgb.LoadFromFile(TestData(name))));
        const TkxStatus status =
            kept.LoadFromFile(TestData(name), Wanting(TkxColourProfile::Keep), &loaded);
        ASSERT_TRUE(Succeeded(status));
        EXPECT_TRUE(loaded.Profile.isEmpty());
        EXPECT_TRUE(status.Warning().contains("CMYK")) << status.Warning().toStdString();
        EXPECT_TRUE(status.Warning().contains("sRGB")) << status.Warning().toStdString();
        EXPECT_TRUE(ImagesMatch(QStringLiteral("kept_") + name, kept.Image(), srgb.Image()));
    }
}

// AVIF (and HEIF) pictures have their profile applied like any other: a phone's Display P3
// picture shown as sRGB numbers would look washed out.
TEST(ColourDecode, AnAvifsProfileIsAppliedLikeAnyOthers)
{
    TkxBitmap p3Red(16, 16);
    p3Red.Clear(0xFFEA3323); // sRGB's pure red, in Display P3
    const TkxResult<QByteArray> encoded = EncodeAvifFile(p3Red, 100, {}, {}, DisplayP3Profile());
    ASSERT_TRUE(encoded) << encoded.Reason().toStdString();
    const QByteArray& avif = encoded.Value();
    TempFolder tmp;
    const QString path = tmp.Path("p3.avif");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(avif);
    file.close();
    const struct {
        const char* Name;
        TkxColourProfile Colour;
        QRgb Expected;
        QByteArray Profile;
    } rows[] = {
        {"srgb", TkxColourProfile::Srgb, qRgb(255, 0, 0), {}},
        {"display_p3", TkxColourProfile::DisplayP3, qRgb(0xEA, 0x33, 0x23), DisplayP3Profile()},
        {"keep", TkxColourProfile::Keep, qRgb(0xEA, 0x33, 0x23), DisplayP3Profile()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxBitmap bitmap;
        TkxLoaded loaded;
        ASSERT_TRUE(Succeeded(bitmap.LoadFromFile(path, Wanting(row.Colour), &loaded)));
        EXPECT_EQ(loaded.Profile, row.Profile);
        QImage expected(16, 16, QImage::Format_ARGB32_Premultiplied);
        expected.fill(row.Expected);
        // The finest quantizer still rounds the samples through YUV: within 3.
        EXPECT_TRUE(
            ImagesMatch(QStringLiteral("avif_") + row.Name, bitmap.Image(), expected, {3, 0}));
    }
}

TEST(ColourEmbed, EveryFormatThatHoldsAProfileCarriesItAndTheOthersRefuseOne)
{
    TkxBitmap bitmap(96, 64);
    {
        QPainter painter(&bitmap.Image());
        painter.drawImage(0, 0, Swatches());
    }
    TkxSaveParams params;
    params.Profile = DisplayP3Profile();
    TempFolder tmp;
    for (const char* format : {"jpg", "png", "tif", "webp", "avif", "bmp", "gif"}) {
        SCOPED_TRACE(format);
        const bool holds = QByteArray("bmp gif").indexOf(format) < 0;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
        const TkxStatus saved =
            codec->SaveToStream(buffer, bitmap, QString::fromLatin1(format), params);
        ASSERT_EQ(saved.Ok(), holds) << saved.Reason().toStdString();
        if (!holds) {
            EXPECT_TRUE(saved.Reason().contains("colour profile"));
            continue;
        }
        const QString path = tmp.Path(QStringLiteral("p3.") + format);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buffer.data());
        file.close();
        // Another program reads it, and so does Qt (which reads no AVIF).
        EXPECT_EQ(ExifToolTags(path).value("ICC_Profile:ProfileDescription"), "Display P3");
        if (QByteArray(format) != "avif") {
            EXPECT_EQ(Stored(path).colorSpace().iccProfile(), DisplayP3Profile());
        }
    }
}

namespace {

// An RGB profile of about 240 KB (curves of 40,000 steps), too large for one JPEG segment.
QByteArray LargeProfile()
{
    constexpr int kSteps = 40000;
    std::vector<cmsUInt16Number> table(kSteps);
    cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kSteps; ++i)
            table[std::size_t(i)] =
                cmsUInt16Number(std::min<qint64>(65535, qint64(i) * 65535 / (kSteps - 1) + c));
        curves[c] = cmsBuildTabulatedToneCurve16(nullptr, kSteps, table.data());
    }
    const cmsCIExyY d65{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE srgb{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    LcmsProfile profile(cmsCreateRGBProfile(&d65, &srgb, curves));
    for (cmsToneCurve* curve : curves)
        cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.Handle, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile.Handle, bytes.data(), &size);
    return bytes;
}

} // namespace

// The batch puts a profile in again after the metadata library has written a file anew: a
// profile given to a file that has one replaces it, and one larger than a JPEG segment is split.
TEST(ColourEmbed, AProfileReplacesTheOneThereAndALargeOneIsSplit)
{
    const QByteArray large = LargeProfile();
    ASSERT_GT(large.size(), 3 * 65519);
    TkxBitmap bitmap(96, 64);
    bitmap.Clear(0xFF336699);
    TkxSaveParams params;
    params.Profile = DisplayP3Profile();
    TempFolder tmp;
    const struct {
        const char* Format;
        const char* Marker; // what names each piece of a profile in the file
        int Pieces;         // for the large profile
    } rows[] = {
        {"jpg", "ICC_PROFILE", 4},
        {"png", "iCCP", 1},
        {"tif", nullptr, 0},
        {"webp", "ICCP", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Format);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(CreateDefaultFilter()->SaveToStream(buffer, bitmap,
                                                        QString::fromLatin1(row.Format), params));
        QByteArray bytes = buffer.data();
        const TkxStatus embedded = EmbedColourProfile(bytes, large);
        ASSERT_TRUE(embedded) << embedded.Reason().toStdString();
        if (row.Marker) {
            EXPECT_EQ(bytes.count(row.Marker), row.Pieces);
        }
        const QString path = tmp.Path(QStringLiteral("large.") + row.Format);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(Stored(path).colorSpace().iccProfile(), large);
        TkxBitmap back;
        ASSERT_TRUE(Succeeded(back.LoadFromFile(path)));
        EXPECT_EQ(back.Width(), 96);
    }

    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    ASSERT_TRUE(CreateDefaultFilter()->SaveToStream(bmp, bitmap, "bmp", QString()));
    QByteArray bytes = bmp.data();
    const TkxStatus embedded = EmbedColourProfile(bytes, large);
    EXPECT_FALSE(embedded);
    EXPECT_FALSE(embedded.Reason().isEmpty());
    EXPECT_EQ(bytes, bmp.data());
}

// An AVIF with a profile says its colour by the profile, which readers take first: its nclx box
// (always written) keeps the matrix and range but leaves primaries and curve unspecified rather
// than claim sRGB's. Without a profile the nclx box says sRGB.
TEST(ColourEmbed, AnAvifWithAProfileLeavesItsColourToIt)
{
    TkxBitmap picture(32, 32);
    picture.Clear(0xFF20A0E0);
    for (const bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile);
        const QByteArray icc = withProfile ? DisplayP3Profile() : QByteArray();
        const TkxResult<QByteArray> encoded = EncodeAvifFile(picture, 60, {}, {}, icc);
        ASSERT_TRUE(encoded) << encoded.Reason().toStdString();
        const QByteArray& avif = encoded.Value();
        const qsizetype at = avif.indexOf(QByteArray("colrnclx"));
        ASSERT_GE(at, 0);
        const auto u16 = [&](qsizetype i) {
            return (int(quint8(avif[at + 8 + i])) << 8) | quint8(avif[at + 9 + i]);
        };
        EXPECT_EQ(u16(0), withProfile ? 2 : 1);  // primaries: unspecified, or BT.709
        EXPECT_EQ(u16(2), withProfile ? 2 : 13); // transfer: unspecified, or sRGB
        EXPECT_EQ(u16(4), 6);                    // BT.601 matrix either way
        const qsizetype prof = avif.indexOf(QByteArray("colrprof"));
        EXPECT_EQ(prof >= 0, withProfile);
        if (withProfile) {
            EXPECT_EQ(avif.mid(prof + 8, icc.size()), icc);
        }
    }
}
