// Look files: the exact bytes of the untouched look, round trips, and partial loads that stop
// at the first fault and say why.
#include "look.h"
#include "stream.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Turns a hex string into raw bytes, so expected file contents can be spelled out byte by byte.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The untouched look, written out by hand from the record layouts.
QByteArray DefaultLook()
{
    // Builds one brush value: a two-byte prefix, a fixed 34-byte run naming the brush class and
    // its Brush.Color property, the 9-character colour text and two closing zero bytes, 47 bytes
    // in all.
    const auto brush = [](const char* color) {
        return Hex("062D") +
               QByteArray("TPF0\x0ETkxBrushObject\x00\x0B"
                          "Brush.Color\x06\x09",
                          34) +
               QByteArray(color) + QByteArray("\x00\x00", 2);
    };
    // The pieces add up to the 395 bytes the first test expects: 2 for the style count, then 48,
    // 24, 50, 61, 23, 92, 70 and 23 for the eight style records, and 2 for the watermark count.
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

// Every test starts from a look holding the default style chain, with a counter of the change
// notifications its styles send.
class LookFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default chain fixes which style sits at which index; the casts in the tests below
        // depend on that order (Background at 0, Resize at 1, Shape at 3, Shadow at 5 and so on).
        Look.BuildDefaultChain();
        for (const auto& style : Look.Styles())
            style->OnChange = [this](TkxLookItem*) {
                ++Changes;
            };
    }
    TkxLook Look;
    int Changes = 0;
};

} // namespace

TEST_F(LookFile, TheUntouchedLookIsTheKnown395Bytes)
{
    // Written straight from the untouched look, to be compared with the layout built by hand in
    // DefaultLook.
    const QByteArray bytes = Look.Bytes();
    EXPECT_EQ(bytes.size(), 395);
    // Comparing spaced hex text instead of raw bytes makes a mismatch readable byte by byte in the
    // failure message.
    EXPECT_EQ(bytes.toHex(' '), DefaultLook().toHex(' '));
    // Loading it into an untouched chain changes nothing.
    const TkxLookLoadResult result = Look.LoadBytes(bytes, "default.wmks");
    EXPECT_TRUE(result.Complete) << result.Error.toStdString();
    EXPECT_EQ(result.StylesLoaded, 8);
    // Changes stays 0 only if reading back equal values fires no OnChange on any style.
    EXPECT_EQ(Changes, 0);
}

TEST_F(LookFile, ChangedSettingsSurviveTheRoundTrip)
{
    TempFolder tmp;
    // The casts rely on Shadow being the sixth style and Resize the second in the default chain.
    auto* shadow = static_cast<TkxShadowItem*>(Look.Styles()[5].get());
    shadow->SetActive(true);
    shadow->SetDirection(120.5f);
    shadow->SetColor(SwatchBrush(0xFF336699));
    auto* resize = static_cast<TkxResizeItem*>(Look.Styles()[1].get());
    resize->SetWidth(800);
    resize->SetSmart(false);
    // Saving to a real file and reading it with Load goes through the file path of the look, not
    // only through LoadBytes.
    ASSERT_TRUE(Look.Save(tmp.Path("look.wmks")));

    // A second, fresh look is the reader, so nothing can carry over in memory from the writer.
    TkxLook other;
    other.BuildDefaultChain();
    const TkxLookLoadResult result = other.Load(tmp.Path("look.wmks"));
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    auto* loadedShadow = static_cast<TkxShadowItem*>(other.Styles()[5].get());
    EXPECT_TRUE(loadedShadow->Active());
    EXPECT_EQ(loadedShadow->Direction(), 120.5f);
    EXPECT_EQ(loadedShadow->Color().Color, 0xFF336699u);
    EXPECT_EQ(static_cast<TkxResizeItem*>(other.Styles()[1].get())->Width(), 800);
    EXPECT_FALSE(static_cast<TkxResizeItem*>(other.Styles()[1].get())->Smart());
    // A brush read from a file has white as its default colour from then on, so the white
    // stroke of the Shape style is no longer written: it still reads back as white.
    const QByteArray again = other.Bytes();
    TkxLook third;
    third.BuildDefaultChain();
    ASSERT_TRUE(third.LoadBytes(again, "again.wmks").Complete);
    EXPECT_EQ(static_cast<TkxShapeItem*>(third.Styles()[3].get())->Color().Color, 0xFFFFFFFFu);
}

TEST_F(LookFile, LoadingStopsAtTheFirstFaultAndKeepsWhatCameBefore)
{
    // A look with the Background on and a different Resize width, then damaged in one place.
    static_cast<TkxBackgroundItem*>(Look.Styles()[0].get())->SetActive(true);
    // Two values other than the defaults early in the file, so each case can check that styles
    // read before its fault kept them.
    static_cast<TkxResizeItem*>(Look.Styles()[1].get())->SetWidth(640);
    const QByteArray good = Look.Bytes();

    // One damaged input: a name for messages, the bytes, how many style records should load, and a
    // phrase the error must hold, or null when the load should complete.
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int StylesLoaded;
        const char* Reason;
    };
    // Searching from byte 60 passes over the Background's brush, whose signature comes first, and
    // lands on the next one; breaking it stops the load inside the third style, so two styles
    // count as loaded.
    QByteArray badBrush = good; // the Mask's brush string loses its signature
    badBrush[good.indexOf("TPF0", 60)] = 'X';
    QByteArray nineStyles = good;
    // Byte 1 is where DefaultLook's Hex("0208") puts the style count of 8; writing 9 makes the
    // reader look for a ninth record after the eighth one loads.
    nineStyles[1] = 9;
    // Drops the last two bytes, the no-watermarks value of DefaultLook, and appends a watermark
    // list whose entry names the class TFoo, so all eight styles load before the fault.
    QByteArray unknownClass = good.left(good.size() - 2) + Hex("0201") + Hex("0604") + "TFoo";
    // In empty_look zero styles and zero watermarks complete with nothing loaded; in three_styles
    // byte 124 is where the third record ends, the count is patched to 3 and an empty watermark
    // list follows; in cut_short byte 100 falls inside the third record (bytes 74 to 123 in the
    // untouched layout), so two styles load.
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
        // Complete must be true exactly for the cases that give no Reason.
        EXPECT_EQ(result.Complete, c.Reason == nullptr) << c.Name;
        EXPECT_EQ(result.StylesLoaded, c.StylesLoaded) << c.Name;
        // Besides its reason, every error names the file passed to LoadBytes and the byte offset
        // of the fault.
        if (c.Reason) {
            EXPECT_TRUE(result.Error.contains(QLatin1String(c.Reason)))
                << result.Error.toStdString();
            EXPECT_TRUE(result.Error.contains(QLatin1String("look.wmks")));
            EXPECT_TRUE(result.Error.contains(QLatin1String("at byte")));
        }
        // Only the empty look skips this check; every other case loads at least the first two
        // styles.
        if (c.StylesLoaded >= 2) { // what was read before the fault stays
            EXPECT_TRUE(target.Styles()[0]->Active()) << c.Name;
            EXPECT_EQ(static_cast<TkxResizeItem*>(target.Styles()[1].get())->Width(), 640)
                << c.Name;
        }
    }
}

TEST_F(LookFile, EveryTruncationFailsCleanly)
{
    // The Shape stroke gets a colour other than its default white before the bytes are taken.
    static_cast<TkxShapeItem*>(Look.Styles()[3].get())->SetColor(SwatchBrush(0x80123456));
    const QByteArray good = Look.Bytes();
    // Every prefix, from empty up to one byte short, must be refused: no shorter file may pass for
    // a whole look, and none may crash the reader.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(good.left(n), "cut.wmks");
        // Streaming n names the cut length that was accepted.
        EXPECT_FALSE(result.Complete) << n;
    }
}

TEST_F(LookFile, SavingReplacesTheFileOrSaysWhyNot)
{
    TempFolder tmp;
    const QString path = tmp.Path("keep.wmks");
    {
        // The file already holds other content, so the later save is seen to replace it rather
        // than fail on an existing file.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's look");
    }
    // The parent folders do not exist, so Save must fail and put the file name in its reason.
    const TkxStatus missing = Look.Save(tmp.Path("missing/folder/x.wmks"));
    EXPECT_FALSE(missing) << "saving into a missing folder succeeded";
    EXPECT_TRUE(missing.Reason().contains(QLatin1String("x.wmks")))
        << missing.Reason().toStdString();
    ASSERT_TRUE(Look.Save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // 395 bytes is the untouched look, in place of the 15 bytes written before.
    EXPECT_EQ(f.readAll().size(), 395);
}

TEST_F(LookFile, AStoredLookWithEveryKindOfBrushLoads)
{
    // A stored file read through Load from the test data folder, with every style active and
    // brushes of gradient and bitmap kind.
    const TkxLookLoadResult result = Look.Load(TestData("looks/all_styles.wmks"));
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    for (const auto& style : Look.Styles())
        EXPECT_TRUE(style->Active()) << style->Caption().toStdString();
    const TkxBrush& background = static_cast<TkxBackgroundItem*>(Look.Styles()[0].get())->Color();
    EXPECT_EQ(background.Style, kxBrushGradient);
    EXPECT_EQ(background.Gradient.Style, kxRadialGradient);
    const TkxBrush& stroke = static_cast<TkxShapeItem*>(Look.Styles()[3].get())->Color();
    ASSERT_EQ(stroke.Style, kxBrushBitmap);
    EXPECT_EQ(stroke.Bitmap.WrapMode, kxWrapTileStretch);
    // The first pixel of the bitmap brush's first scan line, compared as one packed 32-bit value.
    EXPECT_EQ(stroke.Bitmap.Bitmap->ScanLine(0)[0], 0x80800000u);
    EXPECT_EQ(static_cast<TkxShadowItem*>(Look.Styles()[5].get())->Direction(), 200);
}

namespace {

TkxResizeItem& ResizeOf(TkxLook& look)
{
    // Relies on the default chain putting the Resize style second, so the look must have had
    // BuildDefaultChain called.
    return static_cast<TkxResizeItem&>(*look.Styles()[1]);
}

// A look using every setting of the extension block: a proportional Resize, a text watermark in
// percent, a picture watermark by its long side with percent offsets.
void UseExtensions(TkxLook& look)
{
    // Loading the look built here counts seven extension records; the width of 2048 lives in the
    // Resize record itself, since a look cut before its block still reads it.
    TkxResizeItem& resize = ResizeOf(look);
    resize.SetActive(true);
    resize.SetMode(TkxResizeMode::LongEdge);
    resize.SetLimit(TkxResizeLimit::OnlyShrink);
    resize.SetWidth(2048);
    resize.SetPercent(75);
    auto text = std::make_unique<TkxTextWatermark>();
    text->SetSizeUnit(TkxLengthUnit::Percent);
    text->SetSize(4);
    look.AddWatermark(std::move(text));
    auto logo = std::make_unique<TkxImageWatermark>();
    logo->SetSizeUnit(TkxPictureSizeUnit::Percent);
    logo->SetLongSide(15);
    logo->SetOffsetXUnit(TkxLengthUnit::Percent);
    logo->SetOffsetX(3);
    logo->SetHSpaceUnit(TkxLengthUnit::Percent);
    logo->SetHSpace(7);
    look.AddWatermark(std::move(logo));
}

// An extension block in the layout of version 1, by hand: the marker, a version, and the
// records of key and payload right after it, with no length and no check.
QByteArray UncheckedBlock(std::int32_t version,
                          const std::vector<std::pair<QByteArray, QByteArray>>& records)
{
    // Written into an in-memory buffer with the same value writer the look uses, so strings and
    // integers carry the look's own tags.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    writer.WriteString("Stampora look extensions");
    writer.WriteInteger(version);
    // The record count follows the version; each record is then a key string and a binary payload.
    writer.WriteInteger(std::int32_t(records.size()));
    for (const auto& [key, payload] : records) {
        writer.WriteString(key);
        writer.WriteBinary(payload);
    }
    return buffer.data();
}

// One integer in the writer's encoding, the payload form the extension records carry.
QByteArray IntegerPayload(std::int32_t value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    writer.WriteInteger(value);
    return buffer.data();
}

// Goes through the look's own block writer, so version 2 blocks in the tests match what saving
// produces.
QByteArray CheckedBlock(const std::vector<std::pair<QByteArray, QByteArray>>& records)
{
    TkxExtensionRecords list;
    for (const auto& [key, payload] : records)
        list.push_back({key, payload});
    return TkxLook::ExtensionBlock(list);
}

// The offset a load error names ("… (at byte N)"), or -1.
qint64 ErrorOffset(const TkxLookLoadResult& result)
{
    // Anchored at the end: the offset must close the message; static, so the pattern is built
    // once.
    static const QRegularExpression at(QStringLiteral("\\(at byte (\\d+)\\)$"));
    const QRegularExpressionMatch match = at.match(result.Error);
    // Without a match the result is -1, which no real offset can be.
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

TEST_F(LookFile, NewSettingsGoIntoTheExtensionBlockAndComeBack)
{
    // Settings of the kinds' own records alone write no block.
    ResizeOf(Look).SetWidth(640);
    // A text watermark left at its defaults needs no extension record either.
    Look.AddWatermark(std::make_unique<TkxTextWatermark>());
    const QByteArray plain = Look.Bytes();
    EXPECT_FALSE(plain.contains("Stampora look extensions"));

    TkxLook saved;
    saved.BuildDefaultChain();
    UseExtensions(saved);
    // saved is a separate look from the fixture's, so its bytes carry only what UseExtensions set.
    const QByteArray bytes = saved.Bytes();
    ASSERT_TRUE(bytes.contains("Stampora look extensions"));

    TkxLook loaded;
    loaded.BuildDefaultChain();
    const TkxLookLoadResult result = loaded.LoadBytes(bytes, "look.wmks");
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    EXPECT_EQ(result.WatermarksLoaded, 2);
    // Seven records, one for each extension setting UseExtensions makes.
    EXPECT_EQ(result.ExtensionsLoaded, 7);
    const TkxResizeItem& resize = ResizeOf(loaded);
    EXPECT_EQ(resize.Mode(), TkxResizeMode::LongEdge);
    EXPECT_EQ(resize.Limit(), TkxResizeLimit::OnlyShrink);
    EXPECT_EQ(resize.Width(), 2048);
    EXPECT_EQ(resize.Percent(), 75);
    const auto* text = dynamic_cast<TkxTextWatermark*>(loaded.Watermarks()[0].get());
    const auto* logo = dynamic_cast<TkxImageWatermark*>(loaded.Watermarks()[1].get());
    ASSERT_TRUE(text && logo);
    EXPECT_EQ(text->SizeLength().Unit, TkxLengthUnit::Percent);
    EXPECT_EQ(text->Size(), 4);
    EXPECT_EQ(logo->SizeUnit(), TkxPictureSizeUnit::Percent);
    EXPECT_EQ(logo->LongSide().Value(), 15);
    EXPECT_EQ(logo->OffsetXLength().Unit, TkxLengthUnit::Percent);
    EXPECT_EQ(logo->OffsetX(), 3);
    // The Y offset was never set, so it stays in pixels while the X offset reads back in percent.
    EXPECT_EQ(logo->OffsetYLength().Unit, TkxLengthUnit::Pixels);
    EXPECT_EQ(logo->HSpace(), 7);
    // Written again, the same block (the records before it may differ: a look read from a
    // file leaves out its Shape style's white stroke, the default from then on).
    const QByteArray again = loaded.Bytes();
    const QByteArray marker = "Stampora look extensions";
    // Comparing from the marker to the end checks only the block, since the records before it may
    // differ.
    EXPECT_EQ(again.mid(again.indexOf(marker)), bytes.mid(bytes.indexOf(marker)));
}

TEST_F(LookFile, StyleSizesInPercentComeBackAndPixelOnesLeaveTheLookAsItWas)
{
    auto& bevel = static_cast<TkxBevelItem&>(*Look.Styles()[4]);
    auto& shadow = static_cast<TkxShadowItem&>(*Look.Styles()[5]);
    auto& glow = static_cast<TkxGlowItem&>(*Look.Styles()[6]);
    auto& reflection = static_cast<TkxReflectionItem&>(*Look.Styles()[7]);
    // The baseline bytes, taken before any unit switch.
    const QByteArray untouched = Look.Bytes();

    // Switched to percent and back, nothing is left of the percentages in the file.
    for (TkxSizedStyle* style :
         std::initializer_list<TkxSizedStyle*>{&bevel, &shadow, &glow, &reflection})
        style->SetLengthUnits(TkxLengthUnit::Percent);
    // Switching the units alone already changes the bytes.
    ASSERT_NE(Look.Bytes(), untouched);
    for (TkxSizedStyle* style :
         std::initializer_list<TkxSizedStyle*>{&bevel, &shadow, &glow, &reflection})
        style->SetLengthUnits(TkxLengthUnit::Pixels);
    EXPECT_EQ(Look.Bytes(), untouched);

    // Each length in percent, with its pixel value beside it in the record.
    bevel.SetSize(9);
    bevel.SetSizeUnit(TkxLengthUnit::Percent);
    bevel.SetSize(1.5f);
    shadow.SetDistanceUnit(TkxLengthUnit::Percent);
    shadow.SetDistance(0.8f);
    shadow.SetSoftnessUnit(TkxLengthUnit::Percent);
    shadow.SetSoftness(2.5f);
    glow.SetSoftnessUnit(TkxLengthUnit::Percent);
    glow.SetSoftness(3);
    reflection.SetOffsetUnit(TkxLengthUnit::Percent);
    reflection.SetOffset(-4);
    const QByteArray bytes = Look.Bytes();
    for (const char* key : {"TkxBevelItem.size-percent", "TkxShadowItem.distance-percent",
                            "TkxShadowItem.softness-percent", "TkxGlowItem.softness-percent",
                            "TkxReflectionItem.offset-percent"})
        EXPECT_TRUE(bytes.contains(key)) << key;

    TkxLook loaded;
    loaded.BuildDefaultChain();
    const TkxLookLoadResult result = loaded.LoadBytes(bytes, "look.wmks");
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    // One record for each of the five percent keys checked above.
    EXPECT_EQ(result.ExtensionsLoaded, 5);
    const auto& b = static_cast<const TkxBevelItem&>(*loaded.Styles()[4]);
    const auto& s = static_cast<const TkxShadowItem&>(*loaded.Styles()[5]);
    const auto& g = static_cast<const TkxGlowItem&>(*loaded.Styles()[6]);
    const auto& r = static_cast<const TkxReflectionItem&>(*loaded.Styles()[7]);
    // Each length's percent comes from the setters above; the pixel values other than the bevel's
    // 9 are those the untouched look already had. The references point into loaded, so they also
    // see the later load into it.
    const struct {
        const char* Name;
        const TkxLengthValue& Length;
        float Percent;
        float Pixels;
    } lengths[] = {{"bevel size", b.SizeLength(), 1.5f, 9},
                   {"shadow distance", s.DistanceLength(), 0.8f, 5},
                   {"shadow softness", s.SoftnessLength(), 2.5f, 0.3f},
                   {"glow softness", g.SoftnessLength(), 3, 0.4f},
                   {"reflection offset", r.OffsetLength(), -4, 0}};
    for (const auto& l : lengths) {
        EXPECT_EQ(l.Length.Unit, TkxLengthUnit::Percent) << l.Name;
        EXPECT_EQ(l.Length.Percent.Value, l.Percent) << l.Name;
        EXPECT_EQ(l.Length.Pixels.Value, l.Pixels) << l.Name;
    }
    // Written again, the same block (a look read from a file leaves out its Shape style's white
    // stroke, so the records before it may differ).
    const QByteArray again = loaded.Bytes();
    const QByteArray marker = "Stampora look extensions";
    EXPECT_EQ(again.mid(again.indexOf(marker)), bytes.mid(bytes.indexOf(marker)));

    // The records alone, read over it, are the look in pixels.
    const qsizetype block = bytes.indexOf("Stampora look extensions") - 2;
    // Loaded into the same look, so b, s, g and r now show the units the records alone give.
    ASSERT_TRUE(loaded.LoadBytes(bytes.left(block), "cut.wmks").Complete);
    for (const auto& l : lengths)
        EXPECT_EQ(l.Length.Unit, TkxLengthUnit::Pixels) << l.Name;
    // The bevel's pixel size of 9, kept in its record, is what remains once the percent setting is
    // gone.
    EXPECT_EQ(b.Size(), 9);
}

TEST_F(LookFile, CutBeforeItsBlockALookReadsAsItselfWithoutTheNewSettings)
{
    TkxLook saved;
    saved.BuildDefaultChain();
    UseExtensions(saved);
    const QByteArray bytes = saved.Bytes();
    const qsizetype block = bytes.indexOf("Stampora look extensions") - 2; // its tag and length
    // The styles and two watermarks come before the block, so it must start past byte 395.
    ASSERT_GT(block, 395);

    // What a reader of the records alone sees: the same look, in pixels and canvases.
    TkxLook cut;
    cut.BuildDefaultChain();
    const TkxLookLoadResult result = cut.LoadBytes(bytes.left(block), "cut.wmks");
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    EXPECT_EQ(result.WatermarksLoaded, 2);
    EXPECT_EQ(result.ExtensionsLoaded, 0);
    // Without the block the Resize mode is Canvas, while the width from the record stays.
    EXPECT_EQ(ResizeOf(cut).Mode(), TkxResizeMode::Canvas);
    EXPECT_EQ(ResizeOf(cut).Width(), 2048);
    // Written again, it is what the whole file gives before its block.
    TkxLook whole;
    whole.BuildDefaultChain();
    ASSERT_TRUE(whole.LoadBytes(bytes, "look.wmks").Complete);
    const QByteArray wholeBytes = whole.Bytes();
    // The cut look, written again, must equal the whole look's bytes up to where its block starts.
    EXPECT_EQ(cut.Bytes(), wholeBytes.left(wholeBytes.indexOf("Stampora look extensions") - 2));

    // Loading the cut file over a look that had the new settings puts them back to their
    // defaults: a record read without the block is the look without them.
    TkxLook over;
    over.BuildDefaultChain();
    ASSERT_TRUE(over.LoadBytes(bytes, "look.wmks").Complete);
    // Over a look that had read the block, the second load must reset mode and limit instead of
    // keeping them.
    ASSERT_TRUE(over.LoadBytes(bytes.left(block), "cut.wmks").Complete);
    EXPECT_EQ(ResizeOf(over).Mode(), TkxResizeMode::Canvas);
    EXPECT_EQ(ResizeOf(over).Limit(), TkxResizeLimit::Any);
}

TEST_F(LookFile, TheExtensionBlockSkipsWhatItDoesNotKnowAndStopsAtFaults)
{
    const QByteArray records = Look.Bytes();
    // Fit is the mode each case either applies or not; Canvas is what a look has without it.
    const QByteArray mode = IntegerPayload(int(TkxResizeMode::Fit));
    // A limit of 9 is refused as an invalid value, and it comes after a valid mode record.
    const QByteArray badLimit =
        CheckedBlock({{"TkxResizeItem.mode", mode}, {"TkxResizeItem.limit", IntegerPayload(9)}});
    // One tail appended to intact style records, with the result expected from it.
    struct Case {
        const char* Name;
        QByteArray Tail;
        bool Complete;
        bool ModeRead; // the Resize mode record before the fault was applied
        const char* Reason;
        qint64 At; // the offset the fault names, or -1
    };
    // Unknown keys are passed over in both versions. For later_version, 26 is two bytes of tag and
    // length plus the 24-character marker, so the offset lands on the version value. For
    // bad_payload, 19 is the key's length and 5 the tag and four-byte length of the binary value,
    // as in Hex("0a1d000000") below, so the offset lands on the payload's first byte.
    // missing_watermark names watermark 0 of a look without watermarks; chopped(3) ends the
    // version 1 block inside its last payload.
    const Case cases[] = {
        {"later_keys_skipped",
         CheckedBlock({{"TkxFutureItem.zoom", IntegerPayload(3)},
                       {"TkxResizeItem.sharpen", IntegerPayload(1)},
                       {"TkxResizeItem.mode", mode}}),
         true, true, nullptr, -1},
        {"later_keys_skipped_in_version_1",
         UncheckedBlock(1,
                        {{"TkxFutureItem.zoom", IntegerPayload(3)}, {"TkxResizeItem.mode", mode}}),
         true, true, nullptr, -1},
        {"later_version", UncheckedBlock(3, {{"TkxResizeItem.mode", mode}}), false, false,
         "version 3", records.size() + 26},
        // The payload is read inside the records value: the offset is still the file's.
        {"bad_payload", badLimit, false, true, "Invalid value",
         records.size() + badLimit.indexOf("TkxResizeItem.limit") + 19 + 5},
        {"missing_watermark",
         CheckedBlock({{"TkxResizeItem.mode", mode}, {"watermark.0.size-percent", mode}}), false,
         true, "watermark 0", -1},
        {"cut_in_a_version_1_block",
         UncheckedBlock(1, {{"TkxResizeItem.mode", mode}, {"TkxResizeItem.limit", mode}})
             .chopped(3),
         false, true, "Unexpected end of data", -1},
    };
    for (const Case& c : cases) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(records + c.Tail, "look.wmks");
        EXPECT_EQ(result.Complete, c.Complete) << c.Name << ": " << result.Error.toStdString();
        // The records before the tail are intact, so all eight styles load in every case.
        EXPECT_EQ(result.StylesLoaded, 8) << c.Name;
        // Fit shows the mode record was applied before any fault; Canvas that it was not.
        EXPECT_EQ(ResizeOf(target).Mode(), c.ModeRead ? TkxResizeMode::Fit : TkxResizeMode::Canvas)
            << c.Name;
        if (c.Reason) {
            EXPECT_TRUE(result.Error.contains(QLatin1String(c.Reason)))
                << c.Name << ": " << result.Error.toStdString();
        }
        // Offsets are checked only where the case gives one.
        if (c.At >= 0) {
            EXPECT_EQ(ErrorOffset(result), c.At) << c.Name << ": " << result.Error.toStdString();
        }
    }
}

// The expected bytes are spelled out from the layout described above, with the four check bytes at
// the end taken as given.
TEST_F(LookFile, TheBlockIsWrittenAsDocumented)
{
    // The marker, version 2, the records as one binary value, and their CRC-32 (computed
    // elsewhere) as four bytes, little-endian.
    const QByteArray records = Hex("0201"                                     // one record
                                   "0612546b78526573697a654974656d2e6d6f6465" // its key
                                   "0a020000000201");                         // its payload
    const QByteArray expected = Hex("0618") + "Stampora look extensions" + Hex("0202") +
                                Hex("0a1d000000") + records + Hex("858611e8");
    EXPECT_EQ(CheckedBlock({{"TkxResizeItem.mode", IntegerPayload(1)}}).toHex(' '),
              expected.toHex(' '));
}

TEST_F(LookFile, ACutOrDamagedBlockIsRefusedWithItsOffsetAndAppliesNothing)
{
    TkxLook saved;
    saved.BuildDefaultChain();
    UseExtensions(saved);
    const QByteArray bytes = saved.Bytes();
    const qsizetype block = bytes.indexOf("Stampora look extensions") - 2;
    ASSERT_GT(block, 395);

    // Whatever the fault, the records and watermarks before the block stay and no record of the
    // block is applied.
    const auto refused = [&](const QByteArray& look, qsizetype lastOffset) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(look, "look.wmks");
        const qint64 at = ErrorOffset(result);
        if (result.Complete || at < block || at > lastOffset || result.StylesLoaded != 8 ||
            result.WatermarksLoaded != 2 || result.ExtensionsLoaded != 0 ||
            ResizeOf(target).Mode() != TkxResizeMode::Canvas ||
            !result.Error.startsWith(QLatin1String("look.wmks: ")))
            return ::testing::AssertionFailure() << "loaded as: " << result.Error.toStdString();
        return ::testing::AssertionSuccess();
    };
    // Cuts start one byte into the block: a cut right at its start is the complete look without
    // the block, tested above.
    for (qsizetype n = block + 1; n < bytes.size(); ++n)
        EXPECT_TRUE(refused(bytes.left(n), n)) << "cut at " << n;
    // Every byte of the block is flipped in its lowest bit, its highest bit and all bits; no such
    // file may be accepted or applied in part.
    for (qsizetype i = block; i < bytes.size(); ++i) {
        for (const char flip : {'\x01', '\x80', '\xFF'}) {
            QByteArray damaged = bytes;
            damaged[i] = char(damaged[i] ^ flip);
            EXPECT_TRUE(refused(damaged, bytes.size())) << "byte " << i << " ^ " << int(flip);
        }
    }
}

TEST_F(LookFile, WhatFollowsTheLastWatermarkIsTheBlockOrNothing)
{
    // The untouched look's 395 bytes, with no block after them.
    const QByteArray plain = Look.Bytes();
    TkxLook extended;
    extended.BuildDefaultChain();
    UseExtensions(extended);
    const QByteArray withBlock = extended.Bytes();
    const QByteArray version1 =
        plain +
        UncheckedBlock(1, {{"TkxResizeItem.mode", IntegerPayload(int(TkxResizeMode::Fit))}});
    // A megabyte of zeros, far more than any block.
    const QByteArray zeros(1 << 20, '\0');
    struct Case {
        const char* Name;
        QByteArray Bytes;
        qint64 At;
        const char* Reason;
    };
    // Zeros and a string that is not the marker are refused at 395, where a block would start; 410
    // is 395 plus a two-byte tag and length plus the 13 characters of the cut marker, where data
    // runs out; 396 is just past the lone tag. After a whole block, whether zeros, a second block
    // or a version 1 block, the fault is named at the first byte after it.
    const Case cases[] = {
        {"zeros", plain + zeros, 395, "no extension block"},
        {"a string",
         plain + QByteArray("\x06\x03"
                            "abc",
                            5),
         395, "no extension block"},
        {"a marker cut short", plain + Hex("0618") + "Stampora look", 410,
         "Unexpected end of data"},
        {"a marker cut after its tag", plain + Hex("06"), 396, "Unexpected end of data"},
        {"zeros after the block", withBlock + zeros, withBlock.size(), "after its extension block"},
        {"a second block", withBlock + withBlock.mid(withBlock.indexOf("Stampora look") - 2),
         withBlock.size(), "after its extension block"},
        {"zeros after a version 1 block", version1 + Hex("00"), version1.size(),
         "after its extension block"},
    };
    for (const Case& c : cases) {
        TkxLook target;
        target.BuildDefaultChain();
        const TkxLookLoadResult result = target.LoadBytes(c.Bytes, "look.wmks");
        // None of these loads completes, yet the eight styles before the tail always load.
        EXPECT_FALSE(result.Complete) << c.Name;
        EXPECT_EQ(result.StylesLoaded, 8) << c.Name;
        EXPECT_EQ(ErrorOffset(result), c.At) << c.Name << ": " << result.Error.toStdString();
        EXPECT_TRUE(result.Error.contains(QLatin1String(c.Reason)))
            << c.Name << ": " << result.Error.toStdString();
    }
}

TEST_F(LookFile, StoredLooksWithABlockLoadAndAreSavedWithTheCheck)
{
    // Each stored file with the number of extension records it holds and the Resize mode it sets.
    const struct {
        const char* File;
        int Extensions;
        TkxResizeMode Mode;
    } stored[] = {
        // written before the block had its check: resize within 800 x 800, only shrink; text at 4 %
        {"looks/extensions_v1.wmks", 3, TkxResizeMode::Fit},
        // resize to 50 %; text at 4 %; a logo at 15 %
        {"looks/extensions.wmks", 3, TkxResizeMode::Percent},
    };
    for (const auto& file : stored) {
        TkxLook look;
        look.BuildDefaultChain();
        const TkxLookLoadResult result = look.Load(TestData(file.File));
        ASSERT_TRUE(result.Complete) << file.File << ": " << result.Error.toStdString();
        EXPECT_EQ(result.ExtensionsLoaded, file.Extensions) << file.File;
        const auto* text = dynamic_cast<TkxTextWatermark*>(look.Watermarks().at(0).get());
        ASSERT_TRUE(text) << file.File;
        EXPECT_EQ(text->SizeLength().Unit, TkxLengthUnit::Percent) << file.File;
        EXPECT_EQ(text->Size(), 4) << file.File;
        EXPECT_EQ(ResizeOf(look).Mode(), file.Mode) << file.File;

        // Saved again, the block is of the version with the check, and reads back the same.
        const QByteArray again = look.Bytes();
        // Without the minus 2 here, block is where the marker text itself starts.
        const qsizetype block = again.indexOf("Stampora look extensions");
        ASSERT_GT(block, 0) << file.File;
        // Skipping the 24 characters of the marker lands on the version value, which must be
        // Hex("0202") as in the version 2 block of TheBlockIsWrittenAsDocumented.
        EXPECT_EQ(again.mid(block + 24, 2), Hex("0202")) << file.File;
        TkxLook reread;
        reread.BuildDefaultChain();
        const TkxLookLoadResult second = reread.LoadBytes(again, "again.wmks");
        ASSERT_TRUE(second.Complete) << file.File << ": " << second.Error.toStdString();
        EXPECT_EQ(second.ExtensionsLoaded, file.Extensions) << file.File;
        // Read back and written once more, the bytes come out identical.
        EXPECT_EQ(reread.Bytes(), again) << file.File;
    }
}
