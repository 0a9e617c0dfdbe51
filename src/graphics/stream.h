// The tagged value stream: the binary encoding of the settings files (look files) and of the
// component stream that carries a brush (brush_stream.h).
//
// Every value starts with a one-byte tag (TkxValueTag); all multi-byte numbers are
// little-endian. A short string (class names, object names, property paths) is a length byte
// and at most 255 bytes, with no tag.
//
// Byte strings are taken as Latin-1 wherever they meet text: widening one makes one UTF-16 code
// unit of the same value per byte, and narrowing a wide value gives one byte per code unit,
// which only works for code units up to 0xFF (see TkxValueReader::ReadString).
//
// Thread affinity: none; a writer or reader is used by one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

class QIODevice;

enum class TkxValueTag : std::uint8_t {
    EndOfList = 0,
    ListBegin = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5, // 80-bit float: 64-bit significand (explicit integer bit), sign + 15-bit exp.
    String = 6,   // 1-byte length
    Identifier = 7,
    False = 8,
    True = 9,
    Binary = 10,     // 4-byte length
    LongString = 12, // 4-byte length
    Collection = 14,
    WideString = 18, // 4-byte count of UTF-16 code units
    Int64 = 19,      // never written; the integer read rejects it
    Utf8Text = 20,   // 4-byte byte count; only read
    Utf16Text = 21,  // 4-byte count of UTF-16 code units; only read
};

// A stream that cannot be read (or written). Message() is the reason alone ("Unexpected end of
// data"); what() adds the byte offset where it was found ("Unexpected end of data at byte 17").
class TkxStreamError : public std::runtime_error {
public:
    TkxStreamError(const QString& message, qint64 offset);

    const QString& Message() const { return FMessage; }
    qint64 Offset() const { return FOffset; }

private:
    QString FMessage;
    qint64 FOffset;
};

// The messages the reader gives, so that callers and tests need not spell them: the English
// texts, which Text gives in the user's language.
namespace kxStreamMessage {
inline constexpr const char* InvalidFormat = QT_TRANSLATE_NOOP("Stream", "Invalid stream format");
inline constexpr const char* InvalidValue =
    QT_TRANSLATE_NOOP("Stream", "Invalid value for property");
inline constexpr const char* EndOfData = QT_TRANSLATE_NOOP("Stream", "Unexpected end of data");
// One of the messages above as a TkxStreamError carries it, translated.
QString Text(const char* message);
} // namespace kxStreamMessage

// Writes tagged values at the device's position. Every write throws TkxStreamError when the
// device does not take all of its bytes (a full disk, a device not open for writing), naming
// the device's reason, or when a value is longer than its length field can say (4 GB); what
// was written before stays written.
class TkxValueWriter {
public:
    explicit TkxValueWriter(QIODevice& device);

    // Tag 2, 3 or 4, the smallest that holds the value.
    void WriteInteger(std::int32_t value);
    // Tag 5 with the exact extended-precision value of the single, NaN payloads included.
    void WriteFloat(float value);
    void WriteBoolean(bool value);
    // Tag 6 below 256 bytes, tag 12 from there on.
    void WriteString(const QByteArray& value);
    // Tag 18, UTF-16LE.
    void WriteWideString(const QString& value);
    // Tag 7 and a short string; throws TkxStreamError above 255 bytes.
    void WriteIdentifier(const QByteArray& value);
    // Tag 10.
    void WriteBinary(const QByteArray& value);
    // Tag 14; the items follow, each opened by WriteListBegin and closed by WriteListEnd, and
    // a last WriteListEnd closes the collection.
    void WriteCollectionBegin();
    void WriteListBegin();
    // Tag 0: the end of a list, of an item, of a component's properties or children.
    void WriteListEnd();
    // A length byte and the bytes, no tag; throws TkxStreamError above 255 bytes.
    void WriteShortString(const QByteArray& value);
    // The bytes as they are (a signature).
    void WriteBytes(const QByteArray& value);

    // Pushes buffered bytes to the file when the device is a file, so that a full disk shows
    // here instead of vanishing in a close() nobody checks. Throws TkxStreamError.
    void Flush();

    // Bytes written by this writer so far.
    qint64 Written() const { return FWritten; }

private:
    void WriteTag(TkxValueTag tag);
    void CheckLength(qint64 length) const;
    void Write(const void* data, qint64 count);

    QIODevice& FDevice;
    qint64 FWritten = 0;
};

// Reads tagged values from bytes held in memory. Every read either succeeds and moves past the
// value, or throws TkxStreamError and leaves the position where the value started, so that a
// caller may peek and try another reading. Lengths are checked against the bytes left before
// anything is allocated: no allocation is larger than the input can hold.
class TkxValueReader {
public:
    explicit TkxValueReader(QByteArray data);

    qsizetype Position() const { return FPos; }
    qsizetype Size() const { return FData.size(); }
    bool AtEnd() const { return FPos >= FData.size(); }

    // The tag of the next value (any byte, also one that no value uses); throws at the end.
    TkxValueTag PeekTag() const;
    // True when the next byte is the end-of-list tag; false at the end of the data.
    bool NextIsEndOfList() const;

    // Tags 2, 3, 4, sign-extended. The 64-bit tag 19 is refused like any other tag.
    std::int32_t ReadInteger();
    // Tag 5 rounded to the nearest single (ties to even; subnormal results included), or tags
    // 2, 3, 4 converted. An extended value beyond the single range becomes ±infinity, as a
    // float setting then clamps to its maximum; a NaN is refused ("Invalid value for
    // property"), since it would slip through every clamp of the settings it lands in.
    float ReadFloat();
    // Tag 9 true, 8 false.
    bool ReadBoolean();
    // Tags 6 and 12 as they are; 18 and 21 narrowed one code unit to one byte, 20 decoded from
    // UTF-8 and narrowed the same way. A code unit above 0xFF has no byte and is refused
    // ("Invalid value for property") rather than silently replaced; so is invalid UTF-8.
    QByteArray ReadString();
    // Tags 18 and 21 as they are, 20 decoded from UTF-8 (invalid UTF-8 refused), 6 and 12
    // widened one byte to one code unit of the same value.
    QString ReadWideString();
    // Tag 7 and a short string.
    QByteArray ReadIdentifier();
    // Tag 10.
    QByteArray ReadBinary();
    void ReadCollectionBegin();
    void ReadListBegin();
    void ReadListEnd();
    // An untagged short string.
    QByteArray ReadShortString();
    // count raw bytes (a signature).
    QByteArray ReadBytes(qsizetype count);

    // Throws TkxStreamError(message) at the given offset (the current position by default).
    [[noreturn]] void Fail(const QString& message, qsizetype offset = -1) const;

private:
    std::uint8_t U8(qsizetype& pos) const;
    std::uint16_t U16(qsizetype& pos) const;
    std::uint32_t U32(qsizetype& pos) const;
    // Checks that count bytes are left at pos, returns their address and moves pos past them.
    const char* Take(qsizetype& pos, std::uint64_t count) const;
    // The payload of tag 18 or 21 (pos after the tag).
    QString Utf16Payload(qsizetype& pos) const;
    // The payload of tag 20 (pos after the tag); start is the tag's offset, for the error.
    QString Utf8Payload(qsizetype& pos, qsizetype start) const;

    QByteArray FData;
    qsizetype FPos = 0;
};

// The bit conversions between single and 80-bit extended precision, done by hand so they do
// not depend on the compiler's long double. Exposed for the tests.
void FloatToExtended(float value, unsigned char out[10]);
// Rounds to nearest, ties to even. Returns false for a NaN (value untouched).
bool ExtendedToFloat(const unsigned char in[10], float& value);
