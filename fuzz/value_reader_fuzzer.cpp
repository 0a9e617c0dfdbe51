// Any bytes through the tagged value reader, read as a settings file would be: a byte-driven
// sequence of reads (integers, floats, strings, collections, brush strings, ...), each of which
// may only succeed or throw TkxStreamError.
//
// Input: the first byte gives the number n (0 to 15) of script bytes that follow; the script
// is run over and over, one read per script byte, on the bytes after it, until the data is
// used up or a read fails. With n = 0 every read is tried in turn.
//
// A brush that reads also goes back through the writer: what we write must read again, and
// from the second write on the bytes must not change (the first may, as it normalises point
// texts and colour names).
#include "brush_stream.h"
#include "filter.h"
#include "fuzz_support.h"
#include "stream.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

enum Read : std::uint8_t {
    Integer,
    Float,
    Boolean,
    String,
    WideString,
    Identifier,
    Binary,
    ListBegin,
    ListEnd,
    Collection,
    BrushString,
    AnyValue,
    ReadCount
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

QByteArray Rewritten(const TkxBrush& brush, TkxBrush& readBack)
{
    const QByteArray stream = BrushToComponentStream(brush);
    try {
        BrushFromComponentStream(stream, readBack);
    } catch (const TkxStreamError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        Check(false, "a written brush reads again");
    }
    return stream;
}

void CheckBrushRewrites(const TkxBrush& brush)
{
    TkxBrush second;
    Rewritten(brush, second);
    TkxBrush third;
    const QByteArray secondBytes = Rewritten(second, third);
    // A bitmap is encoded afresh each time (JPEG loses a little on every pass).
    if (second.Style != kxBrushBitmap) {
        TkxBrush fourth;
        Check(Rewritten(third, fourth) == secondBytes, "the written form is stable");
    }
}

// Reads one value of whatever kind its tag announces.
void ReadAny(TkxValueReader& reader, int depth);

// A collection the way the gradient points are stored: items of named values.
void ReadCollection(TkxValueReader& reader, int depth)
{
    reader.ReadCollectionBegin();
    while (!reader.NextIsEndOfList()) {
        reader.ReadListBegin();
        while (!reader.NextIsEndOfList()) {
            reader.ReadShortString();
            ReadAny(reader, depth + 1);
        }
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

void ReadAny(TkxValueReader& reader, int depth)
{
    // The reader itself never recurses; this harness does, so it keeps itself shallow.
    if (depth > 16)
        reader.Fail(QStringLiteral("nested too deep"));
    switch (reader.PeekTag()) {
    case TkxValueTag::Int8:
    case TkxValueTag::Int16:
    case TkxValueTag::Int32:
        reader.ReadInteger();
        break;
    case TkxValueTag::Extended:
        reader.ReadFloat();
        break;
    case TkxValueTag::True:
    case TkxValueTag::False:
        reader.ReadBoolean();
        break;
    case TkxValueTag::String:
    case TkxValueTag::LongString:
        reader.ReadString();
        break;
    case TkxValueTag::WideString:
    case TkxValueTag::Utf8Text:
    case TkxValueTag::Utf16Text:
        reader.ReadWideString();
        break;
    case TkxValueTag::Identifier:
        reader.ReadIdentifier();
        break;
    case TkxValueTag::Binary:
        reader.ReadBinary();
        break;
    case TkxValueTag::Collection:
        ReadCollection(reader, depth);
        break;
    case TkxValueTag::ListBegin:
        reader.ReadListBegin();
        break;
    default:
        reader.ReadListEnd(); // fails for anything but the end-of-list tag
        break;
    }
}

void RunRead(TkxValueReader& reader, std::uint8_t read)
{
    switch (read % ReadCount) {
    case Integer:
        reader.ReadInteger();
        break;
    case Float:
        reader.ReadFloat();
        break;
    case Boolean:
        reader.ReadBoolean();
        break;
    case String:
        reader.ReadString();
        break;
    case WideString:
        reader.ReadWideString();
        break;
    case Identifier:
        reader.ReadIdentifier();
        break;
    case Binary:
        reader.ReadBinary();
        break;
    case ListBegin:
        reader.ReadListBegin();
        break;
    case ListEnd:
        reader.ReadListEnd();
        break;
    case Collection:
        ReadCollection(reader, 0);
        break;
    case BrushString: {
        TkxBrush brush;
        ReadBrushString(reader, brush);
        CheckBrushRewrites(brush);
        break;
    }
    default:
        ReadAny(reader, 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A brush bitmap is a picture too.
    FuzzSmallPicturesQuietly();
    if (size == 0 || size > (256u << 10))
        return 0;

    const std::size_t scriptSize = data[0] % 16;
    if (size < 1 + scriptSize)
        return 0;
    const std::uint8_t* script = data + 1;
    const std::size_t offset = 1 + scriptSize;
    TkxValueReader reader(
        QByteArray(reinterpret_cast<const char*>(data + offset), qsizetype(size - offset)));

    // Every read that succeeds moves on, except a failed one, which ends the run; the bound
    // is only a guard against a read that would succeed without moving.
    for (std::size_t step = 0; !reader.AtEnd() && step < 100'000; ++step) {
        const std::uint8_t read = scriptSize ? script[step % scriptSize] : std::uint8_t(step);
        const qsizetype before = reader.Position();
        try {
            RunRead(reader, read);
        } catch (const TkxStreamError& error) {
            Check(reader.Position() == before || read % ReadCount == BrushString ||
                      read % ReadCount == Collection || read % ReadCount == AnyValue,
                  "a failed read leaves the position");
            Check(error.Offset() >= 0 && error.Offset() <= reader.Size(),
                  "an error's offset lies in the data");
            break;
        }
        Check(reader.Position() > before, "a successful read moves on");
    }
    return 0;
}
