// The outputs' colour space in a run: each format that holds a profile carries the one asked
// for, beside the source's metadata; the look's own colours stay their colour in Display P3 and
// in a source's own space; a CMYK source kept comes out in sRGB and says so.
#include "batch_run.h"
#include "bitmap.h"
#include "image_compare.h"
#include "look.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QColorSpace>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

TkxBatchRun RunInto(const TkxBatchOptions& options, const QStringList& files, const TkxLook& look)
{
    TkxBatchGenerator generator(options);
    return generator.Run(files, look.Styles(), look.Watermarks(), 2);
}

TkxBatchRun RunInto(const TkxBatchOptions& options, const QStringList& files)
{
    TkxLook look;
    look.BuildDefaultChain();
    return RunInto(options, files, look);
}

// An output's pixels as another program shows them: converted from its profile to sRGB by Qt.
QImage ShownInSrgb(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    EXPECT_TRUE(image.colorSpace().isValid()) << path.toStdString();
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance)
{
    const int d = std::max({std::abs(qRed(actual) - qRed(expected)),
                            std::abs(qGreen(actual) - qGreen(expected)),
                            std::abs(qBlue(actual) - qBlue(expected))});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << QColor(actual).name().toStdString() << " is not within " << tolerance << " of "
           << QColor(expected).name().toStdString();
}

} // namespace

TEST(BatchColour, EveryFormatThatHoldsAProfileCarriesTheOneAskedForBesideItsMetadata)
{
    TempFolder tmp;
    // 600 × 900 in Adobe RGB, with EXIF, IPTC and XMP: the metadata is written into the files
    // after the encoder, and the profile must survive that.
    const QString source = TestData("adobergb_canon_eos_7d.jpg");
    const struct {
        const char* Name;
        TkxColourProfile Colour;
        bool Embed;
        const char* Description; // what the output's profile calls itself; empty: none
    } modes[] = {
        {"srgb", TkxColourProfile::Srgb, false, ""},
        {"srgb_embedded", TkxColourProfile::Srgb, true, "sRGB"},
        {"display_p3", TkxColourProfile::DisplayP3, false, "Display P3"},
        {"keep", TkxColourProfile::Keep, false, "Adobe RGB (1998)"},
    };
    const TkxOutputFormat formats[] = {TkxOutputFormat::Jpeg, TkxOutputFormat::Png,
                                       TkxOutputFormat::Tiff, TkxOutputFormat::Webp,
                                       TkxOutputFormat::Avif};
    for (const auto& mode : modes) {
        for (const TkxOutputFormat format : formats) {
            const QString name = QString::fromLatin1(mode.Name) + OutputExtension(format);
            SCOPED_TRACE(name.toStdString());
            TkxBatchOptions options;
            options.DestFolder = tmp.Path(name);
            options.Format = format;
            options.ColourProfile = mode.Colour;
            options.EmbedProfile = mode.Embed;
            const TkxBatchRun run = RunInto(options, {source});
            ASSERT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
            const QMultiMap<QString, QString> tags = ExifToolTags(run.Results[0].Output);
            EXPECT_EQ(tags.value("ICC_Profile:ProfileDescription"), mode.Description);
            EXPECT_EQ(tags.count("ICC_Profile:ProfileDescription"), *mode.Description ? 1 : 0);
            if (OutputKeepsMetadata(format)) {
                EXPECT_EQ(tags.value("IFD0:Make"), "Canon");
            }
        }
    }
}

// The look's colours are sRGB values: a pure red picture watermark and a sea green label box come
// out as that red and that green once the output is shown through its profile, in Display P3 as
// in a source's own Adobe RGB, while their numbers in the file are another space's. (A primary
// left in the space's numbers would be clipped back to itself when shown: the red's numbers in
// the file tell that it was converted, and the green, inside every gamut, tells it when shown.)
// Watermarks are at most 90 % opaque: they lie on the transparent half of the picture, where
// nothing blends into their colour (what blends is blended in the working space's numbers).
TEST(BatchColour, TheLooksSrgbColoursStayTheirColourInEveryWorkingSpace)
{
    TempFolder tmp;
    QImage half(200, 200, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            half.setPixel(x, y, qRgb(128, 128, 128));
    ASSERT_TRUE(half.save(tmp.Path("srgb.png")));
    half.setColorSpace(QColorSpace::AdobeRgb);
    ASSERT_TRUE(half.save(tmp.Path("adobe.png")));

    TkxLook look;
    look.BuildDefaultChain();
    auto logo = std::make_shared<TkxBitmap>(100, 100);
    logo->Clear(0xFFFF0000);
    auto picture = std::make_unique<TkxImageWatermark>();
    picture->SetPicture(logo); // 90 × 90 at (10, 10)
    auto label = std::make_unique<TkxTextWatermark>();
    label->SetText("I");
    label->SetAlign(6); // bottom left, its box from x = 10 and ending at y = 190
    label->SetRadius(0);
    label->SetBack(SwatchBrush(0xFF2EA05A));
    look.AddWatermark(std::move(picture));
    look.AddWatermark(std::move(label));

    const struct {
        const char* Name;
        const char* Source;
        TkxColourProfile Colour;
        QRgb StoredRed; // the red's numbers in the file
    } rows[] = {
        {"srgb", "srgb.png", TkxColourProfile::Srgb, qRgb(255, 0, 0)},
        {"display_p3", "srgb.png", TkxColourProfile::DisplayP3, qRgb(234, 51, 35)},
        {"keep_adobe_rgb", "adobe.png", TkxColourProfile::Keep, qRgb(219, 0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(row.Name);
        options.Format = TkxOutputFormat::Png;
        options.ColourProfile = row.Colour;
        options.EmbedProfile = true;
        const TkxBatchRun run = RunInto(options, {tmp.Path(row.Source)}, look);
        ASSERT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
        const QString output = run.Results[0].Output;
        EXPECT_TRUE(Near(QImage(output).pixel(50, 50), row.StoredRed, 2));
        // Stored premultiplied at 90 %, converted in and out in 8 bits: within 3.
        const QImage shown = ShownInSrgb(output);
        EXPECT_TRUE(Near(shown.pixel(50, 50), qRgb(255, 0, 0), 3));
        EXPECT_TRUE(Near(shown.pixel(13, 187), qRgb(0x2E, 0xA0, 0x5A), 3));
        EXPECT_TRUE(Near(shown.pixel(150, 100), qRgb(128, 128, 128), 3));
    }
}

TEST(BatchColour, ACmykSourceKeptComesOutInSrgbAndSaysSo)
{
    TempFolder tmp;
    const QString source = TestData("cmyk_photo_swop_icc.jpg");
    TkxBatchOptions options;
    options.Format = TkxOutputFormat::Png;
    options.DestFolder = tmp.Path("srgb");
    const TkxBatchRun srgb = RunInto(options, {source});
    options.DestFolder = tmp.Path("keep");
    options.ColourProfile = TkxColourProfile::Keep;
    const TkxBatchRun kept = RunInto(options, {source});
    ASSERT_TRUE(srgb.Complete());
    ASSERT_TRUE(kept.Complete());
    const TkxBatchResult& result = kept.Results[0];
    EXPECT_EQ(result.Result, TkxBatchResult::Status::Written);
    EXPECT_TRUE(result.Message.contains("CMYK")) << result.Message.toStdString();
    EXPECT_EQ(ExifToolTags(result.Output).value("ICC_Profile:ProfileDescription"), "sRGB");
    // The same pixels as the sRGB output, which is what sRGB without a profile means.
    EXPECT_TRUE(ImagesMatch("cmyk_kept", QImage(result.Output), QImage(srgb.Results[0].Output)));
}
