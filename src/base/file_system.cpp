#include "file_system.h"

#include <cstring>

namespace stampora {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscape(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at p (at most n bytes left), or 0 when it is not one:
// overlong forms, surrogates and values above U+10FFFF count as invalid, as they do for every
// strict decoder.
int ValidSequence(const unsigned char* p, qsizetype n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t value = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        value = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        value = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        value = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = ValidSequence(p + i, n - i);
        if (length == 0) {
            name.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
            continue;
        }
        name.append(QString::fromUtf8(bytes.constData() + i, length));
        i += length;
    }
    return name;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype run = 0; // start of the run of ordinary characters not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A low surrogate right after a high one is half of a real character.
        const bool paired = i > 0 && name[i - 1].isHighSurrogate();
        if (IsEscape(c) && !paired) {
            bytes += QStringView(name).mid(run, i - run).toUtf8();
            bytes += char(c.unicode() - kEscapeBase);
            run = i + 1;
        }
    }
    bytes += QStringView(name).mid(run).toUtf8();
    return bytes;
}

bool HasUndecodableBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsEscape(name[i]) && !(i > 0 && name[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace stampora
