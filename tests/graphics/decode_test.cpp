// Decoding picture files: every format of the fixtures against its ground truth, turning,
// thumbnails, and every kind of bad input.
#include "bitmap.h"
#include "filter.h"
#include "image_compare.h"
#include "test_support.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <array>

namespace {

// The entry's angle for an EXIF orientation: the turn that shows the picture upright.
int AngleFor(const QString& orientation)
{
    // Only EXIF orientations 6, 3 and 8 are pure turns. Every other value, including the mirrored
    // ones and an empty or missing tag, gives 0, so such fixtures are loaded unturned.
    if (orientation == u"6")
        return 90;
    if (orientation == u"3")
        return 180;
    if (orientation == u"8")
        return 270;
    return 0;
}

QByteArray ReadFixture(const QString& name)
{
    // This throws rather than using ASSERT, because ASSERT_* can only return from a void function;
    // gtest reports the uncaught exception as a failure of the test.
    QFile f(TestData(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These ASSERTs return only from WriteFile, so the caller runs on after a failed write.
    // Comparing the count written with the size catches a short write.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A landscape picture with distinct corners, so that a wrong turn or mirror shows.
QImage Corners(int w, int h)
{
    // Top-left is red, top-right green, bottom-left blue, and bottom-right stays white from the
    // fill. The w - w / 2 and h - h / 2 sizes cover odd sizes: a width of 101 splits into 50 and
    // 51.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    return img;
}

} // namespace

// Every decodable fixture, turned as its EXIF orientation says, must look like the correctly
// displayed picture: this covers JPEG (baseline, progressive, grey, CMYK with and without a
// profile), embedded Adobe RGB and gamma 1.8 profiles, PNG gamma and palettes, GIF, TIFF, BMP
// and ICO.
class DecodeGroundTruth : public ::testing::TestWithParam<const char*> {};

TEST_P(DecodeGroundTruth, MatchesTheDisplayedPicture)
{
    const QString file = QString::fromLatin1(GetParam());
    // The ground truth gives the orientation to turn by and the size after that turn. A 3x3 grid
    // of display colours is matched within 12.
    const auto truth = GroundTruth(file);
    TkxBitmap bitmap;
    ASSERT_TRUE(
        Succeeded(bitmap.LoadFromFile(TestData(file), float(AngleFor(truth["orientation"])))));
    EXPECT_EQ(bitmap.Width(), truth["display_width"].toInt());
    EXPECT_EQ(bitmap.Height(), truth["display_height"].toInt());
    EXPECT_TRUE(GridMatches(file, bitmap.Image(), truth["grid3x3_display_srgb"], 12));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DecodeGroundTruth,
    ::testing::Values("orientation_0.jpg", "orientation_1.jpg", "orientation_3.jpg",
                      "orientation_6.jpg", "orientation_8.jpg", "orientation6_icc_generic_rgb.jpg",
                      "orientation6_samsung_galaxy_s.jpg", "iptc_fujifilm_s1pro.jpg",
                      "adobergb_canon_eos_7d.jpg", "cmyk_adobe_ycck.jpg", "cmyk_photo_swop_icc.jpg",
                      "cmyk_reference_rgb.jpg", "gif_hopper.gif", "tiff_hopper.tif",
                      "ico_pillow_multi.ico", "bmp_hopper_24bit.bmp", "png_rgba_toucan.png",
                      "png_palette_toucan.png", "no_metadata_hopper.jpg", "grayscale_hopper.jpg",
                      "progressive_cat.jpg", "gps_sony_dsc-hx5v.jpg",
                      "camera_canon_digital_ixus.jpg", "camera_nikon_e950.jpg"),
    [](const auto& row) {
        // Test names may hold only letters, digits and underscores, so "gps_sony_dsc-hx5v.jpg"
        // becomes "gps_sony_dsc_hx5v_jpg". The cast to unsigned char keeps std::isalnum defined
        // for bytes above 127.
        std::string name = row.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DecodeColour, ProfilesAreAppliedNotIgnored)
{
    // Matching the managed grid within 12 could still pass an unmanaged decode where the two
    // grids are close; these pictures differ enough that only the managed one is near.
    for (const char* name : {"adobergb_canon_eos_7d.jpg", "cmyk_photo_swop_icc.jpg"}) {
        const auto truth = GroundTruth(QString::fromLatin1(name));
        TkxBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromFile(TestData(QString::fromLatin1(name))));
        // Tolerance 6 on both checks: the decode must be near the managed grid and must not be
        // near the unmanaged one.
        EXPECT_TRUE(GridMatches(name, bitmap.Image(), truth["grid3x3_display_srgb"], 6));
        EXPECT_FALSE(GridMatches(name, bitmap.Image(), truth["grid3x3_no_cm"], 6));
    }
}

// Angle is what LoadFromFile gets; QtDegrees is the same turn reduced to 0 to 359 for
// QTransform::rotate.
struct TurnCase {
    const char* Name;
    float Angle;
    int QtDegrees; // the same turn by QTransform (clockwise on screen)
};

class DecodeTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(DecodeTurn, QuarterTurnsCopyPixelsExactly)
{
    TempFolder tmp;
    const QImage source = Corners(30, 20);
    // PNG is lossless, so the loaded pixels are exactly the source's and a quarter turn has to
    // match with no tolerance given.
    ASSERT_TRUE(source.save(tmp.Path("corners.png")));
    TkxBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(tmp.Path("corners.png"), GetParam().Angle));
    const QImage expected = source.transformed(QTransform().rotate(GetParam().QtDegrees));
    EXPECT_TRUE(ImagesMatch(QString::fromLatin1(GetParam().Name), bitmap.Image(), expected));
}

// The rows show the angle taken modulo 360, with negatives wrapped: 450 acts as 90, -90 as 270,
// 360 as 0 and -180 as 180.
INSTANTIATE_TEST_SUITE_P(Angles, DecodeTurn,
                         ::testing::Values(TurnCase{"none", 0, 0}, TurnCase{"cw90", 90, 90},
                                           TurnCase{"half", 180, 180}, TurnCase{"cw270", 270, 270},
                                           TurnCase{"full_turn_plus_90", 450, 90},
                                           TurnCase{"ccw90_is_270", -90, 270},
                                           TurnCase{"full_turn", 360, 0},
                                           TurnCase{"minus_half", -180, 180}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(DecodeTurn, OtherAnglesResampleIntoTheBoundsOfTheTurnedCorners)
{
    TempFolder tmp;
    QImage source(300, 200, QImage::Format_RGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(tmp.Path("red.png")));
    TkxBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(tmp.Path("red.png"), 45));
    // At 45 degrees, 300x200 turns into bounds of (300 + 200) x cos 45, about 353.55 on each side,
    // expected as 353. The new corners lie outside the turned picture and are 0 (transparent); the
    // centre at 176,176 is opaque red.
    EXPECT_EQ(bitmap.Width(), 353);
    EXPECT_EQ(bitmap.Height(), 353);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 0u); // outside the turned picture
    EXPECT_EQ(bitmap.ScanLine(352)[352], 0u);
    EXPECT_EQ(bitmap.ScanLine(176)[176], 0xFFFF0000u); // the middle is the picture
}

TEST(DecodeFailure, BadInputFailsWithAReasonAndLeavesTheBitmapAlone)
{
    TempFolder tmp;
    WriteFile(tmp.Path("empty.png"), {});
    QByteArray cut = ReadFixture("no_metadata_hopper.jpg").left(300); // inside the headers
    WriteFile(tmp.Path("headers_only.jpg"), cut);

    struct Case {
        QString Path;
        const char* Reason;
    };
    // The four inputs fail at different stages: content that is no picture, a zero-byte file, a
    // JPEG cut inside its headers, and a path that does not exist. Each reason must name the file
    // and the cause.
    const Case cases[] = {
        {TestData("not_an_image.jpg"), "not a picture"},
        {tmp.Path("empty.png"), "empty"},
        {tmp.Path("headers_only.jpg"), "no picture data"},
        {tmp.Path("missing.jpg"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Pixel 5 is the last of a 3x2 bitmap. Together with the OnChange counter, this shows that
        // a failed load neither replaces the pixels nor reports a change.
        TkxBitmap bitmap(3, 2);
        bitmap.Clear(0xFF112233);
        int changes = 0;
        bitmap.OnChange = [&](TkxBitmap*) {
            ++changes;
        };
        const TkxStatus loaded = bitmap.LoadFromFile(c.Path, 0);
        EXPECT_FALSE(loaded) << c.Path.toStdString();
        const QString& error = loaded.Reason();
        EXPECT_TRUE(error.contains(QFileInfo(c.Path).fileName())) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.Reason))) << error.toStdString();
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Bits()[5], 0xFF112233u);
        EXPECT_EQ(changes, 0);
    }
}

TEST(DecodeFailure, ATruncatedJpegDecodesPartlyWithAWarning)
{
    TkxBitmap bitmap;
    const TkxStatus loaded = bitmap.LoadFromFile(TestData("truncated_noise.jpg"), 0);
    // A JPEG that ends early still counts as loaded, at its full width of 100. The damage is
    // reported only as a warning.
    ASSERT_TRUE(Succeeded(loaded));
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_TRUE(loaded.Warning().contains(QLatin1String("damaged")))
        << loaded.Warning().toStdString();
}

TEST(DecodeFailure, HeadersClaimingMoreThanAGigapixelAreRefusedBeforeAllocating)
{
    TempFolder tmp;
    // A real JPEG whose frame header is patched to 65000 x 65000 (4.2 gigapixels).
    QByteArray jpeg = ReadFixture("no_metadata_hopper.jpg");
    // 0xFF 0xC0 is the baseline frame marker. After the marker come a two-byte length and a
    // one-byte precision, so the height is at offset 5 and the width at offset 7, each two bytes,
    // big-endian.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) {
        jpeg[sof + i] = char(0xFD);
        jpeg[sof + i + 1] = char(0xE8);
    }
    WriteFile(tmp.Path("bomb.jpg"), jpeg);

    // A PNG header claiming 50000 x 50000 (2.5 gigapixels), with a valid checksum.
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::black);
    QBuffer pngBuffer;
    pngBuffer.open(QIODevice::WriteOnly);
    small.save(&pngBuffer, "png");
    QByteArray png = pngBuffer.data();
    // In a PNG, the 8-byte signature is followed by IHDR's length at 8, its type at 12, the width
    // at 16 and the height at 20. IHDR data is 13 bytes, so the CRC over type and data (17 bytes
    // from 12) sits at 29.
    const char big[4] = {0, 0, char(0xC3), 0x50};
    png.replace(16, 4, big, 4);
    png.replace(20, 4, big, 4);
    const quint32 crc = PngCrc(png.mid(12, 17)); // chunk type and data of IHDR
    // The CRC is stored big-endian, so the highest byte goes first.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    WriteFile(tmp.Path("bomb.png"), png);

    for (const QString name : {"bomb.jpg", "bomb.png"}) {
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(tmp.Path(name), 0);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(loaded.Reason().contains(QLatin1String("too large")))
            << loaded.Reason().toStdString();
        const auto codec = CreateDefaultFilter();
        // Reading only the size must refuse the same headers; ValueOr({}) yields the default point
        // when the result is a failure, so either way 0,0 is required.
        EXPECT_EQ(codec->GetImageSize(tmp.Path(name)).ValueOr({}), (TkxPoint{0, 0}));
    }
}

TEST(DecodeSize, ReadsTheStoredSizeFromTheHeader)
{
    const auto codec = CreateDefaultFilter();
    for (const char* name :
         {"orientation_6.jpg", "camera_nikon_e950.jpg", "gps_sony_dsc-hx5v.jpg",
          "cmyk_photo_swop_icc.jpg", "png_palette_toucan.png", "gif_hopper.gif", "tiff_hopper.tif",
          "bmp_hopper_24bit.bmp", "ico_pillow_multi.ico", "truncated_noise.jpg"}) {
        const auto truth = GroundTruth(QString::fromLatin1(name));
        // The size before any turn, from the frame header (never the EXIF size tags, which
        // some of these files carry from before they were downsized).
        EXPECT_EQ(codec->GetImageSize(TestData(QString::fromLatin1(name))).ValueOr({}),
                  (TkxPoint{truth["width"].toFloat(), truth["height"].toFloat()}))
            << name;
    }
    // A file that is no picture gives a zero size with a reason. A missing file is only required
    // to give the zero size.
    const TkxResult<TkxPoint> notAPicture = codec->GetImageSize(TestData("not_an_image.jpg"));
    EXPECT_EQ(notAPicture.ValueOr({}), (TkxPoint{0, 0}));
    EXPECT_FALSE(notAPicture.Reason().isEmpty());
    EXPECT_EQ(codec->GetImageSize(TestData("no_such_file.jpg")).ValueOr({}), (TkxPoint{0, 0}));
}

TEST(DecodeStream, DecodesFromTheCurrentPositionToTheEnd)
{
    QByteArray bytes("junk before the picture");
    const qsizetype offset = bytes.size();
    bytes += ReadFixture("png_rgba_toucan.png");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(offset);
    // Starting from Done means a false junkStatus can only have been set by CreateFromStream.
    TkxStatus status = TkxStatus::Done();
    // The seek skips the junk prefix: decoding starts at the stream's current position, not at its
    // start.
    const auto bitmap = TkxBitmap::CreateFromStream(buffer, &status);
    ASSERT_TRUE(bitmap) << status.Reason().toStdString();
    EXPECT_EQ(bitmap->Width(), 162);

    QBuffer junk;
    junk.setData("not a picture");
    junk.open(QIODevice::ReadOnly);
    TkxStatus junkStatus = TkxStatus::Done();
    EXPECT_EQ(TkxBitmap::CreateFromStream(junk, &junkStatus), nullptr);
    EXPECT_FALSE(junkStatus);
    EXPECT_FALSE(junkStatus.Reason().isEmpty());
}

TEST(DecodeDepth, SixteenBitPngMatchesItsEightBitForm)
{
    TempFolder tmp;
    // The samples stay within 16 bits: x * 1000 reaches 63000 and y * 2000 reaches 62000. The
    // varying alpha also exercises premultiplying; {1, 1} allows for rounding 16 bits down to 8.
    QImage deep(64, 32, QImage::Format_RGBA64);
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 0; x < deep.width(); ++x)
            deep.setPixelColor(x, y,
                               QColor::fromRgba64(quint16(x * 1000), quint16(y * 2000), 40000,
                                                  quint16(65535 - x * 500)));
    ASSERT_TRUE(deep.save(tmp.Path("deep.png")));
    TkxBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(tmp.Path("deep.png")));
    EXPECT_TRUE(ImagesMatch("deep_png", bitmap.Image(),
                            deep.convertToFormat(QImage::Format_ARGB32_Premultiplied), {1, 1}));
}

// Thumbnails: never larger than the picture, at the fitted size, from the embedded thumbnail
// when asked and present.
TEST(DecodeThumbnail, FitsTheBoxAndNeverEnlarges)
{
    TempFolder tmp;
    ASSERT_TRUE(Corners(100, 50).save(tmp.Path("small.png")));
    ASSERT_TRUE(Corners(4000, 3000).save(tmp.Path("large.jpg"), "jpeg", 80));
    ASSERT_TRUE(Corners(4000, 3000).save(tmp.Path("large.png")));

    struct Case {
        QString File;
        bool UseEmbedded;
        float FitW, FitH;
        QSize Expected;
    };
    // Fitting keeps the aspect ratio and never enlarges. 4000x3000 in a 100x100 box gives 100x75,
    // 160x120 fits exactly, and the 100x50 picture stays 100x50 in a 200x200 box.
    const Case cases[] = {
        {tmp.Path("small.png"), false, 200, 200, {100, 50}},
        {tmp.Path("large.jpg"), false, 160, 120, {160, 120}},
        {tmp.Path("large.jpg"), false, 100, 100, {100, 75}},
        {tmp.Path("large.png"), false, 160, 160, {160, 120}},
        {tmp.Path("large.jpg"), true, 160, 120, {160, 120}}, // no thumbnail: a reduced copy
        {TestData("no_metadata_hopper.jpg"), true, 64, 64, {64, 64}},
    };
    for (const Case& c : cases) {
        TkxBitmap bitmap;
        ASSERT_TRUE(Succeeded(bitmap.LoadThumbnailFromFile(c.File, c.UseEmbedded, c.FitW, c.FitH)));
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.Expected) << c.File.toStdString();
        // A reduced decode looks like the picture.
        const QImage expected = Corners(c.Expected.width(), c.Expected.height());
        // Only the generated Corners files have a known layout to compare against. Grid3x3 joined
        // by spaces gives the same text form as the ground-truth grids.
        if (c.File.startsWith(tmp.Root())) {
            EXPECT_TRUE(GridMatches("thumb", bitmap.Image(), Grid3x3(expected).join(u' '), 8));
        }
    }
}

TEST(DecodeThumbnail, UsesTheEmbeddedThumbnailWhenAsked)
{
    // The camera's 160 x 120 thumbnail, scaled to the fitted size, looks like the picture.
    const QString file = TestData("camera_canon_digital_ixus.jpg");
    const auto truth = GroundTruth("camera_canon_digital_ixus.jpg");
    TkxBitmap bitmap;
    // A 4:3 thumbnail fitted into 80x80 becomes 80x60. The looser tolerance of 24 allows for the
    // camera's own small thumbnail.
    ASSERT_TRUE(bitmap.LoadThumbnailFromFile(file, true, 80, 80));
    EXPECT_EQ(bitmap.Width(), 80);
    EXPECT_EQ(bitmap.Height(), 60);
    EXPECT_TRUE(GridMatches("embedded_thumb", bitmap.Image(), truth["grid3x3_display_srgb"], 24));

    const TkxStatus failed =
        bitmap.LoadThumbnailFromFile(TestData("not_an_image.jpg"), true, 80, 80);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.Reason().contains(QLatin1String("not_an_image.jpg")));
}

// Every kind of PNG the format allows comes out as premultiplied sRGB, the colour chunks applied
// in the order the format gives them weight. Files made by hand: no writer at hand makes most of
// these kinds. Each row: four pixels, and what they must become.
TEST(DecodePng, EveryKindComesOutAsPremultipliedSrgb)
{
    // Each value becomes two big-endian bytes, PNG's order for 16-bit samples and for tRNS values.
    const auto be16 = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out += QByteArray(1, char(v >> 8)) + char(v & 0xFF);
        return out;
    };
    // Each value is truncated to one byte, for 8-bit samples, packed rows and palette entries.
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out += char(v);
        return out;
    };
    // What Qt makes of a pixel in a space: the reference for the colour chunks.
    const auto toSrgb = [](QRgb pixel, const QColorSpace& space) {
        // A 1x1 image tagged with the space and converted by Qt gives an expected pixel that does
        // not depend on the decoder under test.
        QImage one(1, 1, QImage::Format_ARGB32);
        one.setPixel(0, 0, pixel);
        one.setColorSpace(space);
        one.convertToColorSpace(QColorSpace::SRgb);
        return one.pixel(0, 0);
    };
    const QColorSpace linear(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear);
    const QByteArray gammaOne = PngChunk("gAMA", bytes({0, 1, 0x86, 0xA0})); // 100000: 1.0
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    // iCCP holds a name, a null byte, compression method 0 and a zlib stream. qCompress puts a
    // four-byte length before its zlib data, so mid(4) drops that length.
    const QByteArray iccp =
        PngChunk("iCCP", QByteArray("Adobe RGB\0\0", 11) + qCompress(adobe).mid(4));

    const struct {
        // Type is the PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. Row is
        // one scanline of four pixels packed at Depth bits. For grey at 2 bits, 0x1B splits into
        // 0, 1, 2, 3, scaled to 00, 55, AA, FF. For the 4-bit palette, 0x01 0x22 gives indices 0,
        // 1, 2, 2, and tRNS makes only the first two non-opaque.
        const char* Name;
        int Depth, Type;
        QByteArray Row, Chunks;
        std::array<QRgb, 4> Expected; // straight ARGB, premultiplied by the test
    } cases[] = {
        {"grey_1_bit", 1, 0, bytes({0xA0}), {}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"grey_2_bits", 2, 0, bytes({0x1B}), {}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey_8_bits_with_a_key",
         8,
         0,
         bytes({0, 85, 170, 255}),
         PngChunk("tRNS", be16({85})),
         {0xFF000000, 0x00000000, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey_16_bits",
         16,
         0,
         be16({0, 0x8080, 0x4040, 0xFFFF}),
         {},
         {0xFF000000, 0xFF808080, 0xFF404040, 0xFFFFFFFF}},
        {"grey_and_alpha",
         8,
         4,
         bytes({200, 128, 100, 255, 50, 0, 255, 64}),
         {},
         {0x80C8C8C8, 0xFF646464, 0x00000000, 0x40FFFFFF}},
        {"rgb_with_a_key",
         8,
         2,
         bytes({10, 20, 30, 1, 2, 3, 10, 20, 30, 255, 0, 0}),
         PngChunk("tRNS", be16({10, 20, 30})),
         {0x00000000, 0xFF010203, 0x00000000, 0xFFFF0000}},
        {"rgb_16_bits",
         16,
         2,
         be16({0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x8080, 0x4040, 0x2020}),
         {},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF804020}},
        {"rgba_16_bits",
         16,
         6,
         be16({0xFFFF, 0, 0, 0x8080, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0x4040, 0x4040, 0x4040, 0x4040}),
         {},
         {0x80FF0000, 0x00000000, 0xFF000000, 0x40404040}},
        {"palette_4_bits_with_alpha",
         4,
         3,
         bytes({0x01, 0x22}),
         PngChunk("PLTE", bytes({255, 0, 0, 0, 255, 0, 0, 0, 255})) +
             PngChunk("tRNS", bytes({255, 128})),
         {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFF0000FF}},
        // sRGB outweighs gamma: the pixels stay as they are.
        {"srgb_over_gamma",
         8,
         6,
         bytes({128, 128, 128, 255, 10, 200, 30, 128, 0, 0, 0, 0, 1, 2, 3, 255}),
         PngChunk("sRGB", bytes({0})) + gammaOne,
         {0xFF808080, 0x800AC81E, 0x00000000, 0xFF010203}},
        {"gamma_one",
         8,
         2,
         bytes({128, 128, 128, 255, 0, 0, 64, 32, 16, 0, 0, 0}),
         gammaOne,
         {toSrgb(0xFF808080, linear), toSrgb(0xFFFF0000, linear), toSrgb(0xFF402010, linear),
          0xFF000000}},
        // An embedded profile outweighs both.
        {"profile_over_srgb_and_gamma",
         8,
         2,
         bytes({128, 128, 128, 255, 0, 0, 64, 32, 16, 0, 0, 0}),
         iccp + gammaOne,
         {toSrgb(0xFF808080, QColorSpace::AdobeRgb), toSrgb(0xFFFF0000, QColorSpace::AdobeRgb),
          toSrgb(0xFF402010, QColorSpace::AdobeRgb), 0xFF000000}},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = tmp.Path(QString::fromLatin1(c.Name) + ".png");
        // Every case is a 4x1 picture with a single row. The extra chunks go in as given.
        WriteFile(path, MakePng(4, 1, c.Depth, c.Type, {c.Row}, c.Chunks));
        TkxBitmap bitmap;
        ASSERT_TRUE(Succeeded(bitmap.LoadFromFile(path, 0)));
        ASSERT_EQ(bitmap.Width(), 4);
        ASSERT_EQ(bitmap.Height(), 1);
        // The load is repeated to read its warning, since the first result was checked only for
        // success. A correctly handled kind must load without a warning.
        EXPECT_TRUE(bitmap.LoadFromFile(path, 0).Warning().isEmpty());
        QImage expected(4, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 4; ++x)
            expected.setPixel(x, 0, qPremultiply(c.Expected[std::size_t(x)]));
        EXPECT_TRUE(ImagesMatch(QString::fromLatin1(c.Name), bitmap.Image(), expected, {1, 1}));
    }
}
