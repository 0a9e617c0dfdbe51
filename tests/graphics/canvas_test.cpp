// The canvas: rounded rectangles, brushes (solid, gradients, textures), paths, pictures and
// text, checked on pixels. Anti-aliased edges are avoided or compared with a tolerance; inner
// pixels are exact.
#include "bitmap.h"
#include "canvas.h"
#include "color.h"
#include "image_compare.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

// Reads the stored pixel straight from row y, so the value is the premultiplied colour as the
// bitmap holds it. x and y must lie inside the bitmap.
TkxColor Pixel(const TkxBitmap& b, int x, int y)
{
    return b.ScanLine(y)[x];
}

int Alpha(const TkxBitmap& b, int x, int y)
{
    return int(AlphaOf(Pixel(b, x, y)));
}

// Within tolerance per channel, on premultiplied values.
::testing::AssertionResult Near(TkxColor actual, TkxColor expected, int tolerance = 2)
{
    // Checks alpha, red, green and blue in turn and fails on the first channel off by more than
    // tolerance. For example, 0x7F7F0000 against 0x80800000 differs by 1 in alpha and red, so it
    // passes with tolerance 1.
    for (int shift : {24, 16, 8, 0}) {
        const int d = std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF));
        if (d > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "#" << actual << " is not within " << std::dec << tolerance
                   << " of #" << std::hex << expected;
    }
    return ::testing::AssertionSuccess();
}

// Only the colour points are set; every other gradient field keeps its default, and the first
// gradient test relies on those defaults giving a linear ramp from top to bottom.
TkxGradient Vertical(std::initializer_list<TkxGradientPoint> points)
{
    TkxGradient g;
    g.Points = points;
    return g;
}

} // namespace

TEST(Canvas, BelongsToItsBitmapUntilTheSizeChanges)
{
    TkxBitmap b(10, 10);
    TkxCanvas& c = b.Canvas();
    EXPECT_EQ(&b.Canvas(), &c);
    EXPECT_EQ(c.Matrix(), TkxMatrix::Identity());
    EXPECT_EQ(c.Width(), 10);
    c.Fill.Color = 0xFF00FF00;
    // After this only b.Canvas() is read, never c, because the canvas c referred to has been
    // replaced.
    b.SetSize(20, 5);
    EXPECT_EQ(b.Canvas().Width(), 20);
    EXPECT_EQ(b.Canvas().Fill.Color, 0xFFFFFFFFu); // a new canvas with fresh state
}

TEST(CanvasFillRect, PlainRectanglesAreExact)
{
    // The same rectangle is drawn twice: with zero radii on all corners, and with radius 8 but an
    // empty corner set. Both must come out as a plain rectangle.
    for (const auto& [rx, corners] :
         {std::pair{0.f, kxAllCorners}, std::pair{8.f, TkxCorners(0)}}) {
        TkxBitmap b(20, 20);
        TkxCanvas& c = b.Canvas();
        c.Fill.Color = 0xFF102030;
        c.FillRect({2, 3, 12, 15}, rx, rx, corners, 1, kxCornerRound);
        // The rectangle is {left, top, right, bottom}. {2, 3, 12, 15} fills columns 2..11 and rows
        // 3..14, so the right and bottom edges are exclusive, as the zero checks below show.
        EXPECT_EQ(Pixel(b, 2, 3), 0xFF102030u);
        EXPECT_EQ(Pixel(b, 11, 14), 0xFF102030u);
        EXPECT_EQ(Pixel(b, 1, 3), 0u);
        EXPECT_EQ(Pixel(b, 12, 14), 0u);
        EXPECT_EQ(Pixel(b, 11, 15), 0u);
    }
}

TEST(CanvasFillRect, RadiiAreClampedToHalfTheRectangle)
{
    TkxBitmap huge(100, 60), half(100, 60);
    // Radii of 1000 are clamped to half of 100 x 60, that is 50 and 30, so this must match the
    // explicit 50 x 30 fill pixel for pixel.
    huge.Canvas().FillRect({0, 0, 100, 60}, 1000, 1000, kxAllCorners, 1, kxCornerRound);
    half.Canvas().FillRect({0, 0, 100, 60}, 50, 30, kxAllCorners, 1, kxCornerRound);
    EXPECT_TRUE(ImagesMatch("clamped_radii", huge.Image(), half.Image()));
    EXPECT_EQ(Alpha(huge, 2, 2), 0);     // the corner is cut away
    EXPECT_EQ(Alpha(huge, 50, 30), 255); // the middle is filled
    EXPECT_EQ(Alpha(huge, 50, 1), 255);  // the top edge reaches the top in the middle
}

TEST(CanvasFillRect, EachCornerTypeShapesOnlyTheCornersInTheSet)
{
    // 40 x 40 with radius 20 in the top-left corner only. Near the corner point (2, 2) every
    // type cuts; at (12, 12) the outward shapes (round, bevel) fill while the inward ones
    // (inner round, inner line) still cut; near the inner point (18, 18) all fill.
    struct Case {
        TkxCornerType Type;
        // Whether (12, 12) is fully covered for this type; when false it must be fully clear, and
        // the two checks below rule out a partial value either way.
        bool Mid;
    };
    const Case cases[] = {
        {kxCornerRound, true},
        {kxCornerBevel, true},
        {kxCornerInnerRound, false},
        {kxCornerInnerLine, false},
    };
    for (const Case& c : cases) {
        TkxBitmap b(40, 40);
        // Only the top-left corner is in the set, which the last three checks confirm by finding
        // the other corners solid.
        b.Canvas().FillRect({0, 0, 40, 40}, 20, 20, kxCornerTopLeft, 1, c.Type);
        EXPECT_EQ(Alpha(b, 2, 2), 0) << c.Type;
        EXPECT_EQ(Alpha(b, 12, 12) == 255, c.Mid) << c.Type;
        EXPECT_EQ(Alpha(b, 12, 12) == 0, !c.Mid) << c.Type;
        EXPECT_EQ(Alpha(b, 18, 18), 255) << c.Type;
        EXPECT_EQ(Alpha(b, 39, 0), 255) << c.Type; // the other corners stay square
        EXPECT_EQ(Alpha(b, 0, 39), 255) << c.Type;
        EXPECT_EQ(Alpha(b, 39, 39), 255) << c.Type;
    }
}

TEST(CanvasFillRect, OpacityScalesTheColoursAlphaAndNoneFillsNothing)
{
    TkxBitmap b(4, 4);
    TkxCanvas& c = b.Canvas();
    c.Fill.Color = 0xFFFF0000;
    // Opacity 0.5 turns alpha 0xFF into 0x7F, since MakeColor truncates, and the bitmap stores
    // premultiplied values, so about 0x7F7F0000 is expected.
    c.FillRect({0, 0, 4, 4}, 0, 0, kxAllCorners, 0.5, kxCornerRound);
    EXPECT_TRUE(Near(Pixel(b, 1, 1), PremultiplyAlpha(0x7FFF0000), 1));
    c.Fill.Style = kxBrushNone;
    c.Fill.Color = 0xFF00FF00;
    c.FillRect({0, 0, 4, 4}, 0, 0, kxAllCorners, 1, kxCornerRound);
    // With style none the green fill leaves the earlier half-red pixel as it was.
    EXPECT_TRUE(Near(Pixel(b, 1, 1), PremultiplyAlpha(0x7FFF0000), 1));
}

TEST(CanvasGradient, LinearFollowsItsColourTable)
{
    TkxBitmap b(10, 100);
    TkxCanvas& c = b.Canvas();
    c.Fill.Style = kxBrushGradient;
    // Points from 0.2: the first fifth is the first colour, then red fades to blue.
    c.Fill.Gradient = Vertical({{0xFFFF0000, 0.2f}, {0xFF0000FF, 1}});
    c.FillRect({0, 0, 10, 100}, 0, 0, kxAllCorners, 1, kxCornerRound);
    EXPECT_TRUE(Near(Pixel(b, 5, 0), 0xFFFF0000));
    // The tolerance grows to 4 where interpolation and rounding come in.
    EXPECT_TRUE(Near(Pixel(b, 5, 19), 0xFFFF0000, 4));
    // Row 60 is offset about 0.6. Between the points at 0.2 and 1 that is (0.6 - 0.2) / 0.8 = 0.5,
    // halfway from red to blue.
    EXPECT_TRUE(Near(Pixel(b, 5, 60), 0xFF7F007F, 4));
    EXPECT_TRUE(Near(Pixel(b, 5, 99), 0xFF0000FF, 4));

    // One point is no gradient: the brush's own colour, like a solid brush.
    c.Fill.Color = 0xFF00FF00;
    c.Fill.Gradient = Vertical({{0xFFFF0000, 0.5f}});
    c.FillRect({0, 0, 10, 100}, 0, 0, kxAllCorners, 1, kxCornerRound);
    // Compared exactly, since a single colour involves no interpolation.
    EXPECT_EQ(Pixel(b, 5, 50), 0xFF00FF00u);
}

TEST(CanvasGradient, LinearIsMirroredBeyondItsStopAndFollowsItsDirection)
{
    TkxBitmap b(100, 10);
    TkxCanvas& c = b.Canvas();
    c.Fill.Style = kxBrushGradient;
    c.Fill.Gradient = Vertical({{0xFF000000, 0}, {0xFFFFFFFF, 1}});
    c.Fill.Gradient.StartPosition = {0, 0};
    c.Fill.Gradient.StopPosition = {0.5f, 0}; // left to the middle, then back
    c.FillRect({0, 0, 100, 10}, 0, 0, kxAllCorners, 1, kxCornerRound);
    EXPECT_TRUE(Near(Pixel(b, 0, 5), 0xFF000000, 6));
    // White is reached at the stop, half the width across. Beyond it the ramp runs back to black
    // at x = 99, so x = 25 and x = 74, about equally far from the stop, get the same shade.
    EXPECT_TRUE(Near(Pixel(b, 49, 5), 0xFFFFFFFF, 8));
    EXPECT_TRUE(Near(Pixel(b, 99, 5), 0xFF000000, 8));
    EXPECT_TRUE(Near(Pixel(b, 25, 5), Pixel(b, 74, 5), 6));
}

TEST(CanvasGradient, RadialRunsFromTheEdgeToTheCentreOfTheInscribedEllipse)
{
    TkxBitmap b(101, 101);
    TkxCanvas& c = b.Canvas();
    c.Fill.Style = kxBrushGradient;
    c.Fill.Gradient = Vertical({{0xFF0000FF, 0}, {0xFFFF0000, 1}});
    c.Fill.Gradient.Style = kxRadialGradient;
    // Opacity 0.5 makes every expected value a half-alpha premultiplied colour.
    c.FillRect({0, 0, 101, 101}, 0, 0, kxAllCorners, 0.5f, kxCornerRound);
    EXPECT_TRUE(Near(Pixel(b, 50, 50), PremultiplyAlpha(0x7FFF0000), 4)); // offset 1: centre
    // Row 2 lies just inside the edge, so its offset is slightly above 0 and the colour has
    // already moved a little towards red; hence the wide tolerance.
    EXPECT_TRUE(Near(Pixel(b, 50, 2), PremultiplyAlpha(0x7F0000FF), 12)); // offset 0: edge
    EXPECT_EQ(Pixel(b, 1, 1), 0u); // outside the ellipse nothing is painted
}

TEST(CanvasTexture, TilesFromTheCanvasOriginInEachWrapMode)
{
    // A 4 x 1 texture of distinct colours.
    auto texture = std::make_shared<TkxBitmap>(4, 1);
    const TkxColor colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int x = 0; x < 4; ++x)
        texture->ScanLine(0)[x] = colours[x];

    struct Case {
        TkxWrapMode Mode;
        int X;           // probed column
        TkxColor Colour; // expected there
    };
    const Case cases[] = {
        {kxWrapTile, 10, colours[2]}, // 10 mod 4, counted from the canvas origin
        {kxWrapTile, 13, colours[1]},
        {kxWrapTileOriginal, 5, colours[2]}, // columns 4..7 are mirrored: 3, 2, 1, 0
        {kxWrapTileOriginal, 7, colours[0]},
        {kxWrapTileOriginal, 9, colours[1]}, // 8..11 the original again
    };
    for (const Case& c : cases) {
        TkxBitmap b(20, 4);
        TkxCanvas& canvas = b.Canvas();
        canvas.Fill.Style = kxBrushBitmap;
        canvas.Fill.Bitmap.Bitmap = texture;
        canvas.Fill.Bitmap.WrapMode = c.Mode;
        // R starts at x = 3, yet tiling counts from the canvas origin. Anchored at R, column 10
        // would be (10 - 3) mod 4 = 3 and give colours[3] instead of colours[2].
        canvas.FillRect({3, 0, 20, 4}, 0, 0, kxAllCorners, 1, kxCornerRound);
        EXPECT_EQ(Pixel(b, c.X, 2), c.Colour) << "mode " << c.Mode << " column " << c.X;
        EXPECT_EQ(Pixel(b, 2, 2), 0u); // outside R
    }
}

TEST(CanvasTexture, StretchScalesOneCopyToTheRectangleAndPaintsNothingBeyond)
{
    auto texture = std::make_shared<TkxBitmap>(2, 2);
    texture->Clear(0xFF00FF00);
    texture->ScanLine(0)[0] = 0xFFFF0000;
    TkxBitmap b(40, 40);
    TkxCanvas& c = b.Canvas();
    c.Fill.Style = kxBrushBitmap;
    c.Fill.Bitmap.Bitmap = texture;
    c.Fill.Bitmap.WrapMode = kxWrapTileStretch;
    // Opacity 0 and an empty destination leave the pixels untouched; the call only switches the
    // sampling the texture fills below use.
    c.DrawBitmap(*texture, {0, 0, 1, 1}, {0, 0, 0, 0}, 0, true); // nearest sampling from now on
    // Scaled by R's size over the texture's, anchored at the origin: (0,0)-(20,20) holds one
    // stretched copy, and R reaches beyond it.
    c.FillRect({0, 0, 20, 20}, 0, 0, kxAllCorners, 1, kxCornerRound);
    // With a 20 x 20 R each of the 2 x 2 texels covers 10 x 10 pixels, so (4, 4) falls in the red
    // texel and (15, 15) in a green one.
    EXPECT_EQ(Pixel(b, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(b, 15, 15), 0xFF00FF00u);
    c.FillRect({0, 0, 40, 40}, 0, 0, kxAllCorners, 1, kxCornerRound); // now 40 x 40
    // At 40 x 40 each texel spans 20 pixels, so (19, 19) is still red, where the 20 x 20 scale had
    // made it green.
    EXPECT_EQ(Pixel(b, 19, 19), 0xFFFF0000u);
}

TEST(CanvasPath, IsStretchedToTheRectangleAndFilledEvenOdd)
{
    TkxPathData triangle;
    triangle.MoveTo({0, 0});
    triangle.LineTo({10, 0});
    triangle.LineTo({10, 10});
    triangle.ClosePath();
    TkxBitmap b(100, 100);
    TkxCanvas& c = b.Canvas();
    c.Fill.Color = 0xFF0000FF;
    // Scaled by 10, the triangle covers the part above the diagonal from (0, 0) to (100, 100),
    // where y < x: (90, 10) is inside and (10, 90) outside.
    c.FillPath(triangle, {0, 0, 100, 100}, 1);
    EXPECT_EQ(Pixel(b, 90, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b, 10, 90), 0u);

    // A square inside a square: the inner one is a hole.
    TkxPathData frame;
    // Both squares go the same way round, so only the even-odd rule, not a winding rule, makes the
    // inner one a hole.
    for (const auto& [a, z] : {std::pair{0.f, 10.f}, std::pair{3.f, 7.f}}) {
        frame.MoveTo({a, a});
        frame.LineTo({z, a});
        frame.LineTo({z, z});
        frame.LineTo({a, z});
        frame.ClosePath();
    }
    TkxBitmap f(100, 100);
    f.Canvas().FillPath(frame, {0, 0, 100, 100}, 1);
    // Scaled by 10, the outer band spans 0..30 and the hole 30..70, so x = 10 is filled and x = 50
    // is not.
    EXPECT_EQ(Alpha(f, 10, 50), 255);
    EXPECT_EQ(Alpha(f, 50, 50), 0);

    // No area: nothing, not even an error.
    TkxPathData empty;
    // No expectation follows: the test passes if this returns without failing.
    f.Canvas().FillPath(empty, {0, 0, 100, 100}, 1);
}

TEST(CanvasPath, DrawPathStrokesWithThePen)
{
    TkxPathData square;
    square.MoveTo({0, 0});
    square.LineTo({1, 0});
    square.LineTo({1, 1});
    square.LineTo({0, 1});
    square.ClosePath();
    TkxBitmap b(60, 60);
    TkxCanvas& c = b.Canvas();
    c.Stroke.Color = 0xFFFF0000;
    c.StrokeThickness = 4;
    // The unit square is stretched to {10, 10, 50, 50}, so its top edge lies on y = 10. A 4-pixel
    // pen covers about rows 8..12, which leaves row 5 clear.
    c.DrawPath(square, {10, 10, 50, 50}, 1);
    EXPECT_EQ(Pixel(b, 30, 10), 0xFFFF0000u); // on the outline
    EXPECT_EQ(Pixel(b, 30, 30), 0u);          // inside
    EXPECT_EQ(Pixel(b, 30, 5), 0u);           // outside, beyond half the width

    c.Stroke.Style = kxBrushNone;
    // Cleared first so that a zero pixel afterwards shows the none-styled pen drew nothing, rather
    // than the red outline surviving.
    b.Clear(0);
    c.DrawPath(square, {10, 10, 50, 50}, 1);
    EXPECT_EQ(Pixel(b, 30, 10), 0u);
}

TEST(CanvasDrawBitmap, OpacityAndSampling)
{
    TkxBitmap src(2, 1);
    src.ScanLine(0)[0] = 0xFFFF0000;
    src.ScanLine(0)[1] = 0xFF0000FF;

    TkxBitmap nearest(20, 1);
    // Each source pixel covers 10 destination columns, so nearest sampling gives exactly red for
    // 0..9 and blue for 10..19.
    nearest.Canvas().DrawBitmap(src, {0, 0, 2, 1}, {0, 0, 20, 1}, 1, true);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Pixel(nearest, x, 0), x < 10 ? 0xFFFF0000u : 0xFF0000FFu) << x;

    TkxBitmap smooth(20, 1);
    smooth.Canvas().DrawBitmap(src, {0, 0, 2, 1}, {0, 0, 20, 1}, 1, false);
    // Smooth sampling interpolates near the seam between columns 9 and 10, so column 9 is neither
    // pure colour.
    EXPECT_NE(Pixel(smooth, 9, 0), 0xFFFF0000u); // blended across the middle
    EXPECT_NE(Pixel(smooth, 9, 0), 0xFF0000FFu);

    TkxBitmap half(2, 1);
    half.Canvas().DrawBitmap(src, {0, 0, 2, 1}, {0, 0, 2, 1}, 0.5f, true);
    // Half opacity gives alpha 0x7F, premultiplied to about 0x7F7F0000.
    EXPECT_TRUE(Near(Pixel(half, 0, 0), PremultiplyAlpha(0x7FFF0000), 1));

    TkxBitmap none(2, 1);
    none.Canvas().DrawBitmap(src, {0, 0, 2, 1}, {0, 0, 2, 1}, 0, false);
    EXPECT_EQ(Pixel(none, 0, 0), 0u);
}

TEST(CanvasMatrix, TransformsEverythingDrawn)
{
    TkxBitmap b(20, 20);
    TkxCanvas& c = b.Canvas();
    // The translation moves the 2 x 2 rectangle to (10, 5)..(12, 7).
    c.SetMatrix(TkxMatrix::Translation(10, 5));
    c.FillRect({0, 0, 2, 2}, 0, 0, kxAllCorners, 1, kxCornerRound);
    EXPECT_EQ(Alpha(b, 10, 5), 255);
    EXPECT_EQ(Alpha(b, 0, 0), 0);
    c.SetMatrix(TkxMatrix::Identity());
}

class CanvasText : public ::testing::Test {
protected:
    static TkxRect Measure(TkxCanvas& c, const QString& text, bool wrap, float width = 5000)
    {
        // r is both the bounds passed in and the box received back. It is 5000 wide by default, so
        // only an explicit width forces wrapping.
        TkxRect r{0, 0, width, 5000};
        c.MeasureText(r, r, text, wrap, kxTextAlignNear, kxTextAlignNear);
        return r;
    }
};

TEST_F(CanvasText, MeasuresLinesAndWraps)
{
    TkxBitmap b(10, 10);
    TkxCanvas& c = b.Canvas();
    c.Font.Size = 20;
    const TkxRect one = Measure(c, "Watermark", false);
    EXPECT_EQ(one.Left, 0);
    // The bounds are loose because glyph sizes depend on the font the system supplies.
    EXPECT_GT(one.Width(), 60);
    EXPECT_LT(one.Width(), 160);
    EXPECT_GT(one.Height(), 18);
    EXPECT_LT(one.Height(), 30);

    const TkxRect two = Measure(c, "Watermark\nWatermark", true);
    // An explicit line break keeps the width of the longer line and doubles the height.
    EXPECT_NEAR(two.Width(), one.Width(), 0.5);
    EXPECT_NEAR(two.Height(), 2 * one.Height(), 1);

    // At 70% of the one-line width, "Water mark" must break at its space into two lines.
    const TkxRect wrapped = Measure(c, "Water mark", true, one.Width() * 0.7f);
    EXPECT_NEAR(wrapped.Height(), 2 * one.Height(), 1);

    TkxRect empty{5, 6, 50, 60};
    c.MeasureText(empty, empty, QString(), false, kxTextAlignNear, kxTextAlignNear);
    EXPECT_EQ(empty, (TkxRect{5, 6, 5, 60})); // only the right edge moved
}

TEST_F(CanvasText, FallsBackToSansSerifAndKeepsStyles)
{
    TkxBitmap b(10, 10);
    TkxCanvas& c = b.Canvas();
    c.Font.Size = 24;
    c.Font.Family = "No Such Family 42";
    const TkxRect missing = Measure(c, "Watermark", false);
    c.Font.Family = "sans-serif";
    const TkxRect sans = Measure(c, "Watermark", false);
    // An unknown family must measure exactly like the generic sans-serif one.
    EXPECT_EQ(missing, sans);
    c.Font.Style = kxFontBold;
    // Bold keeps that family and widens the glyphs.
    EXPECT_GT(Measure(c, "Watermark", false).Width(), sans.Width());
}

TEST_F(CanvasText, FillTextDrawsInsideItsMeasuredBox)
{
    TkxBitmap b(300, 100);
    TkxCanvas& c = b.Canvas();
    c.Font.Size = 30;
    c.Fill.Color = 0xFF000000;
    TkxRect box{0, 0, 300, 100};
    const QString text = "Hello";
    TkxRect measured = box;
    // Measured with near alignment only to learn the text's size; the drawing below is centred.
    c.MeasureText(measured, box, text, false, kxTextAlignNear, kxTextAlignNear);
    // Centred in the whole bitmap; the ink lies within the centred measured box.
    c.FillText(box, box, text, false, 1, kxTextAlignCenter, kxTextAlignCenter);
    // With a measured width of 100, for example, left is (300 - 100) / 2 = 100.
    const float left = (300 - measured.Width()) / 2, top = (100 - measured.Height()) / 2;
    int inked = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (Alpha(b, x, y) == 0)
                continue;
            ++inked;
            // One pixel of slack on each side allows for anti-aliased edges and for truncating the
            // float box to ints.
            EXPECT_GE(x, int(left) - 1);
            EXPECT_LE(x, int(left + measured.Width()) + 1);
            EXPECT_GE(y, int(top) - 1);
            EXPECT_LE(y, int(top + measured.Height()) + 1);
        }
    }
    // Without this count, a blank bitmap would pass the loop above vacuously.
    EXPECT_GT(inked, 100);
}

TEST(Brush, AssignTakesTheStylesPartOnlyAndTheEffectiveColour)
{
    TkxBrushObject resource;
    resource.Brush.Color = 0xFF123456;

    TkxBrush source(kxBrushNone, 0xFFE0E0E0);
    source.Style = kxBrushResource;
    source.Resource = {"shared", &resource};
    source.Gradient.Points = {{0xFFFF0000, 0}};

    TkxBrush target;
    target.Gradient.Points = {{0xFF00FF00, 0.5f}};
    // Assign copies the style, the defaults and the resource reference. It resolves Color through
    // the resource, giving 0xFF123456 rather than the source's own colour, and it leaves the
    // gradient alone unless the style is kxBrushGradient.
    target.Assign(source);
    EXPECT_EQ(target.Style, kxBrushResource);
    EXPECT_EQ(target.Color, 0xFF123456u); // the colour the reference resolves to
    EXPECT_EQ(target.DefaultStyle(), kxBrushNone);
    EXPECT_EQ(target.DefaultColor(), 0xFFE0E0E0u);
    EXPECT_EQ(target.Resource.Resource, &resource);
    EXPECT_EQ(target.Gradient.Points.first().Color, 0xFF00FF00u); // not a gradient: kept

    source.Style = kxBrushGradient;
    target.Assign(source);
    // Now that the style is a gradient, the source's points replace the target's.
    EXPECT_EQ(target.Gradient.Points.first().Color, 0xFFFF0000u);
}

TEST(Brush, RadialTransformMatrixScalesMovesAndTurns)
{
    TkxTransform t;
    EXPECT_EQ(t.Matrix(), TkxMatrix::Identity());
    t.Scale = {2, 3};
    t.Position = {5, 7};
    // (1, 1) is scaled to (2, 3), then moved by (5, 7) to (7, 10).
    const TkxPoint p = t.Matrix().Map({1, 1});
    EXPECT_FLOAT_EQ(p.X, 7);
    EXPECT_FLOAT_EQ(p.Y, 10);
    t.RotateAngle = 90; // the rotation applies first: (1, 0) turns to (0, 1), then is scaled
    // (1, 0) turns to (0, 1), is scaled to (0, 3), then moved to (5, 10).
    const TkxPoint q = t.Matrix().Map({1, 0});
    EXPECT_NEAR(q.X, 5, 1e-5);
    EXPECT_NEAR(q.Y, 10, 1e-5);
}
