// Watermarks: the placement of a box in its three modes (the worked examples), the picture
// and text kinds on pixels, their records and the picture string, and the offset limits that
// come back from a render.
#include "brush_stream.h"
#include "canvas.h"
#include "color.h"
#include "image_compare.h"
#include "look.h"
#include "processor.h"
#include "render_stop.h"
#include "test_support.h"
#include "watermarks.h"

#include <QBuffer>
#include <QImage>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// ---- Helpers ---------------------------------------------------------------------------------

struct PlacedCopy {
    TkxRect Rect;     // as handed to the kind
    TkxMatrix Matrix; // the canvas's matrix while it drew
};

// Places a w × h box on a W × H bitmap and records the copies; the canvas matrix must be the
// identity afterwards, whatever was drawn.
std::vector<PlacedCopy> Place(TkxPlacement& placement, float W, float H, float w, float h,
                              TkxPivotHalving halving = TkxPivotHalving::RoundHalfEven)
{
    // The 4 × 4 bitmap only supplies a canvas; the box is placed against the W × H given, not
    // against this bitmap's size, so copies may lie far outside it.
    TkxBitmap scratch(4, 4);
    TkxCanvas& canvas = scratch.Canvas();
    std::vector<PlacedCopy> copies;
    // The callback runs once per copy, and the matrix is read inside it because a turned or fitted
    // copy is drawn under a matrix that the placement sets only while that copy is drawn.
    PlaceWatermark(placement, canvas, W, H, w, h, halving, [&](const TkxRect& R) {
        copies.push_back({R, canvas.Matrix()});
    });
    EXPECT_EQ(canvas.Matrix(), TkxMatrix::Identity());
    return copies;
}

// The rectangle a copy covers on the bitmap (its corners through the matrix).
TkxRect OnBitmap(const PlacedCopy& copy)
{
    // Only two opposite corners are mapped; min and max then give the right rectangle as long as
    // the matrix only scales, moves or turns by quarter turns, which covers these tests. A 90°
    // turn swaps which mapped corner is the top left.
    const TkxPoint a = copy.Matrix.Map({copy.Rect.Left, copy.Rect.Top});
    const TkxPoint b = copy.Matrix.Map({copy.Rect.Right, copy.Rect.Bottom});
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Compares each edge separately with a tolerance, for rectangles that come out of a matrix in
// floating point; the name labels which case failed.
void ExpectNear(const TkxRect& actual, const TkxRect& expected, float tolerance, const char* name)
{
    EXPECT_NEAR(actual.Left, expected.Left, tolerance) << name;
    EXPECT_NEAR(actual.Top, expected.Top, tolerance) << name;
    EXPECT_NEAR(actual.Right, expected.Right, tolerance) << name;
    EXPECT_NEAR(actual.Bottom, expected.Bottom, tolerance) << name;
}

// The bounds of every pixel whose alpha differs from the background's.
QRect InkBounds(const TkxBitmap& b, TkxColor background = 0)
{
    // A default QRect is empty, and |= with an empty rectangle yields the other one, so the result
    // stays empty when no pixel differs. The macro test relies on that.
    QRect bounds;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.ScanLine(y)[x] != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A picture of w × h: its left half one colour, its right half another (straight ARGB).
std::shared_ptr<const TkxBitmap> Halves(int w, int h, TkxColor left, TkxColor right)
{
    // With an odd w, the integer w / 2 puts the middle column in the right half; for w = 4,
    // columns 0–1 take the left colour and 2–3 the right.
    auto b = std::make_shared<TkxBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->ScanLine(y)[x] = PremultiplyAlpha(x < w / 2 ? left : right);
    return b;
}

// A bitmap cleared to one colour, used as a background whose untouched pixels are easy to check.
TkxBitmap Filled(int w, int h, TkxColor color)
{
    TkxBitmap b(w, h);
    b.Clear(color);
    return b;
}

// Serialises the item's SaveTo output into memory, so the tests can read the fields back one by
// one and feed the record to LoadFrom.
QByteArray Record(const TkxLookItem& item)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    item.SaveTo(writer);
    return buffer.data();
}

// Loads a record into the item and returns how many change notifications fired. This shows whether
// a load that changes many fields reports once, and whether an identical load reports nothing.
int LoadCounting(TkxLookItem& item, const QByteArray& record)
{
    int changes = 0;
    item.OnChange = [&](TkxLookItem*) {
        ++changes;
    };
    TkxValueReader reader(record);
    item.LoadFrom(reader);
    // The load must consume the whole record; leftover values would mean that the reader and the
    // writer disagree on the layout.
    EXPECT_TRUE(reader.AtEnd());
    // The handler captures the local counter by reference, so it is cleared before that counter
    // goes out of scope.
    item.OnChange = nullptr;
    return changes;
}

// Applies an item the way a render does: on a clone, whose findings are reported back.
void Render(TkxLookItem& item, TkxBitmap& bitmap, const TkxPictureInfo* entry = nullptr)
{
    // The clone is what gets drawn, so findings such as the offset limits reach the original only
    // through ReportRenderResult; without that call the item keeps its default limits.
    std::unique_ptr<TkxLookItem> clone = item.Clone();
    // The chain rectangle covers the whole bitmap, as for an item applied on its own.
    TkxRect chain{0, 0, float(bitmap.Width()), float(bitmap.Height())};
    clone->Apply(entry, bitmap, chain);
    item.ReportRenderResult(*clone);
}

// The size of a text as the text watermark lays it out.
TkxPoint MeasuredText(const QString& text, float size, TkxFontStyle style = kxFontRegular)
{
    TkxBitmap scratch(4, 4);
    TkxCanvas& canvas = scratch.Canvas();
    canvas.Font = {QStringLiteral("Tahoma"), size, style};
    // R serves both as the area given and as the result; afterwards its width and height are the
    // size of the laid-out text.
    TkxRect R{0, 0, 5000, 5000};
    canvas.MeasureText(R, R, text, true, kxTextAlignNear, kxTextAlignNear);
    return {R.Width(), R.Height()};
}

// The box a render found, from the offset limits it reported on a W × H bitmap.
TkxPoint BoxFromLimits(const TkxPlacement& p, float W, float H)
{
    // A render sets the upper offset limits to W − w and H − h, so the box comes back as W − Max;
    // for example, 800 − 600 gives a 200-wide box.
    return {W - p.OffsetXRange().Max, H - p.OffsetYRange().Max};
}

} // namespace

// ---- Placement -------------------------------------------------------------------------------

TEST(PlacementPosition, AnchorsAndOffsetsPlaceTheBox)
{
    // On 800 × 600 with a 200 × 100 box, anchors run row by row, 0–2 along the top. A centred
    // column starts at (800 − 200) / 2 = 300 and the offset still adds, giving 310; the right
    // column counts inwards, 800 − 200 − 10 = 590.
    const struct {
        const char* Name;
        int Anchor;
        float OffsetX;
        TkxRect Expected;
    } cases[] = {
        {"top_left", 0, 10, {10, 10, 210, 110}},
        {"top", 1, 10, {310, 10, 510, 110}},
        {"top_right", 2, 10, {590, 10, 790, 110}},
        {"left", 3, 10, {10, 260, 210, 360}},
        {"centre", 4, 10, {310, 260, 510, 360}},
        {"right", 5, 10, {590, 260, 790, 360}},
        {"bottom_left", 6, 10, {10, 490, 210, 590}},
        {"bottom", 7, 10, {310, 490, 510, 590}},
        {"bottom_right", 8, 10, {590, 490, 790, 590}},
        {"negative_offset_leaves_the_picture", 2, -30, {630, 10, 830, 110}},
    };
    for (const auto& c : cases) {
        TkxPlacement p;
        p.SetAlign(c.Anchor);
        p.SetOffsetX(c.OffsetX);
        const std::vector<PlacedCopy> copies = Place(p, 800, 600, 200, 100);
        ASSERT_EQ(copies.size(), 1u) << c.Name;
        // The tops show a default vertical offset of 10. In the negative case, 800 − 200 − (−30) =
        // 630 puts the right edge at 830, outside the bitmap, and nothing clamps it.
        EXPECT_EQ(copies[0].Rect, c.Expected) << c.Name;
        // A plain position with no angle draws under the identity matrix; the box moves through
        // its rectangle alone.
        EXPECT_EQ(copies[0].Matrix, TkxMatrix::Identity()) << c.Name;
    }
}

TEST(PlacementPosition, TurnsCounterClockwiseAboutTheWholeHalfSizes)
{
    // For an odd 101 × 51 box, the half sizes 50.5 and 25.5 round half to even to 50 and 26, or
    // truncate to 50 and 25. The even box halves exactly to 100 and 50.
    const struct {
        const char* Name;
        float W, H; // box
        TkxPivotHalving Halving;
        TkxPoint Pivot;
    } cases[] = {
        {"even_box", 200, 100, TkxPivotHalving::RoundHalfEven, {100, 50}},
        {"odd_box_rounded_half_to_even", 101, 51, TkxPivotHalving::RoundHalfEven, {50, 26}},
        {"odd_box_truncated", 101, 51, TkxPivotHalving::Truncate, {50, 25}},
    };
    for (const auto& c : cases) {
        TkxPlacement p;
        // With zero offsets the box's rectangle starts at the origin, so the pivot on the bitmap
        // equals the box's half sizes.
        p.SetOffsetX(0);
        p.SetOffsetY(0);
        p.SetAngle(90);
        const std::vector<PlacedCopy> copies = Place(p, 800, 600, c.W, c.H, c.Halving);
        ASSERT_EQ(copies.size(), 1u) << c.Name;
        const TkxMatrix& m = copies[0].Matrix;
        // The pivot is the one point the turn leaves in place, so mapping it must return it
        // unchanged.
        const TkxPoint pivot = m.Map(c.Pivot);
        EXPECT_NEAR(pivot.X, c.Pivot.X, 1e-3) << c.Name;
        EXPECT_NEAR(pivot.Y, c.Pivot.Y, 1e-3) << c.Name;
        // A point right of the pivot goes above it: a quarter turn counter-clockwise on screen.
        const TkxPoint right = m.Map({c.Pivot.X + 10, c.Pivot.Y});
        EXPECT_NEAR(right.X, c.Pivot.X, 1e-3) << c.Name;
        EXPECT_NEAR(right.Y, c.Pivot.Y - 10, 1e-3) << c.Name;
    }
}

TEST(PlacementLimits, EveryPlacementSetsTheUpperOffsetLimitsFromTheBox)
{
    const struct {
        const char* Name;
        int Mode, Anchor;
        std::size_t Copies;
    } cases[] = {
        {"position", kxPlacePosition, 0, 1},
        {"tile", kxPlaceTile, 0, 24},
        {"fit", kxPlaceFit, 0, 1},
        {"unknown_mode", 3, 0, 0},
        {"unknown_anchor", kxPlacePosition, 9, 0},
    };
    // Every case starts at the default limit of 1000. Whether it draws one copy, 24 or none, it
    // ends with 800 − 200 = 600 and 600 − 100 = 500, while the lower limit stays −1000.
    for (const auto& c : cases) {
        TkxPlacement p;
        p.SetMode(c.Mode);
        p.SetAlign(c.Anchor);
        EXPECT_EQ(p.OffsetXRange().Max, 1000) << c.Name;
        EXPECT_EQ(Place(p, 800, 600, 200, 100).size(), c.Copies) << c.Name;
        EXPECT_EQ(p.OffsetXRange().Max, 600) << c.Name;
        EXPECT_EQ(p.OffsetYRange().Max, 500) << c.Name;
        EXPECT_EQ(p.OffsetXRange().Min, -1000) << c.Name;
    }

    // A new limit leaves the value held alone and clamps the next one given.
    TkxPlacement p;
    p.SetOffsetX(500);
    // On a 300-wide bitmap the limit becomes 300 − 200 = 100, but the held 500 is not clamped
    // until a new value is set.
    Place(p, 300, 600, 200, 100);
    EXPECT_EQ(p.OffsetX(), 500);
    // SetOffsetX reports a change. 900 is clamped to the new limit of 100, and −5000 to the lower
    // limit of −1000.
    EXPECT_TRUE(p.SetOffsetX(900));
    EXPECT_EQ(p.OffsetX(), 100);
    p.SetOffsetX(-5000);
    EXPECT_EQ(p.OffsetX(), -1000);
}

TEST(PlacementTile, CentresAGridOfCopiesColumnByColumn)
{
    TkxPlacement p;
    p.SetMode(kxPlaceTile);
    p.SetAngle(45); // tiles are never turned
    const std::vector<PlacedCopy> copies = Place(p, 800, 600, 200, 100);
    // The default spacing makes the pitch 210 × 110. Four columns span 840 and, centred, start at
    // (800 − 840) / 2 = −20; six rows span 660 and start at (600 − 660) / 2 = −30.
    const float xs[] = {-20, 190, 400, 610};
    const float ys[] = {-30, 80, 190, 300, 410, 520};
    ASSERT_EQ(copies.size(), 24u);
    // Index i * 6 + j walks down each column before moving right, the column-by-column order the
    // grid is drawn in.
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 6; ++j) {
            const PlacedCopy& copy = copies[i * 6 + j];
            EXPECT_EQ(copy.Rect, (TkxRect{xs[i], ys[j], xs[i] + 200, ys[j] + 100}))
                << i << "," << j;
            // The 45° angle set above has no effect here: each tile is drawn under the identity
            // matrix.
            EXPECT_EQ(copy.Matrix, TkxMatrix::Identity());
        }
    }
}

TEST(PlacementTile, TheNumberOfCopiesStaysBoundedByTheBitmap)
{
    const struct {
        const char* Name;
        float W, H; // bitmap
        float w, h, Space;
        std::size_t Copies;
    } cases[] = {
        // One copy per pixel and a border half outside: every pixel is covered once.
        {"one_pixel_boxes_without_spacing", 300, 200, 1, 1, 0, 301 * 201},
        // Copies beyond the bitmap by more than their size are not drawn: the first column
        // (x −40 … −30) and the first row (y −30 … −20) of the 8 × 6 grid.
        {"small_boxes_far_apart", 800, 600, 10, 10, 100, 7 * 5},
        // A pitch below a pixel could ask for any number of copies of an invisible box.
        {"sub_pixel_pitch", 300, 200, 0.25f, 0.25f, 0.25f, 0},
        {"zero_pitch", 300, 200, 0, 10, 0, 0},
    };
    // The pitch is box size plus spacing: 10 + 100 = 110 for the far-apart case, 0.25 + 0.25 = 0.5
    // for the sub-pixel case and 0 + 0 = 0 across for the zero-width box. The last two draw
    // nothing rather than an enormous or endless grid.
    for (const auto& c : cases) {
        TkxPlacement p;
        p.SetMode(kxPlaceTile);
        p.SetHSpace(c.Space);
        p.SetVSpace(c.Space);
        EXPECT_EQ(Place(p, c.W, c.H, c.w, c.h).size(), c.Copies) << c.Name;
    }
}

// A tile grid of tens of thousands of copies ends early when its render is asked to stop, so
// that a setting changed meanwhile starts its new preview at once; outside a stopped render the
// whole grid is drawn.
TEST(PlacementTile, AStoppedRenderEndsTheGridEarly)
{
    TkxPlacement p;
    p.SetMode(kxPlaceTile);
    p.SetHSpace(0);
    p.SetVSpace(0);
    // One flag is down and one is already raised, so the second scope asks for a stop before the
    // grid begins.
    const std::atomic<bool> running{false};
    const std::atomic<bool> stopped{true};
    QStringList warnings;
    {
        const TkxRenderStopScope scope(running, warnings);
        // With the flag down, the full 301 × 201 grid of the bounded test is drawn.
        EXPECT_EQ(Place(p, 300, 200, 1, 1).size(), 301u * 201u);
    }
    {
        const TkxRenderStopScope scope(stopped, warnings);
        // With the flag up the grid ends early; the test allows up to 256 copies rather than
        // demanding none.
        EXPECT_LE(Place(p, 300, 200, 1, 1).size(), 256u);
    }
    // Leaving the scopes clears the request, so code that runs afterwards is not told to stop.
    EXPECT_FALSE(RenderStopRequested());
}

TEST(PlacementFit, ScalesTheBoxIntoTheCentralArea)
{
    // Area A gives the central rectangle from (1 − A) to A of each side: 0.6 on 800 × 600 is
    // 320…480 by 240…360, that is 160 × 120. A 200 × 100 box scales by min(160/200, 120/100) = 0.8
    // to 160 × 80, centred at 260…340.
    const struct {
        const char* Name;
        float Area, W, H;
        std::size_t Copies;
        float Scale;
        TkxRect OnBitmap;
    } cases[] = {
        {"shrunk", 0.6f, 200, 100, 1, 0.8f, {320, 260, 480, 340}},
        // The centring offset is rounded in the scaled coordinates: 8.75 -> 9.
        {"enlarged", 0.6f, 50, 20, 1, 3.2f, {320, 268.8f, 480, 332.8f}},
        {"empty_area", 0.5f, 200, 100, 0, 0, {}},
        {"inverted_area", 0.2f, 200, 100, 0, 0, {}},
        {"box_without_width", 0.6f, 0, 100, 0, 0, {}},
    };
    // For 50 × 20 the scale is min(160/50, 120/20) = 3.2, giving 160 × 64. The spare 56 pixels
    // halve to 28, which is 8.75 in box units, rounded to 9 and so 28.8 on the bitmap: 240 + 28.8
    // = 268.8.
    for (const auto& c : cases) {
        TkxPlacement p;
        p.SetMode(kxPlaceFit);
        p.SetArea(c.Area);
        // SetArea keeps 0.5 and 0.2 as given, so the empty cases test the placement rather than
        // the setter. 0.5 gives a rectangle of no size and 0.2 an inverted one, from 0.8 down to
        // 0.2.
        ASSERT_EQ(p.Area(), c.Area) << c.Name;
        const std::vector<PlacedCopy> copies = Place(p, 800, 600, c.W, c.H);
        ASSERT_EQ(copies.size(), c.Copies) << c.Name;
        if (copies.empty())
            continue;
        // Drawn at the box's own size under the scaling.
        EXPECT_NEAR(copies[0].Rect.Width(), c.W, 1e-4) << c.Name;
        EXPECT_NEAR(copies[0].Rect.Height(), c.H, 1e-4) << c.Name;
        // m11 is checked against the single scale that maps the box onto its rectangle on the
        // bitmap.
        EXPECT_NEAR(copies[0].Matrix.m11, c.Scale, 1e-5) << c.Name;
        ExpectNear(OnBitmap(copies[0]), c.OnBitmap, 1e-3f, c.Name);
    }
}

TEST(PlacementPercent, LengthsInPercentFollowTheShortEdge)
{
    // The same look on a 640 × 480 picture, a portrait one of the same short edge and one five
    // times larger: positions and spacing in percent give the same proportions on each.
    TkxPlacement position;
    position.SetOffsetXUnit(TkxLengthUnit::Percent);
    position.SetOffsetYUnit(TkxLengthUnit::Percent);
    position.SetOffsetX(2.5f);
    position.SetOffsetY(5);
    position.SetAlign(8); // bottom right: offsets count inwards
    TkxPlacement tile;
    tile.SetMode(kxPlaceTile);
    tile.SetHSpaceUnit(TkxLengthUnit::Percent);
    tile.SetVSpaceUnit(TkxLengthUnit::Percent);
    tile.SetHSpace(5);
    tile.SetVSpace(10);
    // The short edge is 480 on the first two pictures and 2400 on the third. So 2.5 % and 5 % are
    // 12 and 24 pixels there and 60 and 120 here, the 12 × k and 24 × k of the expected rectangle.
    const struct {
        float W, H, Scale;
    } pictures[] = {{640, 480, 1}, {480, 640, 1}, {3200, 2400, 5}};
    std::vector<PlacedCopy> smallTiles;
    for (const auto& p : pictures) {
        const float k = p.Scale;
        const std::vector<PlacedCopy> at = Place(position, p.W, p.H, 64 * k, 32 * k);
        ASSERT_EQ(at.size(), 1u);
        const TkxRect expected{p.W - 12 * k - 64 * k, p.H - 24 * k - 32 * k, p.W - 12 * k,
                               p.H - 24 * k};
        ExpectNear(OnBitmap(at[0]), expected, 1e-3f, "position");
        const std::vector<PlacedCopy> tiles = Place(tile, p.W, p.H, 64 * k, 32 * k);
        // Only the landscape 640 × 480 grid is kept, as the reference that the five-times-larger
        // grid must match tile by tile.
        if (k == 1 && p.W == 640)
            smallTiles = tiles;
        if (k == 5) { // the same grid, five times larger
            ASSERT_EQ(tiles.size(), smallTiles.size());
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const TkxRect& r = smallTiles[i].Rect;
                ExpectNear(tiles[i].Rect, {r.Left * k, r.Top * k, r.Right * k, r.Bottom * k}, 1e-2f,
                           "tile");
            }
        }
    }
    ASSERT_GT(smallTiles.size(), 1u);
    // Switching the unit after a render keeps the length drawn: 2.5 % of 480 is 12 pixels.
    Place(position, 640, 480, 64, 32);
    position.SetOffsetXUnit(TkxLengthUnit::Pixels);
    EXPECT_EQ(position.OffsetX(), 12);
}

// ---- Picture watermark -----------------------------------------------------------------------

TEST(WatermarkImage, ANewItemLeavesNoMarkAndItsBoxIsEmpty)
{
    TkxImageWatermark item;
    EXPECT_EQ(item.Caption(), "Image Watermark");
    EXPECT_FALSE(item.HasEye());
    EXPECT_TRUE(item.Active());
    // A new item holds a 1 × 1 picture rather than none.
    EXPECT_EQ(item.Picture()->Width(), 1);
    EXPECT_EQ(item.Picture()->Height(), 1);

    TkxBitmap bitmap = Filled(800, 600, 0xFF808080);
    TkxBitmap before;
    before.Assign(bitmap);
    Render(item, bitmap);
    EXPECT_TRUE(ImagesMatch("new_image_watermark", bitmap.Image(), before.Image()));
    // The limits come back as 800 and 600, the full bitmap, which BoxFromLimits reads as an empty
    // box.
    EXPECT_EQ(BoxFromLimits(item, 800, 600), (TkxPoint{0, 0}));
}

TEST(WatermarkImage, ScaledLogoLandsWhereItsBoxIsPlaced)
{
    const struct {
        const char* Name;
        int LogoW, LogoH;
        float Scale; // < 0: the default
        int Anchor;
        QRect Ink;
    } cases[] = {
        {"half_bottom_right", 200, 100, 0.5f, 8, {690, 540, 100, 50}},
        // The default scale is the float nearest 0.9, a little below it.
        {"default_scale_truncates", 200, 100, -1, 0, {10, 10, 179, 89}},
        {"odd_sizes", 202, 102, 0.5f, 0, {10, 10, 101, 51}},
    };
    // At scale 0.5 the 200 × 100 logo becomes 100 × 50, and anchor 8 with the default offsets of
    // 10 puts it at 800 − 10 − 100 = 690 and 600 − 10 − 50 = 540. With the default scale, 200 ×
    // 0.9 falls just under 180 and truncates to 179, and 100 truncates to 89.
    for (const auto& c : cases) {
        TkxImageWatermark item;
        item.SetPicture(Halves(c.LogoW, c.LogoH, 0xFFFF0000, 0xFF00FF00));
        if (c.Scale > 0)
            item.SetScale(c.Scale);
        item.SetAlign(c.Anchor);
        TkxBitmap bitmap(800, 600);
        Render(item, bitmap);
        EXPECT_EQ(InkBounds(bitmap), c.Ink) << c.Name;
        // The box from the limits equals the drawn size, so the limits follow the scaled picture,
        // not the original.
        EXPECT_EQ(BoxFromLimits(item, 800, 600),
                  (TkxPoint{float(c.Ink.width()), float(c.Ink.height())}))
            << c.Name;
    }
}

TEST(WatermarkImage, ALongSideInPercentGivesProportionalBoxes)
{
    const struct {
        const char* Name;
        int W, H;
        TkxPictureSizeUnit Unit;
        float LongSide;
        QRect Ink;
    } cases[] = {
        {"percent_small", 640, 480, TkxPictureSizeUnit::Percent, 20, {10, 10, 96, 48}},
        {"percent_portrait", 480, 640, TkxPictureSizeUnit::Percent, 20, {10, 10, 96, 48}},
        {"percent_large", 3200, 2400, TkxPictureSizeUnit::Percent, 20, {10, 10, 480, 240}},
        {"pixels", 3200, 2400, TkxPictureSizeUnit::Pixels, 300, {10, 10, 300, 150}},
    };
    // In percent the long side is a share of the picture's short edge. 20 % of 480 is 96, so the
    // 2:1 logo becomes 96 × 48 in landscape and in portrait alike. 20 % of 2400 is 480, giving 480
    // × 240; in pixels, 300 gives 300 × 150.
    for (const auto& c : cases) {
        TkxImageWatermark item;
        item.SetPicture(Halves(200, 100, 0xFFFF0000, 0xFF00FF00));
        item.SetSizeUnit(c.Unit);
        item.SetLongSide(c.LongSide);
        TkxBitmap bitmap(c.W, c.H);
        Render(item, bitmap);
        EXPECT_EQ(InkBounds(bitmap), c.Ink) << c.Name;
    }
}

TEST(WatermarkImage, OpacityBlendsAndTransparentPartsLeaveThePictureAlone)
{
    // A logo whose left half is opaque red and right half transparent, halved into 20 × 10.
    TkxImageWatermark item;
    item.SetPicture(Halves(40, 20, 0xFFFF0000, 0x00000000));
    item.SetScale(0.5f);
    item.SetOpacity(0.5f);
    item.SetOffsetX(0);
    item.SetOffsetY(0);
    TkxBitmap bitmap = Filled(40, 20, 0xFF0000FF);
    Render(item, bitmap);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const TkxColor c = bitmap.ScanLine(y)[x];
            if (y < 9 && x < 9) { // inside the red half, away from its edges
                // Half opacity over the blue background mixes the opaque red about evenly: red
                // near 128, blue near 127, with alpha staying at 255.
                EXPECT_NEAR(int(RedOf(c)), 128, 2) << x << "," << y;
                EXPECT_NEAR(int(BlueOf(c)), 127, 2) << x << "," << y;
                EXPECT_EQ(AlphaOf(c), 255u);
            } else if (y >= 10 || x >= 11) {
                EXPECT_EQ(c, 0xFF0000FFu) << x << "," << y;
            }
        }
    }
}

TEST(WatermarkImage, ATurnedCopyTurnsAboutItsCentreAndTheNextOneIsUpright)
{
    TkxImageWatermark turned;
    turned.SetPicture(Halves(200, 100, 0xFFFF0000, 0xFF00FF00));
    turned.SetScale(0.5f);
    // Anchor 4 with zero offsets centres the 100 × 50 box on the 800 × 600 bitmap, at 350…450 by
    // 275…325.
    turned.SetAlign(4);
    turned.SetOffsetX(0);
    turned.SetOffsetY(0);
    turned.SetAngle(90);
    TkxImageWatermark upright;
    upright.SetPicture(Halves(20, 20, 0xFF0000FF, 0xFF0000FF));
    upright.SetScale(0.5f);

    TkxBitmap bitmap(800, 600);
    Render(turned, bitmap);
    // The 100 × 50 box about (400, 300), upright now: 50 × 100.
    const QRect ink = InkBounds(bitmap);
    EXPECT_NEAR(ink.left(), 375, 1);
    EXPECT_NEAR(ink.right(), 424, 1);
    EXPECT_NEAR(ink.top(), 250, 1);
    EXPECT_NEAR(ink.bottom(), 349, 1);
    // Counter-clockwise: the left (red) half went down, the right (green) half up.
    EXPECT_GT(RedOf(bitmap.ScanLine(330)[400]), 200u);
    EXPECT_GT(GreenOf(bitmap.ScanLine(270)[400]), 200u);
    // The render leaves the canvas matrix as it found it, which the next item drawn on this bitmap
    // relies on.
    EXPECT_EQ(bitmap.Canvas().Matrix(), TkxMatrix::Identity());

    // The small upright picture, drawn over the turned one and drawn alone, must give the same
    // pixels at its corners, so no turn carries over from before.
    Render(upright, bitmap);
    TkxBitmap alone(800, 600);
    Render(upright, alone);
    EXPECT_EQ(InkBounds(alone), QRect(10, 10, 10, 10));
    EXPECT_EQ(bitmap.ScanLine(10)[10], alone.ScanLine(10)[10]);
    EXPECT_EQ(bitmap.ScanLine(19)[19], alone.ScanLine(19)[19]);
}

TEST(WatermarkImage, TheRecordKeepsPicturePlacementScaleAndOpacityButNotTheAngle)
{
    TkxImageWatermark item;
    auto picture = std::make_shared<TkxBitmap>(3, 2);
    picture->ScanLine(0)[0] = 0x80400000; // translucent: stored as PNG, exactly
    picture->ScanLine(1)[2] = 0xFF00FF00;
    item.SetPicture(picture);
    item.SetMode(kxPlaceTile);
    item.SetOffsetX(12);
    item.SetOffsetY(-34);
    item.SetHSpace(5);
    item.SetVSpace(6);
    item.SetAlign(7);
    item.SetArea(0.55f);
    item.SetScale(0.3f);
    item.SetOpacity(0.4f);
    // The angle is set but, as the layout below shows, not written.
    item.SetAngle(45);
    const QByteArray record = Record(item);

    // The layout: picture string, mode, four floats, anchor, area, scale, opacity.
    TkxValueReader reader(record);
    // The picture goes first as a wide string; its content is checked through the loaded picture
    // instead.
    EXPECT_EQ(reader.PeekTag(), TkxValueTag::WideString);
    reader.ReadWideString();
    EXPECT_EQ(reader.ReadInteger(), kxPlaceTile);
    EXPECT_EQ(reader.ReadFloat(), 12);
    EXPECT_EQ(reader.ReadFloat(), -34);
    EXPECT_EQ(reader.ReadFloat(), 5);
    EXPECT_EQ(reader.ReadFloat(), 6);
    EXPECT_EQ(reader.ReadInteger(), 7);
    EXPECT_EQ(reader.ReadFloat(), 0.55f);
    EXPECT_EQ(reader.ReadFloat(), 0.3f);
    EXPECT_EQ(reader.ReadFloat(), 0.4f);
    EXPECT_TRUE(reader.AtEnd());

    TkxImageWatermark loaded;
    // A preset angle survives the load, since the record holds no angle.
    loaded.SetAngle(-20);
    // All the fields change in one load, yet the item reports a single change.
    EXPECT_EQ(LoadCounting(loaded, record), 1);
    EXPECT_TRUE(ImagesMatch("image_watermark_record", loaded.Picture()->Image(), picture->Image()));
    EXPECT_EQ(loaded.Mode(), kxPlaceTile);
    EXPECT_EQ(loaded.OffsetX(), 12);
    EXPECT_EQ(loaded.OffsetY(), -34);
    EXPECT_EQ(loaded.HSpace(), 5);
    EXPECT_EQ(loaded.VSpace(), 6);
    EXPECT_EQ(loaded.Align(), 7);
    EXPECT_EQ(loaded.Area(), 0.55f);
    EXPECT_EQ(loaded.Scale(), 0.3f);
    EXPECT_EQ(loaded.Opacity(), 0.4f);
    EXPECT_EQ(loaded.Angle(), -20);

    // Loaded offsets go through the limits the last render found.
    TkxImageWatermark limited;
    // Limits of 8 clamp the loaded X offset of 12 to 8, while −34 already lies below them and is
    // kept.
    limited.SetOffsetLimits(8, 8);
    LoadCounting(limited, record);
    EXPECT_EQ(limited.OffsetX(), 8);
    EXPECT_EQ(limited.OffsetY(), -34);
}

TEST(WatermarkImage, EveryByteSurvivesThePictureString)
{
    QByteArray all;
    // Every byte value appears once, in order, so position i of the string belongs to byte i.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = PictureBytesToString(all);
    // One code unit per byte, no more.
    ASSERT_EQ(text.size(), 256);
    const struct {
        int Byte;
        char16_t Unit;
    } table[] = {{0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
                 {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF}};
    // Spot checks of single entries; the full table is compared with the system decoder below.
    for (const auto& t : table)
        EXPECT_EQ(text[t.Byte].unicode(), t.Unit) << t.Byte;
    // The whole table against the system's own converter, where it has one.
    QStringDecoder windows1252("windows-1252");
    // QStringDecoder is invalid for a codec the Qt build lacks, so the full comparison is skipped
    // there rather than failing.
    if (windows1252.isValid()) {
        EXPECT_EQ(text, QString(windows1252.decode(all)));
    }

    // Through a settings file and back.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    writer.WriteWideString(text);
    TkxValueReader reader(buffer.data());
    // The string goes through the wide-string writer and reader first, so the bytes must survive
    // the settings format and not just the conversion.
    const std::optional<QByteArray> back = PictureStringToBytes(reader.ReadWideString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);

    // A code unit no byte gives has no way back.
    for (const char16_t unit : {char16_t(0x0080), char16_t(0x0100), char16_t(0x20AD)})
        EXPECT_FALSE(PictureStringToBytes(QString(QChar(unit)))) << int(unit);
}

TEST(WatermarkImage, PicturesGoAsPngOrJpegAndDamagedOnesFailTheRead)
{
    // Writes a picture as its string, reads it back and returns the encoded bytes, whose signature
    // tells the format.
    const auto bytesOf = [](const TkxBitmap& picture) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TkxValueWriter writer(buffer);
        WritePictureString(writer, picture);
        TkxValueReader reader(buffer.data());
        return *PictureStringToBytes(reader.ReadWideString());
    };
    // A new bitmap holds zeros, as the ink tests also rely on, so it is transparent and goes as
    // PNG, which keeps alpha; the opaque fill goes as JPEG.
    EXPECT_TRUE(bytesOf(TkxBitmap(2, 2)).startsWith("\x89PNG"));
    EXPECT_TRUE(bytesOf(Filled(2, 2, 0xFF336699)).startsWith("\xFF\xD8"));

    // One case fails already at the string-to-bytes step, one gives bytes that are no picture, and
    // one gives no bytes at all.
    const struct {
        const char* Name;
        QString Text;
        const char* Message; // the start of the reason
    } cases[] = {
        {"unit_outside_the_table", QString(QChar(0x0100)), kxStreamMessage::InvalidValue},
        {"no_picture", QStringLiteral("not a picture"), "Invalid watermark picture"},
        {"empty", QString(), "Invalid watermark picture"},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TkxValueWriter writer(buffer);
        writer.WriteInteger(7); // something before, so that the offset says where
        writer.WriteWideString(c.Text);
        TkxValueReader reader(buffer.data());
        // The integer is read first, so the reader sits at the string when LoadFrom starts.
        reader.ReadInteger();
        TkxImageWatermark item;
        try {
            item.LoadFrom(reader);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const TkxStreamError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.Message)))
                << c.Name << ": " << e.Message().toStdString();
            // The offset names where the picture string starts, just past the integer, not the
            // start of the stream.
            EXPECT_EQ(e.Offset(), 2) << c.Name;
        }
        // A failed load leaves the item's 1 × 1 picture in place.
        EXPECT_EQ(item.Picture()->Width(), 1) << c.Name;
    }
}

// ---- Text watermark --------------------------------------------------------------------------

TEST(WatermarkText, TheDefaultsDrawWhiteTextOnATranslucentBoxAtTheTopLeft)
{
    TkxTextWatermark item;
    EXPECT_EQ(item.Caption(), "Text Watermark");
    EXPECT_FALSE(item.HasEye());
    EXPECT_TRUE(item.Active());
    TkxBitmap bitmap(800, 600);
    Render(item, bitmap);

    // The default text is "Watermark" at size 24; margins of 10 add 4 × 10 = 40 across and 2 × 10
    // = 20 down.
    const TkxPoint text = MeasuredText("Watermark", 24);
    const TkxPoint box = BoxFromLimits(item, 800, 600);
    EXPECT_NEAR(box.X, text.X + 40, 1e-3);
    EXPECT_NEAR(box.Y, text.Y + 20, 1e-3);
    const QRect ink = InkBounds(bitmap);
    // The default offsets put the box's corner at (10, 10).
    EXPECT_EQ(ink.left(), 10);
    EXPECT_EQ(ink.top(), 10);
    EXPECT_NEAR(ink.right() + 1, 10 + box.X, 1);
    EXPECT_NEAR(ink.bottom() + 1, 10 + box.Y, 1);
    // The rounded corner leaves the very corner pixel alone; the box is black at half alpha
    // times the opacity, and somewhere in the middle the text is (nearly) white.
    EXPECT_EQ(bitmap.ScanLine(10)[10], 0u);
    const TkxColor back = bitmap.ScanLine(12)[30];
    EXPECT_NEAR(int(AlphaOf(back)), 115, 2);
    // The background pixel is premultiplied black, so its colour bits are 0 and only alpha
    // remains.
    EXPECT_EQ(back & 0x00FFFFFFu, 0u);
    int brightest = 0;
    for (int x = 10; x < 10 + int(box.X); ++x)
        brightest = std::max(brightest, int(RedOf(bitmap.ScanLine(10 + int(box.Y) / 2)[x])));
    EXPECT_GT(brightest, 200);
}

TEST(WatermarkText, TheBoxIsTheMeasuredTextPlusItsMargins)
{
    const struct {
        const char* Name;
        QString Text;
        float Margin;
        bool Bold, Italic;
        TkxFontStyle Style;
    } cases[] = {
        {"defaults", "Watermark", 10, false, false, kxFontRegular},
        {"no_margin", "Watermark", 0, false, false, kxFontRegular},
        {"bold", "Watermark", 5, true, false, kxFontBold},
        {"italic", "Watermark", 5, false, true, kxFontItalic},
        {"bold_italic", "Watermark", 5, true, true, kxFontBoldItalic},
        {"two_lines", "Water\nmark", 10, false, false, kxFontRegular},
    };
    for (const auto& c : cases) {
        TkxTextWatermark item;
        item.SetText(c.Text);
        item.SetMargin(c.Margin);
        item.SetBold(c.Bold);
        item.SetItalic(c.Italic);
        item.SetBackVisible(false);
        TkxBitmap bitmap(800, 600);
        std::unique_ptr<TkxLookItem> clone = item.Clone();
        TkxRect chain{0, 0, 800, 600};
        clone->Apply(nullptr, bitmap, chain);
        item.ReportRenderResult(*clone);
        // The clone leaves its font on the bitmap's canvas, which shows the style chosen from the
        // bold and italic flags.
        EXPECT_EQ(bitmap.Canvas().Font.Style, c.Style) << c.Name;
        const TkxPoint text = MeasuredText(c.Text, 24, c.Style);
        const TkxPoint box = BoxFromLimits(item, 800, 600);
        // Horizontal margins count four times and vertical ones twice: with a margin of 5 that is
        // 20 and 10.
        EXPECT_NEAR(box.X, text.X + 4 * c.Margin, 1e-3) << c.Name;
        EXPECT_NEAR(box.Y, text.Y + 2 * c.Margin, 1e-3) << c.Name;
    }
    // Two lines are two lines high.
    EXPECT_GT(MeasuredText("Water\nmark", 24).Y, 1.8 * MeasuredText("Watermark", 24).Y);
}

TEST(WatermarkText, ASizeInPercentGivesTheSameLabelOnEveryPictureSize)
{
    // 4 % text, 2.5 % from the top-left corner: the whole label (text, margins, corners)
    // scales with the picture, so a 640-pixel and a 3200-pixel picture show the same label.
    std::vector<QRect> inks;
    for (const int scale : {1, 5}) {
        TkxTextWatermark item;
        item.SetSizeUnit(TkxLengthUnit::Percent);
        item.SetSize(4);
        item.SetOffsetXUnit(TkxLengthUnit::Percent);
        item.SetOffsetYUnit(TkxLengthUnit::Percent);
        // 2.5 % of the short edge is 12 pixels at 480 and 60 at 2400, the top-left corners checked
        // below.
        item.SetOffsetX(2.5f);
        item.SetOffsetY(2.5f);
        TkxBitmap bitmap(640 * scale, 480 * scale);
        Render(item, bitmap);
        inks.push_back(InkBounds(bitmap));
    }
    EXPECT_EQ(inks[0].topLeft(), QPoint(12, 12));
    EXPECT_EQ(inks[1].topLeft(), QPoint(60, 60));
    // Text does not scale exactly (glyphs snap to whole pixels): within 3 %.
    EXPECT_NEAR(inks[1].width(), 5.0 * inks[0].width(), 0.03 * inks[1].width());
    EXPECT_NEAR(inks[1].height(), 5.0 * inks[0].height(), 0.03 * inks[1].height());
    // 4 % of 480 is 19.2 pixels: about the default 24-pixel label, a little smaller.
    EXPECT_LT(inks[0].height(), MeasuredText("Watermark", 24).Y + 20);
}

TEST(WatermarkText, TwoLinesAreDrawnAsTwoCentredLines)
{
    TkxTextWatermark item;
    // A one-letter line over a ten-letter one, so the much narrower first line shows whether it is
    // centred over the second.
    item.SetText("I\nIIIIIIIIII");
    item.SetBackVisible(false);
    item.SetSize(40);
    TkxBitmap bitmap(800, 600);
    Render(item, bitmap);
    const TkxPoint box = BoxFromLimits(item, 800, 600);
    // Between the lines: the middle of the box below its top moved down by 0.3 × size.
    const int middle = 10 + int(0.15 * 40 + box.Y / 2);
    // The bitmap is split at that row into two, so the ink of each line can be bounded on its own.
    TkxBitmap top(800, middle), bottom(800, 600 - middle);
    for (int y = 0; y < 600; ++y) {
        TkxBitmap& half = y < middle ? top : bottom;
        std::copy_n(bitmap.ScanLine(y), 800, half.ScanLine(y < middle ? y : y - middle));
    }
    const QRect first = InkBounds(top), second = InkBounds(bottom);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_LT(first.width() * 3, second.width());
    EXPECT_NEAR(first.center().x(), second.center().x(), 2);
    // Both lines centre on the middle of the box, 10 + box width / 2, within a few pixels.
    EXPECT_NEAR(second.center().x(), 10 + box.X / 2, 3);
}

TEST(WatermarkText, MacrosAreExpandedForTheEntryAndDrawnAsTypedWithoutOne)
{
    TkxPictureInfo entry;
    // Only the file name is set, so an EXIF macro expands to nothing.
    entry.FileName = QStringLiteral("/photos/holiday.jpg");
    const struct {
        const char* Name;
        QString Text;
        const TkxPictureInfo* Entry;
        QString Drawn; // empty: nothing drawn
    } cases[] = {
        {"expanded", "%filename%", &entry, "holiday.jpg"},
        {"as_typed", "%filename%", nullptr, "%filename%"},
        {"expands_to_nothing", "%EXIF_Model%", &entry, ""},
        {"empty", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        TkxTextWatermark item;
        item.SetText(c.Text);
        TkxBitmap bitmap(800, 600);
        Render(item, bitmap, c.Entry);
        // Text that ends up empty draws nothing and leaves the limits at their default of 1000,
        // since no box was placed.
        if (c.Drawn.isEmpty()) {
            EXPECT_TRUE(InkBounds(bitmap).isEmpty()) << c.Name;
            EXPECT_EQ(item.OffsetXRange().Max, 1000) << c.Name; // limits untouched
            continue;
        }
        // The width is compared with the measured text plus the 40 of default margins, so it tells
        // whether the expanded or the literal text was drawn.
        EXPECT_NEAR(BoxFromLimits(item, 800, 600).X, MeasuredText(c.Drawn, 24).X + 40, 1e-3)
            << c.Name;
    }
}

TEST(WatermarkText, TheRecordKeepsEverythingButWhetherTheBackgroundShows)
{
    TkxTextWatermark item;
    TkxBrush back(kxBrushGradient);
    back.Style = kxBrushGradient;
    back.Gradient.Points = {{0xFF102030, 0}, {0x80FFFFFF, 1}};
    TkxBrush fill;
    fill.Color = 0xFFFF0000;
    item.SetText(QStringLiteral("Line 1\nLine 2 \u00A9"));
    item.SetMode(kxPlaceFit);
    item.SetOffsetX(-7);
    item.SetOffsetY(33);
    item.SetHSpace(1);
    item.SetVSpace(2);
    item.SetAlign(5);
    item.SetArea(0.55f);
    item.SetFont("DejaVu Sans");
    item.SetSize(40);
    item.SetBold(true);
    item.SetItalic(true);
    item.SetMargin(3);
    item.SetRadius(20);
    item.SetOpacity(0.5f);
    item.SetAngle(30);
    item.SetBack(back);
    item.SetFill(fill);
    // Background visibility is turned off but not written, so it comes back as true.
    item.SetBackVisible(false);
    const QByteArray record = Record(item);

    // The layout: text, mode, four floats, anchor, area, font, size, bold, italic, margin,
    // radius, opacity, angle, background, fill.
    TkxValueReader reader(record);
    EXPECT_EQ(reader.ReadWideString(), item.Text());
    EXPECT_EQ(reader.ReadInteger(), kxPlaceFit);
    for (const float v : {-7.f, 33.f, 1.f, 2.f})
        EXPECT_EQ(reader.ReadFloat(), v);
    EXPECT_EQ(reader.ReadInteger(), 5);
    EXPECT_EQ(reader.ReadFloat(), 0.55f);
    EXPECT_EQ(reader.ReadWideString(), "DejaVu Sans");
    EXPECT_EQ(reader.ReadFloat(), 40);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_TRUE(reader.ReadBoolean());
    for (const float v : {3.f, 20.f, 0.5f, 30.f})
        EXPECT_EQ(reader.ReadFloat(), v);
    TkxBrush readBack, readFill;
    // The two brushes are nested records, read with the brush reader.
    ReadBrushString(reader, readBack);
    ReadBrushString(reader, readFill);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(readBack.Style, kxBrushGradient);
    EXPECT_EQ(readFill.Color, 0xFFFF0000u);

    TkxTextWatermark loaded;
    EXPECT_EQ(LoadCounting(loaded, record), 1);
    EXPECT_EQ(loaded.Text(), item.Text());
    EXPECT_EQ(loaded.Mode(), kxPlaceFit);
    EXPECT_EQ(loaded.OffsetX(), -7);
    EXPECT_EQ(loaded.OffsetY(), 33);
    EXPECT_EQ(loaded.HSpace(), 1);
    EXPECT_EQ(loaded.VSpace(), 2);
    EXPECT_EQ(loaded.Align(), 5);
    EXPECT_EQ(loaded.Area(), 0.55f);
    EXPECT_EQ(loaded.Font(), "DejaVu Sans");
    EXPECT_EQ(loaded.Size(), 40);
    EXPECT_TRUE(loaded.Bold());
    EXPECT_TRUE(loaded.Italic());
    EXPECT_EQ(loaded.Margin(), 3);
    EXPECT_EQ(loaded.Radius(), 20);
    EXPECT_EQ(loaded.Opacity(), 0.5f);
    EXPECT_EQ(loaded.Angle(), 30);
    EXPECT_EQ(loaded.Back().Style, kxBrushGradient);
    EXPECT_EQ(loaded.Back().Gradient, back.Gradient);
    EXPECT_EQ(loaded.Fill().Color, 0xFFFF0000u);
    EXPECT_TRUE(loaded.BackVisible());

    // Its own record again changes nothing.
    EXPECT_EQ(LoadCounting(loaded, record), 0);
}

TEST(WatermarkText, TheTextColourIsAlwaysSolid)
{
    TkxTextWatermark item;
    TkxBrush gradient(kxBrushGradient);
    gradient.Style = kxBrushGradient;
    gradient.Color = 0xFF00FF00;
    // A gradient is accepted but turned solid, keeping its colour; SetFill returns whether
    // anything changed.
    EXPECT_TRUE(item.SetFill(gradient));
    EXPECT_EQ(item.Fill().Style, kxBrushSolid);
    EXPECT_EQ(item.Fill().Color, 0xFF00FF00u);
    // The same brush again changes nothing, since the stored fill is already that solid colour.
    EXPECT_FALSE(item.SetFill(gradient));
}

// ---- Registration and the render's findings --------------------------------------------------

TEST(WatermarkLook, BothKindsGoThroughALookFileByClassName)
{
    TkxLook saved;
    saved.BuildDefaultChain();
    auto image = std::make_unique<TkxImageWatermark>();
    // A translucent left half gives a picture whose alpha must survive the file.
    image->SetPicture(Halves(4, 2, 0x80FF0000, 0xFF00FF00));
    image->SetScale(0.25f);
    saved.AddWatermark(std::move(image));
    auto text = std::make_unique<TkxTextWatermark>();
    text->SetText("\u00A9 %filename%");
    saved.AddWatermark(std::move(text));

    TkxLook loaded;
    loaded.BuildDefaultChain();
    const TkxLookLoadResult result = loaded.LoadBytes(saved.Bytes(), "look.wmks");
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    ASSERT_EQ(result.WatermarksLoaded, 2);
    // The watermarks come back in the order they were added, each as its own class, which the
    // dynamic casts check.
    const auto* loadedImage = dynamic_cast<TkxImageWatermark*>(loaded.Watermarks()[0].get());
    const auto* loadedText = dynamic_cast<TkxTextWatermark*>(loaded.Watermarks()[1].get());
    ASSERT_TRUE(loadedImage && loadedText);
    EXPECT_EQ(loadedImage->Scale(), 0.25f);
    EXPECT_EQ(loadedImage->Picture()->Width(), 4);
    EXPECT_EQ(loadedText->Text(), "\u00A9 %filename%");
}

TEST(WatermarkLook, TheOffsetLimitsOfARenderReachTheRealItem)
{
    TkxLook look;
    look.BuildDefaultChain();
    // The processor renders clones, and the real item learns the limits only through the report
    // back.
    TkxProcessor processor(look);
    auto* item =
        static_cast<TkxImageWatermark*>(look.AddWatermark(std::make_unique<TkxImageWatermark>()));
    item->SetPicture(Halves(200, 100, 0xFFFF0000, 0xFF00FF00));
    item->SetScale(0.5f);
    item->SetOffsetX(500);

    const QString file = QStringLiteral("camera_canon_digital_ixus.jpg"); // 640 × 480
    TkxPictureEntry entry(TestData(file));
    processor.Select(&entry);
    // Waits until the preview job finishes, so its findings have been reported.
    ASSERT_TRUE(WaitFor([&] { return !processor.JobRunning(); }));
    ASSERT_TRUE(processor.PreviewError().isEmpty()) << processor.PreviewError().toStdString();
    // The 200 × 100 logo at 0.5 is 100 × 50 on the 640 × 480 picture: 640 − 100 = 540 and 480 − 50
    // = 430.
    EXPECT_EQ(item->OffsetXRange().Max, 540);
    EXPECT_EQ(item->OffsetYRange().Max, 430);
    EXPECT_EQ(item->OffsetX(), 500); // held until changed
    item->SetOffsetX(1000);
    EXPECT_EQ(item->OffsetX(), 540);
    // Releases the entry from the processor before the local entry goes out of scope.
    processor.Forget(&entry);
}
