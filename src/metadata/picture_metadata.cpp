// TkxPictureMetadata over Exiv2 0.27. Exiv2 keeps global tables and caches that are not safe to use
// from two threads at once, so every touch of an Exiv2 object (reading, printing, copying, even
// destroying) happens while ExivLock() is held. Nothing in this file lets an exception out:
// each entry point turns Exiv2's errors, bad_alloc and anything else into a TkxStatus whose
// reason names the file.
#include "picture_metadata.h"

#include "container_blocks.h"
#include "file_system.h"
#include "jpeg_segments.h"
#include "picture_kind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Context of this file's texts in the translations.
struct MetadataText {
    Q_DECLARE_TR_FUNCTIONS(Metadata)
};

// Binary values longer than this are summarised instead of printed: Exiv2 prints undefined
// data as one decimal number per byte, and a maker note or an embedded profile would give the
// information dialog tens of thousands of numbers nobody can read.
constexpr long kMaxPrintedBinaryBytes = 256;

// What an XMP packet may take in a JPEG: one APP1 segment (64 KB, its length field included)
// less the XMP identifier, "http://ns.adobe.com/xap/1.0/" and its nul. Exiv2 refuses the whole
// write past this, which would cost the picture its EXIF and IPTC too.
constexpr std::size_t kMaxJpegXmpPacket = 65535 - 2 - 29;

// One lock for the whole process: Exiv2 is not re-entrant, and the codec reads thumbnails from
// worker threads while the window reads tags.
std::unique_lock<std::mutex> ExivLock()
{
    // Never destroyed, so that a reader destroyed during static destruction can still lock.
    static std::mutex* const mutex = new std::mutex;
    static std::once_flag once;
    std::unique_lock<std::mutex> lock(*mutex);
    std::call_once(once, [] {
        // A batch over a folder of broken files must not flood the terminal: the reasons reach
        // the user through the statuses' reasons instead.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
    });
    return lock;
}

// Exiv2 starts many messages with the path it was given; our context names the file already.
QString ErrorText(const std::exception& e, const QString& exivName)
{
    QString what = QString::fromLocal8Bit(e.what()).trimmed();
    const QString prefix = exivName + QStringLiteral(": ");
    if (!exivName.isEmpty() && what.startsWith(prefix))
        what.remove(0, prefix.size());
    return what.isEmpty() ? MetadataText::tr("unknown metadata library error") : what;
}

// Runs body and converts whatever it throws into a message; true when body ran through.
// exivName is the file name as Exiv2 was given it, to be cut from its messages.
template <typename Body>
bool Guarded(QString& error, const QString& context, Body&& body, const QString& exivName = {})
{
    try {
        body();
        return true;
    } catch (const Exiv2::AnyError& e) {
        error = context + QStringLiteral(": ") + ErrorText(e, exivName);
    } catch (const std::bad_alloc&) {
        error = MetadataText::tr("%1: out of memory").arg(context);
    } catch (const std::exception& e) {
        error = context + QStringLiteral(": ") + ErrorText(e, exivName);
    } catch (...) {
        error = MetadataText::tr("%1: unknown error").arg(context);
    }
    return false;
}

// For the accessors whose only failure answer is an empty one: nothing gets out, nothing is
// reported.
template <typename Body> void Quietly(Body&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// The bytes 0x80..0x9F as Windows-1252 reads them; IPTC blocks without a character set were
// mostly written on Windows, where curly quotes and the euro sign live in this range.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromCp1252(const std::string& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

bool DecodeUtf8(const std::string& bytes, QString& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// Metadata text has no declared encoding in EXIF and the JPEG comment; what cameras and editors
// actually write is either UTF-8 or a Windows code page, and valid UTF-8 is rarely an accident.
QString DecodeText(const std::string& bytes)
{
    QString text;
    if (DecodeUtf8(bytes, text))
        return text;
    return FromCp1252(bytes);
}

QString TrimTrailing(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QChar(0) || text[end - 1].isSpace()))
        --end;
    text.truncate(end);
    return text;
}

QString FileContext(const QString& path, const QString& action)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), action);
}

bool IsMainGroup(const std::string& group)
{
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop";
}

// Exiv2 names the tags it has no table entry for by their number, "0x9c9b".
bool IsNumericName(const std::string& name)
{
    return name.rfind("0x", 0) == 0;
}

bool IsBinaryType(Exiv2::TypeId type)
{
    return type == Exiv2::undefined || type == Exiv2::unsignedByte || type == Exiv2::signedByte;
}

// Sub-IFD pointers are file offsets of the old layout, meaningless to the user and stale as soon
// as the block is written again; the tags they point at are listed in their own groups.
bool IsPointerTag(const std::string& name)
{
    return name == "ExifTag" || name == "GPSTag" || name == "InteroperabilityTag";
}

// Undefined or byte values that Exiv2 prints as text rather than as a list of numbers.
bool PrintsAsText(const Exiv2::Exifdatum& datum)
{
    const std::string name = datum.tagName();
    return name == "UserComment" || name.rfind("XP", 0) == 0;
}

bool IsImageOrientation(const Exiv2::Exifdatum& datum)
{
    return datum.groupName() == "Image" && datum.tagName() == "Orientation";
}

QString OrientationText(long value)
{
    switch (value) {
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Mirror horizontal");
    case 3:
        return QStringLiteral("Rotated 180°");
    case 4:
        return QStringLiteral("Mirror vertical");
    case 5:
        return QStringLiteral("Mirror horizontal and rotate 270 CW");
    case 6:
        return QStringLiteral("CounterClockwise 90°");
    case 7:
        return QStringLiteral("Mirror horizontal and rotate 90 CW");
    case 8:
        return QStringLiteral("Clockwise 90°");
    default:
        return QStringLiteral("Unknown (%1)").arg(value);
    }
}

long OrientationValue(const Exiv2::Exifdatum& datum)
{
    return datum.count() > 0 ? datum.toLong(0) : 0;
}

// The value text the program shows for a main-picture tag. Orientation gets our own words
// because the rotation step keys on them; everything else is Exiv2's interpreted form.
QString ValueText(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif)
{
    if (IsImageOrientation(datum))
        return OrientationText(OrientationValue(datum));
    // The maker note is the vendor's private structure: even a small one prints as a wall of
    // numbers, so it is always summarised.
    const bool makerNote = datum.tagName() == "MakerNote";
    if (makerNote || (IsBinaryType(datum.typeId()) && !PrintsAsText(datum) &&
                      datum.size() > kMaxPrintedBinaryBytes))
        return QStringLiteral("(binary, %1 bytes)").arg(datum.size());
    return TrimTrailing(DecodeText(datum.print(&exif)));
}

// The IPTC envelope's coded character set: ESC % G announces UTF-8. Returns +1 for UTF-8, -1
// for another declared set, 0 when the block does not say.
int IptcDeclaredUtf8(const Exiv2::IptcData& iptc)
{
    const auto it = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
    if (it == iptc.end() || it->size() == 0)
        return 0;
    Exiv2::DataBuf buf(it->size());
    it->copy(buf.pData_, Exiv2::bigEndian);
    const std::string set(reinterpret_cast<const char*>(buf.pData_),
                          static_cast<size_t>(buf.size_));
    return set == "\x1b%G" ? 1 : -1;
}

QString IptcValueText(const Exiv2::Iptcdatum& datum, int declaredUtf8)
{
    if (datum.typeId() != Exiv2::string)
        return TrimTrailing(DecodeText(datum.print()));
    const std::string bytes = datum.toString();
    QString text;
    // A block that declares another character set is not UTF-8 even when the bytes happen to
    // pass as such; one that declares UTF-8 but holds invalid bytes was written by a tool that
    // lied, and the Windows code page is the better guess for it.
    if (declaredUtf8 >= 0 && DecodeUtf8(bytes, text))
        return TrimTrailing(text);
    return TrimTrailing(FromCp1252(bytes));
}

Exiv2::ExifData::iterator FindMainTag(Exiv2::ExifData& exif, const std::string& name,
                                      bool textGroupsOnly)
{
    for (auto it = exif.begin(); it != exif.end(); ++it) {
        const std::string group = it->groupName();
        const bool groupOk =
            textGroupsOnly ? (group == "Image" || group == "Photo") : IsMainGroup(group);
        if (groupOk && it->tagName() == name)
            return it;
    }
    return exif.end();
}

// Sets a pixel dimension to value, keeping SHORT when the tag was SHORT and the value fits.
void SetDimension(Exiv2::ExifData& exif, const char* key, int value)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || value <= 0 || (it->count() > 0 && it->toLong(0) == value))
        return;
    if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF) {
        Exiv2::UShortValue v;
        v.value_.push_back(static_cast<uint16_t>(value));
        it->setValue(&v);
    } else {
        Exiv2::ULongValue v;
        v.value_.push_back(static_cast<uint32_t>(value));
        it->setValue(&v);
    }
}

// The keys of the main-picture tags that must come through a write, sorted and unique. Exiv2
// leaves out the strip layout of a TIFF source on purpose when it writes a JPEG, and rebuilds
// the sub-IFD pointers itself; a TIFF's XMP tag goes into the JPEG's own XMP segment.
std::vector<std::string> KeysToKeep(const Exiv2::ExifData& exif)
{
    static const std::set<std::string> notForJpeg = {"Exif.Image.PhotometricInterpretation",
                                                     "Exif.Image.StripOffsets",
                                                     "Exif.Image.RowsPerStrip",
                                                     "Exif.Image.StripByteCounts",
                                                     "Exif.Image.JPEGInterchangeFormat",
                                                     "Exif.Image.JPEGInterchangeFormatLength",
                                                     "Exif.Image.SubIFDs",
                                                     "Exif.Image.XMLPacket"};
    std::vector<std::string> keys;
    for (const Exiv2::Exifdatum& datum : exif) {
        std::string key = datum.key();
        if (IsMainGroup(datum.groupName()) && !IsPointerTag(datum.tagName()) &&
            notForJpeg.count(key) == 0)
            keys.push_back(std::move(key));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Why other programs cannot read an EXIF entry as it stands; empty when they can. Exiv2 keeps an
// entry of an unknown type (with one byte per count) and writes it back, sorted by tag and so
// often first in its IFD; a reader that meets it there takes the whole IFD for damaged and shows
// none of it. The 64-bit types 16..18 are BigTIFF's: an EXIF block cannot hold them.
QString MalformedReason(const Exiv2::Exifdatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    const long typeSize = Exiv2::TypeInfo::typeSize(type);
    if (type < Exiv2::unsignedByte || type > Exiv2::tiffIfd || typeSize <= 0)
        return MetadataText::tr("unknown type %1").arg(static_cast<int>(type));
    // Exiv2 also reads an entry whose value lies outside the block as one without a value.
    if (datum.count() <= 0)
        return MetadataText::tr("no value");
    // Values read from a file always agree (Exiv2 reads whole values of the type); a value made
    // in code as bytes under a numeric type would not, and would be written with a wrong count.
    if (datum.size() != typeSize * datum.count())
        return MetadataText::tr("%1 bytes for %2 values of %3 bytes")
            .arg(qlonglong(datum.size()))
            .arg(qlonglong(datum.count()))
            .arg(qlonglong(typeSize));
    return {};
}

// Leaves out the entries other programs cannot read, and says which in leftOut.
void DropMalformed(Exiv2::ExifData& exif, QStringList& leftOut)
{
    for (auto it = exif.begin(); it != exif.end();) {
        const QString reason = MalformedReason(*it);
        if (reason.isEmpty()) {
            ++it;
            continue;
        }
        leftOut.append(QStringLiteral("%1 (%2)").arg(QString::fromStdString(it->key()), reason));
        it = exif.erase(it);
    }
}

// The whole GPS IFD and the pointer to it: an empty GPS IFD would still say "this picture had a
// location".
void RemoveGps(Exiv2::ExifData& exif)
{
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "GPSInfo" || it->key() == "Exif.Image.GPSTag")
            it = exif.erase(it);
        else
            ++it;
    }
}

// Removes every property whose key starts with prefix, with the fields of its structures and
// the items of its arrays ("Xmp.xmp.Thumbnails[1]/xmpGImg:image").
void EraseXmp(Exiv2::XmpData& xmp, const char* prefix)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->key().rfind(prefix, 0) == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
}

// Changes a property the packet has; one it does not have is not made up.
void SetXmpIfPresent(Exiv2::XmpData& xmp, const char* key, int value)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end())
        it->setValue(std::to_string(value));
}

// Whether a packet the library could not turn into properties holds something: a packet of
// blanks is no loss, one that does not parse is.
bool XmpUnreadable(const Exiv2::XmpData& decoded, const std::string& packet)
{
    if (!decoded.empty() ||
        packet.find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos)
        return false;
    Exiv2::XmpData probe;
    return Exiv2::XmpParser::decode(probe, packet) != 0;
}

// When an EXIF block is too large for its 64 KB segment, Exiv2 makes it fit by leaving out
// large tags (and the thumbnail) and says so only in a log line. The written block is read back
// and what did not come through is named, so that the loss is never silent.
QStringList LostInWriting(const Exiv2::ExifData& intended, const Exiv2::DataBuf& written,
                          bool wantThumbnail)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(written.pData_, written.size_);
    if (image.get() == nullptr)
        throw Exiv2::Error(Exiv2::kerNotAJpeg);
    image->readMetadata();
    const Exiv2::ExifData& back = image->exifData();
    const std::vector<std::string> wanted = KeysToKeep(intended);
    const std::vector<std::string> got = KeysToKeep(back);
    std::vector<std::string> lost;
    std::set_difference(wanted.begin(), wanted.end(), got.begin(), got.end(),
                        std::back_inserter(lost));
    QStringList names;
    for (const std::string& key : lost)
        names << QString::fromStdString(key);
    if (wantThumbnail && Exiv2::ExifThumbC(back).copy().size_ == 0)
        names << MetadataText::tr("the new thumbnail");
    return names;
}

QStringList TagNamesOf(std::initializer_list<const char*> groups)
{
    QStringList names;
    QSet<QString> seen;
    for (const char* group : groups) {
        const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(group);
        for (; info != nullptr && info->tag_ != 0xFFFF; ++info) {
            if (info->name_ == nullptr || IsNumericName(info->name_))
                continue;
            const QString name = QString::fromLatin1(info->name_);
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

QDateTime ParseExifDateTime(QString text)
{
    text = text.trimmed();
    if (text.size() < 19)
        return {};
    // Some writers append sub-seconds or a zone; the first 19 characters are the standard form.
    const QDateTime dt =
        QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return dt.isValid() ? dt : QDateTime();
}

// The first of packets that holds properties, decoded into xmp; whether a packet that does not
// parse was met without one that does.
bool DecodeXmpBlocks(const QList<QByteArray>& packets, Exiv2::XmpData& xmp)
{
    bool unreadable = false;
    for (const QByteArray& block : packets) {
        const std::string packet = block.toStdString();
        Exiv2::XmpData decoded;
        Exiv2::XmpParser::decode(decoded, packet);
        if (!decoded.empty()) {
            xmp = decoded;
            return false;
        }
        unreadable = unreadable || XmpUnreadable(decoded, packet);
    }
    return unreadable;
}

// Closes a descriptor when the read is over, however it ends.
struct FileCloser {
    int Fd;
    ~FileCloser() { ::close(Fd); }
};

// The first bytes of the open file, which say its kind; fewer when the file is shorter.
QByteArray ReadHead(int fd)
{
    char head[16];
    ssize_t got;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    return got > 0 ? QByteArray(head, qsizetype(got)) : QByteArray();
}

// Whether Exiv2 opened a file as the kind its first bytes have: a TIFF may be one of its raw
// kinds built on TIFF.
bool IsExivTypeOf(stampora::PictureKind kind, int exivType)
{
    using stampora::PictureKind;
    switch (kind) {
    case PictureKind::Jpeg:
        return exivType == Exiv2::ImageType::jpeg;
    case PictureKind::Png:
        return exivType == Exiv2::ImageType::png;
    case PictureKind::Tiff:
        return exivType == Exiv2::ImageType::tiff || exivType == Exiv2::ImageType::cr2;
    case PictureKind::Webp:
        return exivType == Exiv2::ImageType::webp;
    case PictureKind::Gif:
        return exivType == Exiv2::ImageType::gif;
    case PictureKind::Bmp:
        return exivType == Exiv2::ImageType::bmp;
    default:
        return false;
    }
}

// The kinds whose files Exiv2 may open: those the program decodes and whose readers Exiv2 keeps
// within the file. HEIF and AVIF are read through their own libraries (container_blocks.h); an
// icon has no metadata; anything else is no picture of ours, whatever its name.
bool ExivReads(stampora::PictureKind kind)
{
    using stampora::PictureKind;
    return kind == PictureKind::Jpeg || kind == PictureKind::Png || kind == PictureKind::Tiff ||
           kind == PictureKind::Webp || kind == PictureKind::Gif || kind == PictureKind::Bmp;
}

// ---- IPTC as it is in the file ---------------------------------------------------------------

// Reads exactly length bytes at offset; false when the file has fewer or the read fails.
bool ReadAt(int fd, qint64 offset, void* into, std::size_t length)
{
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd, at, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        offset += got;
        length -= std::size_t(got);
    }
    return true;
}

// The Photoshop resources of a JPEG file: its APP13 "Photoshop 3.0" segments, joined, as the
// library joins them. The segments before the picture data are walked by their lengths within
// the file's size; nothing after them is read.
std::string JpegPhotoshopResources(int fd, qint64 size)
{
    static const char kPhotoshop[] = "Photoshop 3.0"; // with its nul: 14 bytes
    std::string resources;
    const auto read = [fd](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
        return ReadAt(fd, qint64(offset), into, n);
    };
    stampora::jpeg::WalkJpegSegments(
        std::uint64_t(size), read, [&](const stampora::jpeg::JpegSegment& segment) {
            if (segment.Marker != 0xED || segment.Size <= sizeof kPhotoshop)
                return true;
            std::string payload(segment.Size, '\0');
            if (!ReadAt(fd, qint64(segment.PayloadOffset()), payload.data(), payload.size()))
                return false;
            if (payload.compare(0, sizeof kPhotoshop, kPhotoshop, sizeof kPhotoshop) == 0)
                resources.append(payload, sizeof kPhotoshop, std::string::npos);
            return true;
        });
    return resources;
}

// The IPTC block of Photoshop resources: every IPTC resource's data, joined.
std::string IptcOfResources(const std::string& resources)
{
    std::string iptc;
    const auto* const begin = reinterpret_cast<const Exiv2::byte*>(resources.data());
    std::size_t at = 0;
    while (at < resources.size()) {
        const Exiv2::byte* record = nullptr;
        uint32_t header = 0;
        uint32_t length = 0;
        if (Exiv2::Photoshop::locateIptcIrb(begin + at, long(resources.size() - at), &record,
                                            &header, &length) != 0)
            break;
        const std::size_t data = std::size_t(record - begin) + header;
        if (data + length > resources.size())
            break;
        iptc.append(resources, data, length);
        at = data + length + (length & 1);
    }
    return iptc;
}

// The datasets of an IPTC block as they are, byte for byte: the same datasets the library
// decodes (stray bytes between them skipped as it skips them), each value kept as its bytes.
// The library's own values are dates, times and numbers that it writes back in its own form:
// a time without a zone ("132723") would come out with one ("132723+0000"). False when the
// block is damaged where the library would stop too.
bool DecodeRawIptc(const std::string& block, Exiv2::IptcData& raw)
{
    const auto* const bytes = reinterpret_cast<const Exiv2::byte*>(block.data());
    const std::size_t size = block.size();
    std::size_t at = 0;
    while (size - at >= 6) {
        if (bytes[at++] != 0x1C)
            continue;
        const uint16_t record = bytes[at++];
        const uint16_t dataset = bytes[at++];
        std::size_t length = 0;
        if ((bytes[at] & 0x80) != 0) {
            // An extended dataset: the length's own length, then the length.
            const std::size_t lengthBytes = ((bytes[at] << 8) | bytes[at + 1]) & 0x7FFF;
            at += 2;
            if (lengthBytes > 4 || lengthBytes > size - at)
                return false;
            for (std::size_t i = 0; i < lengthBytes; ++i)
                length = (length << 8) | bytes[at++];
        } else {
            length = std::size_t((bytes[at] << 8) | bytes[at + 1]);
            at += 2;
        }
        if (length > size - at)
            return false;
        Exiv2::DataValue value(bytes + at, long(length));
        // A second dataset of a kind that may occur once is dropped, as the library drops it.
        raw.add(Exiv2::IptcKey(dataset, record), &value);
        at += length;
    }
    return true;
}

// Whether two IPTC blocks hold the same datasets in the same order.
bool SameDatasets(const Exiv2::IptcData& a, const Exiv2::IptcData& b)
{
    return a.count() == b.count() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.record() == y.record() && x.tag() == y.tag();
           });
}

// ---- What an output keeps ----------------------------------------------------------------

// IPTC datasets of who made a picture and on what terms: By-line, Credit, Source, Copyright
// Notice and Contact, with the record versions and the coded character set, without which the
// texts cannot be read.
bool IsRightsDataset(uint16_t record, uint16_t dataset)
{
    if (record == 1)
        return dataset == 0 || dataset == 90;
    return record == 2 && (dataset == 0 || dataset == 80 || dataset == 110 || dataset == 115 ||
                           dataset == 116 || dataset == 118);
}

// IPTC datasets that name a place: Content Location Code and Name, City, Sub-location,
// Province/State, Country Code and Country Name.
bool IsPlaceDataset(uint16_t record, uint16_t dataset)
{
    return record == 2 && (dataset == 26 || dataset == 27 || dataset == 90 || dataset == 92 ||
                           dataset == 95 || dataset == 100 || dataset == 101);
}

// Whether key is the property or one of its items or fields ("Xmp.dc.creator[1]",
// "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork").
bool IsPropertyOrPart(const std::string& key, const char* property)
{
    const std::size_t length = std::strlen(property);
    return key.compare(0, length, property) == 0 &&
           (key.size() == length || key[length] == '[' || key[length] == '/');
}

// XMP properties of who made a picture and on what terms.
bool IsRightsProperty(const std::string& key)
{
    static const char* const kRights[] = {"Xmp.dc.creator", "Xmp.dc.rights", "Xmp.photoshop.Credit",
                                          "Xmp.photoshop.Source", "Xmp.iptc.CreatorContactInfo"};
    return key.rfind("Xmp.xmpRights.", 0) == 0 ||
           std::any_of(std::begin(kRights), std::end(kRights),
                       [&](const char* property) { return IsPropertyOrPart(key, property); });
}

// XMP properties that name the place of the picture (the creator's address in
// CreatorContactInfo is how to reach its author, and stays).
bool IsPlaceProperty(const std::string& key)
{
    static const char* const kPlaces[] = {"Xmp.photoshop.City",       "Xmp.photoshop.State",
                                          "Xmp.photoshop.Country",    "Xmp.iptc.Location",
                                          "Xmp.iptc.CountryCode",     "Xmp.iptcExt.LocationCreated",
                                          "Xmp.iptcExt.LocationShown"};
    return std::any_of(std::begin(kPlaces), std::end(kPlaces),
                       [&](const char* property) { return IsPropertyOrPart(key, property); });
}

// Whether an XMP property holds a position, wherever it is: its own name (the last step of its
// path, without namespace prefix or index) begins with GPS, as the EXIF schema's and the IPTC
// Extension locations' exif:GPSLatitude do, or names a latitude, longitude or altitude, as
// drones' and other makers' schemas do. The EXIF schema's ISOSpeedLatitude is a film speed.
bool IsPositionProperty(const std::string& key)
{
    const std::size_t slash = key.rfind('/');
    std::string name =
        slash != std::string::npos ? key.substr(slash + 1) : key.substr(key.find('.', 4) + 1);
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos)
        name.erase(0, colon + 1);
    name.erase(std::min(name.find('['), name.size()));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (name.rfind("gps", 0) == 0)
        return true;
    const bool named = name.find("latitude") != std::string::npos ||
                       name.find("longitude") != std::string::npos ||
                       name.find("altitude") != std::string::npos;
    return named && name.rfind("isospeed", 0) != 0;
}

// Whether an XMP entry is an empty structure or array: a location whose fields were removed.
bool IsEmptyContainer(const Exiv2::Xmpdatum& datum)
{
    const auto* text = dynamic_cast<const Exiv2::XmpTextValue*>(&datum.value());
    return text != nullptr && text->value_.empty() &&
           (text->xmpStruct() != Exiv2::XmpValue::xsNone ||
            text->xmpArrayType() != Exiv2::XmpValue::xaNone);
}

// Removes the XMP properties that match, then the structures and arrays they leave empty: an
// IPTC Extension location without its fields would still read as a location.
template <typename Match> void EraseXmpIf(Exiv2::XmpData& xmp, Match&& match)
{
    bool erased = false;
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (match(it->key())) {
            it = xmp.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    while (erased) {
        std::vector<std::string> keys;
        for (const Exiv2::Xmpdatum& datum : xmp)
            keys.push_back(datum.key());
        std::sort(keys.begin(), keys.end());
        const auto hasParts = [&](const std::string& key) {
            for (const char step : {'/', '['}) {
                const std::string prefix = key + step;
                const auto next = std::lower_bound(keys.begin(), keys.end(), prefix);
                if (next != keys.end() && next->compare(0, prefix.size(), prefix) == 0)
                    return true;
            }
            return false;
        };
        erased = false;
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (IsEmptyContainer(*it) && !hasParts(it->key())) {
                it = xmp.erase(it);
                erased = true;
            } else {
                ++it;
            }
        }
    }
}

// Maker-note entries that tell where a picture was taken, as other programs read them. Of the
// notes that still cameras write, none holds coordinates that other programs read (those makers
// keep their GPS in their videos' notes), and none of our fixtures' notes holds any; a position
// is held by a Nikon's barometric altitude and by the GPS text of Kodak's private IFD. Place
// names are held by a Nikon's location record, a Panasonic's location, country, state, city and
// landmark, and a Samsung's location names. Only these entries go; the rest of the note stays.
constexpr const char* kMakerNotePositions[] = {"Exif.Nikon3.BarometerInfo", "Exif.Image.0x8290"};
constexpr const char* kMakerNotePlaces[] = {
    "Exif.Nikon3.0x0039",        "Exif.Panasonic.Location",
    "Exif.Panasonic.Country",    "Exif.Panasonic.State",
    "Exif.Panasonic.City",       "Exif.Panasonic.Landmark",
    "Exif.Panasonic.City2",      "Exif.Samsung2.LocalLocationName",
    "Exif.Samsung2.LocationName"};

template <std::size_t N> void EraseExifKeys(Exiv2::ExifData& exif, const char* const (&keys)[N])
{
    for (const char* key : keys) {
        const auto at = exif.findKey(Exiv2::ExifKey(key));
        if (at != exif.end())
            exif.erase(at);
    }
}

// The EXIF entries that describe the source's file rather than its picture: its size in IFD0
// (which a JPEG does not have; the Exif IFD's PixelX/YDimension say the size), its strips or
// tiles and how their samples are stored, sub-IFDs, the old JPEG interchange pointers, and the
// blocks that other parts of the output carry in their own places (a TIFF's IPTC, its
// Photoshop resources, its XMP) or not at all (its colour profile: the output's pixels are
// converted). Written as they were, they would describe some other file, or carry a second
// copy of the IPTC past what the user chose to keep.
constexpr const char* kSourceFileEntries[] = {"Exif.Image.NewSubfileType",
                                              "Exif.Image.SubfileType",
                                              "Exif.Image.ImageWidth",
                                              "Exif.Image.ImageLength",
                                              "Exif.Image.BitsPerSample",
                                              "Exif.Image.Compression",
                                              "Exif.Image.PhotometricInterpretation",
                                              "Exif.Image.FillOrder",
                                              "Exif.Image.StripOffsets",
                                              "Exif.Image.SamplesPerPixel",
                                              "Exif.Image.RowsPerStrip",
                                              "Exif.Image.StripByteCounts",
                                              "Exif.Image.PlanarConfiguration",
                                              "Exif.Image.ExtraSamples",
                                              "Exif.Image.SampleFormat",
                                              "Exif.Image.Predictor",
                                              "Exif.Image.TileWidth",
                                              "Exif.Image.TileLength",
                                              "Exif.Image.TileOffsets",
                                              "Exif.Image.TileByteCounts",
                                              "Exif.Image.SubIFDs",
                                              "Exif.Image.JPEGInterchangeFormat",
                                              "Exif.Image.JPEGInterchangeFormatLength",
                                              "Exif.Image.IPTCNAA",
                                              "Exif.Image.ImageResources",
                                              "Exif.Image.XMLPacket",
                                              "Exif.Image.InterColorProfile"};

constexpr const char* kCompressedPictureEntries[] = {
    "Exif.Photo.ComponentsConfiguration", "Exif.Photo.CompressedBitsPerPixel",
    "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Iop.InteroperabilityIndex"};

// EXIF entries of who made a picture and on what terms, and the resolution, which describes
// the output's pixels (a WebP or AVIF output has no other place for it).
bool IsRightsEntry(const std::string& key)
{
    return key == "Exif.Image.Artist" || key == "Exif.Image.Copyright" ||
           key == "Exif.Image.XResolution" || key == "Exif.Image.YResolution" ||
           key == "Exif.Image.ResolutionUnit";
}

void SetShort(Exiv2::ExifData& exif, const char* key, uint16_t value)
{
    Exiv2::UShortValue v;
    v.value_.push_back(value);
    exif[key].setValue(&v);
}

// The EXIF and the XMP say the colour space of the output's pixels, and say it alike: sRGB is
// ColorSpace 1 and the DCF's basic index R98; any other is Uncalibrated, without an index that
// would claim sRGB (R98) or Adobe RGB (R03). An Exif IFD gets its ColorSpace, which it must
// have; the XMP's is changed where the packet has one.
void StateColourSpace(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, TkxOutputColourSpace space)
{
    const uint16_t value = space == TkxOutputColourSpace::Srgb ? 1 : 0xFFFF;
    const bool exifIfd = std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& d) {
        return d.groupName() == "Photo";
    });
    if (exifIfd)
        SetShort(exif, "Exif.Photo.ColorSpace", value);
    const auto index = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
    if (index != exif.end()) {
        if (space == TkxOutputColourSpace::Srgb)
            index->setValue("R98");
        else
            exif.erase(index);
    }
    const auto property = xmp.findKey(Exiv2::XmpKey("Xmp.exif.ColorSpace"));
    if (property != xmp.end())
        property->setValue(std::to_string(value));
}

} // namespace

struct TkxPictureMetadata::Impl {
    Exiv2::ExifData Exif;
    Exiv2::IptcData Iptc;
    // The same datasets with their values as the file has them, byte for byte: what outputs
    // carry (the library's decoded values would be written back in its own form).
    Exiv2::IptcData IptcRaw;
    Exiv2::XmpData Xmp;
    bool XmpUnreadable = false; // the file has a packet that does not parse
    // The picture's turn is its container's (HEIF, AVIF): the EXIF Orientation is not to be
    // applied on top of it.
    bool ContainerTurns = false;
    std::string Comment; // raw bytes, written back unchanged
    QString Path;        // the file last read, for messages
    QList<Tag> IptcTags;
    bool IptcParsed = false;

    void Clear()
    {
        Exif.clear();
        Iptc.clear();
        IptcRaw.clear();
        Xmp.clear();
        XmpUnreadable = false;
        ContainerTurns = false;
        Comment.clear();
        IptcTags.clear();
        IptcParsed = false;
    }

    // The blocks of a HEIF or AVIF file, parsed as Exiv2 parses those of a JPEG: the first
    // EXIF block that holds entries, the first XMP packet that holds properties. The caller holds
    // the library's lock.
    void TakeBlocks(const stampora::ContainerBlocks& blocks)
    {
        for (const QByteArray& tiff : blocks.Exif) {
            Exiv2::ExifParser::decode(Exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                      uint32_t(std::min<qsizetype>(tiff.size(), UINT32_MAX)));
            if (!Exif.empty())
                break;
        }
        XmpUnreadable = DecodeXmpBlocks(blocks.Xmp, Xmp);
        // A HEIF or AVIF picture's turn and mirror are its container's (irot, imir), which the
        // HEIF library applies as it decodes: an EXIF Orientation beside them describes the same
        // turn, and applying it as well would turn the picture twice.
        ContainerTurns = true;
    }

    // The IPTC block as the file has it (found by the caller where the file keeps it), taken
    // datasets and all when it holds what the library decoded; otherwise, and for files whose
    // block is not at hand, the decoded datasets go out as they are. The caller holds the
    // library's lock.
    void TakeRawIptc(const std::string& block)
    {
        IptcRaw.clear();
        if (!block.empty() && DecodeRawIptc(block, IptcRaw) && SameDatasets(IptcRaw, Iptc))
            return;
        IptcRaw = Iptc;
    }

    // The metadata of the source as one output carries it, as request says. pictureBytes is
    // the size of the encoded picture for a format whose EXIF takes a thumbnail (JPEG), 0 for
    // the others; maxPacket the largest XMP packet the format takes. What had to be left out is
    // added to leftOut, in the user's words. The caller holds the library's lock.
    struct Output {
        Exiv2::ExifData Exif;
        Exiv2::IptcData Iptc;
        std::string XmpPacket;
        std::string Comment;
        bool Thumbnail = false; // the request's thumbnail is in Exif
    };
    Output ForOutput(const TkxPictureMetadata::OutputRequest& request, qsizetype pictureBytes,
                     std::size_t maxPacket, QStringList& leftOut) const;

    QString Context(const QString& action) const
    {
        return Path.isEmpty() ? action : FileContext(Path, action);
    }
};

TkxPictureMetadata::TkxPictureMetadata(int /*buildCode*/)
    : d(std::make_unique<Impl>())
{
}

TkxPictureMetadata::~TkxPictureMetadata()
{
    // Even freeing Exiv2's containers runs its code; keep it under the lock like the rest.
    Quietly([&] {
        const auto lock = ExivLock();
        d.reset();
    });
}

TkxStatus TkxPictureMetadata::ReadFile(const QString& path)
{
    const QString context = FileContext(path, MetadataText::tr("cannot read metadata"));
    // An absolute path keeps Exiv2 from taking a name such as "http:x.jpg" for an address.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray bytes = stampora::EncodeFileName(absolute);
    const QString exivName = QString::fromLocal8Bit(bytes);
    d->Path = path;
    QString error;
    const bool ok = Guarded(
        error, context,
        [&] {
            {
                const auto lock = ExivLock();
                d->Clear();
            }
            // Only a regular file is opened: the library would wait forever on a FIFO.
            const TkxResult<stampora::RegularFile> opened = stampora::OpenRegularFile(absolute);
            if (!opened)
                throw std::runtime_error(opened.Reason().toStdString());
            const int fd = opened.Value().Fd;
            const qint64 size = opened.Value().Size;
            const FileCloser closer{fd};
            const stampora::PictureKind kind = stampora::KindOf(ReadHead(fd));
            if (kind == stampora::PictureKind::Heif || kind == stampora::PictureKind::Avif) {
                const TkxResult<stampora::ContainerBlocks> blocks =
                    stampora::ReadContainerBlocks(fd, size, kind == stampora::PictureKind::Avif);
                if (!blocks)
                    throw std::runtime_error(blocks.Reason().toStdString());
                const auto lock = ExivLock();
                d->TakeBlocks(blocks.Value());
                return;
            }
            // Exiv2 reads only the kinds the program decodes and whose readers are safe with
            // any bytes. Its readers for video containers follow every size a box claims.
            if (!ExivReads(kind))
                throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, bytes.toStdString());
            const auto lock = ExivLock();
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.toStdString(), false);
            // Asked again of what Exiv2 opened, before it reads anything: the file may have
            // been replaced since its first bytes were read.
            if (image.get() == nullptr || !IsExivTypeOf(kind, image->imageType()))
                throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, bytes.toStdString());
            image->readMetadata();
            d->Exif = image->exifData();
            d->Iptc = image->iptcData();
            d->Xmp = image->xmpData();
            d->XmpUnreadable = XmpUnreadable(d->Xmp, image->xmpPacket());
            d->Comment = image->comment();
            // The IPTC block as it is, where the file keeps it: a JPEG's Photoshop segments,
            // a TIFF's IPTC entry (its longs read back in the file's byte order give the bytes)
            // or Photoshop resources.
            std::string iptc;
            if (!d->Iptc.empty() && kind == stampora::PictureKind::Jpeg) {
                iptc = IptcOfResources(JpegPhotoshopResources(fd, size));
            } else if (!d->Iptc.empty() && kind == stampora::PictureKind::Tiff) {
                const auto naa = d->Exif.findKey(Exiv2::ExifKey("Exif.Image.IPTCNAA"));
                const auto resources = d->Exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
                const auto bytesOf = [&](const Exiv2::Exifdatum& datum) {
                    std::string block(std::size_t(datum.size()), '\0');
                    datum.copy(reinterpret_cast<Exiv2::byte*>(block.data()), image->byteOrder());
                    return block;
                };
                if (naa != d->Exif.end())
                    iptc = bytesOf(*naa);
                else if (resources != d->Exif.end())
                    iptc = IptcOfResources(bytesOf(*resources));
            }
            d->TakeRawIptc(iptc);
        },
        exivName);
    if (!ok) {
        Quietly([&] {
            const auto lock = ExivLock();
            d->Clear();
        });
        return TkxStatus::Failed(error);
    }
    return TkxStatus::Done();
}

bool TkxPictureMetadata::HasExif() const
{
    bool has = false;
    Quietly([&] {
        const auto lock = ExivLock();
        has = !d->Exif.empty();
    });
    return has;
}

bool TkxPictureMetadata::HasIptc() const
{
    bool has = false;
    Quietly([&] {
        const auto lock = ExivLock();
        has = !d->Iptc.empty();
    });
    return has;
}

bool TkxPictureMetadata::HasXmp() const
{
    bool has = false;
    Quietly([&] {
        const auto lock = ExivLock();
        has = !d->Xmp.empty() || d->XmpUnreadable;
    });
    return has;
}

bool TkxPictureMetadata::HasMetadata() const
{
    return HasExif() || HasIptc() || HasXmp() || !Comment().isEmpty();
}

QString TkxPictureMetadata::Comment() const
{
    QString comment;
    Quietly([&] { comment = TrimTrailing(DecodeText(d->Comment)); });
    return comment;
}

QList<TkxPictureMetadata::Tag> TkxPictureMetadata::ExifTags() const
{
    QList<Tag> tags;
    Quietly([&] {
        const auto lock = ExivLock();
        for (const Exiv2::Exifdatum& datum : d->Exif) {
            const std::string name = datum.tagName();
            if (!IsMainGroup(datum.groupName()) || IsNumericName(name) || IsPointerTag(name))
                continue;
            // One unprintable tag must not cost the user the whole list; it is left out.
            Quietly([&] {
                tags.append(
                    {DescriptionOf(QString::fromStdString(name)), ValueText(datum, d->Exif)});
            });
        }
    });
    return tags;
}

QDateTime TkxPictureMetadata::PictureDateTime() const
{
    static const char* const kKeys[] = {"Exif.Photo.DateTimeOriginal",
                                        "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"};
    QDateTime result = ZeroDateTime();
    Quietly([&] {
        const auto lock = ExivLock();
        for (const char* key : kKeys) {
            const auto it = d->Exif.findKey(Exiv2::ExifKey(key));
            if (it == d->Exif.end())
                continue;
            const QDateTime dt = ParseExifDateTime(QString::fromLatin1(it->toString()));
            if (dt.isValid()) {
                result = dt;
                return;
            }
        }
    });
    return result;
}

QString TkxPictureMetadata::ExifTagByName(const QString& name) const
{
    QString value;
    Quietly([&] {
        const auto lock = ExivLock();
        const std::string tag = name.toStdString();
        // Only IFD0 speaks for the picture's Orientation; the thumbnail's IFD1 has its own.
        const auto it = tag == "Orientation"
                            ? d->Exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))
                            : FindMainTag(d->Exif, tag, false);
        if (it != d->Exif.end())
            value = ValueText(*it, d->Exif);
    });
    return value;
}

int TkxPictureMetadata::Orientation() const
{
    long value = 1;
    Quietly([&] {
        const auto lock = ExivLock();
        if (d->ContainerTurns)
            return;
        const auto it = d->Exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != d->Exif.end())
            value = OrientationValue(*it);
    });
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

bool TkxPictureMetadata::Resolution(double* x, double* y, int* unit) const
{
    bool found = false;
    Quietly([&] {
        const auto lock = ExivLock();
        const auto rational = [&](const char* key, double* value) {
            const auto it = d->Exif.findKey(Exiv2::ExifKey(key));
            if (it == d->Exif.end() || it->count() < 1)
                return false;
            const Exiv2::Rational r = it->toRational(0);
            if (r.first <= 0 || r.second <= 0)
                return false;
            *value = double(r.first) / r.second;
            return true;
        };
        if (!rational("Exif.Image.XResolution", x) || !rational("Exif.Image.YResolution", y))
            return;
        const auto u = d->Exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        *unit = u != d->Exif.end() && u->count() > 0 ? int(u->toLong(0)) : 2;
        found = *unit == 2 || *unit == 3;
    });
    return found;
}

QStringList TkxPictureMetadata::XmpKeys() const
{
    QStringList keys;
    Quietly([&] {
        const auto lock = ExivLock();
        for (const Exiv2::Xmpdatum& datum : d->Xmp)
            keys.append(QString::fromStdString(datum.key()));
    });
    return keys;
}

QString TkxPictureMetadata::XmpValue(const QString& key) const
{
    QString value;
    Quietly([&] {
        const auto lock = ExivLock();
        const auto it = d->Xmp.findKey(Exiv2::XmpKey(key.toStdString()));
        if (it == d->Xmp.end())
            return;
        // A language alternative reads as its default text, not as 'lang="x-default" text'.
        const std::string text = it->typeId() == Exiv2::langAlt ? it->toString(0) : it->toString();
        value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    });
    return value;
}

void TkxPictureMetadata::ParseIptc()
{
    QList<Tag> tags;
    // No answer but the tags: a block that cannot be read lists none.
    Quietly([&] {
        const auto lock = ExivLock();
        if (d->IptcParsed)
            return;
        const int declaredUtf8 = IptcDeclaredUtf8(d->Iptc);
        for (const Exiv2::Iptcdatum& datum : d->Iptc) {
            const std::string name = datum.tagName();
            if (IsNumericName(name))
                continue;
            QString value;
            if (datum.typeId() == Exiv2::undefined && datum.size() > kMaxPrintedBinaryBytes)
                value = QStringLiteral("(binary, %1 bytes)").arg(datum.size());
            else
                value = IptcValueText(datum, declaredUtf8);
            tags.append({DescriptionOf(QString::fromStdString(name)), value});
        }
        d->IptcTags = tags;
        d->IptcParsed = true;
    });
}

int TkxPictureMetadata::IptcTagCount() const
{
    return static_cast<int>(d->IptcTags.size());
}

TkxPictureMetadata::Tag TkxPictureMetadata::IptcTag(int index) const
{
    if (index < 0 || index >= d->IptcTags.size())
        return {};
    return d->IptcTags[index];
}

TkxStatus TkxPictureMetadata::SetExifText(const QString& name, const QString& text)
{
    QString error;
    const bool ok =
        Guarded(error, d->Context(MetadataText::tr("cannot set EXIF tag %1").arg(name)), [&] {
            const auto lock = ExivLock();
            const auto it = FindMainTag(d->Exif, name.toStdString(), true);
            if (it == d->Exif.end())
                throw std::runtime_error(
                    MetadataText::tr("the picture has no such tag").toStdString());
            if (it->typeId() != Exiv2::asciiString)
                throw std::runtime_error(MetadataText::tr("not a text tag").toStdString());
            // A fresh value, not an edit of the old one: the new text may be longer than the old.
            Exiv2::AsciiValue value;
            value.read(text.toUtf8().toStdString());
            it->setValue(&value);
        });
    return ok ? TkxStatus::Done() : TkxStatus::Failed(error);
}

bool TkxPictureMetadata::HasExifThumbnail() const
{
    bool has = false;
    Quietly([&] {
        const auto lock = ExivLock();
        has = Exiv2::ExifThumbC(d->Exif).copy().size_ > 0;
    });
    return has;
}

TkxStatus TkxPictureMetadata::WriteExifJpeg(const QByteArray& jpeg, const QString& path,
                                            const OutputRequest& request)
{
    QByteArray output;
    TkxStatus embedded = EmbedInJpeg(jpeg, output, path, request);
    if (!embedded)
        return embedded;
    // QSaveFile writes beside the target and renames, so a failure here leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size() || !file.commit()) {
        const QString reason = FileContext(path, MetadataText::tr("cannot write metadata")) +
                               QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return TkxStatus::Failed(reason);
    }
    return embedded; // with what had to be left out, if anything
}

// The whole file an image opened from memory holds after writeMetadata.
static Exiv2::DataBuf WrittenBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, "memory", "cannot reopen");
    const long size = static_cast<long>(io.size());
    Exiv2::DataBuf buf = io.read(size);
    io.close();
    if (buf.size_ != size)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    return buf;
}

// Done, with what had to be left out (naming the file), or done without a word.
static TkxStatus DoneLeavingOut(const QString& path, const QStringList& leftOut)
{
    if (leftOut.isEmpty())
        return TkxStatus::Done();
    return TkxStatus::Done(QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                           leftOut.join(QStringLiteral("; ")));
}

TkxPictureMetadata::Impl::Output
TkxPictureMetadata::Impl::ForOutput(const TkxPictureMetadata::OutputRequest& request,
                                    qsizetype pictureBytes, std::size_t maxPacket,
                                    QStringList& leftOut) const
{
    Output out;
    out.Exif = Exif;
    out.Iptc = IptcRaw;
    Exiv2::XmpData xmp = Xmp;
    const bool rights = request.Scope == TkxMetadataScope::Rights;
    const bool noGps = request.Location != TkxLocationPolicy::Keep;
    const bool noPlaces = request.Location == TkxLocationPolicy::StripLocation;
    const bool sized = request.Width > 0 && request.Height > 0;
    Exiv2::ExifData& exif = out.Exif;

    // The source's thumbnail shows the source, not the processed picture (unless the two are
    // one: KeepSourceThumbnail).
    const long sourceThumbnail = Exiv2::ExifThumbC(exif).copy().size_;
    const bool hadThumbnail = sourceThumbnail > 0;
    const bool keepSource = request.KeepSourceThumbnail && hadThumbnail && !rights &&
                            pictureBytes > 0 && sourceThumbnail <= pictureBytes / 10;
    if (hadThumbnail && !keepSource)
        Exiv2::ExifThumb(exif).erase();
    out.Thumbnail = keepSource;
    EraseExifKeys(exif, kSourceFileEntries);
    if (rights) {
        for (auto it = exif.begin(); it != exif.end();)
            it = IsRightsEntry(it->key()) ? std::next(it) : exif.erase(it);
    }
    if (noGps) {
        RemoveGps(exif);
        EraseExifKeys(exif, kMakerNotePositions);
    }
    if (noPlaces)
        EraseExifKeys(exif, kMakerNotePlaces);
    if (request.ResetOrientation) {
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != exif.end())
            SetShort(exif, "Exif.Image.Orientation", 1);
    }
    if (sized) {
        SetDimension(exif, "Exif.Photo.PixelXDimension", request.Width);
        SetDimension(exif, "Exif.Photo.PixelYDimension", request.Height);
    }
    StateColourSpace(exif, xmp, request.ColourSpace);
    QStringList malformed;
    DropMalformed(exif, malformed);
    if (!malformed.isEmpty())
        leftOut.append(MetadataText::tr("EXIF entries that other programs cannot read "
                                        "were left out: %1")
                           .arg(malformed.join(QStringLiteral(", "))));
    // A thumbnail only where the source had one (a viewer that never showed one has no use
    // for it), never in the name of the user's rights alone, and never one that would weigh
    // on a small output: past a tenth of the picture it is left out.
    if (!request.Thumbnail.isEmpty() && hadThumbnail && !rights && pictureBytes > 0 &&
        request.Thumbnail.size() <= pictureBytes / 10) {
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(request.Thumbnail.constData()),
            request.Thumbnail.size(), Exiv2::URational(72, 1), Exiv2::URational(72, 1), 2);
        out.Thumbnail = true;
    }

    // The IPTC datasets go as they are; only whole datasets are left out.
    for (auto it = out.Iptc.begin(); it != out.Iptc.end();) {
        const bool drop = (rights && !IsRightsDataset(it->record(), it->tag())) ||
                          (noPlaces && IsPlaceDataset(it->record(), it->tag()));
        it = drop ? out.Iptc.erase(it) : std::next(it);
    }
    if (!rights)
        out.Comment = Comment;

    // The XMP says what the EXIF says, and must not contradict it: the same turn, the same
    // size, the same colour space, no picture of the source.
    if (!xmp.empty()) {
        if (request.ResetOrientation)
            SetXmpIfPresent(xmp, "Xmp.tiff.Orientation", 1);
        if (sized) {
            SetXmpIfPresent(xmp, "Xmp.tiff.ImageWidth", request.Width);
            SetXmpIfPresent(xmp, "Xmp.tiff.ImageLength", request.Height);
            SetXmpIfPresent(xmp, "Xmp.exif.PixelXDimension", request.Width);
            SetXmpIfPresent(xmp, "Xmp.exif.PixelYDimension", request.Height);
        }
        for (const char* prefix : {"Xmp.xmp.Thumbnails", "Xmp.xmp.PageInfo"})
            EraseXmp(xmp, prefix);
        // The profile is not carried over, so naming it would be wrong.
        EraseXmp(xmp, "Xmp.photoshop.ICCProfile");
        if (rights)
            EraseXmpIf(xmp, [](const std::string& key) { return !IsRightsProperty(key); });
        if (noGps)
            EraseXmpIf(xmp, IsPositionProperty);
        if (noPlaces)
            EraseXmpIf(xmp, IsPlaceProperty);
    }
    if (!xmp.empty()) {
        const int encoded = Exiv2::XmpParser::encode(out.XmpPacket, xmp,
                                                     Exiv2::XmpParser::useCompactFormat |
                                                         Exiv2::XmpParser::omitAllFormatting);
        if (encoded != 0) {
            out.XmpPacket.clear();
            leftOut.append(MetadataText::tr("the XMP cannot be written and was left out"));
        } else if (out.XmpPacket.size() > maxPacket) {
            leftOut.append(MetadataText::tr("the XMP (%1 bytes) does not fit in one JPEG "
                                            "segment (64 KB) and was left out")
                               .arg(out.XmpPacket.size()));
            out.XmpPacket.clear();
        }
    } else if (XmpUnreadable) {
        leftOut.append(MetadataText::tr("the XMP of the source cannot be read and was left out"));
    }
    return out;
}

TkxStatus TkxPictureMetadata::EmbedInJpeg(const QByteArray& jpeg, QByteArray& output,
                                          const QString& path, const OutputRequest& request)
{
    const QString context = FileContext(path, MetadataText::tr("cannot write metadata"));
    output.clear();
    QStringList leftOut; // what of the source does not come over, in the user's words
    QString error;
    const bool ok = Guarded(error, context, [&] {
        if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
            static_cast<unsigned char>(jpeg[1]) != 0xD8)
            throw std::runtime_error(
                MetadataText::tr("the encoded data is not a JPEG").toStdString());
        if (request.Scope == TkxMetadataScope::None) {
            output = jpeg;
            return;
        }
        const auto lock = ExivLock();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
        if (image.get() == nullptr || image->imageType() != Exiv2::ImageType::jpeg)
            throw Exiv2::Error(Exiv2::kerNotAJpeg);

        Impl::Output out = d->ForOutput(request, jpeg.size(), kMaxJpegXmpPacket, leftOut);
        Exiv2::ExifData& exif = out.Exif;
        // A JPEG's EXIF says where its colour samples lie, and ours are centred, as JFIF has
        // them (the source's camera may have placed its own otherwise).
        if (!exif.empty())
            SetShort(exif, "Exif.Image.YCbCrPositioning", 1);

        // An EXIF block too large for its 64 KB segment costs the least it can: the new
        // thumbnail first, then its largest entries one by one, each named. The IPTC, the XMP
        // and the comment come over whatever happens to the EXIF.
        bool thumbnailWanted = out.Thumbnail;
        QStringList tooLarge;
        for (int attempt = 0;; ++attempt) {
            if (attempt > 0)
                image = Exiv2::ImageFactory::open(
                    reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
            image->setExifData(exif);
            image->setIptcData(out.Iptc);
            image->setComment(out.Comment);
            // The output is sRGB pixels without a profile.
            image->clearIccProfile();
            image->clearXmpData();
            image->clearXmpPacket();
            if (!out.XmpPacket.empty())
                image->setXmpPacket(out.XmpPacket);
            // The packet measured above is the one written, not a new encoding of it.
            image->writeXmpFromPacket(true);
            try {
                image->writeMetadata();
            } catch (const Exiv2::AnyError& e) {
                if (e.code() != Exiv2::kerTooLargeJpegSegment || exif.empty() || attempt > 256)
                    throw;
                if (thumbnailWanted) {
                    Exiv2::ExifThumb(exif).erase();
                    thumbnailWanted = false;
                    tooLarge << MetadataText::tr("the new thumbnail");
                    continue;
                }
                const auto largest =
                    std::max_element(exif.begin(), exif.end(), [](const auto& a, const auto& b) {
                        return a.size() < b.size();
                    });
                tooLarge << MetadataText::tr("%1 (%2 bytes)")
                                .arg(QString::fromStdString(largest->key()),
                                     QString::number(largest->size()));
                exif.erase(largest);
                continue;
            }
            const Exiv2::DataBuf buf = WrittenBytes(*image);
            // The library may have made room itself, silently: what it left out is named too.
            tooLarge << LostInWriting(exif, buf, thumbnailWanted);
            output = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
            break;
        }
        if (!tooLarge.isEmpty())
            leftOut.append(MetadataText::tr("EXIF entries that do not fit in one JPEG segment "
                                            "(64 KB) were left out: %1")
                               .arg(tooLarge.join(QStringLiteral(", "))));
    });
    if (!ok) {
        output.clear();
        return TkxStatus::Failed(error);
    }
    return DoneLeavingOut(path, leftOut);
}

TkxStatus TkxPictureMetadata::EmbedInPicture(const QByteArray& picture, QByteArray& output,
                                             const QString& path, const OutputRequest& request)
{
    const QString context = FileContext(path, MetadataText::tr("cannot write metadata"));
    output.clear();
    QStringList leftOut;
    QString error;
    const bool ok = Guarded(error, context, [&] {
        const auto lock = ExivLock();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(picture.constData()), picture.size());
        if (image.get() == nullptr || (image->imageType() != Exiv2::ImageType::webp &&
                                       image->imageType() != Exiv2::ImageType::tiff))
            throw std::runtime_error(
                MetadataText::tr("the encoded data is neither WebP nor TIFF").toStdString());
        if (request.Scope == TkxMetadataScope::None) {
            output = picture;
            return;
        }
        Impl::Output out =
            d->ForOutput(request, 0, std::numeric_limits<std::size_t>::max(), leftOut);
        Exiv2::ExifData& exif = out.Exif;
        if (image->imageType() == Exiv2::ImageType::tiff) {
            // What only a compressed picture's EXIF says: how its components are ordered and
            // compressed, its size (a TIFF's own ImageWidth and ImageLength say it) and its DCF
            // interoperability. A TIFF says none of it.
            EraseExifKeys(exif, kCompressedPictureEntries);
            // The TIFF's own structure (size, strips, samples) is the encoder's, and stays: the
            // source's descriptive entries are added to it (ForOutput left out the source's
            // layout).
            image->readMetadata();
            Exiv2::ExifData merged = image->exifData();
            for (const Exiv2::Exifdatum& datum : exif)
                merged[datum.key()] = datum.value();
            exif = merged;
        }
        image->setExifData(exif);
        image->setIptcData(out.Iptc);
        image->clearXmpData();
        image->clearXmpPacket();
        if (!out.XmpPacket.empty())
            image->setXmpPacket(out.XmpPacket);
        image->writeXmpFromPacket(true);
        image->writeMetadata();
        const Exiv2::DataBuf buf = WrittenBytes(*image);
        output = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
    });
    if (!ok) {
        output.clear();
        return TkxStatus::Failed(error);
    }
    return DoneLeavingOut(path, leftOut);
}

TkxStatus TkxPictureMetadata::OutputBlocks(const QString& path, const OutputRequest& request,
                                           QByteArray& exifTiff, QByteArray& xmpPacket)
{
    const QString context = FileContext(path, MetadataText::tr("cannot write metadata"));
    exifTiff.clear();
    xmpPacket.clear();
    if (request.Scope == TkxMetadataScope::None)
        return TkxStatus::Done();
    QStringList leftOut;
    QString error;
    const bool ok = Guarded(error, context, [&] {
        const auto lock = ExivLock();
        const Impl::Output out =
            d->ForOutput(request, 0, std::numeric_limits<std::size_t>::max(), leftOut);
        if (!out.Exif.empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, out.Exif);
            exifTiff =
                QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
        }
        xmpPacket = QByteArray::fromStdString(out.XmpPacket);
    });
    if (!ok)
        return TkxStatus::Failed(error);
    return DoneLeavingOut(path, leftOut);
}

QStringList TkxPictureMetadata::ExifTagNames()
{
    QStringList names;
    Quietly([&] {
        const auto lock = ExivLock();
        names = TagNamesOf({"Image", "Photo"});
    });
    return names;
}

QStringList TkxPictureMetadata::GpsTagNames()
{
    QStringList names;
    Quietly([&] {
        const auto lock = ExivLock();
        names = TagNamesOf({"GPSInfo"});
    });
    return names;
}

QByteArray TkxPictureMetadata::ExifThumbnail(const QByteArray& fileData)
{
    if (fileData.isEmpty())
        return {};
    // The same kinds as ReadFile gives Exiv2, for the same reason.
    const stampora::PictureKind kind = stampora::KindOf(fileData.left(16));
    if (!ExivReads(kind))
        return {};
    QByteArray thumbnail;
    Quietly([&] {
        const auto lock = ExivLock();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(fileData.constData()), fileData.size());
        if (image.get() == nullptr || !IsExivTypeOf(kind, image->imageType()))
            return;
        image->readMetadata();
        const Exiv2::ExifThumbC thumb(image->exifData());
        const Exiv2::DataBuf buf = thumb.copy();
        if (buf.size_ > 0)
            thumbnail = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
    });
    return thumbnail;
}

QDateTime TkxPictureMetadata::ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString TkxPictureMetadata::DescriptionOf(const QString& tagName)
{
    QString text;
    text.reserve(tagName.size() + 8);
    for (qsizetype i = 0; i < tagName.size(); ++i) {
        const QChar c = tagName[i];
        // A blank already there is not doubled, so a description passes through unchanged.
        if (i > 0 && c.isUpper() && !tagName[i - 1].isUpper() && !tagName[i - 1].isSpace())
            text.append(u' ');
        text.append(c);
    }
    return text;
}
