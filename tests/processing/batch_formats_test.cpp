// Output and input formats: each output format decodes back at its size and carries the
// source's metadata where the format holds it; JPEG's progressive and 4:4:4 options reach the
// file; lossless WebP keeps every pixel; HEIC and AVIF pictures are read, by their content
// whatever their name.
#include "batch_run.h"
#include "bitmap.h"
#include "filter.h"
#include "folder_listing.h"
#include "look.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file can't be opened, so FrameOf then finds no frame and returns
// zeros.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start-of-frame marker of a JPEG and the sampling factors of its first component.
struct JpegFrame {
    // Zero in both fields means no start-of-frame segment was found.
    int Marker = 0;
    int Sampling = 0;
};
// Walks the segments after the two-byte start marker. Each segment is 0xFF, a marker byte, then a
// big-endian length that counts its own two bytes, so the next segment starts at at + 2 + length.
// The walk stops at the first SOF0 to SOF2. Past the marker (2), the length (2), the precision
// (1), the height and width (4) and the component count (1), byte at + 10 is the first component's
// id, so at + 11 holds its sampling factors.
JpegFrame FrameOf(const QByteArray& jpeg)
{
    // Goes through unsigned char so bytes of 0x80 and above don't come out negative.
    const auto byte = [&](qsizetype i) {
        return int(static_cast<unsigned char>(jpeg.at(i)));
    };
    qsizetype at = 2;
    // Stops on any byte that isn't 0xFF, for example on reaching scan data, and then returns
    // zeros.
    while (at + 4 < jpeg.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        if (marker >= 0xC0 && marker <= 0xC2)
            return {marker, byte(at + 11)};
        at += 2 + length;
    }
    return {};
}

// Builds a fresh look with the default chain on each call, so every run uses the same styles and
// watermarks.
TkxBatchRun RunInto(const TkxBatchOptions& options, const QStringList& files)
{
    TkxLook look;
    look.BuildDefaultChain();
    TkxBatchGenerator generator(options);
    return generator.Run(files, look.Styles(), look.Watermarks(), 2);
}

} // namespace

TEST(BatchFormats, EachFormatDecodesBackAndKeepsTheMetadataItHolds)
{
    TempFolder tmp;
    const QString source = TestData("iptc_fujifilm_s1pro.jpg"); // 600 × 400, EXIF, IPTC, XMP
    const struct {
        TkxOutputFormat Format;
        const char* Extension;
        bool Exif, Iptc, Xmp;
    } rows[] = {
        {TkxOutputFormat::Jpeg, ".jpg", true, true, true},
        {TkxOutputFormat::Webp, ".webp", true, false, true},
        {TkxOutputFormat::Tiff, ".tif", true, true, true},
        {TkxOutputFormat::Avif, ".avif", true, false, true},
        {TkxOutputFormat::Png, ".png", true, false, true},
    };
    for (const auto& row : rows) {
        TkxBatchOptions options;
        // Each format gets its own folder named after its extension without the dot, e.g. ".tif"
        // gives "tif".
        options.DestFolder = tmp.Path(QString::fromLatin1(row.Extension).mid(1));
        options.Format = row.Format;
        const TkxBatchRun run = RunInto(options, {source});
        ASSERT_TRUE(run.Complete())
            << row.Extension << ": " << run.Results[0].Message.toStdString();
        const QString output = run.Results[0].Output;
        EXPECT_TRUE(output.endsWith(QLatin1String(row.Extension))) << output.toStdString();
        // An empty message means the run wrote the file with no warning.
        EXPECT_EQ(run.Results[0].Message, QString()) << row.Extension;

        TkxBitmap back;
        ASSERT_TRUE(back.LoadFromFile(output)) << row.Extension;
        EXPECT_EQ(back.Width(), 600) << row.Extension;
        EXPECT_EQ(back.Height(), 400) << row.Extension;

        const QMultiMap<QString, QString> tags = ExifToolTags(output);
        // Comparing booleans checks both ways: where the row says a format drops a kind of
        // metadata, the tag must be missing or different.
        EXPECT_EQ(tags.value("IFD0:Make") == "FUJIFILM", row.Exif) << row.Extension;
        EXPECT_EQ(tags.value("IPTC:By-line") == "Ian Britton", row.Iptc) << row.Extension;
        EXPECT_EQ(tags.value("XMP-dc:Creator") == "Ian Britton", row.Xmp) << row.Extension;
        if (row.Exif) {
            // A TIFF says its size in its own IFD0; the compressed formats in the Exif IFD.
            const char* width =
                row.Format == TkxOutputFormat::Tiff ? "IFD0:ImageWidth" : "ExifIFD:ExifImageWidth";
            EXPECT_EQ(tags.value(width), "600") << row.Extension;
        }
    }
}

// The JPEG rows leave Format at its default, and the marker checks below only pass if that default
// writes a JPEG.
TEST(BatchFormats, JpegOptionsAndLosslessWebpReachTheFile)
{
    TempFolder tmp;
    const QString source = TestData("png_rgba_toucan.png");
    const struct {
        const char* Name;
        bool Progressive, Chroma444;
        int Marker, Sampling;
    } rows[] = {
        {"baseline", false, false, 0xC0, 0x22},
        {"progressive", true, false, 0xC2, 0x22},
        {"444", false, true, 0xC0, 0x11},
    };
    for (const auto& row : rows) {
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(row.Name);
        options.Progressive = row.Progressive;
        options.Chroma444 = row.Chroma444;
        const TkxBatchRun run = RunInto(options, {source});
        ASSERT_TRUE(run.Complete()) << row.Name;
        const JpegFrame frame = FrameOf(ReadAll(run.Results[0].Output));
        EXPECT_EQ(frame.Marker, row.Marker) << row.Name;
        EXPECT_EQ(frame.Sampling, row.Sampling) << row.Name;
    }

    TkxBatchOptions lossless;
    lossless.DestFolder = tmp.Path("webp");
    lossless.Format = TkxOutputFormat::Webp;
    lossless.Lossless = true;
    const TkxBatchRun run = RunInto(lossless, {source});
    ASSERT_TRUE(run.Complete());
    TkxBitmap original, back;
    ASSERT_TRUE(original.LoadFromFile(source));
    ASSERT_TRUE(back.LoadFromFile(run.Results[0].Output));
    // Compares the decoded images pixel for pixel against the PNG source.
    EXPECT_EQ(back.Image(), original.Image()) << "lossless WebP keeps every pixel";
}

TEST(BatchFormats, HeicAndAvifAreReadByTheirContent)
{
    TempFolder tmp;
    // An AVIF made by the program itself, and the HEIC fixture under a JPEG's name.
    TkxBatchOptions avif;
    avif.DestFolder = tmp.Path("avif");
    avif.Format = TkxOutputFormat::Avif;
    const TkxBatchRun made = RunInto(avif, {TestData("orientation_1.jpg")});
    ASSERT_TRUE(made.Complete());
    QDir().mkpath(tmp.Path("in"));
    // The same HEIC bytes under a .jpg name: loading must go by the content, not the extension.
    QFile::copy(TestData("small_waterfall.heic"), tmp.Path("in/phone.jpg"));
    QFile::copy(TestData("small_waterfall.heic"), tmp.Path("in/phone.heic"));
    QFile::copy(made.Results[0].Output, tmp.Path("in/web.avif"));

    const struct {
        const char* File;
        QSize Size;
    } rows[] = {{"in/phone.jpg", {64, 43}}, {"in/phone.heic", {64, 43}}, {"in/web.avif", {0, 0}}};
    for (const auto& row : rows) {
        TkxBitmap bitmap;
        const QString path = tmp.Path(row.File);
        const TkxStatus loaded = bitmap.LoadFromFile(path);
        ASSERT_TRUE(loaded) << row.File << ": " << loaded.Reason().toStdString();
        TkxBitmap reference;
        if (row.Size.isEmpty()) { // the AVIF: the size of its source
            ASSERT_TRUE(reference.LoadFromFile(TestData("orientation_1.jpg")));
            EXPECT_EQ(bitmap.Width(), reference.Width()) << row.File;
            EXPECT_EQ(bitmap.Height(), reference.Height()) << row.File;
        } else {
            EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), row.Size) << row.File;
        }
        // A failed size lookup gives a zero point, so the width check below catches it. Only the
        // width is compared.
        const TkxPoint size = CreateDefaultFilter()->GetImageSize(path).ValueOr({});
        EXPECT_EQ(int(size.X), bitmap.Width()) << row.File;
    }
    // Folder listings take the new kinds.
    EXPECT_EQ(ListFolderPictures(tmp.Path("in")).Files.size(), 3);
}
