/*
 * Encodes and decodes the tagged value stream: TkxValueWriter turns integers, floats, strings,
 * binaries and list markers into tag-prefixed little-endian bytes on a QIODevice, and
 * TkxValueReader parses the same layout back from a byte array in memory. Floats travel as 80-bit
 * extended values, converted bit by bit by FloatToExtended and ExtendedToFloat. Every writer byte
 * goes through Write, which keeps FWritten as the offset that errors report, and every reader
 * access goes through Take, which checks a count against the bytes left. Reads advance a local
 * position and store it in FPos only at the end, so a throw leaves FPos at the value's first byte.
 */
#include "stream.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>
#include <QStringDecoder>

#include <bit>
#include <cstring>

namespace {

// Context of this file's texts in the translations.
struct StreamText {
    // Gives StreamText::tr the context "Stream", the same context that the translate calls and the
    // kxStreamMessage texts use, so all of this file's messages share one translation context.
    Q_DECLARE_TR_FUNCTIONS(Stream)
};

// Top bit of the extended significand: set on every normal and infinite value that FloatToExtended
// writes.
constexpr std::uint64_t kIntegerBit = 0x8000'0000'0000'0000ull;
constexpr int kExtendedBias = 16383;
constexpr int kSingleBias = 127;

// Checked by CheckLength before any 4-byte length or count is written.
constexpr qint64 kMaxLength = 0xFFFF'FFFF; // what a 4-byte length or count can say

// (QCoreApplication::translate here: the digit separators above confuse lupdate's reading of
// StreamText.)
QString WhatText(const QString& message, qint64 offset)
{
    // Builds what(), for example "Unexpected end of data at byte 17"; the untranslated message and
    // offset are kept separately in the error.
    return QCoreApplication::translate("Stream", "%1 at byte %2")
        .arg(message, QString::number(offset));
}

} // namespace

// A text with no translation comes back as the English source text.
QString kxStreamMessage::Text(const char* message)
{
    return QCoreApplication::translate("Stream", message);
}

TkxStreamError::TkxStreamError(const QString& message, qint64 offset)
    : std::runtime_error(WhatText(message, offset).toStdString())
    , FMessage(message)
    , FOffset(offset)
{
}

// ---------------------------------------------------------------------------------------------
// Single <-> extended. The extended value is significand x 2^(exponent - 16383 - 63) with an
// explicit integer bit, so every single has an exact image; the way back has to round.

void FloatToExtended(float value, unsigned char out[10])
{
    // Splits the single into sign, 8-bit exponent and 23-bit fraction; the sign goes to the top
    // bit of the 16-bit exponent word, so -0 keeps its sign.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint16_t sign = (bits >> 31) ? 0x8000 : 0;
    const int exponent = int((bits >> 23) & 0xFF);
    const std::uint64_t fraction = bits & 0x7F'FFFF;

    // Zero stays all zero (apart from the sign): neither branch below runs when exponent and
    // fraction are both 0.
    std::uint64_t significand = 0;
    int biased = 0;
    if (exponent == 0xFF) {
        // Infinity has a bare integer bit; a NaN keeps its payload, whose top bit (the quiet
        // bit) lands on the extended format's quiet bit.
        significand = kIntegerBit | (fraction << 40);
        // All-ones exponent of the extended format, for both infinity and NaN.
        biased = 0x7FFF;
    } else if (exponent != 0) {
        // The 23 fraction bits go just under the integer bit (bits 62..40); example 1.0f: exponent
        // 127 gives biased 16383 (0x3FFF) and significand 0x8000000000000000.
        significand = kIntegerBit | (fraction << 40);
        biased = exponent - kSingleBias + kExtendedBias;
    } else if (fraction != 0) {
        // A subnormal single is an ordinary normal number in the wider exponent range: shift
        // its leading one up to the integer bit.
        const std::uint64_t aligned = fraction << 40;
        // Example, the smallest subnormal (fraction 1): aligned is 1 << 40, shift is 23, the
        // significand becomes 1 << 63 and biased 1 - 127 - 23 + 16383 = 16234, which is 2^-149
        // exactly.
        const int shift = std::countl_zero(aligned);
        significand = aligned << shift;
        biased = 1 - kSingleBias - shift + kExtendedBias;
    }
    // Significand in bytes 0..7 lowest first, then the sign and exponent word in bytes 8..9, also
    // lowest first.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(significand >> (8 * i));
    const std::uint16_t word = static_cast<std::uint16_t>(sign | biased);
    out[8] = static_cast<unsigned char>(word & 0xFF);
    out[9] = static_cast<unsigned char>(word >> 8);
}

bool ExtendedToFloat(const unsigned char in[10], float& value)
{
    std::uint64_t significand = 0;
    // Reassembles the little-endian significand, reading from the top byte down.
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | in[i];
    const unsigned word = in[8] | (unsigned(in[9]) << 8);
    const std::uint32_t sign = (word & 0x8000) ? 0x8000'0000u : 0;
    const int exponent = int(word & 0x7FFF);

    // A zero significand under any exponent other than 0x7FFF falls through both branches and
    // gives a signed zero.
    std::uint32_t bits = sign;
    if (exponent == 0x7FFF) {
        // Whatever the integer bit says, a zero fraction is infinity and anything else a NaN.
        if ((significand & ~kIntegerBit) != 0)
            return false;
        // Exponent field all ones and fraction zero: infinity with the input's sign.
        bits |= 0x7F80'0000u;
    } else if (significand != 0) {
        // Value = significand x 2^(e - 63); the smallest exponent field counts as 1 (the
        // extended format's denormals). Normalising here also takes unnormals (integer bit
        // clear under a non-zero exponent) at their face value.
        int e = (exponent == 0 ? 1 : exponent) - kExtendedBias;
        // After this shift the top bit is set, so the value is 1.f × 2^e and e alone decides
        // normal, subnormal or overflow.
        const int leading = std::countl_zero(significand);
        significand <<= leading;
        e -= leading;
        // Too large for a single even before rounding: the result is signed infinity.
        if (e > kSingleBias) {
            bits |= 0x7F80'0000u;
        } else {
            // Keep 24 bits for a normal result; below the normal range the exponent field
            // stays 0 and each step down costs one more bit.
            int biased = e + kSingleBias;
            // 40 = 64 - 24, the bits dropped when 24 are kept; example 1.0: e = 0, biased 127,
            // kept = 1 << 23 with nothing dropped.
            int shift = 40;
            if (biased <= 0) {
                // Example e = -149: biased is -22, shift becomes 63 and kept is the single top
                // bit, giving the smallest subnormal.
                shift += 1 - biased;
                biased = 0;
            }
            std::uint64_t kept = 0;
            if (shift < 64) {
                kept = significand >> shift;
                const std::uint64_t rest = significand & ((std::uint64_t(1) << shift) - 1);
                const std::uint64_t half = std::uint64_t(1) << (shift - 1);
                // Round to nearest, ties to even: rounds up above half, and at exactly half only
                // when kept is odd.
                if (rest > half || (rest == half && (kept & 1)))
                    ++kept;
            } else if (shift == 64 && significand > kIntegerBit) {
                // At shift 64 the value lies between half of the smallest subnormal and that
                // subnormal; a shift above 64 leaves kept at 0 and the result a signed zero.
                kept = 1; // above half of the smallest subnormal; exactly half ties to 0
            }
            // A normal result carries its integer bit in kept, hence biased - 1; a rounding
            // carry moves into the exponent field by itself (up to infinity, as it should).
            const std::uint32_t field = biased > 0 ? std::uint32_t(biased - 1) : 0;
            // Example carry: an all-ones significand at e = 0 rounds kept to 1 << 24, and (126 <<
            // 23) + (1 << 24) is 128 << 23, exactly 2.0; a subnormal that rounds up to 1 << 23
            // becomes the smallest normal the same way.
            bits |= (field << 23) + std::uint32_t(kept);
        }
    }
    value = std::bit_cast<float>(bits);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writer

TkxValueWriter::TkxValueWriter(QIODevice& device)
    : FDevice(device)
{
}

// FWritten advances only when the device takes every byte; on a short write the error offset is
// FWritten plus whatever part did go out.
void TkxValueWriter::Write(const void* data, qint64 count)
{
    // An empty payload writes nothing, so empty strings and binaries cost only their heads.
    if (count == 0)
        return;
    const qint64 written = FDevice.write(static_cast<const char*>(data), count);
    if (written != count) {
        throw TkxStreamError(
            StreamText::tr("Cannot write the stream: %1").arg(FDevice.errorString()),
            FWritten + (written > 0 ? written : 0));
    }
    FWritten += count;
}

void TkxValueWriter::CheckLength(qint64 length) const
{
    // A cut length field would make the rest of the file unreadable; refuse before writing.
    if (length > kMaxLength)
        throw TkxStreamError(StreamText::tr("Value too long"), FWritten);
}

// Every tag is a single byte.
void TkxValueWriter::WriteTag(TkxValueTag tag)
{
    const auto byte = static_cast<std::uint8_t>(tag);
    Write(&byte, 1);
}

void TkxValueWriter::WriteInteger(std::int32_t value)
{
    unsigned char bytes[5];
    int size;
    // The smallest of 1, 2 or 4 payload bytes; examples: 100 is 02 64, 300 is 03 2C 01, -1 is 02
    // FF.
    if (value >= -128 && value <= 127) {
        bytes[0] = std::uint8_t(TkxValueTag::Int8);
        size = 1;
    } else if (value >= -32768 && value <= 32767) {
        bytes[0] = std::uint8_t(TkxValueTag::Int16);
        size = 2;
    } else {
        bytes[0] = std::uint8_t(TkxValueTag::Int32);
        size = 4;
    }
    // Going through unsigned makes the byte shifts well defined for negative values; the low bytes
    // are the two's complement form.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < size; ++i)
        bytes[1 + i] = static_cast<unsigned char>(u >> (8 * i));
    Write(bytes, 1 + size);
}

void TkxValueWriter::WriteFloat(float value)
{
    // The tag plus the 10 extended bytes, written in a single call.
    unsigned char bytes[11];
    bytes[0] = std::uint8_t(TkxValueTag::Extended);
    FloatToExtended(value, bytes + 1);
    Write(bytes, sizeof bytes);
}

void TkxValueWriter::WriteBoolean(bool value)
{
    WriteTag(value ? TkxValueTag::True : TkxValueTag::False);
}

void TkxValueWriter::WriteString(const QByteArray& value)
{
    // Example: 255 bytes get tag 6 and length byte FF; 256 bytes get tag 12 and length 00 01 00
    // 00.
    if (value.size() < 256) {
        const unsigned char head[2] = {std::uint8_t(TkxValueTag::String),
                                       static_cast<unsigned char>(value.size())};
        Write(head, 2);
    } else {
        CheckLength(value.size());
        const auto size = static_cast<std::uint32_t>(value.size());
        const unsigned char head[5] = {
            std::uint8_t(TkxValueTag::LongString), static_cast<unsigned char>(size),
            static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size >> 16),
            static_cast<unsigned char>(size >> 24)};
        Write(head, 5);
    }
    Write(value.constData(), value.size());
}

void TkxValueWriter::WriteWideString(const QString& value)
{
    // The count is in UTF-16 code units, so a character outside the BMP counts as two.
    CheckLength(value.size());
    const auto count = static_cast<std::uint32_t>(value.size());
    // 5 head bytes (tag and count) plus 2 per code unit, built in one buffer and written with a
    // single Write.
    QByteArray bytes(5 + 2 * value.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    out[0] = std::uint8_t(TkxValueTag::WideString);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<unsigned char>(count >> (8 * i));
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        out[5 + 2 * i] = static_cast<unsigned char>(unit & 0xFF);
        out[6 + 2 * i] = static_cast<unsigned char>(unit >> 8);
    }
    Write(bytes.constData(), bytes.size());
}

void TkxValueWriter::WriteIdentifier(const QByteArray& value)
{
    // Checked before the tag, so an identifier that is too long writes nothing at all.
    if (value.size() > 255)
        throw TkxStreamError(StreamText::tr("Identifier too long"), FWritten);
    WriteTag(TkxValueTag::Identifier);
    WriteShortString(value);
}

void TkxValueWriter::WriteBinary(const QByteArray& value)
{
    CheckLength(value.size());
    const auto size = static_cast<std::uint32_t>(value.size());
    const unsigned char head[5] = {
        std::uint8_t(TkxValueTag::Binary), static_cast<unsigned char>(size),
        static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size >> 16),
        static_cast<unsigned char>(size >> 24)};
    Write(head, 5);
    Write(value.constData(), value.size());
}

void TkxValueWriter::WriteCollectionBegin()
{
    WriteTag(TkxValueTag::Collection);
}

void TkxValueWriter::WriteListBegin()
{
    WriteTag(TkxValueTag::ListBegin);
}

void TkxValueWriter::WriteListEnd()
{
    WriteTag(TkxValueTag::EndOfList);
}

void TkxValueWriter::WriteShortString(const QByteArray& value)
{
    if (value.size() > 255)
        throw TkxStreamError(StreamText::tr("Short string too long"), FWritten);
    const auto size = static_cast<unsigned char>(value.size());
    Write(&size, 1);
    Write(value.constData(), value.size());
}

// No length and no tag: the reader must know the count (ReadBytes).
void TkxValueWriter::WriteBytes(const QByteArray& value)
{
    Write(value.constData(), value.size());
}

void TkxValueWriter::Flush()
{
    // Any device that is not a QFileDevice has nothing to push, and Flush then does nothing.
    if (auto* file = qobject_cast<QFileDevice*>(&FDevice); file && !file->flush()) {
        throw TkxStreamError(StreamText::tr("Cannot write the stream: %1").arg(file->errorString()),
                             FWritten);
    }
}

// ---------------------------------------------------------------------------------------------
// Reader. Each read works on a local position and stores it only when the whole value has been
// read, so that a failed read leaves the reader where the value starts.

TkxValueReader::TkxValueReader(QByteArray data)
    : FData(std::move(data))
{
}

void TkxValueReader::Fail(const QString& message, qsizetype offset) const
{
    // A negative offset stands for the current position.
    throw TkxStreamError(message, offset < 0 ? FPos : offset);
}

const char* TkxValueReader::Take(qsizetype& pos, std::uint64_t count) const
{
    // Compare with what is left before touching anything: a length field is only a claim.
    if (count > std::uint64_t(FData.size() - pos))
        Fail(kxStreamMessage::Text(kxStreamMessage::EndOfData), pos);
    const char* p = FData.constData() + pos;
    pos += qsizetype(count);
    return p;
}

std::uint8_t TkxValueReader::U8(qsizetype& pos) const
{
    return static_cast<std::uint8_t>(*Take(pos, 1));
}

std::uint16_t TkxValueReader::U16(qsizetype& pos) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(Take(pos, 2));
    // Little-endian: the first byte is the low one.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t TkxValueReader::U32(qsizetype& pos) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(Take(pos, 4));
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

TkxValueTag TkxValueReader::PeekTag() const
{
    // Works on a copy, so peeking never moves the reader; throws EndOfData at the end.
    qsizetype pos = FPos;
    return static_cast<TkxValueTag>(U8(pos));
}

bool TkxValueReader::NextIsEndOfList() const
{
    // The raw byte is compared with 0, the value of TkxValueTag::EndOfList; the AtEnd check comes
    // first so no byte past the data is read.
    return !AtEnd() && FData[FPos] == 0;
}

std::int32_t TkxValueReader::ReadInteger()
{
    qsizetype pos = FPos;
    std::int32_t value = 0;
    switch (static_cast<TkxValueTag>(U8(pos))) {
    case TkxValueTag::Int8:
        // The casts sign-extend: byte FF gives -1, and 16-bit FF FF gives -1 as well.
        value = static_cast<std::int8_t>(U8(pos));
        break;
    case TkxValueTag::Int16:
        value = static_cast<std::int16_t>(U16(pos));
        break;
    case TkxValueTag::Int32:
        value = static_cast<std::int32_t>(U32(pos));
        break;
    default:
        // Fail never returns, so value is not returned for an unknown tag; FPos is still at the
        // tag.
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    }
    FPos = pos;
    return value;
}

float TkxValueReader::ReadFloat()
{
    qsizetype pos = FPos;
    float value = 0;
    switch (static_cast<TkxValueTag>(U8(pos))) {
    case TkxValueTag::Extended:
        // Take checks the 10 bytes before the conversion reads them; a NaN fails at the tag's
        // offset.
        if (!ExtendedToFloat(reinterpret_cast<const unsigned char*>(Take(pos, 10)), value))
            Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
        break;
    case TkxValueTag::Int8:
    case TkxValueTag::Int16:
    case TkxValueTag::Int32:
        // ReadInteger reads again from FPos, tag included, and stores its own position, so this
        // returns at once instead of setting FPos to pos, which is only past the tag.
        value = static_cast<float>(ReadInteger());
        return value;
    default:
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    }
    FPos = pos;
    return value;
}

bool TkxValueReader::ReadBoolean()
{
    // The tag is the whole value, hence the single step.
    switch (PeekTag()) {
    case TkxValueTag::True:
        ++FPos;
        return true;
    case TkxValueTag::False:
        ++FPos;
        return false;
    default:
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    }
}

QString TkxValueReader::Utf16Payload(qsizetype& pos) const
{
    const std::uint32_t count = U32(pos);
    // The byte count 2 × count is checked in 64 bits before the QString is allocated; code units
    // are copied unchecked, lone surrogates included.
    const auto* p = reinterpret_cast<const unsigned char*>(Take(pos, 2 * std::uint64_t(count)));
    QString text(qsizetype(count), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return text;
}

QString TkxValueReader::Utf8Payload(qsizetype& pos, qsizetype start) const
{
    const std::uint32_t count = U32(pos);
    // The count is in bytes here, unlike the UTF-16 payloads.
    const char* p = Take(pos, count);
    // Stateless, so that a sequence cut off at the end counts as invalid; a byte order mark is
    // text like any other.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(p, qsizetype(count)));
    if (decoder.hasError())
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), start);
    return text;
}

QByteArray TkxValueReader::ReadString()
{
    const qsizetype start = FPos;
    qsizetype pos = FPos;
    QByteArray bytes;
    QString wide;
    switch (static_cast<TkxValueTag>(U8(pos))) {
    // Byte strings are returned as stored and store their position at once, skipping the narrowing
    // below.
    case TkxValueTag::String: {
        const std::uint8_t count = U8(pos);
        bytes = QByteArray(Take(pos, count), count);
        FPos = pos;
        return bytes;
    }
    case TkxValueTag::LongString: {
        const std::uint32_t count = U32(pos);
        bytes = QByteArray(Take(pos, count), qsizetype(count));
        FPos = pos;
        return bytes;
    }
    case TkxValueTag::WideString:
    case TkxValueTag::Utf16Text:
        wide = Utf16Payload(pos);
        break;
    case TkxValueTag::Utf8Text:
        wide = Utf8Payload(pos, start);
        break;
    default:
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    }
    // Latin-1 narrowing: U+00E9 becomes byte 0xE9, while U+20AC has no byte and fails at the tag's
    // offset with FPos unchanged.
    bytes.resize(wide.size());
    for (qsizetype i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i].unicode();
        if (unit > 0xFF)
            Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), start);
        bytes[i] = static_cast<char>(unit);
    }
    FPos = pos;
    return bytes;
}

QString TkxValueReader::ReadWideString()
{
    const qsizetype start = FPos;
    qsizetype pos = FPos;
    QString text;
    switch (static_cast<TkxValueTag>(U8(pos))) {
    case TkxValueTag::WideString:
    case TkxValueTag::Utf16Text:
        text = Utf16Payload(pos);
        break;
    case TkxValueTag::Utf8Text:
        text = Utf8Payload(pos, start);
        break;
    case TkxValueTag::String:
    case TkxValueTag::LongString:
        // ReadString reads again from FPos and stores its own position, hence the early return;
        // fromLatin1 widens each byte to the code unit of the same value.
        text = QString::fromLatin1(ReadString());
        return text;
    default:
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    }
    FPos = pos;
    return text;
}

QByteArray TkxValueReader::ReadShortString()
{
    qsizetype pos = FPos;
    // No tag: the first byte is the length, and 0 gives an empty array.
    const std::uint8_t count = U8(pos);
    QByteArray bytes(Take(pos, count), count);
    FPos = pos;
    return bytes;
}

QByteArray TkxValueReader::ReadIdentifier()
{
    if (PeekTag() != TkxValueTag::Identifier)
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    // The tag was checked by PeekTag, so the length byte follows directly after it.
    qsizetype pos = FPos + 1;
    const std::uint8_t count = U8(pos);
    QByteArray bytes(Take(pos, count), count);
    FPos = pos;
    return bytes;
}

QByteArray TkxValueReader::ReadBinary()
{
    if (PeekTag() != TkxValueTag::Binary)
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    qsizetype pos = FPos + 1;
    // Take checks the 4-byte claim against the bytes left before the array is built.
    const std::uint32_t count = U32(pos);
    QByteArray bytes(Take(pos, count), qsizetype(count));
    FPos = pos;
    return bytes;
}

void TkxValueReader::ReadCollectionBegin()
{
    // These markers are a single tag byte each, with no payload.
    if (PeekTag() != TkxValueTag::Collection)
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    ++FPos;
}

void TkxValueReader::ReadListBegin()
{
    if (PeekTag() != TkxValueTag::ListBegin)
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    ++FPos;
}

void TkxValueReader::ReadListEnd()
{
    if (PeekTag() != TkxValueTag::EndOfList)
        Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue));
    ++FPos;
}

QByteArray TkxValueReader::ReadBytes(qsizetype count)
{
    qsizetype pos = FPos;
    // A negative count is taken as 0 and yields an empty array without moving.
    QByteArray bytes(Take(pos, std::uint64_t(count < 0 ? 0 : count)), count < 0 ? 0 : count);
    FPos = pos;
    return bytes;
}
