// Look files: the exact bytes of the untouched look, round trips, and partial loads that stop
// at the first fault and say why.
#include "look.h"
#include "style_items.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The untouched look, written out by hand from the record layouts.
QByteArray DefaultLook()
{
    const auto brush = [](const char* color) {
        return Hex("062D") +
               QByteArray("TPF0\x0ETkxBrushObject\x00\x0B"
                          "Brush.Color\x06\x09",
                          34) +
               QByteArray(color) + QByteArray("\x00\x00", 2);
    };
    QByteArray b;
    b += Hex("0208");                    // 8 styles
    b += Hex("08") + brush("#FF000000"); // Background
    b += Hex("08") + Hex("0500000000000000800740") + Hex("0500000000000000800740") + Hex("09");
    b += Hex("08") + brush("#FFA0A0A0") + Hex("0200"); // Mask
    b += Hex("08") + brush("#FFFFFFFF") + Hex("0200") +
         Hex("0500000000000000"
             "80FF3F");
    b += Hex("08") +
         Hex("05000000000000"
             "00B40440") +
         Hex("0500000000000000A00140"); // Bevel
    b += Hex("08") + brush("#FF000000") + Hex("0500000000000000B40440") +
         Hex("0500000000000000A00140") +
         Hex("050000000000"
             "9A9999FD3F") +
         Hex("0500000000003333B3FE3F"); // Shadow
    b += Hex("08") + brush("#FFFFD700") + Hex("050000000000CDCCCCFE3F") +
         Hex("050000000000CDCCCCFD3F");                                             // Glow
    b += Hex("08") + Hex("050000000000CDCCCCFE3F") + Hex("0500000000000000000000"); // Reflection
    b += Hex("0200");                                                               // no watermarks
    return b;
}

class LookFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        Look.BuildDefaultChain();
        for (const auto& style : Look.Styles())
            style->OnChange = [this](TkxActionItem*) {
                ++Changes;
            };
    }
    TkxLook Look;
    int Changes = 0;
};

} // namespace

TEST_F(LookFile, TheUntouchedLookIsTheKnown395Bytes)
{
    const QByteArray bytes = Look.Bytes();
    EXPECT_EQ(bytes.size(), 395);
    EXPECT_EQ(bytes.toHex(' '), DefaultLook().toHex(' '));
    // Loading it into an untouched chain changes nothing.
    const TkxLookLoadResult result = Look.LoadBytes(bytes, "default.wmks");
    EXPECT_TRUE(result.Complete) << result.Error.toStdString();
    EXPECT_EQ(result.StylesLoaded, 8);
    EXPECT_EQ(Changes, 0);
}

TEST_F(LookFile, ChangedSettingsSurviveTheRoundTrip)
{
    TempFolder tmp;
    auto* shadow = static_cast<TkxShadowItem*>(Look.Styles()[5].get());
    shadow->SetActive(true);
    shadow->SetDirection(120.5f);
    shadow->SetColor(SwatchBrush(0xFF336699));
    auto* resize = static_cast<TkxResizeItem*>(Look.Styles()[1].get());
    resize->SetWidth(800);
    resize->SetSmart(false);
    Look.Save(tmp.Path("look.wmks"));

    TkxLook other;
    other.BuildDefaultChain();
    const TkxLookLoadResult result = other.Load(tmp.Path("look.wmks"));
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    auto* loadedShadow = static_cast<TkxShadowItem*>(other.Styles()[5].get());
    EXPECT_TRUE(loadedShadow->Active());
    EXPECT_EQ(loadedShadow->dirValue(), 120.5f);
    EXPECT_EQ(loadedShadow->colorValue().Color, 0xFF336699u);
    EXPECT_EQ(static_cast<TkxResizeItem*>(other.Styles()[1].get())->widthValue(), 800);
    EXPECT_FALSE(static_cast<TkxResizeItem*>(other.Styles()[1].get())->smartValue());
    // A brush read from a file has white as its default colour from then on, so the white
    // stroke of the Shape style is no longer written: it still reads back as white.
    const QByteArray again = other.Bytes();
    TkxLook third;
    third.BuildDefaultChain();
    ASSERT_TRUE(third.LoadBytes(again, "again.wmks").Complete);
    EXPECT_EQ(static_cast<TkxShapeItem*>(third.Styles()[3].get())->colorValue().Color, 0xFFFFFFFFu);
}

TEST_F(LookFile, LoadingStopsAtTheFirstFaultAndKeepsWhatCameBefore)
{
    // A look with the Background on and a different Resize width, then damaged in one place.
    static_cast<TkxBackgroundItem*>(Look.Styles()[0].get())->SetActive(true);
    static_cast<TkxResizeItem*>(Look.Styles()[1].get())->SetWidth(640);
    const QByteArray good = Look.Bytes();

    struct Case {
        const char* Name;
        QByteArray Bytes;
        int StylesLoaded;
        const char* Reason;
    };
    QByteArray badBrush = good; // the Mask's brush string loses its signature
    badBrush[good.indexOf("TPF0", 60)] = 'X';
    QByteArray nineStyles = good;
    nineStyles[1] = 9;
    QByteArray unknownClass = good.left(good.size() - 2) + Hex("0201") + Hex("0604") + "TFoo";
    const Case cases[] = {
        {"empty_look", Hex("02000200"), 0, nullptr},
        {"three_styles", good.left(124).replace(1, 1, "\x03") + Hex("0200"), 3, nullptr},
        {"bad_brush_signature", badBrush, 2, "Invalid stream format"},
        {"more_records_than_styles", nineStyles, 8, "more style records"},
        {"unknown_watermark_class", unknownClass, 8, "TFoo"},
        {"cut_short", good.left(100), 2, "Unexpected end of data"},
    };
    for (const Case& c : cases) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(c.Bytes, "look.wmks");
        EXPECT_EQ(result.Complete, c.Reason == nullptr) << c.Name;
        EXPECT_EQ(result.StylesLoaded, c.StylesLoaded) << c.Name;
        if (c.Reason) {
            EXPECT_TRUE(result.Error.contains(QLatin1String(c.Reason)))
                << result.Error.toStdString();
            EXPECT_TRUE(result.Error.contains(QLatin1String("look.wmks")));
            EXPECT_TRUE(result.Error.contains(QLatin1String("at byte")));
        }
        if (c.StylesLoaded >= 2) { // what was read before the fault stays
            EXPECT_TRUE(target.Styles()[0]->Active()) << c.Name;
            EXPECT_EQ(static_cast<TkxResizeItem*>(target.Styles()[1].get())->widthValue(), 640)
                << c.Name;
        }
    }
}

TEST_F(LookFile, EveryTruncationFailsCleanly)
{
    static_cast<TkxShapeItem*>(Look.Styles()[3].get())->SetColor(SwatchBrush(0x80123456));
    const QByteArray good = Look.Bytes();
    for (qsizetype n = 0; n < good.size(); ++n) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(good.left(n), "cut.wmks");
        EXPECT_FALSE(result.Complete) << n;
    }
}

TEST_F(LookFile, SavingReplacesTheFileOrSaysWhyNot)
{
    TempFolder tmp;
    const QString path = tmp.Path("keep.wmks");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's look");
    }
    try {
        Look.Save(tmp.Path("missing/folder/x.wmks"));
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("x.wmks"))) << e.what();
    }
    Look.Save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), 395);
}

TEST_F(LookFile, AStoredLookWithEveryKindOfBrushLoads)
{
    const TkxLookLoadResult result = Look.Load(TestData("looks/all_styles.wmks"));
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    for (const auto& style : Look.Styles())
        EXPECT_TRUE(style->Active()) << style->Caption().toStdString();
    const TkxBrush& background =
        static_cast<TkxBackgroundItem*>(Look.Styles()[0].get())->colorValue();
    EXPECT_EQ(background.Style, kxBrushGradient);
    EXPECT_EQ(background.Gradient.Style, kxRadialGradient);
    const TkxBrush& stroke = static_cast<TkxShapeItem*>(Look.Styles()[3].get())->colorValue();
    ASSERT_EQ(stroke.Style, kxBrushBitmap);
    EXPECT_EQ(stroke.Bitmap.WrapMode, kxWrapTileStretch);
    EXPECT_EQ(stroke.Bitmap.Bitmap->ScanLine(0)[0], 0x80800000u);
    EXPECT_EQ(static_cast<TkxShadowItem*>(Look.Styles()[5].get())->dirValue(), 200);
}
