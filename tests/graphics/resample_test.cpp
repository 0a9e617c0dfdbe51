/*
 * Tests ResampleBitmap from several sides: closeness to a Lanczos-3 filter computed in doubles,
 * flat grey from one-pixel stripes, colour kept at the rims of translucent shapes, byte equality
 * with ResampleBitmapScalar, and exact results for copies and flat colours. Pixels are 32-bit
 * values with alpha in the top byte and colour premultiplied by alpha. ReferenceReduce and Psnr
 * score a result against the double-precision filter. Stripes and StatsOfGreen build the aliasing
 * pattern and measure how flat the reduced image is.
 */
#include "bitmap.h"
#include "canvas.h"
#include "color.h"
#include "image_compare.h"
#include "resample.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Lanczos-3 computed the plain way, in double precision with no rounding between the passes:
// the yardstick the fixed-point filter is measured against.
std::vector<double> ReferenceReduce(const TkxBitmap& in, int width, int height)
{
    // sinc(x) · sinc(x / 3) written out. Near 0 it returns 1, which avoids 0 / 0.
    const auto kernel = [](double x) {
        x = std::abs(x);
        if (x < 1e-12)
            return 1.0;
        if (x >= 3)
            return 0.0;
        const double px = std::numbers::pi * x;
        return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
    };
    // weights[i] = (first source pixel, weights) for output pixel i of one axis.
    const auto axis = [&](int inSize, int outSize) {
        std::vector<std::pair<int, std::vector<double>>> taps;
        const double scale = double(outSize) / inSize;
        const double f = std::min(1.0, scale), support = 3 / f;
        for (int i = 0; i < outSize; ++i) {
            // The output pixel's centre in source coordinates, with pixel centres at +0.5. For 800
            // to 200, pixel 0 is centred at 2.
            const double c = (i + 0.5) / scale;
            const int lo = std::max(0, int(std::floor(c - support)));
            // The taps are clipped to the image. Dividing by their sum afterwards keeps edge
            // pixels from darkening.
            const int hi = std::min(inSize, int(std::ceil(c + support)));
            std::vector<double> w;
            double sum = 0;
            for (int j = lo; j < hi; ++j)
                sum += w.emplace_back(kernel((j + 0.5 - c) * f));
            for (double& v : w)
                v /= sum;
            taps.emplace_back(lo, std::move(w));
        }
        return taps;
    };
    const auto tx = axis(in.Width(), width);
    const auto ty = axis(in.Height(), height);
    // Doubles between the passes, so no rounding happens before the final comparison.
    std::vector<double> rows(std::size_t(in.Height()) * width * 4);
    for (int y = 0; y < in.Height(); ++y) {
        // Reads each pixel as four bytes in memory order. Channel c is a byte position, not a
        // named colour.
        const auto* p = reinterpret_cast<const std::uint8_t*>(in.ScanLine(y));
        for (int x = 0; x < width; ++x)
            for (std::size_t k = 0; k < tx[x].second.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    rows[(std::size_t(y) * width + x) * 4 + c] +=
                        tx[x].second[k] * p[(tx[x].first + k) * 4 + c];
    }
    std::vector<double> out(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (std::size_t k = 0; k < ty[y].second.size(); ++k)
            for (int x = 0; x < width * 4; ++x)
                out[std::size_t(y) * width * 4 + x] +=
                    ty[y].second[k] * rows[(ty[y].first + k) * std::size_t(width) * 4 + x];
    return out;
}

double Psnr(const TkxBitmap& actual, const std::vector<double>& expected)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(actual.Bits());
    double se = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The reference can ring below 0 or above 255, so it is clamped to the range a byte can
        // hold.
        const double d = p[i] - std::clamp(expected[i], 0.0, 255.0);
        se += d * d;
    }
    const double mse = se / double(expected.size());
    // Identical images would divide by zero, so they score a fixed 99.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TkxBitmap Load(const QString& name)
{
    TkxBitmap bitmap;
    // EXPECT rather than ASSERT: a missing file fails the test, but the caller goes on with an
    // empty bitmap.
    EXPECT_TRUE(bitmap.LoadFromFile(TestData(name)));
    return bitmap;
}

// One-pixel black and white stripes: the pattern bilinear sampling turns into coarse stripes.
TkxBitmap Stripes(int size, bool vertical)
{
    TkxBitmap bitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            bitmap.ScanLine(y)[x] = ((vertical ? x : y) % 2) ? 0xFFFFFFFF : 0xFF000000;
    return bitmap;
}

struct GreyStats {
    double Mean = 0, Deviation = 0;
};

GreyStats StatsOfGreen(const TkxBitmap& bitmap)
{
    double sum = 0, sum2 = 0;
    const auto n = double(bitmap.PixelCount());
    for (std::int64_t i = 0; i < bitmap.PixelCount(); ++i) {
        // Green is bits 8 to 15 of each pixel.
        const double g = (bitmap.Bits()[i] >> 8) & 0xFF;
        sum += g;
        sum2 += g * g;
    }
    const double mean = sum / n;
    // Variance as E[g²] − mean², clamped at zero because rounding can make it slightly negative.
    return {mean, std::sqrt(std::max(0.0, sum2 / n - mean * mean))};
}

TEST(Resample, FineStripesReduceToFlatGrey)
{
    // Through the filter directly and through a smooth canvas draw, upright and turned, which
    // is where the Resize style and the watermarks meet it.
    const TkxBitmap stripes = Stripes(2000, true);
    const TkxRect all{0, 0, 2000, 2000};
    TkxBitmap direct;
    ResampleBitmap(stripes, all, 256, 256, direct);

    TkxBitmap drawn(256, 256);
    drawn.Canvas().DrawBitmap(stripes, all, {0, 0, 256, 256}, 1, false);

    TkxBitmap turned(400, 400);
    TkxCanvas& canvas = turned.Canvas();
    // Moves the square's centre (128,128) to the origin, turns it, then moves it to (200,200) in
    // the larger bitmap.
    canvas.SetMatrix(TkxMatrix::Translation(-128, -128) * TkxMatrix::Rotation(0.5f) *
                     TkxMatrix::Translation(200, 200));
    canvas.DrawBitmap(stripes, all, {0, 0, 256, 256}, 1, false);
    canvas.SetMatrix(TkxMatrix::Identity());
    TkxBitmap middle; // the inside of the turned square
    // Every corner of the window lies about 71 pixels from (200,200), inside the square's
    // 128-pixel inner radius whatever the turn, so no background reaches the check.
    ResampleBitmap(turned, {150, 150, 250, 250}, 100, 100, middle);

    for (const TkxBitmap* result : {&direct, &drawn, &middle}) {
        const GreyStats s = StatsOfGreen(*result);
        EXPECT_NEAR(s.Mean, 127.5, 1.5);
        EXPECT_LT(s.Deviation, 1.5);
    }
}

TEST(Resample, PhotoReducesCloseToAReferenceFilter)
{
    const TkxBitmap photo = Load(QStringLiteral("camera_nikon_e950.jpg")); // 800 x 600
    for (const QSize size : {QSize(200, 150), QSize(533, 400), QSize(317, 139)}) {
        TkxBitmap reduced;
        ResampleBitmap(photo, {0, 0, 800, 600}, size.width(), size.height(), reduced);
        EXPECT_GT(Psnr(reduced, ReferenceReduce(photo, size.width(), size.height())), 52)
            << size.width() << " x " << size.height();
    }
    // Large factors average blocks first: still close to the filter alone.
    TkxBitmap small;
    ResampleBitmap(photo, {0, 0, 800, 600}, 60, 45, small);
    EXPECT_GT(Psnr(small, ReferenceReduce(photo, 60, 45)), 48);
}

TEST(Resample, TranslucentEdgesKeepTheirColour)
{
    // A half-transparent orange disc on a transparent ground: averaging straight colours with
    // the transparent black around it would darken its rim.
    TkxBitmap disc(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            const double d = std::hypot(x - 299.5, y - 299.5);
            // Inside the disc, half-transparent orange premultiplied; outside, transparent black
            // from the new bitmap.
            if (d < 250)
                disc.ScanLine(y)[x] = PremultiplyAlpha(0x80FF8000);
        }
    TkxBitmap reduced;
    ResampleBitmap(disc, {0, 0, 600, 600}, 97, 97, reduced);
    int rim = 0;
    for (std::int64_t i = 0; i < reduced.PixelCount(); ++i) {
        const TkxColor p = reduced.Bits()[i];
        const int a = int(p >> 24);
        // Premultiplied colour can never exceed alpha, so red above alpha means straight colour
        // leaked through.
        ASSERT_LE(int((p >> 16) & 0xFF), a) << "not premultiplied at " << i;
        // Only rim pixels are checked: near-empty pixels have too few steps to judge, and inner
        // pixels are plain disc colour.
        if (a < 16 || a > 120)
            continue;
        ++rim;
        // One premultiplied step is 255 / alpha steps of the straight colour.
        const double step = 255.0 / a + 1;
        const TkxColor c = UnpremultiplyAlpha(p);
        EXPECT_NEAR(int((c >> 16) & 0xFF), 255, step) << i;
        EXPECT_NEAR(int((c >> 8) & 0xFF), 128, step) << i;
        EXPECT_NEAR(int(c & 0xFF), 0, step) << i;
    }
    EXPECT_GT(rim, 100); // the rim was looked at
}

TEST(Resample, VectorAndPlainCodeGiveTheSameBytes)
{
    // A fixed seed gives the same noise on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    TkxBitmap noise(301, 207);
    for (std::int64_t i = 0; i < noise.PixelCount(); ++i)
        noise.Bits()[i] = PremultiplyAlpha(TkxColor(random()));
    struct Case {
        TkxRect Src;
        int Width, Height;
    };
    // The sizes cover shrinking, growing, a single axis, a fractional source window and block
    // averaging.
    const Case cases[] = {
        {{0, 0, 301, 207}, 97, 61},         // both axes shrink
        {{0, 0, 301, 207}, 301, 50},        // one axis only
        {{0, 0, 301, 207}, 40, 207},        // the other
        {{10.5f, 3.25f, 200, 180}, 33, 77}, // a fractional window
        {{0, 0, 301, 207}, 512, 100},       // growing on one axis
        {{0, 0, 301, 207}, 7, 5},           // blocks first
    };
    for (const Case& c : cases) {
        TkxBitmap fast, plain;
        ResampleBitmap(noise, c.Src, c.Width, c.Height, fast);
        ResampleBitmapScalar(noise, c.Src, c.Width, c.Height, plain);
        ASSERT_EQ(fast.Width(), c.Width);
        ASSERT_EQ(fast.Height(), c.Height);
        EXPECT_TRUE(ImagesMatch(QStringLiteral("resample-simd"), fast.Image(), plain.Image()))
            << c.Width << " x " << c.Height;
    }
}

TEST(Resample, SameSizeCopiesAndFlatStaysFlat)
{
    std::mt19937 random(3);
    TkxBitmap noise(64, 48);
    for (std::int64_t i = 0; i < noise.PixelCount(); ++i)
        noise.Bits()[i] = PremultiplyAlpha(TkxColor(random()));
    TkxBitmap copy;
    // The rect is Left, Top, Right, Bottom: a 32 by 32 window resampled to 32 by 32 must be an
    // exact copy offset by (8,4).
    ResampleBitmap(noise, {8, 4, 40, 36}, 32, 32, copy);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(copy.ScanLine(y)[x], noise.ScanLine(y + 4)[x + 8]);

    TkxBitmap flat(123, 77);
    flat.Clear(0xC0336699);
    TkxBitmap reduced;
    ResampleBitmap(flat, {0, 0, 123, 77}, 17, 9, reduced);
    for (std::int64_t i = 0; i < reduced.PixelCount(); ++i)
        ASSERT_EQ(reduced.Bits()[i], PremultiplyAlpha(0xC0336699));
}

} // namespace
