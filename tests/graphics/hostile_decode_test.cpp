// Decoding what a batch of thousands of files throws at the codec: files that hold no picture
// data, files cut short, special files that must not block, and headers whose size only the
// file itself tells.
#include "heif_io.h"
#include "img_data.h"
#include "kx_bitmap.h"
#include "kx_filter.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Fixture(const QString& name, qsizetype length = -1)
{
    QFile f(TestData(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    const QByteArray bytes = f.readAll();
    return length < 0 ? bytes : bytes.left(length);
}

QString Write(const TempFolder& tmp, const QString& name, const QByteArray& bytes)
{
    QFile f(tmp.Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return tmp.Path(name);
}

void Append32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void Append16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// A grey TIFF of width x height, a strip a row, whose directory comes before its strips, and of
// whose pixels only dataBytes are in the file (a ramp: the value of pixel x is x).
QByteArray HandMadeTiff(quint32 width, quint32 height, quint32 dataBytes)
{
    struct Tag {
        quint16 Id, Type;
        quint32 Count, Value;
    };
    constexpr quint32 kArraysAt = 8 + 2 + 9 * 12 + 4;
    const quint32 offsetsAt = height > 1 ? kArraysAt : 0, countsAt = kArraysAt + 4 * height;
    const quint32 dataAt = kArraysAt + (height > 1 ? 8 * height : 0);
    const Tag tags[] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},
        {259, 3, 1, 1},     {262, 3, 1, 1},      {273, 4, height, height > 1 ? offsetsAt : dataAt},
        {277, 3, 1, 1},     {278, 4, 1, 1},      {279, 4, height, height > 1 ? countsAt : width}};
    QByteArray t("II*\0", 4);
    Append32(t, 8);
    Append16(t, 9);
    for (const Tag& tag : tags) {
        Append16(t, tag.Id);
        Append16(t, tag.Type);
        Append32(t, tag.Count);
        if (tag.Type == 3) {
            Append16(t, quint16(tag.Value));
            Append16(t, 0);
        } else {
            Append32(t, tag.Value);
        }
    }
    Append32(t, 0); // no further directory
    if (height > 1) {
        for (quint32 y = 0; y < height; ++y)
            Append32(t, dataAt + y * width);
        for (quint32 y = 0; y < height; ++y)
            Append32(t, width);
    }
    for (quint32 i = 0; i < dataBytes; ++i)
        t.append(char(i % width));
    return t;
}

} // namespace

// Each of these once came out as a picture made up from nothing (a white 1 x 1 for the JPEGs),
// or as a failure that did not say why.
TEST(DecodeHostile, FilesWithoutPictureDataFailWithTheirReason)
{
    TempFolder tmp;
    const QByteArray jpeg = Fixture("no_metadata_hopper.jpg");
    const QByteArray progressive = Fixture("progressive_cat.jpg");
    const qsizetype frame = progressive.indexOf(QByteArray("\xFF\xC2", 2));
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(frame, 0);
    ASSERT_GT(scan, 0);
    const int scanHeader = (quint8(jpeg[scan + 2]) << 8) | quint8(jpeg[scan + 3]);
    QByteArray app1Past("\xFF\xD8\xFF\xE1\xFF\xF0"
                        "Exif\0\0",
                        12);
    app1Past += QByteArray(100, '\0');
    QByteArray pngWithoutData = Fixture("png_rgba_toucan.png", 33); // signature and header
    pngWithoutData += QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"first_20_bytes.jpg", jpeg.left(20)},
        {"first_100_bytes.jpg", jpeg.left(100)},
        {"first_200_bytes.jpg", jpeg.left(200)},
        {"progressive_cut_before_its_frame.jpg", progressive.left(frame)},
        {"app1_past_the_end.jpg", app1Past},
        {"cut_after_the_scan_header.jpg", jpeg.left(scan + 2 + scanHeader)},
        {"gif_cut_at_300.gif", Fixture("gif_hopper.gif", 300)},
        {"bmp_cut_in_its_header.bmp", Fixture("bmp_hopper_24bit.bmp", 100)},
        {"png_without_image_data.png", pngWithoutData},
        {"tiff_cut_before_its_strip.tif", HandMadeTiff(64, 64, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(tmp, QString::fromLatin1(c.Name), c.Bytes);
        TkxBitmap bitmap(3, 2);
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        EXPECT_FALSE(loaded);
        const QString& error = loaded.Reason();
        EXPECT_TRUE(error.startsWith(tmp.Path(c.Name) + ": ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("no picture data")) ||
                    error.contains(QLatin1String("no part of the picture")))
            << error.toStdString();
        EXPECT_EQ(bitmap.Width(), 3);

        EXPECT_FALSE(bitmap.LoadThumbnailFromFile(path, true, 64, 64));
        QByteArray bytes = c.Bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        EXPECT_EQ(TkxBitmap::CreateFromStream(stream), nullptr);
    }
}

// A picture that decodes partly succeeds with a warning, whatever the format: what the file
// holds is the picture's, the rest is transparent (it was black, or the load failed).
TEST(DecodeHostile, CutPicturesDecodePartlyWithAWarning)
{
    TempFolder tmp;
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Whole; // the complete file, to compare the decoded rows with
        bool BottomUp;     // the rows are stored last first (BMP)
    } cases[] = {
        {"bmp_cut.bmp", Fixture("bmp_hopper_24bit.bmp", 20000), "bmp_hopper_24bit.bmp", true},
        {"png_cut.png", Fixture("png_rgba_toucan.png", 14000), "png_rgba_toucan.png", false},
        {"gif_cut.gif", Fixture("gif_hopper.gif", 10000), "gif_hopper.gif", false},
        {"tiff_cut.tif", HandMadeTiff(64, 64, 1000), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(tmp, QString::fromLatin1(c.Name), c.Bytes);
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        ASSERT_TRUE(Succeeded(loaded));
        const QString& warning = loaded.Warning();
        EXPECT_TRUE(warning.startsWith(path + ": ")) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QLatin1String("cut short"))) << warning.toStdString();

        QByteArray bytes = c.Bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TkxStatus streamStatus = TkxStatus::Failed({});
        EXPECT_NE(TkxBitmap::CreateFromStream(stream, &streamStatus), nullptr);
        EXPECT_TRUE(streamStatus.Warning().contains(QLatin1String("cut short")));

        // The first row stored is decoded as in the whole file; the last one stored is not.
        const int first = c.BottomUp ? bitmap.Height() - 1 : 0;
        const int last = c.BottomUp ? 0 : bitmap.Height() - 1;
        if (c.Whole) {
            TkxBitmap whole;
            ASSERT_TRUE(whole.LoadFromFile(TestData(QString::fromLatin1(c.Whole))));
            ASSERT_EQ(whole.Width(), bitmap.Width());
            ASSERT_EQ(whole.Height(), bitmap.Height());
            // Within a few levels: the colour profile of a PNG comes with a complete read only.
            for (int x = 0; x < bitmap.Width(); ++x) {
                for (int shift : {0, 8, 16, 24}) {
                    const int a = int(whole.ScanLine(first)[x] >> shift) & 0xFF;
                    const int b = int(bitmap.ScanLine(first)[x] >> shift) & 0xFF;
                    ASSERT_LE(std::abs(a - b), 8) << x;
                }
            }
        } else {
            EXPECT_EQ(bitmap.ScanLine(0)[10], 0xFF0A0A0Au); // the ramp, grey 10
        }
        if (QByteArray(c.Name) != "gif_cut.gif") { // Qt's GIF reader keeps a frame of its own
            for (int x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(last)[x], 0u) << x;
        }
    }
}

// A FIFO once kept the run waiting forever for a writer; a folder or a device named like a
// picture is no picture either. Each is refused at once, with what it is, and a file that
// cannot be opened says the system's reason.
TEST(DecodeHostile, SpecialFilesAreRefusedWithoutWaiting)
{
    TempFolder tmp;
    const QString fifo = tmp.Path("fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(tmp.Path("folder.jpg")));
    ASSERT_TRUE(QFile::link(tmp.Path("loop.jpg"), tmp.Path("loop.jpg")));
    ASSERT_TRUE(QFile::link(tmp.Path("gone.jpg"), tmp.Path("dangling.jpg")));

    const struct {
        QString Path;
        const char* Reason;
    } cases[] = {
        {fifo, "not a regular file (a FIFO)"},
        {tmp.Path("folder.jpg"), "not a regular file (a folder)"},
        {QStringLiteral("/dev/null"), "not a regular file (a device)"},
        {tmp.Path("loop.jpg"), "cannot open the file (Too many levels of symbolic links)"},
        {tmp.Path("dangling.jpg"), "cannot open the file (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        auto attempt = std::async(std::launch::async, [&] {
            QStringList errors;
            TkxBitmap bitmap;
            const TkxStatus loaded = bitmap.LoadFromFile(c.Path, 0);
            if (loaded)
                errors << QStringLiteral("loaded");
            errors << loaded.Message();
            const TkxStatus thumbnail = bitmap.LoadThumbnailFromFile(c.Path, true, 64, 64);
            if (thumbnail)
                errors << QStringLiteral("loaded");
            errors << thumbnail.Message();
            const auto codec = CreateDefaultFilter();
            if (codec->GetImageSize(c.Path) != TkxPoint{0, 0})
                errors << QStringLiteral("has a size");
            errors << codec->LastError();
            TimgData metadata(255);
            if (metadata.ReadFile(c.Path))
                errors << QStringLiteral("metadata read");
            return errors;
        });
        // Should an open wait for a writer, a writer comes and goes, so that the test fails
        // instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool waited = false;
        while (attempt.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > deadline)
                waited = true;
            if (waited && c.Path == fifo) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        EXPECT_FALSE(waited) << "an open waited";
        for (const QString& error : attempt.get())
            EXPECT_EQ(error, c.Path + QStringLiteral(": ") + QLatin1String(c.Reason));
    }
}

// Qt's TIFF reader tells no size it cannot hold in an int, and failed without saying why; the
// header's own ImageWidth and ImageLength name the picture that is refused.
TEST(DecodeHostile, TiffSizeComesFromTheHeaderWhereTheReaderTellsNone)
{
    TempFolder tmp;
    const QString path = Write(tmp, "wide.tif", HandMadeTiff(3'000'000'000u, 2, 100));
    TkxBitmap bitmap;
    const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.Reason().contains(QStringLiteral("too large (3000000000 × 2 pixels")))
        << loaded.Reason().toStdString();
    const auto codec = CreateDefaultFilter();
    EXPECT_EQ(codec->GetImageSize(path), (TkxPoint{0, 0}));
    EXPECT_TRUE(codec->LastError().contains(QStringLiteral("3000000000 × 2")))
        << codec->LastError().toStdString();
}

// The codec reads HEIF and AVIF through their libraries, which must stay within the file
// whatever its boxes claim: a HEIC whose first box claimed 4 GB ran away in the metadata read.
// Each of these is refused, or (when only the picture data's box is damaged) read, without the
// process taking more than the bound of the child it runs in.
TEST(DecodeHostile, DoctoredHeifAndAvifBoxesAreRefusedOrReadWithinBounds)
{
    TempFolder tmp;
    TkxBitmap grey(24, 16);
    grey.Clear(0xFF808080);
    QByteArray avif;
    QString reason;
    ASSERT_TRUE(stampora::heif::EncodeAvif(grey, 60, {}, {}, avif, reason)) << reason.toStdString();
    const struct {
        const char* Kind;
        QByteArray File;
        QByteArray Intact; // what the whole file comes to
    } sources[] = {
        {"heic", Fixture("small_waterfall.heic"), "64 x 43; loaded 64 x 43"},
        {"avif", avif, "24 x 16; loaded 24 x 16"},
    };
    for (const auto& source : sources) {
        int n = 0;
        for (const DoctoredFile& row : DoctoredBoxSizes(source.File)) {
            const std::string name =
                QStringLiteral("%1 (%2)").arg(row.Name, source.Kind).toStdString();
            const QString path =
                Write(tmp, QStringLiteral("%1.%2").arg(n++).arg(source.Kind), row.Bytes);
            const BoundedRun run = RunBounded([&] {
                const TkxPoint size = CreateDefaultFilter()->GetImageSize(path);
                TkxBitmap bitmap;
                const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
                return QStringLiteral("%1 x %2; %3")
                    .arg(size.X)
                    .arg(size.Y)
                    .arg(loaded ? QStringLiteral("loaded %1 x %2")
                                      .arg(bitmap.Width())
                                      .arg(bitmap.Height())
                                : loaded.Reason())
                    .toUtf8();
            });
            ASSERT_TRUE(run.Ended) << name << ": " << run.Output.toStdString();
            if (row.MetadataIntact) {
                EXPECT_EQ(run.Output, source.Intact) << name;
            } else {
                EXPECT_TRUE(run.Output.startsWith("0 x 0; " + path.toUtf8() + ": not a picture"))
                    << name << ": " << run.Output.toStdString();
            }
        }
    }
}
