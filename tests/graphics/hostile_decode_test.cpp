// Decoding what a batch of thousands of files throws at the codec: files that hold no picture
// data, files cut short, special files that must not block, and headers whose size only the
// file itself tells.
#include "bitmap.h"
#include "filter.h"
#include "heif_io.h"
#include "picture_metadata.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// A fixture of tests/data by its name, or any file by its path.
QByteArray Fixture(const QString& name, qsizetype length = -1)
{
    QFile f(QFileInfo(name).isAbsolute() ? name : TestData(name));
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
    // A plain (not interlaced) PNG decodes row by row; one damaged part-way keeps the rows before
    // the damage, as a cut one does. Noise, so that its data spans several chunks.
    QImage noise(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y * 31) % 253, x ^ y));
    ASSERT_TRUE(noise.save(tmp.Path("noise.png")));
    const QByteArray plain = Fixture(tmp.Path("noise.png"));
    QByteArray crcError = plain;
    crcError[plain.indexOf("IDAT") + plain.size() / 2] ^= 0x55;

    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Whole;    // the complete file, to compare the decoded rows with
        bool BottomUp;    // the rows are stored last first (BMP)
        const char* Says; // in the warning
    } cases[] = {
        {"bmp_cut.bmp", Fixture("bmp_hopper_24bit.bmp", 20000), TestData("bmp_hopper_24bit.bmp"),
         true, "cut short"},
        {"png_cut.png", Fixture("png_rgba_toucan.png", 14000), TestData("png_rgba_toucan.png"),
         false, "cut short"},
        {"png_plain_cut.png", plain.left(plain.size() / 2), tmp.Path("noise.png"), false,
         "rows were decoded"},
        {"png_crc_error.png", crcError, tmp.Path("noise.png"), false, "CRC error"},
        {"gif_cut.gif", Fixture("gif_hopper.gif", 10000), TestData("gif_hopper.gif"), false,
         "cut short"},
        {"tiff_cut.tif", HandMadeTiff(64, 64, 1000), {}, false, "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(tmp, QString::fromLatin1(c.Name), c.Bytes);
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        ASSERT_TRUE(Succeeded(loaded));
        const QString& warning = loaded.Warning();
        EXPECT_TRUE(warning.startsWith(path + ": ")) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QLatin1String(c.Says))) << warning.toStdString();

        QByteArray bytes = c.Bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TkxStatus streamStatus = TkxStatus::Failed({});
        EXPECT_NE(TkxBitmap::CreateFromStream(stream, &streamStatus), nullptr);
        EXPECT_TRUE(streamStatus.Warning().contains(QLatin1String(c.Says)));

        // The first row stored is decoded as in the whole file; the last one stored is not.
        const int first = c.BottomUp ? bitmap.Height() - 1 : 0;
        const int last = c.BottomUp ? 0 : bitmap.Height() - 1;
        if (!c.Whole.isEmpty()) {
            TkxBitmap whole;
            ASSERT_TRUE(whole.LoadFromFile(c.Whole));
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
            const TkxResult<TkxPoint> size = codec->GetImageSize(c.Path);
            if (size.ValueOr({}) != TkxPoint{0, 0})
                errors << QStringLiteral("has a size");
            errors << size.Reason();
            TkxPictureMetadata metadata(255);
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
// header's own ImageWidth and ImageLength name the picture that is refused, also when their
// product is past what 64 bits hold (it once wrapped round to a size that passed the limit).
TEST(DecodeHostile, TiffSizeComesFromTheHeaderWhereTheReaderTellsNone)
{
    TempFolder tmp;
    QByteArray tall = HandMadeTiff(3'000'000'000u, 1, 100);
    tall.replace(10 + 12 + 8, 4, QByteArray("\x00\x28\x6B\xEE", 4)); // ImageLength 4e9
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Size;
    } rows[] = {
        {"wide.tif", HandMadeTiff(3'000'000'000u, 2, 100), "3000000000 × 2"},
        {"wide_and_tall.tif", tall, "3000000000 × 4000000000"},
    };
    for (const auto& row : rows) {
        const QString path = Write(tmp, row.Name, row.Bytes);
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(loaded.Reason().contains(QStringLiteral("too large (%1 pixels").arg(row.Size)))
            << loaded.Reason().toStdString();
        const auto codec = CreateDefaultFilter();
        const TkxResult<TkxPoint> size = codec->GetImageSize(path);
        EXPECT_EQ(size.ValueOr({}), (TkxPoint{0, 0})) << row.Name;
        EXPECT_TRUE(size.Reason().contains(QString::fromUtf8(row.Size)))
            << size.Reason().toStdString();
    }
}

// Each of these failed with Qt's "Unable to read image data", or with libheif's reason split over
// two lines; the reason now names what is wrong, on one line, however the picture is asked for.
TEST(DecodeHostile, DamagedHeadersSayWhatIsWrong)
{
    TempFolder tmp;
    const QByteArray bmp = Fixture("bmp_hopper_24bit.bmp");
    const auto bmpWith = [&](int at, QByteArray field) {
        return QByteArray(bmp).replace(at, field.size(), field);
    };
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(tmp.Path("blue.webp"), "webp", 80));
    const QByteArray webp = Fixture(tmp.Path("blue.webp"));
    ASSERT_EQ(webp.mid(12, 4), "VP8 "); // lossy: the cases below patch its frame header
    const auto webpWith = [&](int at, QByteArray field) {
        return QByteArray(webp).replace(at, field.size(), field);
    };
    // Decoders take any number of restart markers before the frame; no picture has thousands.
    const QByteArray jpeg = Fixture("no_metadata_hopper.jpg");
    const QByteArray jpegManyMarkers =
        jpeg.left(2) + QByteArray("\xFF\xD0", 2).repeated(10001) + jpeg.mid(2);

    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    } cases[] = {
        {"png_zero_width.png", MakePng(0, 64, 8, 2, QList<QByteArray>(64)),
         "Image width is zero in IHDR"},
        {"bmp_zero_bits.bmp", bmpWith(28, QByteArray(2, '\0')), "0 bits per pixel"},
        {"bmp_zero_width.bmp", bmpWith(18, QByteArray(4, '\0')), "a width of 0 pixels"},
        {"bmp_unknown_compression.bmp", bmpWith(30, QByteArray("\x09\0\0\0", 4)),
         "compression method 9"},
        {"bmp_run_lengths_of_24_bits.bmp", bmpWith(30, QByteArray("\x01\0\0\0", 4)),
         "compression method 1 with 24 bits per pixel"},
        {"bmp_huge_colour_table.bmp",
         bmpWith(28, QByteArray("\x08\0", 2)).replace(46, 4, QByteArray("\0\0\x01\0", 4)),
         "a colour table of 65536 colours"},
        {"webp_riff_size.webp", webpWith(4, QByteArray("\x04\0\0\0", 4)), "a RIFF size of 4"},
        {"webp_first_chunk.webp", webpWith(12, "ABCD"), "a first chunk \"ABCD\""},
        {"webp_no_start_code.webp", webpWith(23, QByteArray(3, '\0')), "without its start code"},
        {"webp_zero_width.webp", webpWith(26, QByteArray(2, '\0')), "a VP8 frame of 0 × 48"},
        {"heif_cut.heic", Fixture("small_waterfall.heic", 1000), "Invalid input"},
        {"jpeg_10001_markers_before_its_frame.jpg", jpegManyMarkers,
         "more markers before the picture data than any picture has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(tmp, QString::fromLatin1(c.Name), c.Bytes);
        const auto check = [&](const QString& reason) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.Says))) << reason.toStdString();
            EXPECT_FALSE(reason.contains(QLatin1String("Unable to read"))) << reason.toStdString();
            EXPECT_FALSE(reason.contains(u'\n')) << reason.toStdString();
        };
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.Reason().startsWith(path + ": ")) << loaded.Reason().toStdString();
        check(loaded.Reason());

        QByteArray bytes = c.Bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TkxStatus streamStatus = TkxStatus::Done();
        EXPECT_EQ(TkxBitmap::CreateFromStream(stream, &streamStatus), nullptr);
        check(streamStatus.Reason());

        if (!QByteArray(c.Name).startsWith("heif")) { // its size comes from another header
            const auto codec = CreateDefaultFilter();
            const TkxResult<TkxPoint> size = codec->GetImageSize(path);
            EXPECT_EQ(size.ValueOr({}), (TkxPoint{0, 0}));
            check(size.Reason());
        }
    }
}

// A 3.7 KB PNG whose text chunk claims 0x7ffffff0 bytes once took 2.1 GB while its size was
// probed. No chunk may claim more memory than the file holds.
TEST(DecodeHostile, ChunksNeverCostMoreMemoryThanTheFileHolds)
{
    TempFolder tmp;
    QList<QByteArray> rows;
    for (int y = 0; y < 30; ++y)
        rows << QByteArray(40 * 3, char(y * 8));
    const QByteArray png = MakePng(40, 30, 8, 2, rows);
    const qsizetype idat = png.indexOf("IDAT") - 4;
    const QByteArray bomb =
        png.left(idat) + QByteArray("\x7f\xff\xff\xf0tEXtComment\0", 16) + png.mid(idat);
    const QString path = Write(tmp, "text_claims_2_gb.png", bomb);

    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto codec = CreateDefaultFilter();
    const TkxResult<TkxPoint> size = codec->GetImageSize(path);
    EXPECT_EQ(size.ValueOr({}), (TkxPoint{0, 0}));
    EXPECT_TRUE(size.Reason().contains(QLatin1String("no picture data")))
        << size.Reason().toStdString();
    TkxBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromFile(path, 0));
    EXPECT_FALSE(bitmap.LoadThumbnailFromFile(path, false, 64, 64));
    QByteArray bytes = bomb;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    EXPECT_EQ(TkxBitmap::CreateFromStream(stream), nullptr);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

// A GIF whose only frame lies outside its logical screen was written as a blank picture, and the
// run ended with 0 as if all were well.
TEST(DecodeHostile, AGifFrameOutsideItsScreenIsWrittenWithAWarning)
{
    TempFolder tmp;
    const QByteArray gif = Fixture("gif_hopper.gif");
    const qsizetype descriptor = gif.indexOf(QByteArray("\0\0\0\0\x80\0\x80\0", 8)) - 1;
    ASSERT_GT(descriptor, 0);
    ASSERT_EQ(gif[descriptor], '\x2C'); // a 128 x 128 frame at (0, 0) on a 128 x 128 screen
    const auto frameAt = [&](quint16 left, quint16 top) {
        QByteArray moved = gif;
        moved[descriptor + 1] = char(left & 0xFF);
        moved[descriptor + 2] = char(left >> 8);
        moved[descriptor + 3] = char(top & 0xFF);
        moved[descriptor + 4] = char(top >> 8);
        return moved;
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Says; // nullptr: no warning
    } cases[] = {
        {"inside.gif", gif, nullptr},
        {"outside.gif", frameAt(1000, 1000), "lies outside the picture"},
        {"partly_outside.gif", frameAt(64, 0), "lies partly outside the picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(tmp, QString::fromLatin1(c.Name), c.Bytes);
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(path, 0);
        ASSERT_TRUE(Succeeded(loaded));
        EXPECT_EQ(bitmap.Width(), 128);
        if (c.Says)
            EXPECT_TRUE(loaded.Warning().contains(QLatin1String(c.Says)))
                << loaded.Warning().toStdString();
        else
            EXPECT_TRUE(loaded.Warning().isEmpty()) << loaded.Warning().toStdString();
    }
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
                const TkxPoint size = CreateDefaultFilter()->GetImageSize(path).ValueOr({});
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
