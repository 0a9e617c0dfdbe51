// Colour helpers and the geometry helpers the codec's thumbnail fit relies on.
#include "color.h"
#include "geometry.h"

#include <gtest/gtest.h>

#include <iomanip>

// One row pairs a colour helper with an input and its exact expected result; Name becomes the
// test's suffix.
struct ColorCase {
    const char* Name;
    TkxColor (*Fn)(TkxColor);
    TkxColor In;
    TkxColor Out;
};

class ColorHelper : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorHelper, GivesExactValue)
{
    const ColorCase& c = GetParam();
    EXPECT_EQ(c.Fn(c.In), c.Out) << std::hex << "got " << c.Fn(c.In) << " expected " << c.Out;
}

// Premultiplying floors each channel times alpha over 255. With alpha 0x80, channel 3 gives 3 ×
// 128 / 255 ≈ 1.5, which floors to 1, and 0xFF gives exactly 0x80.
INSTANTIATE_TEST_SUITE_P(
    Premultiply, ColorHelper,
    ::testing::Values(
        ColorCase{"half_white", PremultiplyAlpha, 0x80FFFFFF, 0x80808080},
        ColorCase{"floor_not_round", PremultiplyAlpha, 0x80010203, 0x80000101},
        ColorCase{"transparent_becomes_zero", PremultiplyAlpha, 0x00FFFFFF, 0},
        ColorCase{"opaque_unchanged", PremultiplyAlpha, 0xFF123456, 0xFF123456},
        ColorCase{"extended_precision_truncates", UnpremultiplyAlpha, 0x01010101, 0x01FEFEFE},
        ColorCase{"half_white_back_truncates", UnpremultiplyAlpha, 0x80808080, 0x80FEFEFE},
        ColorCase{"unpremultiply_zero_alpha", UnpremultiplyAlpha, 0x00123456, 0},
        ColorCase{"unpremultiply_opaque", UnpremultiplyAlpha, 0xFF123456, 0xFF123456},
        // A channel above alpha (not a valid premultiplied value) keeps its low byte.
        ColorCase{"invalid_wraps_to_low_byte", UnpremultiplyAlpha, 0x40800000, 0x40FD0000}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(MakeColor, ScalesAlphaOnlyAndTruncates)
{
    // 255 × 0.5 = 127.5 truncates to 0x7F, and 255 × 0.999 ≈ 254.7 to 0xFE. A factor above 1
    // leaves the alpha unchanged.
    EXPECT_EQ(MakeColor(0xFF000000, 0.5f), 0x7F000000u);
    EXPECT_EQ(MakeColor(0xFF123456, 1.0f), 0xFF123456u);
    EXPECT_EQ(MakeColor(0xFF123456, 2.0f), 0xFF123456u);
    EXPECT_EQ(MakeColor(0x80123456, 0.0f), 0x00123456u);
    EXPECT_EQ(MakeColor(0xFF000000, 0.999f), 0xFE000000u);
    // 128 × 128 / 255 ≈ 64.25 truncates to 64.
    EXPECT_EQ(AlphaOf(MakeColor(0x80000000, static_cast<float>(128 / 255.0))), 64u);
}

TEST(Geometry, RoundHalfEvenTiesGoToEven)
{
    EXPECT_EQ(RoundHalfEven(0.5f), 0.f);
    EXPECT_EQ(RoundHalfEven(1.5f), 2.f);
    EXPECT_EQ(RoundHalfEven(2.5f), 2.f);
    // -0 compares equal to 0 here, so this only shows that the tie stays at zero.
    EXPECT_EQ(RoundHalfEven(-0.5f), -0.f);
    EXPECT_EQ(RoundHalfEven(2.6f), 3.f);
}

TEST(Geometry, FitRectShrinksOnlyAndCentres)
{
    TkxRect r{0, 0, 4000, 3000};
    // The result is the larger of R's width and height over the box's, 4000 / 160 = 3000 / 120 =
    // 25, and R is shrunk by it.
    EXPECT_FLOAT_EQ(FitRect(r, {0, 0, 160, 120}), 25.f);
    EXPECT_EQ(r, (TkxRect{0, 0, 160, 120}));

    r = {0, 0, 100, 50}; // smaller than the box: kept, centred
    // The ratio 0.5 is returned, yet R keeps its size and is centred: (200 - 100) / 2 = 50 and
    // (200 - 50) / 2 = 75.
    EXPECT_FLOAT_EQ(FitRect(r, {0, 0, 200, 200}), 0.5f);
    EXPECT_EQ(r, (TkxRect{50, 75, 150, 125}));

    r = {0, 0, 300, 200}; // wider: fits the width, centred vertically
    // The width ratio 300 / 150 = 2 beats the height ratio 200 / 150, so R becomes 150 x 100, with
    // its top at 10 + (150 - 100) / 2 = 35.
    EXPECT_FLOAT_EQ(FitRect(r, {10, 10, 160, 160}), 2.f);
    EXPECT_EQ(r, (TkxRect{10, 35, 160, 135}));

    r = {0, 0, 5, 5}; // an offset of 2.5 rounds to the even 2
    // The offset (10 - 5) / 2 = 2.5 rounds half-even to 2.
    FitRect(r, {0, 0, 10, 10});
    EXPECT_EQ(r.Left, 2.f);

    r = {3, 4, 30, 40}; // a box without area leaves R alone
    // A zero-width box returns 1 and leaves R as it was.
    EXPECT_FLOAT_EQ(FitRect(r, {0, 0, 0, 100}), 1.f);
    EXPECT_EQ(r, (TkxRect{3, 4, 30, 40}));
}
