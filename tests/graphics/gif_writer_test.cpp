// GIF writer: what Qt's GIF reader sees in the files we write.
#include "bitmap.h"
#include "color.h"
#include "gif_writer.h"
#include "image_compare.h"
#include "test_support.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace {

using stampora::gif::Encode;

// ---- Helpers --------------------------------------------------------------------------------

// A premultiplied picture made pixel by pixel.
QImage Generate(int width, int height, const std::function<TkxColor(int, int)>& pixel)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<TkxColor*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = pixel(x, y);
    }
    return image;
}

QImage Fixture(const char* name)
{
    return QImage(TestData(QString::fromLatin1(name)))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::unique_ptr<TkxBitmap> BitmapOf(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto bitmap = std::make_unique<TkxBitmap>(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(bitmap->ScanLine(y), source.constScanLine(y), std::size_t(source.width()) * 4);
    return bitmap;
}

// Encodes into memory; an empty array (and a test failure) when Encode fails.
QByteArray EncodeToBytes(const TkxBitmap& bitmap)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    const bool ok = Encode(bitmap, buffer, error);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return ok ? buffer.data() : QByteArray();
}

// Test names from the Name of a table row.
template <typename Row> std::string CaseName(const ::testing::TestParamInfo<Row>& row)
{
    return row.param.Name;
}

QImage DecodeGif(const QByteArray& gif)
{
    return QImage::fromData(gif, "gif");
}

// What a reader must see: alpha below 128 fully transparent, the rest opaque and unpremultiplied.
QImage ReaderView(const QImage& premultiplied)
{
    const QImage source = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage view(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const TkxColor*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = AlphaOf(in[x]) < 128 ? 0u : (UnpremultiplyAlpha(in[x]) | 0xFF000000u);
    }
    return view;
}

// Mean absolute channel difference over the pixels that are opaque in expected.
double MeanChannelError(const QImage& actual, const QImage& expected)
{
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    std::int64_t count = 0;
    for (int y = 0; y < e.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            if (qAlpha(re[x]) == 0)
                continue;
            sum += std::abs(qRed(ra[x]) - qRed(re[x])) + std::abs(qGreen(ra[x]) - qGreen(re[x])) +
                   std::abs(qBlue(ra[x]) - qBlue(re[x]));
            count += 3;
        }
    }
    return count ? sum / double(count) : 0.0;
}

// A smooth picture with a little deterministic noise: tens of thousands of colours, the way a
// photo has them. With hole, a disc in the middle fades out to transparent.
QImage PhotoLike(int width, int height, bool hole)
{
    std::uint32_t seed = 12345;
    return Generate(width, height, [&](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int((seed >> 24) % 9) - 4;
        const auto channel = [noise](int v) {
            return std::uint32_t(std::clamp(v + noise, 0, 255));
        };
        const TkxColor straight =
            ColorOf(255, channel(x * 255 / (width - 1)), channel(y * 255 / (height - 1)),
                    channel(128 + (x - y) / 3));
        if (!hole)
            return straight;
        const double d = std::hypot(x - width / 2.0, y - height / 2.0);
        const double alpha = std::clamp((d - height / 5.0) * 16.0, 0.0, 255.0);
        return PremultiplyAlpha((straight & 0xFFFFFFu) | (std::uint32_t(alpha) << 24));
    });
}

// ---- Lossless when the picture has few colours ----------------------------------------------

struct ExactCase {
    const char* Name;
    std::function<QImage()> Make;
    friend void PrintTo(const ExactCase& row, std::ostream* os) { *os << row.Name; }
};

class GifExactPalette : public ::testing::TestWithParam<ExactCase> {};

TEST_P(GifExactPalette, RoundTripsExactly)
{
    const QImage source = GetParam().Make();
    const auto bitmap = BitmapOf(source);
    const QImage decoded = DecodeGif(EncodeToBytes(*bitmap));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(ImagesMatch(QStringLiteral("gif-exact-") + QLatin1String(GetParam().Name), decoded,
                            ReaderView(source), Tolerance{0, 0, true}));
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifExactPalette,
    ::testing::Values(
        ExactCase{"OnePixel",
                  [] {
                      return Generate(1, 1, [](int, int) { return 0xFFC04020u; });
                  }},
        // A one-pixel-wide column: one row per EGifPutLine, a picture much taller than wide.
        ExactCase{"TallColumn",
                  [] {
                      return Generate(1, 500, [](int, int y) {
                          return ColorOf(255, std::uint32_t(y % 3) * 100, 20, 40);
                      });
                  }},
        // Exactly 256 opaque colours: the whole palette, nothing reserved.
        ExactCase{"All256Colours",
                  [] {
                      return Generate(16, 16, [](int x, int y) {
                          const auto i = std::uint32_t(y * 16 + x);
                          return ColorOf(255, i, 255 - i, (i * 37) & 0xFF);
                      });
                  }},
        // 255 colours and transparency: the palette is full with the reserved index.
        ExactCase{"255ColoursAndTransparency",
                  [] {
                      return Generate(16, 16, [](int x, int y) {
                          const auto i = std::uint32_t(y * 16 + x);
                          return i == 0 ? 0u : ColorOf(255, (i * 7) & 0xFF, i, 255 - i);
                      });
                  }},
        ExactCase{"AllTransparent",
                  [] {
                      return Generate(7, 5, [](int, int) { return 0u; });
                  }},
        // A real 256-colour picture, decoded by Qt: what a user re-saving a GIF gets.
        ExactCase{"HopperGif",
                  [] {
                      return Fixture("gif_hopper.gif");
                  }}),
    CaseName<ExactCase>);

// ---- Transparency ---------------------------------------------------------------------------

TEST(GifTransparency, AlphaThresholdAndUnpremultipliedColours)
{
    // Premultiplied in, what the reader must see out (worked by hand: channel / (alpha / 255),
    // truncated).
    const TkxColor in[] = {0x00000000, 0x01010000, 0x7F7F0000, 0x80400000, 0xC8646432, 0xFF123456};
    const QRgb out[] = {0, 0, 0, 0xFF7F0000, 0xFF7F7F3F, 0xFF123456};
    const int n = int(std::size(in));
    const auto bitmap = BitmapOf(Generate(n, 1, [&](int x, int) { return in[x]; }));
    QImage expected(n, 1, QImage::Format_ARGB32);
    for (int x = 0; x < n; ++x)
        expected.setPixel(x, 0, out[x]);
    const QImage decoded = DecodeGif(EncodeToBytes(*bitmap));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(ImagesMatch(QStringLiteral("gif-alpha-threshold"), decoded, expected));
}

// 256 opaque colours do not fit beside the transparent index, so this one goes through the
// quantizer. The colours are the 256 greys, which fill only 64 cells of the coarse histogram:
// the quantizer has to fall back to exact colours to use its 255 entries (two neighbouring
// greys share one, an error of at most 1; 64 entries would be off by up to 2).
TEST(GifTransparency, FullPaletteAndTransparencyQuantizes)
{
    const QImage source = Generate(16, 17, [](int x, int y) {
        return y == 16 ? 0u
                       : ColorOf(255, std::uint32_t(y * 16 + x), std::uint32_t(y * 16 + x),
                                 std::uint32_t(y * 16 + x));
    });
    const auto bitmap = BitmapOf(source);
    const QImage decoded = DecodeGif(EncodeToBytes(*bitmap));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(ImagesMatch(QStringLiteral("gif-full-palette-transparency"), decoded,
                            ReaderView(source), Tolerance{1, 0, false}));
}

// ---- File layout ----------------------------------------------------------------------------

struct LayoutCase {
    const char* Name;
    bool WithTransparency;
    friend void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.Name; }
};

class GifLayout : public ::testing::TestWithParam<LayoutCase> {};

// GIF89a, a 256-entry global map, and a graphics control block with the transparency flag
// only when some pixel is transparent.
TEST_P(GifLayout, HeaderMapAndControlBlock)
{
    const bool transparency = GetParam().WithTransparency;
    const auto bitmap = BitmapOf(Generate(300, 2, [transparency](int x, int) {
        return transparency && x == 7 ? 0u : ColorOf(255, std::uint32_t(x % 5) * 60, 0, 0);
    }));
    const QByteArray gif = EncodeToBytes(*bitmap);
    const auto byte = [&gif](qsizetype i) {
        return i < gif.size() ? std::uint8_t(gif[i]) : 0;
    };
    ASSERT_GT(gif.size(), 13 + 768 + 10);
    EXPECT_EQ(gif.left(6), QByteArray("GIF89a"));
    EXPECT_EQ(byte(6) | byte(7) << 8, 300);
    EXPECT_EQ(byte(8) | byte(9) << 8, 2);
    EXPECT_EQ(byte(10) & 0x87, 0x87) << "global map of 256 entries";
    qsizetype at = 13 + 3 * 256;
    if (transparency) {
        ASSERT_EQ(byte(at), 0x21);
        EXPECT_EQ(byte(at + 1), 0xF9);
        EXPECT_EQ(byte(at + 2), 4);
        EXPECT_EQ(byte(at + 3) & 1, 1) << "transparency flag";
        // Five opaque colours at indexes 0..4, so the reserved index comes after them.
        EXPECT_EQ(byte(at + 6), 5);
        EXPECT_EQ(byte(11), 5) << "the background is the transparent index";
        at += 8;
    }
    EXPECT_EQ(byte(at), 0x2C) << "image descriptor";
    EXPECT_EQ(byte(gif.size() - 1), 0x3B) << "trailer";
}

INSTANTIATE_TEST_SUITE_P(Gif, GifLayout,
                         ::testing::Values(LayoutCase{"Opaque", false},
                                           LayoutCase{"Transparent", true}),
                         CaseName<LayoutCase>);

// ---- Many colours ---------------------------------------------------------------------------

struct PhotoCase {
    const char* Name;
    std::function<QImage()> Make;
    int MaxError;     // largest channel difference
    double MeanError; // mean channel difference over opaque pixels
    friend void PrintTo(const PhotoCase& row, std::ostream* os) { *os << row.Name; }
};

class GifQuantized : public ::testing::TestWithParam<PhotoCase> {};

// Many colours: transparency stays exact and the colours stay close. The bounds are what the
// quantizer reaches today plus a margin of 10 to 20 %: a smaller or coarser palette, a pixel mapped
// to the wrong entry or a colour left premultiplied breaks them.
TEST_P(GifQuantized, StaysCloseToTheOriginal)
{
    const PhotoCase& param = GetParam();
    const QImage source = param.Make();
    const auto bitmap = BitmapOf(source);
    const QImage decoded = DecodeGif(EncodeToBytes(*bitmap));
    ASSERT_FALSE(decoded.isNull());
    const QImage expected = ReaderView(source);
    EXPECT_TRUE(ImagesMatch(QStringLiteral("gif-quantized-") + QLatin1String(param.Name), decoded,
                            expected, Tolerance{param.MaxError, 0, false}));
    EXPECT_LE(MeanChannelError(decoded, expected), param.MeanError);
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifQuantized,
    ::testing::Values(
        PhotoCase{"Hopper", [] { return Fixture("no_metadata_hopper.jpg"); }, 32, 2.7},
        PhotoCase{"Gradient", [] { return PhotoLike(320, 200, false); }, 14, 3.8},
        PhotoCase{"GradientWithHole", [] { return PhotoLike(320, 200, true); }, 15, 3.7}),
    CaseName<PhotoCase>);

// ---- Same input, same bytes -----------------------------------------------------------------

TEST(GifOutput, DeterministicAndWrittenAtThePosition)
{
    const auto bitmap = BitmapOf(PhotoLike(320, 200, true));
    const QByteArray first = EncodeToBytes(*bitmap);
    ASSERT_FALSE(first.isEmpty());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("prefix");
    QString error;
    ASSERT_TRUE(Encode(*bitmap, buffer, error)) << error.toStdString();
    EXPECT_EQ(buffer.data(), QByteArray("prefix") + first);
}

// ---- Failures -------------------------------------------------------------------------------

// The descriptors hold 16-bit sizes: 65535 is the last size that fits, on either side.
TEST(GifErrors, SizeLimit)
{
    struct Row {
        int Width, Height;
        bool Fits;
    };
    for (const Row row :
         {Row{65535, 1, true}, Row{1, 65535, true}, Row{65536, 1, false}, Row{1, 65536, false}}) {
        SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height);
        const TkxBitmap bitmap(row.Width, row.Height);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_EQ(Encode(bitmap, buffer, error), row.Fits) << error.toStdString();
        if (row.Fits)
            continue;
        EXPECT_EQ(error,
                  QStringLiteral("GIF cannot hold pictures wider or higher than 65535 pixels"));
        EXPECT_TRUE(buffer.data().isEmpty());
    }
}

TEST(GifErrors, DeviceNotOpenForWriting)
{
    const TkxBitmap bitmap(4, 4);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QBuffer closed;
    for (QBuffer* device : {&readOnly, &closed}) {
        QString error;
        EXPECT_FALSE(Encode(bitmap, *device, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(device->data().isEmpty());
    }
}

// A device that takes Capacity bytes and then reports itself full.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 capacity)
        : FCapacity(capacity)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        const qint64 taken = std::min(size, FCapacity - FWritten);
        if (taken < size)
            setErrorString(QStringLiteral("disk full"));
        FWritten += taken;
        return taken > 0 ? taken : -1;
    }

private:
    qint64 FCapacity;
    qint64 FWritten = 0;
};

// The device fills up in the header, in the colour map, in the pixel data, or with only the
// trailer left (giflib itself ignores that last write failing): each is an error that names
// the device's reason. With room for everything, it succeeds.
TEST(GifErrors, DeviceFillsUp)
{
    const auto bitmap = BitmapOf(PhotoLike(320, 200, true));
    const qint64 size = EncodeToBytes(*bitmap).size();
    ASSERT_GT(size, 2000);
    for (const qint64 capacity : {qint64(0), qint64(3), qint64(100), size / 2, size - 1}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity << " of " << size);
        FullDevice device(capacity);
        QString error;
        EXPECT_FALSE(Encode(*bitmap, device, error));
        EXPECT_TRUE(error.contains(QStringLiteral("disk full"))) << error.toStdString();
    }
    FullDevice roomy(size);
    QString error;
    EXPECT_TRUE(Encode(*bitmap, roomy, error)) << error.toStdString();
}

} // namespace
