// TkxBitmap: sizes, pixel layout and the whole-bitmap operations.
#include "bitmap.h"
#include "color.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A bitmap from rows of colours given straight (not premultiplied).
TkxBitmap FromRows(std::initializer_list<std::initializer_list<TkxColor>> rows)
{
    // The width comes from the first row and the height from the number of rows, so the list must
    // not be empty and every row must be as long as the first.
    TkxBitmap b(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (TkxColor c : row)
            b.ScanLine(y)[x++] = PremultiplyAlpha(c);
        ++y;
    }
    return b;
}

// Counts how often a bitmap announces a change through OnChange; Attach replaces the bitmap's
// callback with one that holds a pointer to this counter.
struct ChangeCounter {
    int Count = 0;
    void Attach(TkxBitmap& b)
    {
        b.OnChange = [this](TkxBitmap*) {
            ++Count;
        };
    }
};

} // namespace

// A width or height of 0 or below is raised to 1, and new pixels are all zero, that is, fully
// transparent.
TEST(Bitmap, SizesBelowOneBecomeOneAndStartTransparent)
{
    TkxBitmap a(0, 0);
    EXPECT_EQ(a.Width(), 1);
    EXPECT_EQ(a.Height(), 1);
    EXPECT_EQ(a.Bits()[0], 0u);

    a.SetSize(0, 5);
    EXPECT_EQ(a.Width(), 1);
    EXPECT_EQ(a.Height(), 5);
    a.SetSize(-3, 2);
    EXPECT_EQ(a.Width(), 1);
    EXPECT_EQ(a.Height(), 2);
}

TEST(Bitmap, SetSizeKeepsPixelsOnlyAtTheSameSize)
{
    TkxBitmap b(3, 2);
    ChangeCounter changes;
    changes.Attach(b);
    b.Clear(0x80FFFFFF);
    // Pixel 5 is the last of the 3 x 2 bitmap; alpha 0x80 scales each 0xFF channel to 255 * 128 /
    // 255 = 128, giving 0x80808080.
    EXPECT_EQ(b.Bits()[5], 0x80808080u); // Clear stores the premultiplied colour
    b.SetSize(3, 2);
    EXPECT_EQ(b.Bits()[5], 0x80808080u);
    // The new size has the same pixel count, 6, but different dimensions, so the pixels are still
    // reset.
    b.SetSize(2, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.Bits()[i], 0u);
    EXPECT_EQ(changes.Count, 0); // neither SetSize nor Clear announce a change
}

TEST(Bitmap, LayoutIsTightAndSharedWithItsImage)
{
    TkxBitmap b(5, 3);
    // Rows lie back to back with no padding: two rows of 5 pixels put row 2 ten pixels after row
    // 0.
    EXPECT_EQ(b.ScanLine(2) - b.ScanLine(0), 10);
    EXPECT_EQ(b.ScanLine(-1), nullptr);
    EXPECT_EQ(b.ScanLine(3), nullptr);
    EXPECT_EQ(b.Image().constBits(), reinterpret_cast<const uchar*>(b.Bits()));
    EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32_Premultiplied);
    b.Image().setPixel(4, 1, 0xFF102030);
    EXPECT_EQ(b.ScanLine(1)[4], 0xFF102030u);

    b.SetSize(7, 1); // the wrapper follows a new buffer
    EXPECT_EQ(b.Image().size(), QSize(7, 1));
    EXPECT_EQ(b.Image().constBits(), reinterpret_cast<const uchar*>(b.Bits()));
}

TEST(Bitmap, AssignCopiesAndAnnounces)
{
    TkxBitmap src = FromRows({{0xFF0000FF, 0x80FF0000}});
    TkxBitmap dst(9, 9);
    ChangeCounter changes;
    changes.Attach(dst);
    // The destination takes the source's 2 x 1 size and pixels, and OnChange fires exactly once.
    dst.Assign(src);
    ASSERT_EQ(dst.Width(), 2);
    ASSERT_EQ(dst.Height(), 1);
    EXPECT_EQ(dst.Bits()[1], src.Bits()[1]);
    EXPECT_EQ(changes.Count, 1);
}

TEST(Bitmap, FlipVerticalSwapsRows)
{
    TkxBitmap b = FromRows({{0xFF000001}, {0xFF000002}, {0xFF000003}});
    ChangeCounter changes;
    changes.Attach(b);
    // Row 1 is the middle one and stays where it is.
    b.FlipVertical();
    EXPECT_EQ(b.ScanLine(0)[0], 0xFF000003u);
    EXPECT_EQ(b.ScanLine(1)[0], 0xFF000002u);
    EXPECT_EQ(b.ScanLine(2)[0], 0xFF000001u);
    EXPECT_EQ(changes.Count, 1);
}

TEST(Bitmap, InvertAlphaKeepsColourAndFlipsCoverage)
{
    // Each pixel's alpha becomes 255 minus its old alpha, so 0x40 turns into 0xBF while the colour
    // is kept.
    TkxBitmap b = FromRows({{0x00000000, 0xFF336699, 0x40FF0000}});
    b.InvertAlpha();
    EXPECT_EQ(b.Bits()[0], 0xFF000000u); // transparent becomes opaque black
    EXPECT_EQ(b.Bits()[1], 0u);          // opaque becomes transparent
    // 64 / (64 / 255) is a hair below 255 in extended precision, so red comes back as 254.
    EXPECT_EQ(b.Bits()[2], PremultiplyAlpha(0xBFFE0000));
}

TEST(Bitmap, FillColorScalesTheNewColourByEachPixelsAlpha)
{
    TkxBitmap b = FromRows({{0x00000000, 0xFF123456, 0x80123456}});
    // Each pixel keeps its coverage: the transparent pixel stays 0, and the half-covered one gets
    // green at alpha 0x80.
    b.FillColor(0xFF00FF00);
    EXPECT_EQ(b.Bits()[0], 0u);
    EXPECT_EQ(b.Bits()[1], 0xFF00FF00u);
    EXPECT_EQ(b.Bits()[2], PremultiplyAlpha(0x8000FF00));

    b.FillColor(0x80FF0000); // a translucent colour: 128 * 128 / 255 truncates to 64
    EXPECT_EQ(b.Bits()[1], PremultiplyAlpha(0x80FF0000));
    EXPECT_EQ(b.Bits()[2], PremultiplyAlpha(0x40FF0000));
}

TEST(Bitmap, CreateMaskThenApplyMaskWithOffset)
{
    // CreateMask gives one byte per pixel, row by row, holding the pixel's alpha.
    TkxBitmap mask = FromRows({{0x00000000, 0xFF000000}, {0x80000000, 0x00000000}});
    const std::vector<std::uint8_t> bytes = mask.CreateMask();
    ASSERT_EQ(bytes, (std::vector<std::uint8_t>{0, 255, 128, 0}));

    TkxBitmap b = FromRows({{0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}});
    b.ApplyMask(bytes, 0, 0);
    EXPECT_EQ(b.ScanLine(0)[0], 0xFFFFFFFFu); // 0 keeps
    EXPECT_EQ(b.ScanLine(0)[1], 0u);          // 255 clears
    // Mask byte 128 on an opaque pixel leaves alpha 255 - 128 = 127.
    EXPECT_EQ(b.ScanLine(1)[0], PremultiplyAlpha(0x7FFFFFFF));

    // Shifted one pixel right: pixel (x, y) reads mask (x - 1, y); column 0 has no mask.
    TkxBitmap c = FromRows({{0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}});
    c.ApplyMask(bytes, 1, 0);
    EXPECT_EQ(c.ScanLine(0)[0], 0xFFFFFFFFu);
    EXPECT_EQ(c.ScanLine(0)[1], 0xFFFFFFFFu); // mask (0, 0) = 0
    // Pixel (1, 1) reads mask (0, 1), which is 128.
    EXPECT_EQ(c.ScanLine(1)[1], PremultiplyAlpha(0x7FFFFFFF));

    // Three bytes cannot cover a 2 x 2 bitmap.
    EXPECT_THROW(c.ApplyMask(std::vector<std::uint8_t>(3), 0, 0), std::invalid_argument);
}

TEST(Bitmap, SwapExchangesBuffersWithoutCopying)
{
    TkxBitmap a(2, 2), b(3, 1);
    const TkxColor* bitsA = a.Bits();
    // The image wrapper of each bitmap follows the buffer it now holds.
    a.Swap(b);
    EXPECT_EQ(b.Bits(), bitsA);
    EXPECT_EQ(a.Width(), 3);
    EXPECT_EQ(a.Image().constBits(), reinterpret_cast<const uchar*>(a.Bits()));
}

TEST(Bitmap, AnAllocationThatCannotSucceedThrowsAndKeepsTheBitmap)
{
    TkxBitmap b(2, 2);
    b.Clear(0xFF010203);
    // 2e9 x 2e9 pixels cannot be allocated; the failure must leave the old size and pixels
    // untouched.
    EXPECT_THROW(b.SetSize(2'000'000'000, 2'000'000'000), std::bad_alloc);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Bits()[3], 0xFF010203u);
}
