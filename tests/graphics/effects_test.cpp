// HSL helpers, the stack blur and the bitmap effects. The blur is checked byte for byte against
// a plain two-pass triangular average written here without any of its tricks; the effects are
// checked against the same plain blur composed with the bitmap's own mask and fill operations.
#include "bitmap.h"
#include "color.h"
#include "effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures and the plain reference blur

std::vector<TkxColor> Pixels(const TkxBitmap& bitmap)
{
    return {bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount()};
}

TkxBitmap BitmapOf(int w, int h, const std::vector<TkxColor>& pixels)
{
    TkxBitmap bitmap(w, h);
    std::copy(pixels.begin(), pixels.end(), bitmap.Bits());
    return bitmap;
}

// Valid premultiplied pixels with every kind of alpha: transparent, opaque and in between.
TkxBitmap RandomBitmap(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    TkxBitmap bitmap(w, h);
    for (std::int64_t i = 0; i < bitmap.PixelCount(); ++i) {
        const std::uint32_t kind = random() % 4;
        const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        bitmap.Bits()[i] =
            PremultiplyAlpha(ColorOf(a, random() % 256, random() % 256, random() % 256));
    }
    return bitmap;
}

// One pass of the triangular average along x (or y), clamped at the edges, each channel
// sum((r + 1 - |d|) * v) / (r + 1)^2 truncated.
std::vector<TkxColor> PlainPass(const std::vector<TkxColor>& in, int w, int h, std::int64_t r,
                                bool alongX)
{
    std::vector<TkxColor> out(in.size());
    const std::int64_t divsum = (r + 1) * (r + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::int64_t sum[4] = {};
            for (std::int64_t d = -r; d <= r; ++d) {
                const std::int64_t sx = alongX ? std::clamp<std::int64_t>(x + d, 0, w - 1) : x;
                const std::int64_t sy = alongX ? y : std::clamp<std::int64_t>(y + d, 0, h - 1);
                const TkxColor v = in[std::size_t(sy * w + sx)];
                const std::int64_t weight = r + 1 - std::abs(d);
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * ((v >> (8 * c)) & 0xFF);
            }
            TkxColor result = 0;
            for (int c = 0; c < 4; ++c)
                result |= TkxColor(sum[c] / divsum) << (8 * c);
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = result;
        }
    }
    return out;
}

void PlainBlur(TkxBitmap& bitmap, std::int64_t r)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    const auto out = PlainPass(PlainPass(Pixels(bitmap), w, h, r, true), w, h, r, false);
    std::copy(out.begin(), out.end(), bitmap.Bits());
}

// Index and value of the first difference, for a readable failure.
::testing::AssertionResult SamePixels(const TkxBitmap& actual, const TkxBitmap& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::int64_t i = 0; i < actual.PixelCount(); ++i) {
        if (actual.Bits()[i] != expected.Bits()[i]) {
            return ::testing::AssertionFailure()
                   << "pixel (" << i % actual.Width() << ", " << i / actual.Width() << "): got "
                   << std::hex << actual.Bits()[i] << ", expected " << expected.Bits()[i];
        }
    }
    return ::testing::AssertionSuccess();
}

bool IsValidPremultiplied(TkxColor c)
{
    const std::uint32_t a = AlphaOf(c);
    return RedOf(c) <= a && GreenOf(c) <= a && BlueOf(c) <= a;
}

// Runs check() with the processor's best instruction set and again with the SSE2 one that every
// x86-64 processor has (the blur picks its kernel per call).
template <typename Check> void ForEachInstructionSet(Check check)
{
    for (const char* isa : {"best", "sse2"}) {
        SCOPED_TRACE(isa);
        setenv("STAMPORA_BLUR_ISA", isa, 1);
        check();
        unsetenv("STAMPORA_BLUR_ISA");
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// HSL

TEST(HslConversion, KnownColours)
{
    struct Row {
        TkxColor Color;
        float H, S, L;
    };
    const Row rows[] = {
        {0xFFFF0000, 0, 1, 0.5f},
        {0xFF00FF00, 1 / 3.0f, 1, 0.5f},
        {0xFF0000FF, 2 / 3.0f, 1, 0.5f},
        {0xFFFFFFFF, 0, 0, 1},
        {0x00000000, 0, 0, 0},
        {0x12808080, 0, 0, 128 / 255.0f},            // alpha ignored
        {0xFFFF0080, 1 - 128 / 255.0f / 6, 1, 0.5f}, // red is the maximum, hue wraps above 0
        {0xFF336699, 7 / 12.0f, 0.5f, 0.4f},
        {0xFFE0C0A0, 1 / 12.0f, 64 / 126.0f, 192 / 255.0f}, // L above one half
    };
    for (const Row& row : rows) {
        const TkxHsl hsl = RGBToHSL(row.Color);
        SCOPED_TRACE(::testing::Message() << std::hex << row.Color);
        EXPECT_NEAR(hsl.H, row.H, 1e-6);
        EXPECT_NEAR(hsl.S, row.S, 1e-6);
        EXPECT_NEAR(hsl.L, row.L, 1e-6);
    }
}

TEST(HslConversion, BackToRgbRoundsHalfToEvenAndWrapsHue)
{
    // 0x1.414142p-7 * 255 is exactly 2.5 in float: ties go to the even 2, not 3.
    EXPECT_EQ(HSLToRGB(0, 0, 0x1.414142p-7f), 0xFF020202u);
    EXPECT_EQ(HSLToRGB(0.7f, 0, 0.5f), 0xFF808080u); // 127.5 -> 128; hue ignored without S
    EXPECT_EQ(HSLToRGB(0, 1, 0.5f), 0xFFFF0000u);
    EXPECT_EQ(HSLToRGB(1, 1, 0.5f), 0xFFFF0000u); // hue 1 is hue 0
    EXPECT_EQ(HSLToRGB(1 / 3.0f, 1, 0.25f), 0xFF008000u);
    EXPECT_EQ(HSLToRGB(0.5f, 0.5f, 0.75f), 0xFF9FDFDFu);
}

// Every opaque colour: the bevel leaves flat areas alone on the strength of this.
TEST(HslConversion, RoundTripKeepsEveryColour)
{
    for (TkxColor c = 0xFF000000u; c != 0; ++c) {
        const TkxHsl hsl = RGBToHSL(c);
        if (HSLToRGB(hsl.H, hsl.S, hsl.L) != c)
            FAIL() << std::hex << c << " comes back as " << HSLToRGB(hsl.H, hsl.S, hsl.L);
    }
}

TEST(HslChange, ClampsEachComponentAndKeepsAlpha)
{
    EXPECT_EQ(ChangeHSL(0x80336699, 0, 0, 0), 0x80336699u);
    EXPECT_EQ(ChangeHSL(0x40336699, 0, 0, 2), 0x40FFFFFFu);
    EXPECT_EQ(ChangeHSL(0x40336699, 0, 0, -2), 0x40000000u);
    EXPECT_EQ(ChangeHSL(0xFF336699, 0, -1, 0), 0xFF666666u);
    // Hue is clamped, not wrapped: 7/12 + 1 stops at 1, which is red again.
    EXPECT_EQ(ChangeHSL(0xFF336699, 1, 0, 0), 0xFF993333u);
    EXPECT_EQ(ChangeHSL(0xFF336699, -1, 0, 0), 0xFF993333u);
    EXPECT_NEAR(RGBToHSL(ChangeHSL(0xFF336699, 0, 0, 0.1f)).L, 0.5f, 1 / 255.0f);
}

// ---------------------------------------------------------------------------------------------
// Stack blur

struct BlurCase {
    const char* Name;
    int W, H;
    int Radius;
    const char* Threads = nullptr; // STAMPORA_BLUR_THREADS, when set
};

class StackBlurPlain : public ::testing::TestWithParam<BlurCase> {};

TEST_P(StackBlurPlain, MatchesPlainTwoPassAverage)
{
    const BlurCase& c = GetParam();
    const TkxBitmap source = RandomBitmap(c.W, c.H, unsigned(c.W * 131 + c.H * 7 + c.Radius));
    TkxBitmap expected = BitmapOf(c.W, c.H, Pixels(source));
    PlainBlur(expected, c.Radius);
    if (c.Threads != nullptr)
        setenv("STAMPORA_BLUR_THREADS", c.Threads, 1);
    ForEachInstructionSet([&] {
        TkxBitmap actual = BitmapOf(c.W, c.H, Pixels(source));
        StackBlur(actual, c.Radius);
        ASSERT_TRUE(SamePixels(actual, expected));
        for (std::int64_t i = 0; i < actual.PixelCount(); ++i)
            ASSERT_TRUE(IsValidPremultiplied(actual.Bits()[i])) << i;
    });
    unsetenv("STAMPORA_BLUR_THREADS");
}

INSTANTIATE_TEST_SUITE_P(
    StackBlurSizes, StackBlurPlain,
    ::testing::Values(BlurCase{"one_pixel", 1, 1, 3}, BlurCase{"one_row", 17, 1, 2},
                      BlurCase{"one_column", 1, 19, 5}, BlurCase{"radius_one", 5, 7, 1},
                      BlurCase{"odd_small", 13, 11, 4}, BlurCase{"radius_beyond_picture", 8, 6, 20},
                      BlurCase{"shadow_radius", 41, 9, 35},
                      // Two threads with a tile each, several strips, tails of odd widths.
                      BlurCase{"threaded_strips", 301, 257, 8},
                      // One thread, two tiles: 80 rows of radius 35 fill the ring budget at
                      // about 1600 columns, so the second tile reads its left margin from the
                      // copy the first one did not overwrite.
                      BlurCase{"tiles_in_turn", 1701, 81, 35, "1"},
                      // Largest radius of the fast path and the first one beyond it.
                      BlurCase{"fast_limit", 23, 5, 254}, BlurCase{"beyond_fast", 7, 9, 255},
                      // (r + 1)^2 above 2^32: the wide sums.
                      BlurCase{"huge_radius", 3, 2, 70000}),
    [](const auto& row) { return std::string(row.param.Name); });

// The quotient of the fast path is a float estimate with one correction step. The estimate grows
// with the sum, so if it is right at s = kD and at s = kD - 1 for every k it is right everywhere
// between. Each segment of the row below puts both sums under one pixel, for every k and every
// radius of that path. Four copies of the row run through the vector lanes, a single one through
// the scalar lanes; with identical rows the vertical pass changes nothing, so a wrong quotient
// shows (it would be diluted if one picture mixed rows from both).
TEST(StackBlurExact, QuotientBoundariesForEveryFastRadius)
{
    for (int r = 1; r <= 254; ++r) {
        const int segment = 2 * r + 2;
        const int w = 64 * segment;
        std::vector<TkxColor> row(std::size_t(w), 0);
        for (int s = 0; s < 64; ++s) {
            TkxColor level = 0, dip = 0;
            for (int c = 0; c < 4; ++c) {
                const std::uint32_t k = std::uint32_t(s + 64 * c);
                level |= k << (8 * c);
                dip |= (k == 0 ? 0 : k - 1) << (8 * c);
            }
            // dip, then 2r + 1 times level: the window centred r after the dip holds
            // (kD - 1), the next one kD.
            row[std::size_t(s * segment)] = dip;
            for (int i = 1; i < segment; ++i)
                row[std::size_t(s * segment + i)] = level;
        }
        for (const int h : {4, 1}) {
            std::vector<TkxColor> pixels;
            for (int y = 0; y < h; ++y)
                pixels.insert(pixels.end(), row.begin(), row.end());
            ForEachInstructionSet([&] {
                TkxBitmap bitmap = BitmapOf(w, h, pixels);
                StackBlur(bitmap, r);
                for (int y = 0; y < h; ++y) {
                    const TkxColor* out = bitmap.ScanLine(y);
                    for (int s = 0; s < 64; ++s) {
                        const TkxColor dip = row[std::size_t(s * segment)];
                        const TkxColor level = row[std::size_t(s * segment + 1)];
                        ASSERT_EQ(out[s * segment + r], dip)
                            << "radius " << r << " rows " << h << " segment " << s;
                        ASSERT_EQ(out[s * segment + r + 1], level)
                            << "radius " << r << " rows " << h << " segment " << s;
                    }
                }
            });
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(StackBlurExact, RadiusBeyondAnyPicture)
{
    // Two pixels, radius r: pixel 0 gets (v0 (r + 2) + v1 r) / (2 (r + 1)) and pixel 1 the
    // mirror image, for radii whose sums need 128 bits.
    for (const std::int64_t r :
         {std::int64_t(1) << 27, (std::int64_t(1) << 27) - 1, std::int64_t(INT_MAX)}) {
        const TkxColor v0 = 0xFFFF8001, v1 = 0x00FE0102;
        TkxBitmap bitmap = BitmapOf(2, 1, {v0, v1});
        StackBlur(bitmap, int(r));
        TkxColor e0 = 0, e1 = 0;
        for (int c = 0; c < 4; ++c) {
            const std::int64_t a = (v0 >> (8 * c)) & 0xFF, b = (v1 >> (8 * c)) & 0xFF;
            e0 |= TkxColor((a * (r + 2) + b * r) / (2 * (r + 1))) << (8 * c);
            e1 |= TkxColor((a * r + b * (r + 2)) / (2 * (r + 1))) << (8 * c);
        }
        EXPECT_EQ(bitmap.Bits()[0], e0) << "radius " << r;
        EXPECT_EQ(bitmap.Bits()[1], e1) << "radius " << r;
    }
}

TEST(StackBlurEdges, OpaqueStaysOpaqueAndBordersAreNotFaded)
{
    // An opaque picture whose left half is red and right half blue: the far columns keep their
    // colours exactly, every pixel stays opaque.
    const int w = 120, h = 37;
    TkxBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.ScanLine(y)[x] = x < w / 2 ? 0xFFFF0000 : 0xFF0000FF;
    StackBlur(bitmap, 35);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(AlphaOf(bitmap.ScanLine(y)[x]), 255u) << x << ", " << y;
        EXPECT_EQ(bitmap.ScanLine(y)[0], 0xFFFF0000u);
        EXPECT_EQ(bitmap.ScanLine(y)[w - 1], 0xFF0000FFu);
    }
}

TEST(StackBlurEdges, NonPositiveRadiusAndColourOnly)
{
    TkxBitmap bitmap = RandomBitmap(31, 17, 5);
    const std::vector<TkxColor> before = Pixels(bitmap);
    StackBlur(bitmap, 0);
    StackBlur(bitmap, -4);
    EXPECT_EQ(Pixels(bitmap), before);

    // Colour only: every alpha stays, colour is the full blur's limited to it.
    TkxBitmap full = BitmapOf(31, 17, before);
    PlainBlur(full, 6);
    StackBlur(bitmap, 6, false);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TkxColor got = bitmap.Bits()[i], blurred = full.Bits()[i];
        const std::uint32_t a = AlphaOf(before[i]);
        ASSERT_EQ(AlphaOf(got), a);
        ASSERT_EQ(got, ColorOf(a, std::min(RedOf(blurred), a), std::min(GreenOf(blurred), a),
                               std::min(BlueOf(blurred), a)))
            << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Effects: settings and geometry

TEST(EffectSettings, DefaultsAndClampingSetters)
{
    TkxShadowEffect shadow;
    EXPECT_TRUE(shadow.Enabled());
    EXPECT_EQ(shadow.Distance(), 3);
    EXPECT_EQ(shadow.Direction(), 45);
    EXPECT_EQ(shadow.ShadowColor(), 0xFF000000u);
    shadow.SetOpacity(1.5f);
    EXPECT_EQ(shadow.Opacity(), 1);
    shadow.SetOpacity(-1);
    EXPECT_EQ(shadow.Opacity(), 0);
    shadow.SetSoftness(4);
    EXPECT_EQ(shadow.Softness(), 3);
    shadow.SetSoftness(std::nanf(""));
    EXPECT_EQ(shadow.Softness(), 0);
    shadow.SetDistance(-1000); // any value
    EXPECT_EQ(shadow.Distance(), -1000);

    TkxGlowEffect glow;
    EXPECT_EQ(glow.GlowColor(), 0xFFFFD700u);
    EXPECT_FLOAT_EQ(glow.Opacity(), 0.9f);
    glow.SetSoftness(12);
    EXPECT_EQ(glow.Softness(), 9);
    // A reach in pixels: none at first; NaN is none at all, below 0 hands back to the softness.
    EXPECT_LT(glow.Reach(), 0);
    glow.SetReach(std::nanf(""));
    EXPECT_EQ(glow.Reach(), 0);
    glow.SetReach(-3);
    EXPECT_LT(glow.Reach(), 0);
    TkxBlurEffect blur;
    blur.SetSoftness(9.5f);
    EXPECT_EQ(blur.Softness(), 9);

    TkxReflectionEffect reflection;
    reflection.SetLength(0.05f);
    EXPECT_FLOAT_EQ(reflection.Length(), 0.1f);
    reflection.SetLength(3);
    EXPECT_EQ(reflection.Length(), 1);
    reflection.SetOpacity(1.7f); // any value
    EXPECT_FLOAT_EQ(reflection.Opacity(), 1.7f);

    TkxBevelEffect bevel;
    EXPECT_EQ(bevel.Size(), 10);
    EXPECT_TRUE(bevel.ReplacesSource());
    EXPECT_TRUE(blur.ReplacesSource());
    EXPECT_FALSE(shadow.ReplacesSource());
    EXPECT_FALSE(glow.ReplacesSource());
    EXPECT_FALSE(TkxInnerGlowEffect().ReplacesSource());
    EXPECT_FALSE(reflection.ReplacesSource());

    // A copy keeps the settings and the class.
    shadow.SetEnabled(false);
    const std::unique_ptr<TkxEffect> copy = shadow.Clone();
    auto* shadowCopy = dynamic_cast<TkxShadowEffect*>(copy.get());
    ASSERT_NE(shadowCopy, nullptr);
    EXPECT_FALSE(shadowCopy->Enabled());
    EXPECT_EQ(shadowCopy->Distance(), -1000);
    EXPECT_NE(dynamic_cast<TkxInnerGlowEffect*>(TkxInnerGlowEffect().Clone().get()), nullptr);
}

struct GeometryCase {
    const char* Name;
    std::function<std::unique_ptr<TkxEffect>()> Make;
    TkxRect Rect; // for the object at (10, 20, 110, 70)
    TkxPoint Offset;
};

template <typename Effect>
std::function<std::unique_ptr<TkxEffect>()> Make(std::function<void(Effect&)> set = [](Effect&) {})
{
    return [set] {
        auto effect = std::make_unique<Effect>();
        set(*effect);
        return effect;
    };
}

class EffectGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(EffectGeometry, RectAndOffset)
{
    const GeometryCase& c = GetParam();
    const std::unique_ptr<TkxEffect> effect = c.Make();
    const TkxRect r = effect->GetRect({10, 20, 110, 70});
    EXPECT_NEAR(r.Left, c.Rect.Left, 1e-4);
    EXPECT_NEAR(r.Top, c.Rect.Top, 1e-4);
    EXPECT_NEAR(r.Right, c.Rect.Right, 1e-4);
    EXPECT_NEAR(r.Bottom, c.Rect.Bottom, 1e-4);
    EXPECT_EQ(effect->GetOffset(), c.Offset);
}

const float kDiag = 3 * std::sqrt(0.5f); // the default shadow's move along each axis

INSTANTIATE_TEST_SUITE_P(
    EffectKinds, EffectGeometry,
    ::testing::Values(
        GeometryCase{"shadow_default",
                     Make<TkxShadowEffect>(),
                     {4 + kDiag, 14 + kDiag, 116 + kDiag, 76 + kDiag},
                     {6, 6}},
        GeometryCase{"shadow_softness_0",
                     Make<TkxShadowEffect>([](auto& e) { e.SetSoftness(0); }),
                     {10 + kDiag, 20 + kDiag, 110 + kDiag, 70 + kDiag},
                     {0, 0}},
        GeometryCase{"shadow_softness_3_grows_60",
                     Make<TkxShadowEffect>([](auto& e) {
                         e.SetSoftness(3);
                         e.SetDistance(0);
                     }),
                     {-50, -40, 170, 130},
                     {60, 60}},
        GeometryCase{"shadow_direction_0_moves_right",
                     Make<TkxShadowEffect>([](auto& e) {
                         e.SetSoftness(0);
                         e.SetDirection(0);
                         e.SetDistance(10);
                     }),
                     {20, 20, 120, 70},
                     {0, 0}},
        GeometryCase{"shadow_direction_90_moves_down",
                     Make<TkxShadowEffect>([](auto& e) {
                         e.SetSoftness(0);
                         e.SetDirection(90);
                         e.SetDistance(10);
                     }),
                     {10, 30, 110, 80},
                     {0, 0}},
        // 0.35 * 20 is 6.99999988 as a product: truncation gives 6.
        GeometryCase{"blur_truncates_exact_product",
                     Make<TkxBlurEffect>([](auto& e) { e.SetSoftness(0.35f); }),
                     {4, 14, 116, 76},
                     {6, 6}},
        GeometryCase{"glow_default", Make<TkxGlowEffect>(), {2, 12, 118, 78}, {8, 8}},
        // A reach in pixels is the margin, whatever the softness; 12.9 is 12.
        GeometryCase{"glow_reach_12",
                     Make<TkxGlowEffect>([](auto& e) {
                         e.SetSoftness(9);
                         e.SetReach(12.9f);
                     }),
                     {-2, 8, 122, 82},
                     {12, 12}},
        GeometryCase{"shadow_reach_40",
                     Make<TkxShadowEffect>([](auto& e) {
                         e.SetReach(40);
                         e.SetDistance(0);
                     }),
                     {-30, -20, 150, 110},
                     {40, 40}},
        GeometryCase{"inner_glow_softness_9",
                     Make<TkxInnerGlowEffect>([](auto& e) { e.SetSoftness(9); }),
                     {-170, -160, 290, 250},
                     {180, 180}},
        GeometryCase{"bevel", Make<TkxBevelEffect>(), {5, 15, 115, 75}, {5, 5}},
        GeometryCase{"reflection_below", Make<TkxReflectionEffect>(), {8, 68, 112, 122}, {2, 2}},
        GeometryCase{"reflection_offset",
                     Make<TkxReflectionEffect>([](auto& e) { e.SetOffset(-7); }),
                     {8, 61, 112, 115},
                     {2, 2}}),
    [](const auto& row) { return std::string(row.param.Name); });

// ---------------------------------------------------------------------------------------------
// Effects: pixels

// A picture with a soft-edged blob: opaque centre, partly transparent rim, transparent margin.
TkxBitmap Blob(int w, int h)
{
    TkxBitmap bitmap(w, h);
    std::mt19937 random(99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot((x - w / 2.0) / (w / 4.0), (y - h / 2.0) / (h / 4.0));
            const auto a = std::uint32_t(std::clamp(255 * (1.5 - d), 0.0, 255.0));
            bitmap.ScanLine(y)[x] =
                PremultiplyAlpha(ColorOf(a, random() % 256, random() % 256, random() % 256));
        }
    return bitmap;
}

struct SilhouetteCase {
    const char* Name;
    float Softness, Direction, Distance, Scale;
    int Radius, Dx, Dy; // what the settings must come to
    float Reach = -1;   // a blur given in pixels, when not negative
};

class EffectShadow : public ::testing::TestWithParam<SilhouetteCase> {};

TEST_P(EffectShadow, IsTheBlurredSilhouetteCutByTheMovedObject)
{
    const SilhouetteCase& c = GetParam();
    TkxShadowEffect shadow;
    shadow.SetSoftness(c.Softness);
    shadow.SetReach(c.Reach);
    shadow.SetDirection(c.Direction);
    shadow.SetDistance(c.Distance);
    shadow.SetOpacity(0.6f);
    shadow.SetShadowColor(0xFF204060);

    TkxBitmap actual = Blob(29, 23);
    TkxBitmap expected = BitmapOf(29, 23, Pixels(actual));
    shadow.ProcessEffect(nullptr, actual, c.Scale);

    const std::vector<std::uint8_t> mask = expected.CreateMask();
    expected.FillColor(0x99204060); // alpha trunc(255 * 0.6)
    PlainBlur(expected, c.Radius);
    expected.ApplyMask(mask, -c.Dx, -c.Dy);
    EXPECT_TRUE(SamePixels(actual, expected));
}

INSTANTIATE_TEST_SUITE_P(
    EffectShadowSettings, EffectShadow,
    ::testing::Values(SilhouetteCase{"default", 0.3f, 45, 3, 1, 8, 2, 2},
                      SilhouetteCase{"softness_0_radius_5", 0, 0, 10, 1, 5, 10, 0},
                      SilhouetteCase{"softness_3_radius_35", 3, -90, 4, 1, 35, 0, -4},
                      SilhouetteCase{"scaled_distance", 0.3f, 45, 3, 2, 8, 4, 4},
                      SilhouetteCase{"tie_rounds_to_even", 0.5f, 180, 2.5f, 1, 10, -2, 0},
                      SilhouetteCase{"far_beyond_picture", 0.5f, 0, 1e9f, 1, 10, 29, 0},
                      SilhouetteCase{"reach_3_blurs_3", 0.3f, 45, 3, 1, 3, 2, 2, 3},
                      SilhouetteCase{"reach_0_is_sharp", 3, 45, 3, 1, 0, 2, 2, 0}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(EffectGlow, OuterAndInnerGlowAreTheBlurredSilhouette)
{
    for (const bool inner : {false, true}) {
        for (const float softness : {0.4f, 9.0f}) {
            SCOPED_TRACE(::testing::Message() << "inner " << inner << " softness " << softness);
            std::unique_ptr<TkxGlowEffect> glow =
                inner ? std::make_unique<TkxInnerGlowEffect>() : std::make_unique<TkxGlowEffect>();
            glow->SetSoftness(softness);
            glow->SetOpacity(0.5f);
            TkxBitmap actual = Blob(31, 26);
            TkxBitmap expected = BitmapOf(31, 26, Pixels(actual));
            glow->ProcessEffect(nullptr, actual, 1);

            if (inner)
                expected.InvertAlpha();
            const std::vector<std::uint8_t> mask = expected.CreateMask();
            expected.FillColor(0x7FFFD700); // alpha trunc(255 * 0.5)
            PlainBlur(expected, int(10 * softness + 5));
            expected.ApplyMask(mask, 0, 0);
            EXPECT_TRUE(SamePixels(actual, expected));
        }
    }
}

TEST(EffectBlur, BlursWithFifteenTimesSoftness)
{
    TkxBlurEffect blur;
    TkxBitmap actual = Blob(27, 21);
    TkxBitmap expected = BitmapOf(27, 21, Pixels(actual));
    blur.SetSoftness(0);
    blur.ProcessEffect(nullptr, actual, 1);
    EXPECT_TRUE(SamePixels(actual, expected));

    blur.SetSoftness(0.3f); // radius 4
    blur.ProcessEffect(nullptr, actual, 1);
    PlainBlur(expected, 4);
    EXPECT_TRUE(SamePixels(actual, expected));
}

TEST(EffectBevel, PictureWithoutMarginStaysAsItIs)
{
    // No transparent margin: the blurred alpha is flat everywhere, so no pixel changes, opaque
    // or not.
    for (const std::uint32_t alpha : {255u, 128u}) {
        TkxBitmap bitmap = RandomBitmap(23, 19, 11);
        for (std::int64_t i = 0; i < bitmap.PixelCount(); ++i)
            bitmap.Bits()[i] = PremultiplyAlpha((bitmap.Bits()[i] & 0xFFFFFF) | alpha << 24);
        const std::vector<TkxColor> before = Pixels(bitmap);
        TkxBevelEffect bevel;
        bevel.ProcessEffect(nullptr, bitmap, 1);
        EXPECT_EQ(Pixels(bitmap), before) << "alpha " << alpha;
    }
}

// A grey square, opaque inside a one-pixel rim of alpha 128, on a transparent margin.
TkxBitmap Square()
{
    TkxBitmap bitmap(40, 40);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) {
            const bool rim = x == 10 || y == 10 || x == 29 || y == 29;
            bitmap.ScanLine(y)[x] = PremultiplyAlpha(rim ? 0x80806040 : 0xFF806040);
        }
    return bitmap;
}

TEST(EffectBevel, LightsTheEdgesFacingTheLight)
{
    struct Row {
        float Direction;
        int LitX, LitY, DarkX, DarkY; // an inner pixel near the lit and near the dark edge
    };
    // The light comes with the slope of the blurred edge: 0 lights the top edge, 90 the left.
    const Row rows[] = {
        {0, 20, 12, 20, 27}, {180, 20, 27, 20, 12}, {90, 12, 20, 27, 20}, {270, 27, 20, 12, 20}};
    const TkxBitmap original = Square();
    const float originalL = RGBToHSL(original.ScanLine(20)[20]).L;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "direction " << row.Direction);
        TkxBitmap bitmap = Square();
        TkxBevelEffect bevel;
        bevel.SetSize(6);
        bevel.SetDirection(row.Direction);
        bevel.ProcessEffect(nullptr, bitmap, 1);

        EXPECT_GT(RGBToHSL(bitmap.ScanLine(row.LitY)[row.LitX]).L, originalL + 0.05f);
        EXPECT_LT(RGBToHSL(bitmap.ScanLine(row.DarkY)[row.DarkX]).L, originalL - 0.05f);
        // The middle sees no slope (the blur is narrower than the square).
        EXPECT_EQ(bitmap.ScanLine(20)[20], original.ScanLine(20)[20]);
        for (std::int64_t i = 0; i < bitmap.PixelCount(); ++i) {
            const TkxColor got = bitmap.Bits()[i], was = original.Bits()[i];
            ASSERT_EQ(AlphaOf(got), AlphaOf(was)) << i;
            ASSERT_TRUE(IsValidPremultiplied(got)) << i;
        }
        // The partly transparent rim on the lit side is lit too, on its own colour.
        const int x = row.LitX == 20 ? 20 : (row.LitX < 20 ? 10 : 29);
        const int y = row.LitY == 20 ? 20 : (row.LitY < 20 ? 10 : 29);
        const TkxColor rim = bitmap.ScanLine(y)[x];
        EXPECT_GT(RGBToHSL(UnpremultiplyAlpha(rim)).L, RGBToHSL(0xFF806040).L + 0.05f);
    }
}

TEST(EffectBevel, SizeZeroChangesNothing)
{
    TkxBitmap bitmap = Square();
    TkxBevelEffect bevel;
    bevel.SetSize(0);
    bevel.ProcessEffect(nullptr, bitmap, 1);
    EXPECT_TRUE(SamePixels(bitmap, Square()));
}

TEST(EffectReflection, FadesTheMirroredPictureOverLength)
{
    // Column 0 opaque white (the bottom row dark blue), column 1 red of alpha 99, column 2
    // transparent; 101 rows.
    const int h = 101;
    const TkxColor red = PremultiplyAlpha(0x63FF0000);
    auto make = [&] {
        TkxBitmap bitmap(3, h);
        for (int y = 0; y < h; ++y) {
            bitmap.ScanLine(y)[0] = y == h - 1 ? 0xFF102030 : 0xFFFFFFFF;
            bitmap.ScanLine(y)[1] = red;
        }
        return bitmap;
    };
    struct Row {
        float Opacity;
        int Y;
        std::uint32_t AlphaWhite, AlphaRed; // alpha of columns 0 and 1
    };
    // a = round(100 * 0.5) = 50; row y keeps trunc((50 - y) / 50 * Opacity * alpha), at most
    // 255. (No product lands on a whole number, where rounding could tip the truncation.)
    const Row rows[] = {{0.5f, 0, 127, 49},   {0.5f, 25, 63, 24}, {0.5f, 49, 2, 0},
                        {0.5f, 50, 0, 0},     {0.5f, 100, 0, 0},  {1.7f, 0, 255, 168},
                        {1.7f, 20, 255, 100}, {1.7f, 45, 43, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "opacity " << row.Opacity << " row " << row.Y);
        TkxReflectionEffect reflection;
        reflection.SetOpacity(row.Opacity);
        TkxBitmap bitmap = make();
        reflection.ProcessEffect(nullptr, bitmap, 1);
        const TkxColor* line = bitmap.ScanLine(row.Y);
        // The bottom row comes first; colours keep their unpremultiplied value.
        const TkxColor white = row.Y == 0 ? 0x102030 : 0xFFFFFF;
        const TkxColor redColour = UnpremultiplyAlpha(red) & 0xFFFFFF;
        EXPECT_EQ(line[0], PremultiplyAlpha(white | row.AlphaWhite << 24));
        EXPECT_EQ(line[1], PremultiplyAlpha(redColour | row.AlphaRed << 24));
        EXPECT_EQ(line[2], 0u);
    }
}

TEST(EffectReflection, ShortPictureOrShortLengthClearsRows)
{
    TkxReflectionEffect reflection;
    reflection.SetLength(0.05f); // becomes 0.1: a = round(100 * 0.1) = 10
    TkxBitmap bitmap(2, 101);
    bitmap.Clear(0xFFFFFFFF);
    reflection.ProcessEffect(nullptr, bitmap, 1);
    EXPECT_EQ(AlphaOf(bitmap.ScanLine(9)[0]), 12u); // 1/10 * 0.5 * 255
    EXPECT_EQ(bitmap.ScanLine(10)[0], 0u);

    TkxBitmap line(5, 1); // a = 0: nothing is kept
    line.Clear(0xFFFFFFFF);
    reflection.ProcessEffect(nullptr, line, 1);
    EXPECT_EQ(Pixels(line), std::vector<TkxColor>(5, 0));
}

} // namespace
