#include "file_system.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace stampora {
namespace {

// Context of this file's texts in the translations.
struct FileSystemText {
    Q_DECLARE_TR_FUNCTIONS(FileSystem)
};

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

QString PrintableText(const QString& text, bool keepLineBreaks)
{
    const auto bidi = [](char16_t c) {
        return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069);
    };
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool paired = i > 0 && text[i - 1].isHighSurrogate();
        if (IsEscape(text[i]) && !paired)
            shown += QStringLiteral("\\x%1").arg(unsigned(c - kEscapeBase), 2, 16, QChar(u'0'));
        else if (c == u'\n' && keepLineBreaks)
            shown += text[i];
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            shown += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QChar(u'0'));
        else if (bidi(c))
            shown += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QChar(u'0'));
        else
            shown += text[i];
    }
    return shown;
}

QString SystemReason(int code)
{
    char buffer[256];
    // The GNU strerror_r, which returns its text (not always in buffer) and, unlike strerror,
    // may be called from several threads at once.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString NotRegularReason(unsigned mode)
{
    const QString what = S_ISDIR(mode)                    ? FileSystemText::tr("a folder")
                         : S_ISFIFO(mode)                 ? FileSystemText::tr("a FIFO")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? FileSystemText::tr("a device")
                         : S_ISSOCK(mode)                 ? FileSystemText::tr("a socket")
                                                          : FileSystemText::tr("a special file");
    return FileSystemText::tr("not a regular file (%1)").arg(what);
}

TkxResult<RegularFile> OpenRegularFile(const QString& path, const QString& systemWording)
{
    const auto refuse = [&](int code) {
        return TkxResult<RegularFile>::Failed(systemWording.arg(SystemReason(code)));
    };
    const QByteArray bytes = EncodeFileName(path);
    struct stat info {};
    // Looked at before opening: opening a device can have effects of its own, and a FIFO would
    // wait for a writer.
    if (::stat(bytes.constData(), &info) != 0)
        return refuse(errno);
    if (!S_ISREG(info.st_mode))
        return TkxResult<RegularFile>::Failed(NotRegularReason(info.st_mode));
    // Without blocking, and looked at again through the descriptor: the name may have been
    // given to a FIFO since.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int code = errno;
        ::close(fd);
        return S_ISREG(info.st_mode)
                   ? refuse(code)
                   : TkxResult<RegularFile>::Failed(NotRegularReason(info.st_mode));
    }
    // Regular files ignore the flag; cleared so that the descriptor behaves as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return RegularFile{fd, qint64(info.st_size)};
}

TkxResult<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const TkxResult<RegularFile> opened = OpenRegularFile(path);
    if (!opened)
        return opened.Status();
    const int fd = opened.Value().Fd;
    const qint64 size = opened.Value().Size;
    const auto tooLarge = [&] {
        ::close(fd);
        return TkxResult<QByteArray>::Failed(
            FileSystemText::tr("the file is larger than %1 MB").arg(maxBytes >> 20));
    };
    if (size > maxBytes)
        return tooLarge();
    // Read to the end rather than to the size: the file may change while it is read, but never
    // past the limit. Straight into the result, so that a large file is held once.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(size, 4096), maxBytes) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge();
            bytes.resize(qsizetype(std::min<qint64>(qint64(filled) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            return TkxResult<QByteArray>::Failed(SystemReason(code));
        }
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    if (filled > maxBytes)
        return tooLarge();
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

QDateTime FileModified(const QString& path)
{
    struct stat info;
    if (::stat(EncodeFileName(path).constData(), &info) != 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                          info.st_mtim.tv_nsec / 1000000);
}

TkxStatus MakeFolders(const QString& folder)
{
    const QByteArray path = EncodeFileName(folder);
    // Every prefix that ends before a "/", then the whole path.
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        const QByteArray part = path.left(end);
        if (part.endsWith('/'))
            continue;
        if (::mkdir(part.constData(), 0777) == 0 || errno == EEXIST) {
            struct stat info;
            if (::stat(part.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            return TkxStatus::Failed(SystemReason(ENOTDIR));
        }
        return TkxStatus::Failed(SystemReason(errno));
    }
    return TkxStatus::Done();
}

} // namespace stampora
