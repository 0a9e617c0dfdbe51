// The brush stream form: the exact bytes of the stored brushes, round trips of every kind of
// brush, and damaged brush strings, which must fail without touching the target brush.
#include "brush_stream.h"
#include "color.h"
#include "filter.h"
#include "image_compare.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray Hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in the texts
    // below only group the bytes.
    return QByteArray::fromHex(QByteArray(text));
}

QByteArray Short(const QByteArray& text)
{
    // The length is a single byte, so this is right only for texts of at most 255 bytes.
    return char(text.size()) + text;
}

// The header every brush stream starts with.
QByteArray Header()
{
    // 20 bytes in all: the 4-byte signature, 15 for the class name with its length byte, and a
    // zero byte; properties start at byte 20.
    return "TPF0" + Short("TkxBrushObject") + Hex("00");
}

QByteArray BrushString(const TkxBrush& brush)
{
    // The brush is written as a single value: a tag, a length, and then the whole component
    // stream.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    WriteBrushString(writer, brush);
    return data;
}

// A brush that differs from anything a stream could give, to see that a failed read leaves it.
TkxBrush Sentinel()
{
    // The constructor sets the default style and colour, and every other part is then set to
    // values that can be told apart after a failed read.
    TkxBrush brush(kxBrushNone, 0xFF123456);
    brush.Color = 0x80ABCDEF;
    brush.Gradient.Points = {{0xFF00FF00, 0.25f}};
    brush.Resource.ResourceName = QStringLiteral("keep");
    return brush;
}

void ExpectSentinel(const TkxBrush& brush)
{
    const TkxBrush sentinel = Sentinel();
    EXPECT_EQ(brush.Style, kxBrushNone);
    EXPECT_EQ(brush.DefaultStyle(), kxBrushNone);
    EXPECT_EQ(brush.DefaultColor(), 0xFF123456u);
    EXPECT_EQ(brush.Color, 0x80ABCDEFu);
    EXPECT_EQ(brush.Gradient, sentinel.Gradient);
    EXPECT_EQ(brush.Resource.ResourceName, QStringLiteral("keep"));
}

// Reads data into a sentinel brush; returns the error's what() ("" when it read), and checks
// that a failure left the brush alone.
std::string ReadError(const QByteArray& data)
{
    TkxBrush brush = Sentinel();
    try {
        // Any exception that is not a TkxStreamError is not caught here and ends the test.
        BrushFromComponentStream(data, brush);
    } catch (const TkxStreamError& error) {
        ExpectSentinel(brush);
        return error.what();
    }
    return {};
}

TkxBrush RoundTrip(const TkxBrush& brush)
{
    TkxValueReader reader(BrushString(brush));
    TkxBrush read;
    ReadBrushString(reader, read);
    // The brush string must use up exactly the bytes that were written, leaving none behind.
    EXPECT_TRUE(reader.AtEnd());
    return read;
}

// An opaque bitmap with smooth colours (JPEG keeps those close) or one with transparency.
std::shared_ptr<const TkxBitmap> TestBitmap(bool opaque)
{
    auto bitmap = std::make_shared<TkxBitmap>(12, 9);
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) {
            // Colours ramp along x and y, so a lossy codec changes them only a little.
            const std::uint32_t alpha = opaque ? 255 : 40 + 20 * x;
            bitmap->ScanLine(y)[x] = PremultiplyAlpha(ColorOf(alpha, 60 + 10 * x, 80 + 8 * y, 140));
        }
    }
    return bitmap;
}

} // namespace

TEST(BrushStream, SolidBrushIsByteExact)
{
    TkxBrush brush;
    brush.Color = 0xFF000000;
    const QByteArray expected =
        Header() + Short("Brush.Color") + Hex("06 09") + "#FF000000" + Hex("00 00");
    ASSERT_EQ(expected.size(), 45);
    EXPECT_EQ(BrushToComponentStream(brush).toHex(' '), expected.toHex(' '));
    // As a value the stream is preceded by tag 06 and its length, 0x2D = 45.
    EXPECT_EQ(BrushString(brush).toHex(' '), (Hex("06 2D") + expected).toHex(' '));
}

TEST(BrushStream, LinearGradientBrushIsByteExact)
{
    TkxBrush brush;
    brush.Style = kxBrushGradient;
    QByteArray expected = Header() + Short("Brush.Style") + Hex("07") + Short("kxBrushGradient") +
                          Short("Brush.Gradient.Points") + Hex("0E");
    // Each gradient point opens with 01 and closes with 00, and each offset is tag 05 followed by
    // ten bytes.
    expected += Hex("01") + Short("Color") + Hex("06") + Short("#FF000000") + Short("Offset") +
                Hex("05 00000000000000000000 00");
    expected += Hex("01") + Short("Color") + Hex("06") + Short("#FFFFFFFF") + Short("Offset") +
                Hex("05 0000000000000080FF3F 00");
    // The 00 at the start closes the list of points; the final 00 00 end the properties and the
    // children.
    expected += Hex("00") + Short("Brush.Gradient.Style") + Hex("07") + Short("kxLinearGradient") +
                Hex("00 00");
    // 188 = 0xBC, the length byte of the brush string below.
    ASSERT_EQ(expected.size(), 188);
    EXPECT_EQ(BrushToComponentStream(brush).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(BrushString(brush).toHex(' '), (Hex("06 BC") + expected).toHex(' '));
}

TEST(BrushStream, DefaultColourIsNotStoredAndReadsBackWhite)
{
    // A colour swatch's brush: default grey, showing exactly that grey.
    TkxBrush swatch(kxBrushSolid, 0xFFE0E0E0);
    ASSERT_EQ(swatch.Color, 0xFFE0E0E0u);
    // The colour equals the brush's default, so only the header and the two end bytes are written.
    EXPECT_EQ(BrushToComponentStream(swatch), Header() + Hex("00 00"));

    TkxBrush read(kxBrushGradient, 0xFF00FF00);
    TkxValueReader reader(BrushString(swatch));
    // Reading replaces the target's defaults as well: a solid white brush, not the target's green
    // gradient.
    ReadBrushString(reader, read);
    EXPECT_EQ(read.Style, kxBrushSolid);
    EXPECT_EQ(read.Color, 0xFFFFFFFFu);
    EXPECT_EQ(read.DefaultStyle(), kxBrushSolid);
    EXPECT_EQ(read.DefaultColor(), 0xFFFFFFFFu);

    // Any other colour of the swatch is stored and comes back.
    swatch.Color = 0xFFE0E0E1;
    EXPECT_EQ(RoundTrip(swatch).Color, 0xFFE0E0E1u);
}

TEST(BrushStream, EveryVectorBrushRoundTrips)
{
    struct Row {
        const char* Name;
        TkxBrush Brush;
    };
    std::vector<Row> rows;
    {
        TkxBrush b;
        b.Color = 0x80FF0000;
        rows.push_back({"translucent solid", b});
    }
    {
        TkxBrush b(kxBrushNone, 0xFF000000);
        b.Style = kxBrushSolid;
        b.Color = 0xFFFFFFFF; // not the writer's default: stored, with the style
        rows.push_back({"solid of a brush that defaults to none", b});
    }
    {
        TkxBrush b;
        b.Style = kxBrushNone;
        rows.push_back({"none", b});
    }
    {
        TkxBrush b;
        b.Style = kxBrushGradient;
        b.Gradient.Points = {{0xFFFF0000, 0}, {0x8000FF00, 0.3f}, {0x000000FF, 1}};
        b.Gradient.StartPosition = {0.5f, 0.25f};
        b.Gradient.StopPosition = {1, 0.75f};
        rows.push_back({"linear, moved start and stop", b});
    }
    {
        TkxBrush b;
        b.Style = kxBrushGradient;
        b.Gradient.Style = kxRadialGradient;
        b.Gradient.RadialTransform.Position = {-0.25f, 0.125f};
        b.Gradient.RadialTransform.Scale = {2, 0.5f};
        b.Gradient.RadialTransform.RotateAngle = 37.5f;
        b.Gradient.RadialTransform.RotateCenter = {0, 1};
        rows.push_back({"radial with a transform", b});
    }
    {
        TkxBrush b;
        b.Style = kxBrushGradient;
        b.Gradient.Style = kxRadialGradient;
        rows.push_back({"radial with the default transform", b});
    }
    {
        TkxBrush b;
        b.Style = kxBrushResource;
        b.Resource.ResourceName = QStringLiteral("Brush\u00E91");
        rows.push_back({"resource", b});
    }
    // For each style, only the part of the brush that the style uses is compared.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TkxBrush read = RoundTrip(row.Brush);
        EXPECT_EQ(read.Style, row.Brush.Style);
        if (row.Brush.Style == kxBrushSolid) {
            EXPECT_EQ(read.Color, row.Brush.Color);
        } else if (row.Brush.Style == kxBrushGradient) {
            EXPECT_EQ(read.Gradient, row.Brush.Gradient);
        } else if (row.Brush.Style == kxBrushResource) {
            EXPECT_EQ(read.Resource.ResourceName, row.Brush.Resource.ResourceName);
        }
    }
}

TEST(BrushStream, BitmapBrushesRoundTripInEveryWrapMode)
{
    for (const bool opaque : {true, false}) {
        for (const TkxWrapMode mode : {kxWrapTile, kxWrapTileOriginal, kxWrapTileStretch}) {
            SCOPED_TRACE(testing::Message()
                         << (opaque ? "opaque" : "transparent") << " mode " << int(mode));
            TkxBrush brush;
            brush.Style = kxBrushBitmap;
            brush.Bitmap.Bitmap = TestBitmap(opaque);
            brush.Bitmap.WrapMode = mode;

            // The picture travels as JPEG when opaque, as PNG otherwise.
            const QByteArray stream = BrushToComponentStream(brush);
            const QByteArray path = Short("Brush.Bitmap.Bitmap.PNG") + Hex("0A");
            // The picture is the first property, so its name starts right after the 20-byte
            // header.
            const qsizetype at = stream.indexOf(path);
            ASSERT_EQ(at, Header().size());
            // After tag 0A comes a 4-byte length, then the picture itself: FF D8 FF opens a JPEG,
            // 89 'P' 'N' a PNG.
            const QByteArray signature = stream.mid(at + path.size() + 4, 3);
            EXPECT_EQ(signature.toHex(), opaque ? "ffd8ff" : "89504e");

            const TkxBrush read = RoundTrip(brush);
            EXPECT_EQ(read.Style, kxBrushBitmap);
            EXPECT_EQ(read.Bitmap.WrapMode, mode);
            // JPEG is lossy, so opaque pictures are compared with a tolerance, while PNG must come
            // back exactly.
            const Tolerance tolerance = opaque ? Tolerance{6, 0} : Tolerance{};
            EXPECT_TRUE(ImagesMatch(QStringLiteral("brush-bitmap"), read.Bitmap.Bitmap->Image(),
                                    brush.Bitmap.Bitmap->Image(), tolerance));
        }
    }
}

TEST(BrushStream, LongStreamsUseTheLongStringTag)
{
    TkxBrush brush;
    brush.Style = kxBrushBitmap;
    brush.Bitmap.Bitmap = TestBitmap(false); // a PNG of a few hundred bytes
    const QByteArray stored = BrushString(brush);
    const QByteArray stream = BrushToComponentStream(brush);
    ASSERT_GE(stream.size(), 256);
    const auto n = static_cast<std::uint32_t>(stream.size());
    // A stream of 256 bytes or more cannot take a one-byte length, so it goes under tag 0C with a
    // 32-bit little-endian length.
    EXPECT_EQ(stored, Hex("0C") + char(n) + char(n >> 8) + char(n >> 16) + char(n >> 24) + stream);
    EXPECT_EQ(RoundTrip(brush).Style, kxBrushBitmap);
}

TEST(BrushStream, PointTextForms)
{
    const struct {
        TkxPoint Point;
        const char* Text;
    } written[] = {
        {{0, 1}, "(0,1)"},
        {{0.5f, 0.25f}, "(0.500,0.250)"},
        {{-1.5f, 2}, "(-1.500,2)"},
        {{-0.0f, 100}, "(0,100)"},
        {{0.0004f, 1.9996f}, "(0.000,2.000)"},
    };
    for (const auto& row : written)
        EXPECT_EQ(PointToString(row.Point), QLatin1String(row.Text));

    const struct {
        const char* Text;
        TkxPoint Point;
    } read[] = {
        {"(0.5,1)", {0.5f, 1}}, {"(-1.500,2)", {-1.5f, 2}}, {"( 3 , 4 )", {3, 4}},
        {"3,4", {3, 4}},        {"(1,x)", {0, 0}},          {"(1,2,3)", {0, 0}},
        {"(1)", {0, 0}},        {"(0,5;1)", {0, 0}},        {"(inf,1)", {0, 0}},
        {"(nan,1)", {0, 0}},    {"(1e39,1)", {0, 0}},       {"", {0, 0}},
    };
    for (const auto& row : read)
        EXPECT_EQ(StringToPoint(QLatin1String(row.Text)), row.Point) << row.Text;
}

TEST(BrushStream, DamagedStreamsFailAndLeaveTheBrush)
{
    const QByteArray end = Hex("00 00");
    const QByteArray color = Short("Brush.Color");
    const QByteArray garbagePicture =
        Short("Brush.Bitmap.Bitmap.PNG") + Hex("0A 04000000") + "junk";
    const struct {
        const char* Name;
        QByteArray Data;
        const char* Error;
    } rows[] = {
        {"bad signature", "TPF1" + Header().mid(4) + end, "Invalid stream format at byte 0"},
        {"too short for a signature", "TP", "Invalid stream format at byte 0"},
        {"empty", "", "Invalid stream format at byte 0"},
        {"another class", "TPF0" + Short("TkxFontObject") + Hex("00") + end,
         "Class TkxFontObject is not a brush object at byte 4"},
        {"unknown property", Header() + Short("Brush.Colour") + Hex("06 01 30") + end,
         "Property Brush.Colour does not exist at byte 20"},
        {"colour as an integer", Header() + color + Hex("02 00") + end,
         "Invalid value for property at byte 32"},
        {"unknown style", Header() + Short("Brush.Style") + Hex("07 07") + "kxBrush" + end,
         "Invalid value for property at byte 32"},
        {"unknown point property",
         Header() + Short("Brush.Gradient.Points") + Hex("0E 01") + Short("Colour") +
             Hex("06 01 30 00 00") + end,
         "Property Colour does not exist at byte 44"},
        {"point without its list begin",
         Header() + Short("Brush.Gradient.Points") + Hex("0E") + Short("Color") + end,
         "Invalid value for property at byte 43"},
        {"picture that does not decode", Header() + garbagePicture + end, ""},
        {"picture claiming 4 GB",
         Header() + Short("Brush.Bitmap.Bitmap.PNG") + Hex("0A FFFFFFFF") + "\x89PNG" + end,
         "Unexpected end of data at byte 49"},
        {"a child object", Header() + Hex("00") + Short("TkxBrushObject") + Hex("00 00 00"),
         "Invalid stream format at byte 21"},
        {"no end of the children", Header() + Hex("00"), "Unexpected end of data at byte 21"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string error = ReadError(row.Data);
        // An empty expected error stands for a decoder's message, of which only the fixed prefix
        // is checked.
        if (*row.Error) {
            EXPECT_EQ(error, row.Error);
        } else {
            EXPECT_TRUE(error.starts_with("Invalid brush bitmap")) << error;
        }
    }
}

// Found by the fuzzer: an MNG picture (the reader cannot tell its size before decoding, so the
// codec's check of the header does not apply) of 16386 x 254 pixels came through under a limit
// of 4 megapixels, and the brush it gave could not be read back once written.
TEST(BrushStream, BitmapAboveThePixelLimitIsRefusedWhateverTheReader)
{
    const QByteArray mng = Hex("8a4d4e470d0a1a0a0000000d4948445200004002000000fe080600000072b60d24"
                               "0000001649444154789c63606068f8af01c40c0c464006100300339006b10d08"
                               "fe8d0000000049454e44ae426082");
    // The length 0x4F is the 79 bytes of the picture; byte 44, named in the error, is where that
    // value's tag sits.
    const QByteArray stream = Header() + Short("Brush.Bitmap.Bitmap.PNG") + Hex("0A 4F000000") +
                              mng + Short("Brush.Style") + Hex("07") + Short("kxBrushBitmap") +
                              Hex("00 00");
    // The codec sizes Qt's own allocation limit from the pixel limit at its first decode, which
    // must not happen under the lowered limit below (it would hold for the whole test program).
    TkxBrush warmUp;
    warmUp.Style = kxBrushBitmap;
    warmUp.Bitmap.Bitmap = TestBitmap(false);
    RoundTrip(warmUp);

    // The limit is restored straight after the read, before any expectation runs, so later tests
    // see the usual limit.
    const long long saved = MaxImagePixels();
    SetMaxImagePixels(4'000'000);
    const std::string error = ReadError(stream);
    SetMaxImagePixels(saved);
    EXPECT_TRUE(error.starts_with("Invalid brush bitmap (")) << error;
    EXPECT_TRUE(error.ends_with(") at byte 44")) << error;
}

TEST(BrushStream, ToleratesWhatOtherWritersAdd)
{
    // A reference to a visual object is skipped; bytes after the end marks are ignored.
    TkxBrush brush;
    // Tag 07 with length 05 holds the referenced name "Scene"; the colour after it must still be
    // read.
    BrushFromComponentStream(Header() + Short("Brush.Visual.VisualObject") + Hex("07 05") +
                                 "Scene" + Short("Brush.Color") + Hex("06 09") + "#FF102030" +
                                 Hex("00 00") + "trailing bytes",
                             brush);
    EXPECT_EQ(brush.Color, 0xFF102030u);
}

// Every prefix of a valid stream, of each kind, fails cleanly and leaves the brush.
TEST(BrushStream, EveryTruncationFails)
{
    TkxBrush radial;
    radial.Style = kxBrushGradient;
    radial.Gradient.Style = kxRadialGradient;
    radial.Gradient.RadialTransform.Scale = {2, 3};
    TkxBrush bitmap;
    bitmap.Style = kxBrushBitmap;
    bitmap.Bitmap.Bitmap = TestBitmap(false);
    TkxBrush solid;
    solid.Color = 0xFF000000;
    for (const TkxBrush* brush : {&radial, &bitmap, &solid}) {
        const QByteArray stream = BrushToComponentStream(*brush);
        // Sizes run from 0 to one byte short of the whole stream; every prefix must throw a
        // TkxStreamError and leave the sentinel untouched.
        for (qsizetype size = 0; size < stream.size(); ++size)
            EXPECT_NE(ReadError(stream.left(size)), "") << size;
        EXPECT_EQ(ReadError(stream), "");
    }
}

TEST(BrushStream, ErrorsInABrushStringPointIntoTheOuterData)
{
    TkxBrush good;
    good.Color = 0xFF000000;
    // As in a settings file: a boolean, then the brush string with a damaged property name.
    QByteArray stream = BrushToComponentStream(good);
    stream.replace("Brush.Color", "Brush.Colos");
    // The boolean false is tag 08 at byte 0, the string's tag and length take bytes 1 and 2, and
    // the stream starts at byte 3, so its property name at 20 is reported at byte 23.
    QByteArray file = Hex("08 06") + char(stream.size()) + stream;

    TkxValueReader reader(file);
    EXPECT_FALSE(reader.ReadBoolean());
    TkxBrush brush = Sentinel();
    try {
        ReadBrushString(reader, brush);
        ADD_FAILURE() << "read";
    } catch (const TkxStreamError& error) {
        EXPECT_STREQ(error.what(), "Property Brush.Colos does not exist at byte 23");
    }
    ExpectSentinel(brush);

    // Only a string value can hold a brush.
    TkxValueReader wrong(Hex("02 05"));
    EXPECT_THROW(ReadBrushString(wrong, brush), TkxStreamError);
    ExpectSentinel(brush);
}
