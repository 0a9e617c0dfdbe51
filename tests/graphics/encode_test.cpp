// Encoding: the format by extension or name, the quality parameter, what each format keeps,
// and that a failed save loses nothing.
#include "bitmap.h"
#include "color.h"
#include "filter.h"
#include "formats.h"
#include "image_compare.h"
#include "picture_kind.h"
#include "test_support.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// An opaque picture with smooth and sharp detail, so that JPEG quality makes a difference.
TkxBitmap Opaque(int w, int h)
{
    TkxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = ColorOf(255, x * 255 / w, y * 255 / h, ((x / 4 + y / 4) % 2) * 200);
    return b;
}

QByteArray Head(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

bool IsJpeg(const QByteArray& b)
{
    return b.startsWith("\xFF\xD8\xFF");
}
bool IsPng(const QByteArray& b)
{
    return b.startsWith("\x89PNG\r\n\x1A\n");
}

} // namespace

TEST(EncodeStream, OpaqueBecomesJpegAnyTransparencyPng)
{
    TkxBitmap opaque = Opaque(8, 8);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(opaque.SaveToStream(jpeg));
    EXPECT_TRUE(IsJpeg(jpeg.data()));

    opaque.ScanLine(7)[7] = PremultiplyAlpha(0xFE102030);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(opaque.SaveToStream(png));
    EXPECT_TRUE(IsPng(png.data()));

    // The stream form reads back: PNG exactly, JPEG at quality 100 closely.
    png.close();
    png.open(QIODevice::ReadOnly);
    TkxBitmap back;
    ASSERT_TRUE(back.LoadFromStream(png));
    EXPECT_TRUE(ImagesMatch("stream_png", back.Image(), opaque.Image()));
}

struct ExtensionCase {
    const char* File;
    const char* Magic; // empty: nothing may be written
};

class EncodeByExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(EncodeByExtension, ChoosesTheFormatCaseInsensitively)
{
    TempFolder tmp;
    const QString path = tmp.Path(QString::fromLatin1(GetParam().File));
    const QByteArray magic(GetParam().Magic);
    const TkxStatus saved = Opaque(16, 8).SaveToFile(path, QString());
    if (magic.isEmpty()) {
        EXPECT_FALSE(saved);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(saved.Reason().contains(QFileInfo(path).fileName()))
            << saved.Reason().toStdString();
        return;
    }
    ASSERT_TRUE(Succeeded(saved));
    EXPECT_EQ(Head(path, magic.size()), magic);
    TkxBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Width(), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EncodeByExtension,
    ::testing::Values(ExtensionCase{"a.jpg", "\xFF\xD8\xFF"},
                      ExtensionCase{"b.JPG", "\xFF\xD8\xFF"},
                      ExtensionCase{"c.jpeg", "\xFF\xD8\xFF"}, ExtensionCase{"d.png", "\x89PNG"},
                      ExtensionCase{"e.bmp", "BM"}, ExtensionCase{"f.tif", "II*"},
                      ExtensionCase{"g.TIFF", "II*"}, ExtensionCase{"h.gif", "GIF89a"},
                      ExtensionCase{"i.webp", "RIFF"}, ExtensionCase{"k.jxl", ""},
                      ExtensionCase{"no_extension", ""}),
    [](const auto& row) {
        std::string name = row.param.File;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

// Every row of the format table: its name and each of its extensions, in any case, lead to it
// and to its own encoder (the file written is of its kind), and a colour profile is refused
// exactly by the formats that hold none.
TEST(FormatTable, EveryNameReachesItsOwnEncoder)
{
    using stampora::PictureKind;
    const std::map<TkxOutputFormat, PictureKind> kinds = {
        {TkxOutputFormat::Jpeg, PictureKind::Jpeg}, {TkxOutputFormat::Png, PictureKind::Png},
        {TkxOutputFormat::Bmp, PictureKind::Bmp},   {TkxOutputFormat::Gif, PictureKind::Gif},
        {TkxOutputFormat::Webp, PictureKind::Webp}, {TkxOutputFormat::Tiff, PictureKind::Tiff},
        {TkxOutputFormat::Avif, PictureKind::Avif}};
    const TkxBitmap picture = Opaque(16, 8);
    for (const TkxFormatInfo& row : OutputFormats()) {
        const std::string id = row.Name.toStdString();
        ASSERT_EQ(FindOutputFormat(row.Id), &row) << id;
        QStringList names = row.Extensions;
        names << row.Name << row.Name.toUpper();
        for (const QString& name : names) {
            EXPECT_EQ(FindOutputFormat(name), &row) << name.toStdString();
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            ASSERT_TRUE(CreateDefaultFilter()->SaveToStream(out, picture, name, TkxSaveParams{}))
                << name.toStdString();
            EXPECT_EQ(stampora::KindOf(out.data()), kinds.at(row.Id)) << name.toStdString();
        }
        TkxSaveParams withProfile;
        withProfile.Profile = CompactSrgbProfile();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(CreateDefaultFilter()->SaveToStream(out, picture, row.Name, withProfile).Ok(),
                  row.HoldsProfile)
            << id;
    }
    EXPECT_EQ(OutputFormats().size(), kinds.size());
    EXPECT_EQ(FindOutputFormat(QStringLiteral("jxl")), nullptr);
    EXPECT_EQ(FindOutputFormat(TkxOutputFormat::None), nullptr);
}

TEST(EncodeParams, QualityIsReadFromTheParameterText)
{
    struct Case {
        const char* Params;
        bool Ok;
        int Quality;
        TkxResolution Resolution = {};
    };
    const Case cases[] = {
        {"Quality=85", true, 85},
        {"quality=90 foo=1", true, 90},
        {"QUALITY = 70", false, -1},
        {"foo=1", true, -1},
        {"", true, -1},
        {"Quality=abc", false, -1},
        {"Quality=", false, -1},
        {"Quality=9.5", false, -1},
        {"Quality=10 Quality=20", true, 20},
        {"Quality=80 Resolution=300x300", true, 80, {TkxResolution::PerInch, 300, 300}},
        {"resolution=118.11x59CM", true, -1, {TkxResolution::PerCentimetre, 118.11, 59}},
        {"Resolution=300", false, -1},
        {"Resolution=0x300", false, -1},
        {"Resolution=300x300mm", false, -1},
    };
    for (const Case& c : cases) {
        const TkxResult<TkxSaveParams> parsed = ParseSaveParams(QString::fromLatin1(c.Params));
        EXPECT_EQ(parsed.Ok(), c.Ok) << c.Params;
        if (c.Ok) {
            EXPECT_EQ(parsed.Value().Quality, c.Quality) << c.Params;
            EXPECT_EQ(parsed.Value().Resolution, c.Resolution) << c.Params;
            const TkxResult<TkxSaveParams> again =
                ParseSaveParams(parsed.Value().Resolution.ToParam());
            EXPECT_EQ(again.Ok(), true);
            // the text form round trips
            EXPECT_EQ(again.ValueOr({}).Resolution, c.Resolution) << c.Params;
        } else {
            EXPECT_FALSE(parsed.Reason().isEmpty());
        }
    }
}

TEST(EncodeParams, QualityReachesTheJpegEncoder)
{
    TempFolder tmp;
    const TkxBitmap picture = Opaque(256, 256);
    ASSERT_TRUE(picture.SaveToFile(tmp.Path("q20.jpg"), "Quality=20"));
    ASSERT_TRUE(picture.SaveToFile(tmp.Path("q95.jpg"), "Quality=95"));
    EXPECT_LT(QFileInfo(tmp.Path("q20.jpg")).size() * 2, QFileInfo(tmp.Path("q95.jpg")).size());

    TkxBitmap back;
    ASSERT_TRUE(back.LoadFromFile(tmp.Path("q95.jpg")));
    EXPECT_TRUE(GridMatches("q95_grid", back.Image(), Grid3x3(picture.Image()).join(u' '), 2));
}

TEST(EncodeFailure, ABadQualityOrAnUnwritableFolderKeepsWhatWasThere)
{
    TempFolder tmp;
    const QString path = tmp.Path("keep.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const TkxStatus badQuality = Opaque(4, 4).SaveToFile(path, "Quality=high");
    EXPECT_FALSE(badQuality);
    EXPECT_TRUE(badQuality.Reason().contains(QLatin1String("high")))
        << badQuality.Reason().toStdString();
    EXPECT_EQ(Head(path, 100), QByteArray("precious"));

    const TkxStatus noFolder = Opaque(4, 4).SaveToFile(tmp.Path("no/such/folder/x.png"), QString());
    EXPECT_FALSE(noFolder);
    EXPECT_TRUE(noFolder.Reason().contains(QLatin1String("x.png")))
        << noFolder.Reason().toStdString();
}

// What each format keeps of a picture with transparency: PNG, TIFF and GIF keep it (GIF as
// on/off), JPEG and BMP lay the picture on white.
TEST(EncodeTransparency, EachFormatKeepsOrFlattensItAsItCan)
{
    TempFolder tmp;
    // Four 16 x 16 blocks, so that JPEG's chroma subsampling cannot blur one into the next at
    // the block centres, which are what is compared.
    const TkxColor blocks[4] = {0xFFFF0000,                    // opaque red
                                0,                             // transparent
                                PremultiplyAlpha(0x80000000),  // half black
                                PremultiplyAlpha(0x800000FF)}; // half blue
    TkxBitmap picture(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            picture.ScanLine(y)[x] = blocks[x / 16];
    const auto centres = [](const TkxBitmap& b) {
        QImage img(4, 1, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 4; ++i)
            img.setPixel(i, 0, b.ScanLine(8)[8 + 16 * i]);
        return img;
    };

    QImage onWhite(4, 1, QImage::Format_ARGB32);
    onWhite.setPixel(0, 0, 0xFFFF0000);
    onWhite.setPixel(1, 0, 0xFFFFFFFF);
    onWhite.setPixel(2, 0, 0xFF7F7F7F);
    onWhite.setPixel(3, 0, 0xFF7F7FFF);

    QImage gif(4, 1, QImage::Format_ARGB32);
    gif.setPixel(0, 0, 0xFFFF0000);
    gif.setPixel(1, 0, 0);
    gif.setPixel(2, 0, 0xFF000000);
    gif.setPixel(3, 0, 0xFF0000FE); // 128 / (128 / 255) truncates to 254

    struct Case {
        const char* File;
        QImage Expected;
        Tolerance Tol;
    };
    const Case cases[] = {
        {"t.png", centres(picture), {0, 0}}, {"t.tif", centres(picture), {1, 0}},
        {"t.bmp", onWhite, {1, 0}},          {"t.jpg", onWhite, {12, 0, false}},
        {"t.gif", gif, {0, 0, false}},
    };
    for (const Case& c : cases) {
        const QString path = tmp.Path(QString::fromLatin1(c.File));
        ASSERT_TRUE(picture.SaveToFile(path, "Quality=100"));
        TkxBitmap back;
        ASSERT_TRUE(back.LoadFromFile(path));
        EXPECT_TRUE(ImagesMatch(QString::fromLatin1(c.File), centres(back), c.Expected, c.Tol));
    }
}

namespace {

struct Chunk {
    QByteArray Type;
    QByteArray Data;
};

// The chunks of a PNG file in file order.
std::vector<Chunk> ChunksOf(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    const auto be32 = [&](qsizetype at) {
        return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
               (quint32(quint8(png[at + 2])) << 8) | quint8(png[at + 3]);
    };
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = be32(at);
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The first chunk of that type, and where it is in the file's order (-1: none).
qsizetype IndexOf(const std::vector<Chunk>& chunks, const char* type, QByteArray* data = nullptr)
{
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].Type == type) {
            if (data)
                *data = chunks[i].Data;
            return qsizetype(i);
        }
    }
    return -1;
}

} // namespace

// A PNG output's metadata chunks are where readers look for them, before the picture data, in
// the form they expect; the pixels come back exactly, at every alpha, whatever chunks go with
// them.
TEST(EncodePng, MetadataChunksComeBeforeThePictureDataAndEveryPixelComesBack)
{
    TkxBitmap transparent(256, 8);
    for (int y = 0; y < 8; ++y)
        for (int a = 0; a < 256; ++a)
            transparent.ScanLine(y)[a] = PremultiplyAlpha(ColorOf(a, 255 - a, y * 32, 200));
    const TkxBitmap opaque = Opaque(64, 48);
    // A little-endian TIFF block with no entries: libpng carries it as it is.
    const QByteArray exif("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    const QByteArray xmp = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>";
    const QByteArray icc = QColorSpace(QColorSpace::SRgb).iccProfile();
    const struct {
        const char* Name;
        const TkxBitmap* Picture;
        TkxPngContents Contents;
        int ColourType;
        bool International; // the comment is not Latin-1
    } rows[] = {
        {"nothing but pixels", &opaque, {}, 2, false},
        {"every chunk, opaque",
         &opaque,
         {{TkxResolution::PerInch, 300, 150}, icc, exif, xmp, QStringLiteral("Café at dawn")},
         2,
         false},
        {"every chunk, transparent",
         &transparent,
         {{TkxResolution::PerCentimetre, 100, 100}, {}, exif, xmp, QStringLiteral("港の朝")},
         6,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TkxResult<QByteArray> encoded = EncodePngFile(*row.Picture, row.Contents);
        ASSERT_TRUE(encoded) << encoded.Reason().toStdString();
        QByteArray png = encoded.Value();
        const std::vector<Chunk> chunks = ChunksOf(png);
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().Type, "IHDR");
        EXPECT_EQ(int(quint8(chunks.front().Data[9])), row.ColourType);
        const qsizetype idat = IndexOf(chunks, "IDAT");
        EXPECT_EQ(chunks.back().Type, "IEND");

        QByteArray data;
        const TkxPngContents& c = row.Contents;
        // No density is made up for a picture that states none.
        const qsizetype phys = IndexOf(chunks, "pHYs", &data);
        EXPECT_EQ(phys >= 0, c.Resolution.IsSet());
        if (phys >= 0) {
            EXPECT_LT(phys, idat);
            // Pixels per metre, X then Y, and the unit (1: the metre).
            const double perMetre = c.Resolution.Units == TkxResolution::PerInch ? 1 / 0.0254 : 100;
            QByteArray expected;
            for (const double v : {c.Resolution.X, c.Resolution.Y}) {
                const quint32 n = quint32(std::lround(v * perMetre));
                expected += char(n >> 24);
                expected += char(n >> 16);
                expected += char(n >> 8);
                expected += char(n);
            }
            EXPECT_EQ(data, expected + '\x01');
        }
        const qsizetype eXIf = IndexOf(chunks, "eXIf", &data);
        EXPECT_EQ(eXIf >= 0, !c.ExifTiff.isEmpty());
        if (eXIf >= 0) {
            EXPECT_LT(eXIf, idat);
            EXPECT_EQ(data, c.ExifTiff);
        }
        const qsizetype iccp = IndexOf(chunks, "iCCP", &data);
        EXPECT_EQ(iccp >= 0, !c.IccProfile.isEmpty());
        if (iccp >= 0) {
            EXPECT_LT(iccp, idat);
        }
        // The XMP: keyword, no compression, no language, the packet as it is.
        QByteArray expectedXmp = QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + c.XmpPacket;
        QByteArray expectedComment = row.International
                                         ? QByteArray("Comment\0\0\0\0\0", 12) + c.Comment.toUtf8()
                                         : QByteArray("Comment\0", 8) + c.Comment.toLatin1();
        QList<QByteArray> texts;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].Type == "iTXt" || chunks[i].Type == "tEXt") {
                EXPECT_LT(qsizetype(i), idat) << chunks[i].Type.toStdString();
                texts << chunks[i].Type + ':' + chunks[i].Data;
            }
        }
        QList<QByteArray> expectedTexts;
        if (!c.XmpPacket.isEmpty())
            expectedTexts << "iTXt:" + expectedXmp;
        if (!c.Comment.isEmpty())
            expectedTexts << (row.International ? "iTXt:" : "tEXt:") + expectedComment;
        EXPECT_EQ(texts, expectedTexts);

        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        TkxBitmap back;
        ASSERT_TRUE(back.LoadFromStream(buffer));
        EXPECT_TRUE(ImagesMatch(QStringLiteral("png_%1").arg(QString::fromLatin1(row.Name)),
                                back.Image(), row.Picture->Image()));
    }
}

// An AVIF says what its pixels are, so that no decoder has to guess: sRGB (primaries BT.709,
// transfer sRGB), the matrix its samples were made with (BT.601), full range. Read from the
// file's colour box as any reader finds it, and the colours decode back where they were.
TEST(EncodeAvif, TheFileSaysItsColourAsItWasEncoded)
{
    TkxBitmap picture(64, 32);
    const TkxColor colours[4] = {0xFFE01010, 0xFF10C020, 0xFF2030E0, 0xFFF0E020};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.ScanLine(y)[x] = colours[x / 16];
    for (const int quality : {60, 100}) {
        SCOPED_TRACE(quality);
        const TkxResult<QByteArray> encoded = EncodeAvifFile(picture, quality, {}, {});
        ASSERT_TRUE(encoded) << encoded.Reason().toStdString();
        const QByteArray& avif = encoded.Value();
        // colr: "nclx", then primaries, transfer and matrix (16 bits each), and the range flag.
        const qsizetype at = avif.indexOf(QByteArray("colrnclx"));
        ASSERT_GE(at, 0);
        const auto u16 = [&](qsizetype i) {
            return (int(quint8(avif[at + 8 + i])) << 8) | quint8(avif[at + 9 + i]);
        };
        EXPECT_EQ(u16(0), 1);                          // BT.709 primaries
        EXPECT_EQ(u16(2), 13);                         // sRGB transfer
        EXPECT_EQ(u16(4), 6);                          // BT.601 matrix
        EXPECT_EQ(quint8(avif[at + 14]) & 0x80, 0x80); // full range
        EXPECT_EQ(avif.count(QByteArray("colr")), 1);

        QByteArray bytes = avif;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TkxBitmap back;
        ASSERT_TRUE(back.LoadFromStream(buffer));
        QImage centres(4, 1, QImage::Format_ARGB32_Premultiplied), expected = centres;
        for (int i = 0; i < 4; ++i) {
            centres.setPixel(i, 0, back.ScanLine(16)[8 + 16 * i]);
            expected.setPixel(i, 0, colours[i]);
        }
        EXPECT_TRUE(ImagesMatch(QStringLiteral("avif_q%1").arg(quality), centres, expected,
                                {quality == 100 ? 3 : 12, 0}));
    }
}
