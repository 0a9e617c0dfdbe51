// The tagged value stream: exact bytes of every value the writer makes, the conversions and
// refusals of the reader, and its behaviour on damaged input.
#include "stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Turns spaced hex text into bytes; QByteArray::fromHex skips characters that are not hex digits,
// so the blanks in the rows below only group the bytes for the reader's eye.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Runs the given calls against a writer over an in-memory buffer and returns every byte they
// produced; the buffer writes straight into data, so nothing has to be flushed before data is
// returned.
template <typename Write> QByteArray Written(Write write)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    write(writer);
    return data;
}

// The result is the whole encoded value: the tag byte followed by the ten payload bytes that the
// rows below spell out.
QByteArray FloatBytes(float value)
{
    return Written([&](TkxValueWriter& w) { w.WriteFloat(value); });
}

// A fresh reader starts at offset 0, which is why the errors expected from this helper always say
// "at byte 0".
float ReadFloatFrom(const QByteArray& bytes)
{
    TkxValueReader reader(bytes);
    return reader.ReadFloat();
}

// The 80-bit value significand x 2^(exponent - 16383 - 63) as the ten payload bytes.
QByteArray Extended(std::uint64_t significand, int biasedExponent, bool negative = false)
{
    // The layout is the tag byte, the 64-bit significand least significant byte first, then the
    // 16-bit sign-and-exponent word, also low byte first. Example: Extended(kOne, 16383) is 2^63 x
    // 2^(16383 - 16383 - 63) = 1.0, and 16383 = 0x3FFF gives "05 0000000000000080 FF3F", the row
    // for 1.0f.
    QByteArray bytes(1, char(TkxValueTag::Extended));
    for (int i = 0; i < 8; ++i)
        bytes.append(char(significand >> (8 * i)));
    // The sign takes bit 15, above the 15-bit exponent. For -2.5 = 1.25 x 2^1 the exponent is
    // 16384 = 0x4000; with the sign it becomes 0xC000 and is written "00 C0", as in that row.
    const unsigned word = unsigned(biasedExponent) | (negative ? 0x8000u : 0u);
    bytes.append(char(word & 0xFF));
    bytes.append(char(word >> 8));
    return bytes;
}

// Expects a TkxStreamError whose what() is exactly the given text.
template <typename Read> void ExpectError(Read read, const std::string& what)
{
    // A read that returns normally records a failure and lets the test go on; an exception of
    // another type is not caught here and ends the test.
    try {
        read();
        ADD_FAILURE() << "no error, expected \"" << what << "\"";
    } catch (const TkxStreamError& error) {
        EXPECT_EQ(error.what(), what);
    }
}

// Bit 63 alone, the explicit integer bit of the 80-bit format; as a significand with exponent
// 16383 it is exactly 1.0.
constexpr std::uint64_t kOne = 0x8000'0000'0000'0000ull;

} // namespace

TEST(StreamFloat, WritesTheExactExtendedValue)
{
    const struct {
        float Value;
        const char* Bytes;
    } rows[] = {
        {256.0f, "05 0000000000000080 0740"},
        {1.0f, "05 0000000000000080 FF3F"},
        {0.0f, "05 0000000000000000 0000"},
        {-0.0f, "05 0000000000000000 0080"},
        {45.0f, "05 00000000000000B4 0440"},
        {5.0f, "05 00000000000000A0 0140"},
        {0.3f, "05 0000000000 9A9999 FD3F"},
        {0.7f, "05 0000000000 3333B3 FE3F"},
        {0.8f, "05 0000000000 CDCCCC FE3F"},
        {0.4f, "05 0000000000 CDCCCC FD3F"},
        {-2.5f, "05 00000000000000A0 00C0"},
        {std::numeric_limits<float>::infinity(), "05 0000000000000080 FF7F"},
        {-std::numeric_limits<float>::infinity(), "05 0000000000000080 FFFF"},
        // Subnormal singles come out normalised: 2^-149 and the largest subnormal.
        {std::numeric_limits<float>::denorm_min(), "05 0000000000000080 6A3F"},
        {std::bit_cast<float>(0x007F'FFFFu), "05 0000000000 FEFFFF 803F"},
        {std::numeric_limits<float>::max(), "05 0000000000 FFFFFF 7E40"},
        // A quiet NaN keeps its payload.
        {std::bit_cast<float>(0x7FC0'0001u), "05 0000000000 0100C0 FF7F"},
    };
    // A single holds 24 significant bits, so a finite single fills at most the top three
    // significand bytes and the low five stay zero. Subnormals are normalised: denorm_min is
    // 2^-149, written with exponent 16383 - 149 = 16234 = 0x3F6A, hence "6A3F".
    for (const auto& row : rows) {
        const QByteArray expected = Hex(row.Bytes);
        // Both sides go through toHex(' ') so that a mismatch prints readable byte groups; the
        // float itself is added to the message to name the row.
        EXPECT_EQ(FloatBytes(row.Value).toHex(' '), expected.toHex(' ')) << row.Value;
    }
}

// On x86 the compiler's long double is the same 80-bit format, which gives an independent
// computation of both directions (the hardware rounds to nearest, ties to even).
TEST(StreamFloat, AgreesWithTheHardwareExtendedFormat)
{
    // Sixty-four significand digits identify the x87 80-bit layout, whose first ten bytes in
    // memory are the same payload the stream writes.
    if constexpr (std::numeric_limits<long double>::digits != 64) {
        GTEST_SKIP() << "long double is not the 80-bit format here";
    } else {
        // A fixed seed makes every failing pattern reproducible from the printed bits.
        std::mt19937_64 random(12345);
        for (int i = 0; i < 200'000; ++i) {
            // Single to extended: any bit pattern that is not a NaN.
            const auto bits = static_cast<std::uint32_t>(random());
            const float single = std::bit_cast<float>(bits);
            if (!std::isnan(single)) {
                // Widening a float to long double is exact, so the hardware value is the reference
                // for every byte.
                const long double wide = single;
                const QByteArray ours = FloatBytes(single);
                // Only the ten bytes after the tag are compared; sizeof(long double) is larger,
                // but the rest is padding.
                ASSERT_EQ(std::memcmp(ours.constData() + 1, &wide, 10), 0) << std::hex << bits;
            }

            // Extended to single: canonical encodings (integer bit set, or an extended denormal)
            // whose value stays below 2^127, so that the hardware conversion is defined.
            // Mostly exponents around the single range (below it everything is 0, above it the
            // cast is undefined), now and then the extended format's denormals.
            std::uint64_t significand = random();
            // random() % 287 gives 0 to 286, so the exponent runs from 16383 - 160 to 16383 + 126.
            // The top case is below 2 x 2^126 = 2^127, and the bottom is far below the smallest
            // subnormal single, where everything rounds to zero.
            int exponent = 16383 - 160 + int(random() % (160 + 127));
            // Every eleventh pattern uses exponent 0, the extended format's denormals.
            if (i % 11 == 0)
                exponent = 0;
            // Clearing the integer bit for exponent 0 and setting it otherwise keeps every pattern
            // canonical, which is what the hardware conversion is defined on.
            significand = exponent == 0 ? significand & ~kOne : significand | kOne;
            // Many values near a rounding tie between two singles, not only random ones.
            if (i % 3 == 0)
                significand = (significand & ~0xFF'FFFF'FFFFull) | 0x80'0000'0000ull;
            const bool negative = random() & 1;
            const QByteArray bytes = Extended(significand, exponent, negative);
            // The ten payload bytes are copied into a long double so that the hardware can convert
            // the same encoding the reader sees.
            long double wide = 0;
            std::memcpy(&wide, bytes.constData() + 1, 10);
            const float expected = static_cast<float>(wide);
            const float actual = ReadFloatFrom(bytes);
            // Bit patterns are compared, so that -0 against +0 and any last-bit rounding
            // difference both fail.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
                << bytes.toHex(' ').constData();
        }
    }
}

TEST(StreamFloat, ReadsRoundingOverflowAndOddEncodings)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float max = std::numeric_limits<float>::max();
    // Example of the first row: kOne | (1 << 39) at 16383 is 1 + 2^39 / 2^63 = 1 + 2^-24, exactly
    // half an ulp above 1.0; the tie goes to the even neighbour 1.0. "2^-150" is half of
    // denorm_min, and zero is the even neighbour.
    const struct {
        const char* Name;
        QByteArray Bytes;
        float Expected;
    } rows[] = {
        {"1 + 2^-24 ties down to even", Extended(kOne | (1ull << 39), 16383), 1.0f},
        {"1 + 3 x 2^-24 ties up to even", Extended(kOne | (3ull << 39), 16383), 1.0f + 0x1p-22f},
        {"2^-150 ties down to zero", Extended(kOne, 16383 - 150), 0.0f},
        {"just above 2^-150 rounds up", Extended(kOne | 1, 16383 - 150), tiny},
        {"1.5 x 2^-149 ties up to even", Extended(kOne | (kOne >> 1), 16383 - 149), 2 * tiny},
        {"far below the singles", Extended(kOne, 1), 0.0f},
        {"negative underflow keeps its sign", Extended(kOne, 1, true), -0.0f},
        {"extended denormal", Extended(1, 0), 0.0f},
        {"rounding into the normal range", Extended(~0ull, 16383 - 127), 0x1p-126f},
        {"max plus half an ulp ties to infinity", Extended(~0ull << 39, 16383 + 127), inf},
        {"just below that rounds to max", Extended((~0ull << 39) - 1, 16383 + 127), max},
        {"2^200", Extended(kOne, 16383 + 200), inf},
        {"-2^200", Extended(kOne, 16383 + 200, true), -inf},
        {"largest extended", Extended(~0ull, 0x7FFE), inf},
        {"infinity", Extended(kOne, 0x7FFF, true), -inf},
        {"unnormal taken at face value", Extended(kOne >> 1, 16383), 0.5f},
        {"integer tag 2", Hex("02 FF"), -1.0f},
        {"integer tag 3", Hex("03 00 80"), -32768.0f},
        {"integer tag 4, rounded", Hex("04 FF FF FF 7F"), 2147483648.0f},
    };
    // Results are compared as bit patterns so that -0.0f, expected for negative underflow, is told
    // apart from 0.0f.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const float actual = ReadFloatFrom(row.Bytes);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(row.Expected))
            << actual;
    }

    // A NaN would pass every clamp of a setting; it is refused, quiet or signalling.
    ExpectError([] { ReadFloatFrom(Extended(kOne | 1, 0x7FFF)); },
                "Invalid value for property at byte 0");
    ExpectError([] { ReadFloatFrom(Extended(0xC000'0000'0000'0000ull, 0x7FFF, true)); },
                "Invalid value for property at byte 0");
}

// A value goes out under the shortest integer tag that holds it: 02 with one byte, 03 with two, 04
// with four, all little-endian two's complement. For example -129 = 0xFF7F is written "03 7F FF".
TEST(StreamInteger, UsesTheSmallestTagAndReadsBackSignExtended)
{
    const struct {
        std::int32_t Value;
        const char* Bytes;
    } rows[] = {
        {0, "02 00"},
        {-1, "02 FF"},
        {127, "02 7F"},
        {-128, "02 80"},
        {128, "03 80 00"},
        {-129, "03 7F FF"},
        {32767, "03 FF 7F"},
        {-32768, "03 00 80"},
        {32768, "04 00 80 00 00"},
        {-32769, "04 FF 7F FF FF"},
        {std::numeric_limits<std::int32_t>::max(), "04 FF FF FF 7F"},
        {std::numeric_limits<std::int32_t>::min(), "04 00 00 00 80"},
    };
    for (const auto& row : rows) {
        const QByteArray bytes = Written([&](TkxValueWriter& w) { w.WriteInteger(row.Value); });
        EXPECT_EQ(bytes.toHex(' '), Hex(row.Bytes).toHex(' ')) << row.Value;
        TkxValueReader reader(bytes);
        // Reading back must sign-extend, so "02 FF" gives -1 and not 255.
        EXPECT_EQ(reader.ReadInteger(), row.Value);
        // AtEnd shows that the read took exactly the bytes the tag claims.
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(StreamWriter, WritesEachKindOfValue)
{
    const QByteArray bytes = Written([](TkxValueWriter& w) {
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteString("ab");
        w.WriteWideString(QStringLiteral("A\u00E9\U0001F600"));
        w.WriteIdentifier("kxWrapTile");
        w.WriteBinary(QByteArray("\x00\xFF", 2));
        w.WriteCollectionBegin();
        w.WriteListBegin();
        w.WriteShortString("Offset");
        w.WriteListEnd();
        w.WriteListEnd();
    });
    // Tags 09 and 08 for true and false; 06 with a one-byte length; 12 with a 32-bit count of
    // UTF-16 units, here 4 because U+1F600 takes the surrogate pair D83D DE00; 07 an identifier;
    // 0A binary with a 32-bit length; 0E 01 opening the collection and its list, and one 00 for
    // each WriteListEnd.
    const QByteArray expected = Hex("09 08 06 02") + "ab" + Hex("12 04000000 4100 E900 3DD8 00DE") +
                                Hex("07 0A") + "kxWrapTile" + Hex("0A 02000000 00FF") +
                                Hex("0E 01 06") + "Offset" + Hex("00 00");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(StreamWriter, ByteStringsSwitchToTheLongTagAt256Bytes)
{
    // 255 is the last length that fits the single length byte, 256 the first that does not, and
    // 70000 needs more than 16 bits.
    for (const qsizetype size : {0, 255, 256, 70000}) {
        const QByteArray text(size, 'x');
        const QByteArray bytes = Written([&](TkxValueWriter& w) { w.WriteString(text); });
        // Below 256 the string uses tag 06 and one length byte, so the first two bytes are the tag
        // and the size.
        if (size < 256) {
            EXPECT_EQ(bytes.left(2), Hex("06") + char(size));
        } else {
            const auto n = static_cast<std::uint32_t>(size);
            // From 256 on, the string uses tag 0C and a 32-bit little-endian length; 256 gives "0C
            // 00 01 00 00".
            EXPECT_EQ(bytes.left(5),
                      Hex("0C") + char(n) + char(n >> 8) + char(n >> 16) + char(n >> 24));
        }
        TkxValueReader reader(bytes);
        EXPECT_EQ(reader.ReadString(), text);
        EXPECT_TRUE(reader.AtEnd());
    }
    // Short strings and identifiers have one length byte and nothing to switch to.
    const QByteArray tooLong(256, 'x');
    // 256 bytes overflow the single length byte, and these two kinds have no long form, so the
    // writer must throw rather than cut the text.
    EXPECT_THROW(Written([&](TkxValueWriter& w) { w.WriteShortString(tooLong); }), TkxStreamError);
    EXPECT_THROW(Written([&](TkxValueWriter& w) { w.WriteIdentifier(tooLong); }), TkxStreamError);
}

namespace {

// A device that takes a given number of bytes and then refuses, as a full disk does.
class FullDevice : public QIODevice {
public:
    // Unbuffered makes every write reach writeData directly, so a refusal shows up in the write
    // call itself.
    explicit FullDevice(qint64 room)
        : FRoom(room)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write is either taken whole or refused whole; a refused write consumes none of the room.
    // For example, with 10 bytes left an 11-byte write fails and the 10 stay.
    qint64 writeData(const char*, qint64 count) override
    {
        if (count > FRoom) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        FRoom -= count;
        return count;
    }

private:
    // Bytes the device will still accept.
    qint64 FRoom;
};

} // namespace

TEST(StreamWriter, ThrowsWhenTheDeviceRefusesBytes)
{
    // 13 bytes of room: the integer 1000 needs tag 03 plus two bytes, which leaves 10, and the
    // float's tag plus ten payload bytes is 11.
    FullDevice device(13);
    TkxValueWriter writer(device);
    writer.WriteInteger(1000); // 3 bytes; the float's 11 do not fit in the 10 left
    ExpectError([&] { writer.WriteFloat(1.0f); },
                "Cannot write the stream: No space left on device at byte 3");
    // The count stays 3, so the refused float was neither partly written nor counted.
    EXPECT_EQ(writer.Written(), 3);
}

// One text in every encoding the reader accepts, each read both as Latin-1 bytes and as a QString.
TEST(StreamReader, ConvertsBetweenByteAndWideStrings)
{
    const QString wide = QStringLiteral("A\u00E9\u00FF");
    const QByteArray latin1("A\xE9\xFF");
    // é and ÿ each take two bytes in UTF-8, so the UTF-8 row has length 1 + 2 + 2 = 5, while the
    // UTF-16 rows count 3 units.
    const QByteArray utf8 = wide.toUtf8();
    const QByteArray asUtf16 = Hex("03000000 4100 E900 FF00");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } rows[] = {
        {"string", Hex("06 03") + latin1},         {"long string", Hex("0C 03000000") + latin1},
        {"wide string", Hex("12") + asUtf16},      {"UTF-16 text", Hex("15") + asUtf16},
        {"UTF-8 text", Hex("14 05000000") + utf8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxValueReader bytes(row.Bytes);
        // ReadString converts every encoding to Latin-1 bytes as long as every character is at
        // most 0xFF.
        EXPECT_EQ(bytes.ReadString(), latin1);
        EXPECT_TRUE(bytes.AtEnd());
        TkxValueReader text(row.Bytes);
        EXPECT_EQ(text.ReadWideString(), wide);
        EXPECT_TRUE(text.AtEnd());
    }
    // Surrogate pairs and other units above 0xFF stay in a wide string.
    TkxValueReader emoji(Hex("14 04000000 F09F9880"));
    EXPECT_EQ(emoji.ReadWideString(), QStringLiteral("\U0001F600"));
}

TEST(StreamReader, RefusesWrongTagsAndUnconvertibleValues)
{
    using Read = void (*)(TkxValueReader&);
    // Lambdas without captures convert to plain function pointers, so each reading call can sit in
    // a row of the table.
    const Read integer = [](TkxValueReader& r) {
        r.ReadInteger();
    };
    const Read floating = [](TkxValueReader& r) {
        r.ReadFloat();
    };
    const Read boolean = [](TkxValueReader& r) {
        r.ReadBoolean();
    };
    const Read bytes = [](TkxValueReader& r) {
        r.ReadString();
    };
    const Read wide = [](TkxValueReader& r) {
        r.ReadWideString();
    };
    const Read identifier = [](TkxValueReader& r) {
        r.ReadIdentifier();
    };
    const Read binary = [](TkxValueReader& r) {
        r.ReadBinary();
    };
    const Read listEnd = [](TkxValueReader& r) {
        r.ReadListEnd();
    };
    // Each row is a tag the chosen read must refuse: for instance 13, the 64-bit integer, even
    // with value 1; a wide unit of 0x0100 asked for as Latin-1; the overlong UTF-8 pair C0 AF;
    // UTF-8 cut after a lead byte; and an unknown tag FF.
    const struct {
        const char* Name;
        Read Call;
        QByteArray Bytes;
    } rows[] = {
        {"64-bit integer", integer, Hex("13 0100000000000000")},
        {"float as integer", integer, Hex("05 0000000000000080 FF3F")},
        {"string as float", floating, Hex("06 01 31")},
        {"integer as boolean", boolean, Hex("02 01")},
        {"identifier as string", bytes, Hex("07 01 41")},
        {"code unit above 0xFF as bytes", bytes, Hex("12 01000000 0001")},
        {"UTF-8 above 0xFF as bytes", bytes, Hex("14 02000000 C480")},
        {"invalid UTF-8", wide, Hex("14 02000000 C0AF")},
        {"UTF-8 cut inside a sequence", wide, Hex("14 02000000 41E2")},
        {"binary as wide string", wide, Hex("0A 00000000")},
        {"string as identifier", identifier, Hex("06 01 41")},
        {"string as binary", binary, Hex("06 01 41")},
        {"list begin as list end", listEnd, Hex("01")},
        {"unknown tag", integer, Hex("FF")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Behind a valid value, so that the offset is seen to be the failing value's own.
        TkxValueReader reader(Hex("09") + row.Bytes);
        EXPECT_TRUE(reader.ReadBoolean());
        ExpectError([&] { row.Call(reader); }, "Invalid value for property at byte 1");
        // A failed read leaves the position at the value's tag rather than part-way through it.
        EXPECT_EQ(reader.Position(), 1); // a failed read does not move
    }
}

TEST(StreamReader, PeeksWithoutMoving)
{
    // A collection, its list, and the two end bytes that close them.
    TkxValueReader reader(Hex("0E 01 00 00"));
    EXPECT_EQ(reader.PeekTag(), TkxValueTag::Collection);
    EXPECT_FALSE(reader.NextIsEndOfList());
    reader.ReadCollectionBegin();
    reader.ReadListBegin();
    EXPECT_TRUE(reader.NextIsEndOfList());
    reader.ReadListEnd();
    reader.ReadListEnd();
    // At the end NextIsEndOfList answers false rather than throwing, while PeekTag throws
    // end-of-data at byte 4, the size of the input.
    EXPECT_FALSE(reader.NextIsEndOfList()); // at the end there is no end-of-list tag either
    ExpectError([&] { reader.PeekTag(); }, "Unexpected end of data at byte 4");
}

// One of every value, read in order: every shorter prefix must fail cleanly with the end of
// data, at an offset inside the prefix.
TEST(StreamReader, EveryTruncationIsAnEndOfData)
{
    // One value of each kind, with a 300-byte string so that the 32-bit length form is among the
    // fields a prefix can cut.
    const QByteArray full = Written([](TkxValueWriter& w) {
        w.WriteInteger(-5);
        w.WriteInteger(40000);
        w.WriteFloat(0.3f);
        w.WriteBoolean(true);
        w.WriteString("colour");
        w.WriteString(QByteArray(300, 'y'));
        w.WriteWideString(QStringLiteral("wide"));
        w.WriteIdentifier("kxBrushSolid");
        w.WriteBinary("\x89PNG");
        w.WriteCollectionBegin();
        w.WriteListBegin();
        w.WriteShortString("Offset");
        w.WriteFloat(1);
        w.WriteListEnd();
        w.WriteListEnd();
    });
    const auto readAll = [](TkxValueReader& r) {
        EXPECT_EQ(r.ReadInteger(), -5);
        EXPECT_EQ(r.ReadInteger(), 40000);
        EXPECT_EQ(r.ReadFloat(), 0.3f);
        EXPECT_TRUE(r.ReadBoolean());
        EXPECT_EQ(r.ReadString(), "colour");
        EXPECT_EQ(r.ReadString(), QByteArray(300, 'y'));
        EXPECT_EQ(r.ReadWideString(), QStringLiteral("wide"));
        EXPECT_EQ(r.ReadIdentifier(), "kxBrushSolid");
        EXPECT_EQ(r.ReadBinary(), "\x89PNG");
        r.ReadCollectionBegin();
        r.ReadListBegin();
        EXPECT_EQ(r.ReadShortString(), "Offset");
        EXPECT_EQ(r.ReadFloat(), 1.0f);
        r.ReadListEnd();
        r.ReadListEnd();
    };
    TkxValueReader whole(full);
    readAll(whole);
    EXPECT_TRUE(whole.AtEnd());

    // Every prefix from empty to one byte short of the whole, so each tag, length field and
    // payload is cut somewhere.
    for (qsizetype size = 0; size < full.size(); ++size) {
        TkxValueReader reader(full.left(size));
        try {
            readAll(reader);
            ADD_FAILURE() << "prefix of " << size << " bytes read completely";
        } catch (const TkxStreamError& error) {
            // A cut must always be reported as end of data and never as an invalid value, even
            // when it falls inside a length or a tag.
            EXPECT_EQ(error.Message(), QString::fromLatin1(kxStreamMessage::EndOfData)) << size;
            // The reported offset lies inside the bytes the reader was given.
            EXPECT_LE(error.Offset(), size);
        }
    }
}

// Length fields are claims: one of 4 GB over a few bytes is refused before anything is
// allocated (an allocation of that size would abort the test under the sanitizers).
TEST(StreamReader, RefusesLengthsBeyondTheData)
{
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Wide;
    } rows[] = {
        {"long string", Hex("0C FFFFFFFF 616263"), false},
        {"binary", Hex("0A FFFFFFFF 616263"), false},
        {"wide string", Hex("12 FFFFFFFF 61006200"), true},
        {"wide count whose byte size wraps in 32 bits", Hex("12 00000080 6100"), true},
        {"UTF-16 text", Hex("15 FFFFFFFF 6100"), true},
        {"UTF-8 text", Hex("14 FFFFFFFF 61"), true},
        {"string", Hex("06 FF 6162"), false},
        {"identifier", Hex("07 05 6162"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxValueReader reader(row.Bytes);
        try {
            // The read is chosen by the tag byte: binary and identifier have their own calls, and
            // the Wide flag picks ReadWideString for the text tags.
            if (row.Bytes[0] == char(TkxValueTag::Binary))
                reader.ReadBinary();
            else if (row.Bytes[0] == char(TkxValueTag::Identifier))
                reader.ReadIdentifier();
            else if (row.Wide)
                reader.ReadWideString();
            else
                reader.ReadString();
            ADD_FAILURE() << "read";
        } catch (const TkxStreamError& error) {
            // Only the message is checked; the offset of the failure is not.
            EXPECT_EQ(error.Message(), QString::fromLatin1(kxStreamMessage::EndOfData));
        }
    }
}
