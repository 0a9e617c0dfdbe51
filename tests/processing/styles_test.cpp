// The eight styles on pixels: the worked examples of each kind's geometry, the mask and shape
// cut-outs, and the control rules of their settings.
#include "canvas.h"
#include "color.h"
#include "image_compare.h"
#include "look.h"
#include "render_stop.h"
#include "style_items.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// An opaque picture with a distinct colour in each quarter, so that positions can be checked.
TkxBitmap Quarters(int w, int h)
{
    TkxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = x < w / 2 ? (y < h / 2 ? 0xFFFF0000 : 0xFF0000FF)
                                         : (y < h / 2 ? 0xFF00FF00 : 0xFFFFFF00);
    return b;
}

TkxColor Pixel(const TkxBitmap& b, int x, int y)
{
    return b.ScanLine(y)[x];
}

TkxRect Whole(const TkxBitmap& b)
{
    return {0, 0, float(b.Width()), float(b.Height())};
}

} // namespace

TEST(StyleResize, FitsOrFillsTheTargetBox)
{
    struct Case {
        const char* Name;
        int W0, H0;
        bool AutoFit;
        QSize Size;
        TkxRect Chain;
        QPoint Inside;  // a pixel that must hold the picture
        QPoint Outside; // a pixel that must stay transparent (x < 0: none)
    };
    const Case cases[] = {
        {"letterbox", 1000, 500, false, {256, 256}, {0, 64, 256, 192}, {128, 65}, {128, 62}},
        {"fill", 1000, 500, true, {256, 256}, {0, 0, 256, 256}, {128, 1}, {-1, -1}},
        {"small_is_not_enlarged",
         100,
         50,
         false,
         {256, 256},
         {78, 103, 178, 153},
         {79, 104},
         {77, 103}},
    };
    for (const Case& c : cases) {
        TkxBitmap bitmap = Quarters(c.W0, c.H0);
        TkxRect chain = Whole(bitmap);
        TkxResizeItem resize;
        resize.SetSmart(c.AutoFit);
        resize.Apply(nullptr, bitmap, chain);
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.Size) << c.Name;
        EXPECT_EQ(chain, c.Chain) << c.Name;
        EXPECT_EQ(AlphaOf(Pixel(bitmap, c.Inside.x(), c.Inside.y())), 255u) << c.Name;
        if (c.Outside.x() >= 0) {
            EXPECT_EQ(Pixel(bitmap, c.Outside.x(), c.Outside.y()), 0u) << c.Name;
        }
    }
    // Filling a 2:1 picture into a square crops 128 columns on each side: the middle of the
    // square is the picture's middle, where the quarters meet.
    TkxBitmap bitmap = Quarters(1000, 500);
    TkxRect chain = Whole(bitmap);
    TkxResizeItem fill;
    fill.Apply(nullptr, bitmap, chain);
    EXPECT_EQ(Pixel(bitmap, 120, 60), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bitmap, 136, 196), 0xFFFFFF00u);
}

TEST(StyleResize, SettingsFollowTheirControls)
{
    TkxResizeItem r;
    EXPECT_FALSE(r.SetWidth(256));
    r.SetWidth(0);
    EXPECT_EQ(r.Width(), 1);
    r.SetHeight(9000);
    EXPECT_EQ(r.Height(), 5000);
    // The proportion link follows the picture shown: 4000 × 3000.
    r.SetLinked(true, {4000, 3000});
    EXPECT_TRUE(r.EditWidth(800, {4000, 3000}));
    EXPECT_EQ(r.Height(), 600);
    r.EditHeight(300, {4000, 3000});
    EXPECT_EQ(r.Width(), 400);
    // Before any picture was shown the source is 1 × 1: the link makes both equal.
    TkxResizeItem fresh;
    fresh.SetWidth(800);
    EXPECT_TRUE(fresh.SetLinked(true, {1, 1}));
    EXPECT_EQ(fresh.Height(), 800);
    EXPECT_FALSE(fresh.SetLinked(false, {1, 1})); // unchecking asks for no new render
}

TEST(StyleResize, ProportionalModesFollowEachPicturesOwnShape)
{
    // W = 120, H = 100 throughout; the same look on a landscape and a portrait picture.
    struct Case {
        TkxResizeMode Mode;
        QSize Landscape; // from 240 × 160
        QSize Portrait;  // from 160 × 240
    };
    const Case cases[] = {
        {TkxResizeMode::Canvas, {120, 100}, {120, 100}},
        {TkxResizeMode::Fit, {120, 80}, {67, 100}},
        {TkxResizeMode::Cover, {150, 100}, {120, 180}},
        {TkxResizeMode::Width, {120, 80}, {120, 180}},
        {TkxResizeMode::Height, {150, 100}, {67, 100}},
        {TkxResizeMode::LongEdge, {120, 80}, {80, 120}},
        {TkxResizeMode::ShortEdge, {180, 120}, {120, 180}},
        {TkxResizeMode::Percent, {120, 80}, {80, 120}},
    };
    for (const Case& c : cases) {
        for (const bool portrait : {false, true}) {
            TkxResizeItem resize;
            resize.SetMode(c.Mode);
            resize.SetWidth(120);
            resize.SetHeight(100);
            TkxBitmap bitmap = portrait ? Quarters(160, 240) : Quarters(240, 160);
            TkxRect chain = Whole(bitmap);
            const QSize expected = portrait ? c.Portrait : c.Landscape;
            const TkxPoint predicted = resize.ResultSize({chain.Width(), chain.Height()});
            resize.Apply(nullptr, bitmap, chain);
            const auto name = ::testing::Message() << int(c.Mode) << (portrait ? " portrait" : "");
            EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), expected) << name;
            EXPECT_EQ(QSize(int(predicted.X), int(predicted.Y)), expected) << name;
            if (c.Mode == TkxResizeMode::Canvas)
                continue;
            // The whole picture is kept, nothing cropped or letter-boxed: the chain is the
            // bitmap, every corner is opaque and holds its own quarter's colour.
            EXPECT_EQ(chain, Whole(bitmap)) << name;
            const int r = bitmap.Width() - 1, b = bitmap.Height() - 1;
            EXPECT_EQ(Pixel(bitmap, 0, 0), 0xFFFF0000u) << name;
            EXPECT_EQ(Pixel(bitmap, r, 0), 0xFF00FF00u) << name;
            EXPECT_EQ(Pixel(bitmap, 0, b), 0xFF0000FFu) << name;
            EXPECT_EQ(Pixel(bitmap, r, b), 0xFFFFFF00u) << name;
        }
    }
}

TEST(StyleResize, LimitsKeepPicturesThatWouldGoTheOtherWay)
{
    struct Case {
        TkxResizeLimit Limit;
        int Long; // the long edge asked for
        QSize Expected;
        bool SamePixels;
    } const cases[] = {
        {TkxResizeLimit::OnlyShrink, 2048, {300, 200}, true}, // already smaller: as it is
        {TkxResizeLimit::OnlyShrink, 150, {150, 100}, false},
        {TkxResizeLimit::OnlyEnlarge, 150, {300, 200}, true},
        {TkxResizeLimit::OnlyEnlarge, 600, {600, 400}, false},
        {TkxResizeLimit::Any, 600, {600, 400}, false},
    };
    for (const Case& c : cases) {
        TkxResizeItem resize;
        resize.SetMode(TkxResizeMode::LongEdge);
        resize.SetLimit(c.Limit);
        resize.SetWidth(float(c.Long));
        TkxBitmap bitmap = Quarters(300, 200);
        const TkxBitmap before = Quarters(300, 200);
        TkxRect chain = Whole(bitmap);
        resize.Apply(nullptr, bitmap, chain);
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.Expected) << c.Long;
        if (c.SamePixels) {
            EXPECT_EQ(bitmap.Image(), before.Image()) << c.Long;
        }
    }
}

TEST(StyleResize, AResultBeyondThePixelLimitFailsTheRender)
{
    TkxResizeItem resize;
    resize.SetMode(TkxResizeMode::Percent);
    resize.SetPercent(1000);
    // A reduced decode of a 4000 × 4000 picture: the chain keeps the picture's own size.
    TkxBitmap bitmap(40, 40);
    TkxRect chain = {0, 0, 4000, 4000};
    EXPECT_THROW(resize.Apply(nullptr, bitmap, chain), std::runtime_error);
}

TEST(StyleEffects, GrowTheBitmapByTheirExtent)
{
    struct Case {
        const char* Name;
        std::unique_ptr<TkxLookItem> Item;
        QSize Size;
        QPoint PictureAt;
    };
    std::vector<Case> cases;
    cases.push_back({"shadow", std::make_unique<TkxShadowItem>(), {112, 112}, {2, 2}});
    cases.push_back({"glow", std::make_unique<TkxGlowItem>(), {116, 116}, {8, 8}});
    cases.push_back({"reflection", std::make_unique<TkxReflectionItem>(), {104, 202}, {2, 0}});
    cases.push_back({"bevel", std::make_unique<TkxBevelItem>(), {110, 110}, {5, 5}});
    // In percent of the picture's short edge, 100: the same geometry with the lengths in pixels
    // that the percentages give.
    {
        // 5 % away: (3.54, 3.54); the blur reaches 10 % and so does the margin.
        auto shadow = std::make_unique<TkxShadowItem>();
        shadow->SetLengthUnits(TkxLengthUnit::Percent);
        shadow->SetDistance(5);
        shadow->SetSoftness(10);
        cases.push_back({"shadow in percent", std::move(shadow), {120, 120}, {6, 6}});
        auto glow = std::make_unique<TkxGlowItem>();
        glow->SetSoftnessUnit(TkxLengthUnit::Percent);
        glow->SetSoftness(5);
        cases.push_back({"glow in percent", std::move(glow), {110, 110}, {5, 5}});
        auto reflection = std::make_unique<TkxReflectionItem>();
        reflection->SetOffsetUnit(TkxLengthUnit::Percent);
        reflection->SetOffset(9.6f); // 9.6 pixels, rounded
        cases.push_back({"reflection in percent", std::move(reflection), {104, 212}, {2, 0}});
    }
    for (Case& c : cases) {
        TkxBitmap bitmap = Quarters(100, 100);
        TkxRect chain = Whole(bitmap);
        c.Item->Apply(nullptr, bitmap, chain);
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), c.Size) << c.Name;
        EXPECT_EQ(chain, (TkxRect{0, 0, 100, 100})) << c.Name; // not changed
        if (std::string(c.Name) != "bevel") {
            // The picture itself is drawn back untouched.
            const QImage drawn = bitmap.Image().copy(c.PictureAt.x(), c.PictureAt.y(), 100, 100);
            EXPECT_TRUE(ImagesMatch(c.Name, drawn, Quarters(100, 100).Image())) << c.Name;
        }
    }
}

TEST(StyleEffects, ShadowFallsBelowRightAndGlowAround)
{
    TkxBitmap shadow = Quarters(100, 100);
    TkxRect chain = Whole(shadow);
    TkxShadowItem item;
    item.Apply(nullptr, shadow, chain);
    EXPECT_GT(AlphaOf(Pixel(shadow, 104, 104)), 50u); // below right of the picture
    EXPECT_EQ(AlphaOf(Pixel(shadow, 0, 0)), 0u);      // above left: nothing

    TkxBitmap glow = Quarters(100, 100);
    chain = Whole(glow);
    TkxGlowItem glowItem;
    glowItem.Apply(nullptr, glow, chain);
    for (QPoint p : {QPoint(4, 58), QPoint(111, 58), QPoint(58, 4), QPoint(58, 111)}) {
        const TkxColor c = UnpremultiplyAlpha(Pixel(glow, p.x(), p.y()));
        EXPECT_GT(AlphaOf(c), 20u) << p.x() << "," << p.y();
        // Blurred premultiplied values lose precision at low alpha when unpremultiplied.
        EXPECT_NEAR(int(RedOf(c)), 0xFF, 10);
        EXPECT_NEAR(int(GreenOf(c)), 0xD7, 10);
    }
}

TEST(StyleEffects, SlidersClampLoadedAndSetValues)
{
    TkxShadowItem shadow;
    shadow.SetDirection(300);
    EXPECT_EQ(shadow.Direction(), 280);
    shadow.SetOpacity(1);
    EXPECT_FLOAT_EQ(shadow.Opacity(), 0.9f);
    TkxBevelItem bevel;
    bevel.SetSize(0);
    EXPECT_EQ(bevel.Size(), 1);
    bevel.SetSize(20);
    EXPECT_EQ(bevel.Size(), 15);
    TkxReflectionItem reflection;
    reflection.SetOffset(-500);
    EXPECT_EQ(reflection.Offset(), -180);
}

class StyleMask : public ::testing::Test {
protected:
    // A folder with one mask picture: a horizontal ramp of grey levels 0, 128 and 255.
    void SetUp() override
    {
        QImage mask(3, 1, QImage::Format_RGB32);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(128, 128, 128));
        mask.setPixel(2, 0, qRgb(255, 255, 255));
        ASSERT_TRUE(mask.save(Folder.Path("ramp.png")));
        QFile note(Folder.Path("readme.txt")); // not a picture: not listed
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    TempFolder Folder;
};

TEST_F(StyleMask, DarkCoversWithTheColourAndLightShowsThrough)
{
    TkxMaskItem mask(Folder.Root());
    ASSERT_EQ(mask.MaskFiles().size(), 1);
    EXPECT_EQ(mask.Index(), 0);
    TkxBitmap bitmap(3, 1); // transparent: only the overlay is seen
    TkxRect chain = Whole(bitmap);
    mask.Apply(nullptr, bitmap, chain);
    EXPECT_EQ(AlphaOf(Pixel(bitmap, 0, 0)), 255u); // red 0: the full colour
    EXPECT_NEAR(int(AlphaOf(Pixel(bitmap, 1, 0))), 127, 1);
    EXPECT_EQ(AlphaOf(Pixel(bitmap, 2, 0)), 0u); // red 255: nothing
    EXPECT_NEAR(int(RedOf(UnpremultiplyAlpha(Pixel(bitmap, 0, 0)))), 0xA0, 1);

    // An index outside the list (a folder that changed since the look was saved) draws nothing,
    // and the render says so with its picture.
    mask.SetIndex(5);
    TkxBitmap untouched = Quarters(4, 4);
    chain = Whole(untouched);
    QStringList warnings;
    {
        const std::atomic<bool> running{false};
        const TkxRenderStopScope scope(running, warnings);
        mask.Apply(nullptr, untouched, chain);
    }
    EXPECT_TRUE(ImagesMatch("mask_out_of_range", untouched.Image(), Quarters(4, 4).Image()));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Mask: the look asks for mask 6, which is not installed; nothing "
                           "was drawn");
}

TEST_F(StyleMask, AMaskThatCannotBeReadFailsTheRender)
{
    TkxMaskItem mask(Folder.Root());
    QFile::remove(Folder.Path("ramp.png"));
    QFile broken(Folder.Path("ramp.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    TkxBitmap bitmap(4, 4);
    TkxRect chain = Whole(bitmap);
    EXPECT_THROW(mask.Apply(nullptr, bitmap, chain), std::runtime_error);
}

TEST(StyleShape, CutsThePictureToItsOutline)
{
    TkxBitmap bitmap = Quarters(200, 200);
    TkxRect chain = Whole(bitmap);
    TkxShapeItem shape;
    shape.SetIndex(6); // the star: its points touch the left and right edges only mid-height
    shape.SetWidth(0);
    shape.Apply(nullptr, bitmap, chain);
    EXPECT_EQ(Pixel(bitmap, 2, 2), 0u);            // a corner is outside the star
    EXPECT_EQ(Pixel(bitmap, 60, 60), 0xFFFF0000u); // inside, the picture in place
    EXPECT_EQ(Pixel(bitmap, 140, 140), 0xFFFFFF00u);

    // With a stroke the outline is drawn in the stroke colour.
    TkxBitmap framed = Quarters(200, 200);
    chain = Whole(framed);
    TkxShapeItem rounded;
    rounded.SetWidth(8);
    rounded.SetColor(SwatchBrush(0xFF00FFFF));
    rounded.Apply(nullptr, framed, chain);
    EXPECT_EQ(Pixel(framed, 100, 4), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(framed, 100, 100), 0xFFFFFF00u);

    // An index without an outline draws nothing: the picture is cleared away.
    TkxBitmap none = Quarters(50, 50);
    chain = Whole(none);
    TkxShapeItem unknown;
    unknown.SetIndex(9);
    unknown.Apply(nullptr, none, chain);
    EXPECT_EQ(Pixel(none, 25, 25), 0u);
}

TEST(StyleShape, EveryOutlineSpansItsBoundingBox)
{
    const QSizeF boxes[kShapeCount] = {{356.525, 350.771}, {356.525, 350.771}, {356.525, 350.771},
                                       {356.525, 350.771}, {356.525, 350.771}, {356.525, 350.771},
                                       {623.236, 539.814}, {623.236, 623.236}, {465.544, 465.544}};
    for (int i = 0; i < kShapeCount; ++i) {
        const TkxRect b = ShapeOutline(i).Bounds();
        EXPECT_NEAR(b.Width(), boxes[i].width(), 0.6) << i;
        EXPECT_NEAR(b.Height(), boxes[i].height(), 0.6) << i;
    }
    EXPECT_TRUE(ShapeOutline(9).IsEmpty());
}

TEST(StyleBackground, FillsTheWholeBitmapWithItsBrush)
{
    TkxBitmap bitmap(10, 10);
    TkxRect chain{2, 2, 5, 5};
    TkxBackgroundItem background;
    EXPECT_TRUE(background.Underlay());
    TkxBrush gradient = SwatchBrush(0);
    gradient.Style = kxBrushGradient;
    background.SetColor(gradient);
    background.Apply(nullptr, bitmap, chain);
    EXPECT_EQ(AlphaOf(Pixel(bitmap, 0, 0)), 255u);
    EXPECT_EQ(AlphaOf(Pixel(bitmap, 9, 9)), 255u);
    EXPECT_LT(RedOf(Pixel(bitmap, 5, 0)), RedOf(Pixel(bitmap, 5, 9))); // black to white
    EXPECT_EQ(chain, (TkxRect{2, 2, 5, 5}));
}

namespace {

// The bevel, shadow, glow and reflection of a stored look (every style on, sizes in pixels),
// applied in chain order to a 160 x 120 picture: the SHA-1 of the pixels.
QByteArray EffectsOfStoredLookDigest()
{
    TkxLook look;
    look.BuildDefaultChain();
    const TkxLookLoadResult loaded = look.Load(TestData("looks/all_styles.wmks"));
    EXPECT_TRUE(loaded.Complete) << loaded.Error.toStdString();
    TkxBitmap bitmap = Quarters(160, 120);
    TkxRect chain = Whole(bitmap);
    for (const int style : {4, 5, 6, 7})
        look.Styles()[std::size_t(style)]->Apply(nullptr, bitmap, chain);
    const QImage image = bitmap.Image();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()),
                                qsizetype(image.sizeInBytes())));
    return hash.result().toHex();
}

} // namespace

// A percentage is taken of the chain rectangle, not of the bitmap grown around it (by a bevel,
// a shadow): 10 % of the picture's short edge 100, not of the bitmap's 210.
TEST(StyleSizes, PercentagesAreTakenOfThePictureNotTheGrownBitmap)
{
    TkxGlowItem glow;
    glow.SetSoftnessUnit(TkxLengthUnit::Percent);
    glow.SetSoftness(10);
    TkxBitmap grown(300, 210);
    TkxRect picture{5, 5, 205, 105};
    glow.Apply(nullptr, grown, picture);
    EXPECT_EQ(glow.ShortEdge(), 100);
    EXPECT_EQ(QSize(grown.Width(), grown.Height()), QSize(320, 230));
}

namespace {

// A picture that shows where it is misplaced or mis-sized: a soft diagonal ramp, with an
// opaque disc in the middle of a transparent surround so that every effect has an edge to act
// on away from the bitmap's border.
TkxBitmap Disc(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ramp(0, 0, w, h);
    ramp.setColorAt(0, QColor(200, 60, 40));
    ramp.setColorAt(1, QColor(40, 90, 210));
    painter.setBrush(ramp);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
    painter.end();
    TkxBitmap b(w, h);
    QPainter copy(&b.Image()); // the bitmap's own pixels
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    copy.drawImage(0, 0, image);
    return b;
}

// The share of the pixels of a that differ from those of b, b moved by (dx, dy), by more than
// tolerance in a channel (premultiplied, alpha included), over the part where both lie.
double Differing(const QImage& a, const QImage& b, int tolerance, int dx = 0, int dy = 0)
{
    int count = 0, compared = 0;
    for (int y = std::max(0, dy); y < std::min(a.height(), b.height() + dy); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y - dy));
        for (int x = std::max(0, dx); x < std::min(a.width(), b.width() + dx); ++x) {
            const QRgb u = p[x], v = q[x - dx];
            const int d =
                std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                          std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            count += d > tolerance ? 1 : 0;
            ++compared;
        }
    }
    return compared > 0 ? double(count) / compared : 1;
}

// The least share of pixels apart over the shifts of b by up to limit pixels either way.
double DifferingBestShifted(const QImage& a, const QImage& b, int tolerance, int limit)
{
    double best = 1;
    for (int dy = -limit; dy <= limit; ++dy)
        for (int dx = -limit; dx <= limit; ++dx)
            best = std::min(best, Differing(a, b, tolerance, dx, dy));
    return best;
}

} // namespace

// One look in percent on a 400 x 300 and a 2400 x 1800 picture: the large result, reduced by
// its scale, is the small result. In pixels the same look leaves the large picture's effects a
// sixth of the size.
TEST(StyleSizes, PercentSizesRenderAlikeOnSmallAndLargePictures)
{
    // The bevel alone, or shadow, glow and reflection in chain order.
    const auto render = [](int w, int h, TkxLengthUnit unit, bool bevelOnly) {
        TkxBevelItem bevel;
        TkxShadowItem shadow;
        TkxGlowItem glow;
        TkxReflectionItem reflection;
        for (TkxSizedStyle* style :
             std::initializer_list<TkxSizedStyle*>{&bevel, &shadow, &glow, &reflection})
            style->SetLengthUnits(unit);
        const bool percent = unit == TkxLengthUnit::Percent;
        bevel.SetSize(percent ? 2 : 6);
        shadow.SetDistance(percent ? 3 : 9);
        shadow.SetSoftness(percent ? 4 : 0.7f);
        glow.SetSoftness(percent ? 3 : 0.4f);
        reflection.SetOffset(percent ? 5 : 15);
        TkxBitmap bitmap = Disc(w, h);
        TkxRect chain = Whole(bitmap);
        const auto styles = bevelOnly ? std::vector<TkxLookItem*>{&bevel}
                                      : std::vector<TkxLookItem*>{&shadow, &glow, &reflection};
        for (TkxLookItem* style : styles)
            style->Apply(nullptr, bitmap, chain);
        // The bevel's rim of 5 pixels does not grow with the picture: left out.
        return bevelOnly ? bitmap.Image().copy(5, 5, w, h) : bitmap.Image().copy();
    };
    const auto reduced = [](const QImage& large) {
        return large.scaled(qRound(large.width() / 6.0), qRound(large.height() / 6.0),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    for (const bool bevelOnly : {true, false}) {
        SCOPED_TRACE(bevelOnly ? "bevel" : "shadow, glow and reflection");
        const QImage small = render(400, 300, TkxLengthUnit::Percent, bevelOnly);
        const QImage large = reduced(render(2400, 1800, TkxLengthUnit::Percent, bevelOnly));
        // The reflection's margin of 2 pixels stays 2 pixels: a pixel or so apart.
        EXPECT_NEAR(large.width(), small.width(), 4);
        EXPECT_NEAR(large.height(), small.height(), 4);
        // Where the edges of the disc and its reflection land a fraction of a pixel apart, the
        // difference is large but thin: compared by the share of pixels that differ, at the
        // best of the shifts by up to 2 pixels.
        const double percentApart = DifferingBestShifted(small, large, 24, 2);
        EXPECT_LT(percentApart, 0.01) << "share of pixels apart";

        const double pixelsApart = DifferingBestShifted(
            render(400, 300, TkxLengthUnit::Pixels, bevelOnly),
            reduced(render(2400, 1800, TkxLengthUnit::Pixels, bevelOnly)), 24, 2);
        // (A bevel changes only a band along the disc's edge: 2.5 % of the pixels here, the
        // others about 22 %; in percent both stay under 0.3 %.)
        EXPECT_GT(pixelsApart, 0.015) << "share of pixels apart";
        EXPECT_GT(pixelsApart, 4 * percentApart);
    }
}

TEST(StyleSizes, PixelSizesRenderExactlyAsBefore)
{
    EXPECT_EQ(EffectsOfStoredLookDigest().toStdString(),
              "6379347548cc90a5252b581ea8d18907a97c35a3");
}
