/*
 * Helpers shared by the tests. They locate fixtures and their ground truth, make temporary folders
 * and build PNG, JPEG segment, IPTC and XMP bytes by hand. They also read and write files, wait on
 * the event loop and read translation catalogues. RunExifTool spawns exiftool for ExifToolBlock
 * and ExifToolTags, and RunBounded forks a child under an address-space limit and an alarm; both
 * drain a pipe with ReadToEndAndClose before reaping the child. DoctoredBoxSizes derives damaged
 * variants of a HEIF file by rewriting box sizes.
 */
#include "test_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

::testing::AssertionResult Succeeded(const TkxStatus& status)
{
    if (status)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.Reason().toStdString();
}

QString TestData(const QString& name)
{
    return QDir(QStringLiteral(STAMPORA_TEST_DATA)).filePath(name);
}

QMap<QString, QString> GroundTruth(const QString& file)
{
    // The table is built on the first call and shared by later calls. The first line names the
    // columns, and each later line becomes a row keyed by its file column. Cells past the header
    // are dropped, and a later row for the same file replaces an earlier one.
    static const QHash<QString, QMap<QString, QString>> table = [] {
        QHash<QString, QMap<QString, QString>> rows;
        QFile f(TestData(QStringLiteral("ground_truth.tsv")));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("ground_truth.tsv is missing");
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const QStringList header = lines.value(0).split(u'\t');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList cells = lines[i].split(u'\t');
            QMap<QString, QString> row;
            for (qsizetype c = 0; c < header.size() && c < cells.size(); ++c)
                row.insert(header[c], cells[c]);
            rows.insert(row.value(QStringLiteral("file")), row);
        }
        return rows;
    }();
    const auto it = table.find(file);
    // A file missing from the table throws instead of giving an empty row, so a test cannot
    // quietly compare against nothing.
    if (it == table.end())
        throw std::runtime_error("no ground truth for " + file.toStdString());
    return *it;
}

TempFolder::TempFolder()
{
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::Path(const QString& name) const
{
    return FDir.filePath(name);
}

QString TempFolder::CopyFixture(const QString& fixture, const QString& name) const
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(TestData(fixture), path)) << name.toStdString();
    // Owner read and write are set on the copy so that a test can change or remove it, whatever
    // the fixture's own permissions.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

namespace {

// Everything a child writes into the pipe it was given, until it closes its end.
QByteArray ReadToEndAndClose(int fd)
{
    QByteArray output;
    char buffer[65536];
    for (;;) {
        // A read interrupted by a signal is retried; end of file or any other error ends the loop,
        // keeping what arrived so far.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return output;
}

} // namespace

namespace {

// What exiftool writes for the file with these options (its messages too, when withMessages);
// nothing, and a failure of the test that asks, when it cannot be run or fails.
std::optional<QByteArray> RunExifTool(const std::vector<const char*>& options, const QString& path,
                                      bool withMessages)
{
    // posix_spawn, not QProcess: Qt starts a child in the parent's memory (a vfork), and the
    // thread sanitizer's bookkeeping of the parent's thread, which that child shares, is left
    // in a state that hides the thread's later locking, so that a run after this reads as racy.
    int fds[2];
    // The pipe is close-on-exec, so the child keeps only the copies made by the dup2 actions. Its
    // stdout, and its stderr when withMessages is set, go to the write end; otherwise stderr goes
    // to /dev/null.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe for exiftool";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withMessages)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray file = QFile::encodeName(path);
    std::vector<const char*> argv{"exiftool"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(file.constData());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "exiftool", &actions, nullptr,
                                       const_cast<char* const*>(argv.data()), environ);
    // The parent's write end is closed before reading, because while this process holds it open
    // the read would never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    const QByteArray output = ReadToEndAndClose(fds[0]);
    // status stays -1 unless the spawn worked; a failed spawn is caught by spawned != 0 before
    // status is examined.
    int status = -1;
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "exiftool cannot read " << path.toStdString()
                      << " (scripts/install-deps.sh installs it): " << output.toStdString();
        return std::nullopt;
    }
    return output;
}

} // namespace

QByteArray ExifToolBlock(const QString& path, const char* block)
{
    // For example, block "XMP" gives the options -b -XMP, which ask for the raw block bytes. A
    // failure, already added to the test, gives empty bytes.
    const std::string option = std::string("-") + block;
    return RunExifTool({"-b", option.c_str()}, path, false).value_or(QByteArray());
}

QMultiMap<QString, QString> ExifToolTags(const QString& path)
{
    const std::optional<QByteArray> read =
        RunExifTool({"-a", "-G1", "-s", "-n", "-validate", "-warning", "-all"}, path, true);
    if (!read)
        return {};
    const QByteArray& output = *read;
    // "[IFD0]          Make                            : SONY"
    static const QRegularExpression line(QStringLiteral("^\\[([^\\]]+)\\]\\s+(\\S+)\\s*: ?(.*)$"));
    QMultiMap<QString, QString> tags;
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        // Each matching line gives a key made of group, colon and name, such as IFD0:Make. The
        // multimap keeps tags that repeat, and lines that do not match are skipped.
        if (match.hasMatch())
            tags.insert(match.captured(1) + u':' + match.captured(2), match.captured(3));
    }
    return tags;
}

quint32 PngCrc(const QByteArray& typeAndData)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : typeAndData) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // The length field counts the data alone, while the CRC covers the four type bytes and the
    // data. type must point at four characters.
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body + be32(PngCrc(body));
}

QByteArray MakePng(quint32 width, quint32 height, int bitDepth, int colourType,
                   const QList<QByteArray>& rows, const QByteArray& chunks)
{
    QByteArray header;
    // IHDR holds width and height as big-endian 32-bit numbers, then the bit depth, the colour
    // type and three zero bytes: 13 bytes in all.
    for (quint32 v : {width, height})
        header += QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0'); // deflate, adaptive filters, no interlace
    QByteArray raw;
    // Each row gets a leading filter byte. Nothing here checks that the rows hold exactly the
    // bytes that the width, depth and colour type call for.
    for (const QByteArray& row : rows)
        raw += '\0' + row; // filter type None
    // qCompress puts the length before a zlib stream; the chunk holds the stream alone.
    const QByteArray idat = qCompress(raw).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + chunks +
           PngChunk("IDAT", idat) + PngChunk("IEND", {});
}

QByteArray EncodedImage(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

QByteArray SolidPicture(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodedImage(image, format);
}

QByteArray MarkerSegment(int marker, const QByteArray& payload)
{
    // The length counts its own two bytes, so a five-byte payload is written as 00 07. The payload
    // must stay at most 65533 bytes for the length to fit.
    const qsizetype length = payload.size() + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    return segment + payload;
}

QByteArray WithSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<unsigned char>(jpeg.at(i));
    };
    qsizetype at = 2;
    // New segments go right after the start marker, or after an APP0 segment that directly follows
    // it. With an APP0 length of 16, at becomes 2 + 2 + 16 = 20.
    if (jpeg.size() > 6 && byte(2) == 0xFF && byte(3) == 0xE0)
        at += 2 + ((byte(4) << 8) | byte(5));
    return jpeg.left(at) + segments + jpeg.mid(at);
}

QByteArray WithXmpSegment(const QByteArray& jpeg, const QByteArray& packet)
{
    // The 29 bytes are the XMP namespace text plus its terminating zero, which together mark an
    // APP1 payload as XMP.
    return WithSegments(
        jpeg, MarkerSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet));
}

QByteArray IptcDataset(int record, int dataset, const QByteArray& value)
{
    QByteArray bytes;
    // The size is written in two big-endian bytes after the tag, record and dataset bytes, so a
    // 300-byte value is written as 01 2C.
    bytes.append(char(0x1C)).append(char(record)).append(char(dataset));
    bytes.append(char(value.size() >> 8)).append(char(value.size() & 0xFF));
    return bytes + value;
}

QByteArray PhotoshopIptcSegment(const QByteArray& iptc)
{
    // The payload is the identifier with its zero, then one 8BIM resource with ID 0x0404: an empty
    // name padded to two bytes, a 32-bit big-endian size, and the data padded to an even length.
    // For example, 5 bytes of IPTC get one zero after them.
    QByteArray payload("Photoshop 3.0");
    payload.append('\0');
    payload.append("8BIM").append(char(0x04)).append(char(0x04));
    payload.append(2, '\0'); // empty resource name, padded to even
    const qsizetype n = iptc.size();
    payload.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    payload.append(iptc);
    if (n % 2 != 0)
        payload.append('\0');
    return MarkerSegment(0xED, payload);
}

QByteArray EditorXmpPacket()
{
    // A fixed XMP packet with orientation, pixel sizes, a GPS position, a rating, a creator,
    // keywords, rights and a thumbnail entry.
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    tiff:Orientation="6" tiff:ImageWidth="4000" tiff:ImageLength="3000"
    exif:PixelXDimension="4000" exif:PixelYDimension="3000"
    exif:GPSLatitude="51,46.7169N" exif:GPSLongitude="8,21.9383E" exif:GPSAltitude="933/10"
    xmp:Rating="4">
   <dc:creator><rdf:Seq><rdf:li>Mara Quill</rdf:li></rdf:Seq></dc:creator>
   <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>dawn</rdf:li></rdf:Bag></dc:subject>
   <dc:rights><rdf:Alt><rdf:li xml:lang="x-default">(c) Mara Quill</rdf:li></rdf:Alt></dc:rights>
   <xmp:Thumbnails>
    <rdf:Alt>
     <rdf:li rdf:parseType="Resource">
      <xmpGImg:format>JPEG</xmpGImg:format>
      <xmpGImg:width>256</xmpGImg:width>
      <xmpGImg:height>192</xmpGImg:height>
      <xmpGImg:image>/9j/4AAQSkZJRgABAgEASABIAAD/</xmpGImg:image>
     </rdf:li>
    </rdf:Alt>
   </xmp:Thumbnails>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so a condition that is already true returns at
    // once even with a timeout of 0. Each pass handles events for up to 20 ms and then sleeps 1
    // ms, so posts queued to this thread can arrive.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// A context name applies to every message after it until the next name. A message is recorded when
// its translation element is read, together with that element's type attribute; a message with no
// translation element is never recorded.
std::vector<CatalogueMessage> ReadCatalogue(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<CatalogueMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    CatalogueMessage current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = CatalogueMessage{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            current.Source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            current.Type = xml.attributes().value(QLatin1String("type")).toString();
            current.Translation = xml.readElementText();
            messages.push_back(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

BoundedRun RunBounded(const std::function<QByteArray()>& body, qint64 extraBytes, int guardSeconds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)extraBytes;
    (void)guardSeconds;
    // Under the address or thread sanitizer, the body runs in this process without any bound and
    // is always reported as done.
    return {true, body()};
#else
    // The address space in use now, from the kernel's own count (pages).
    qint64 pages = 0;
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').value(0).toLongLong();
    }
    if (pages <= 0)
        return {false, "cannot read /proc/self/statm"};
    // The child starts as large as the parent, so its limit is this process's present size plus
    // extraBytes. For example, 50000 pages of 4096 bytes plus 64 MiB gives 204800000 + 67108864 =
    // 271908864 bytes.
    const rlim_t limit = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + extraBytes);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {false, "cannot make a pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, "cannot fork"};
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The child sets both the soft and hard address-space limits, and the alarm ends a body
        // that runs past guardSeconds with SIGALRM.
        rlimit bound{};
        bound.rlim_cur = bound.rlim_max = limit;
        ::setrlimit(RLIMIT_AS, &bound);
        ::alarm(unsigned(guardSeconds));
        int status = 0;
        try {
            const QByteArray out = body();
            // A pipe write may take only part of the output, so writing loops. The parent reads at
            // the same time, so a large output does not block.
            for (qsizetype done = 0; done < out.size();) {
                const ssize_t n =
                    ::write(fds[1], out.constData() + done, size_t(out.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
        } catch (const std::bad_alloc&) {
            // The exit code carries the outcome: 0 for done, 2 for bad_alloc, 3 for any other
            // exception.
            status = 2;
        } catch (...) {
            status = 3;
        }
        // No exit handlers: they belong to the parent's objects.
        ::_exit(status);
    }
    ::close(fds[1]);
    const QByteArray output = ReadToEndAndClose(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {true, output};
    // A signal is reported as the guard's alarm when it is SIGALRM and by number otherwise. A
    // non-zero exit is reported as bad_alloc for 2 and by its code for anything else.
    if (WIFSIGNALED(status))
        return {false, WTERMSIG(status) == SIGALRM
                           ? QByteArray("still running after the guard's time")
                           : "killed by signal " + QByteArray::number(WTERMSIG(status))};
    return {false, WEXITSTATUS(status) == 2
                       ? QByteArray("out of memory (bad_alloc)")
                       : "exited with " + QByteArray::number(WEXITSTATUS(status))};
#endif
}

namespace {

quint32 Be32At(const QByteArray& bytes, qsizetype at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    // The four bytes from at are read big-endian, so 00 00 01 20 gives 288; at + 4 must lie inside
    // bytes.
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

QByteArray WithBe32(QByteArray bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
    return bytes;
}

} // namespace

std::vector<DoctoredFile> DoctoredBoxSizes(const QByteArray& file)
{
    // The top-level boxes of a file we made ourselves, whose sizes are to be trusted.
    QMap<QByteArray, qsizetype> at;
    for (qsizetype pos = 0; pos + 8 <= file.size();) {
        // Each box starts with a 32-bit size and a four-byte type. The walk notes where each type
        // was seen, with a later box of the same type overwriting an earlier one. It stops at any
        // size below 8, which includes 0 and 1.
        const quint32 size = Be32At(file, pos);
        at.insert(file.mid(pos + 4, 4), pos);
        if (size < 8)
            break;
        pos += size;
    }
    if (!at.contains("ftyp") || !at.contains("meta") || !at.contains("mdat") || at["ftyp"] != 0 ||
        !(at["meta"] < at["mdat"]))
        throw std::runtime_error("not a HEIF file with ftyp, meta and mdat in that order");
    const qsizetype meta = at["meta"], mdat = at["mdat"];
    // A 64-bit size follows the type when the 32-bit size is 1.
    const QByteArray oneAndLarge = WithBe32(file, meta, 1);
    // A size of 1 means the real size is the 64-bit number after the type. Eight 0xFF bytes are
    // inserted there, so meta claims 2^64 − 1 bytes while the file grows by eight.
    const QByteArray largeSize =
        oneAndLarge.left(meta + 8) + QByteArray(8, char(0xFF)) + oneAndLarge.mid(meta + 8);
    // Each variant changes one size field or cuts the file. The cut ends halfway between the start
    // of meta and the start of mdat, and only the last row carries a third value, true.
    return {
        {"first box claims 4 GB", WithBe32(file, 0, 0xFFFFFFFF)},
        {"first box claims 256 MB", WithBe32(file, 0, 0x10000000)},
        {"first box claims 0 (up to the end)", WithBe32(file, 0, 0)},
        {"first box smaller than its header", WithBe32(file, 0, 4)},
        {"meta box claims past the end", WithBe32(file, meta, 0x7FFFFFFF)},
        {"meta box claims 2^64 - 1 in 64 bits", largeSize},
        {"meta box claims 0 (up to the end)", WithBe32(file, meta, 0)},
        {"meta box smaller than its header", WithBe32(file, meta, 7)},
        {"cut inside the meta box", file.left(meta + (mdat - meta) / 2)},
        {"picture data claims past the end", WithBe32(file, mdat, 0xFFFFFFF0), true},
    };
}
