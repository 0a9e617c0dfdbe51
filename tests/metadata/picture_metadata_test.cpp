// TkxPictureMetadata against the fixtures of tests/data and against small JPEGs built here, whose
// metadata segments are assembled byte by byte so that each one shows exactly one case.
#include "container_blocks.h"
#include "picture_metadata.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <avif/avif.h>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened comes back as empty data, which the callers then treat as a
    // picture with nothing in it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A JPEG as the program's encoder makes it: pixels and a JFIF header, nothing else.
QByteArray EncodeJpeg(int width, int height)
{
    // A gradient gives the encoder varied pixels rather than a flat fill.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return EncodedImage(image, "JPG", 90);
}

// Marker is the byte after 0xFF, for example 0xE1 for APP1; Payload leaves out the two length
// bytes.
struct Segment {
    int Marker = 0;
    QByteArray Payload;
};

// The marker segments before the scan, and the offset of the SOS marker (-1 when the stream
// is not a JPEG). Walking the lengths matters: an EXIF thumbnail is itself a JPEG with an SOS.
qsizetype ParseJpeg(const QByteArray& jpeg, QList<Segment>* segments = nullptr)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<unsigned char>(jpeg[i]);
    };
    // Anything that does not start with the SOI marker FF D8 is refused.
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return -1;
    qsizetype pos = 2;
    // Each pass needs four bytes: the marker pair and the two-byte length.
    while (pos + 4 <= jpeg.size()) {
        if (byte(pos) != 0xFF)
            return -1;
        const int marker = byte(pos + 1);
        // A second FF is a fill byte; skipping one byte at a time reaches the real marker.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // SOS (0xDA) ends the walk; the offset returned is where the scan data starts.
        if (marker == 0xDA)
            return pos;
        // The big-endian length counts its own two bytes but not the marker, so the payload is
        // length - 2 bytes and the next marker is at pos + 2 + length; a length of 16 spans 18
        // bytes.
        const int length = (byte(pos + 2) << 8) | byte(pos + 3);
        if (segments != nullptr)
            segments->append({marker, jpeg.mid(pos + 4, length - 2)});
        pos += 2 + length;
    }
    // Data that ends before any SOS is treated like a non-JPEG.
    return -1;
}

QByteArray ScanData(const QByteArray& jpeg)
{
    // Everything from SOS to the end, including the end marker, is compared between encoder output
    // and written file, so any change to the pixels shows.
    const qsizetype sos = ParseJpeg(jpeg);
    return sos < 0 ? QByteArray() : jpeg.mid(sos);
}

// Type is the TIFF field type; the tests use 2 (ASCII), 3 (SHORT) and 5 (RATIONAL), plus numbers
// no TIFF type has.
struct IfdEntry {
    quint16 Tag = 0;
    quint16 Type = 0;
    quint32 Count = 0;
    QByteArray Value;   // in the entry when 4 bytes or fewer, else after the IFD
    // When set, this number is written into the entry as its value offset, as is, and the value
    // bytes are ignored.
    qint64 Offset = -1; // an offset of its own in place of the value's
};

// An APP1 EXIF segment (little-endian) whose IFD0 holds entries, in the order given.
QByteArray ExifSegment(const QList<IfdEntry>& entries)
{
    // Writes the low n bytes of v least significant first.
    const auto le = [](qint64 v, int n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(char(v >> (8 * i)));
        return bytes;
    };
    QByteArray ifd = le(entries.size(), 2);
    QByteArray data;
    // Value offsets count from the TIFF header: 8 header bytes, 2 for the entry count, 12 per
    // entry and 4 for the next-IFD offset. Three entries put the first outside value at 8 + 2 + 36
    // + 4 = 50.
    const qint64 dataAt = 8 + 2 + 12 * entries.size() + 4;
    for (const IfdEntry& entry : entries) {
        ifd += le(entry.Tag, 2) + le(entry.Type, 2) + le(entry.Count, 4);
        if (entry.Offset >= 0) {
            ifd += le(entry.Offset, 4);
        } else if (entry.Value.size() <= 4) {
            ifd += entry.Value + QByteArray(4 - entry.Value.size(), '\0');
        } else {
            // A longer value is queued after the IFD; its offset is where the queue ends so far,
            // so values follow in entry order.
            ifd += le(dataAt + data.size(), 4);
            data += entry.Value;
        }
    }
    // "II*\0" is the little-endian TIFF header, IFD0 sits at offset 8, and a next-IFD offset of 0
    // means there is no IFD1 and so no thumbnail.
    const QByteArray tiff = QByteArray("II*\0", 4) + le(8, 4) + ifd + le(0, 4) + data;
    return MarkerSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// Returns the first tag with that description; a missing tag and an empty value both give an empty
// string.
QString ValueOf(const QList<TkxPictureMetadata::Tag>& tags, const QString& description)
{
    for (const TkxPictureMetadata::Tag& tag : tags) {
        if (tag.Description == description)
            return tag.Value;
    }
    return {};
}

QList<TkxPictureMetadata::Tag> IptcTags(TkxPictureMetadata& data)
{
    // ParseIptc has to come first: until it runs, IptcTagCount is 0.
    data.ParseIptc();
    QList<TkxPictureMetadata::Tag> tags;
    for (int i = 0; i < data.IptcTagCount(); ++i)
        tags.append(data.IptcTag(i));
    return tags;
}

// The main-picture tags of a source as a write with adjustSize leaves them: turned upright, at
// the output's size.
// What a JPEG output states of itself whatever its source says: its colour space (an Exif IFD
// without one gets it) and where its colour samples lie (a JPEG's EXIF must say it). Left out of
// the lists compared, to be asked on their own.
bool StatedByTheOutput(const TkxPictureMetadata::Tag& tag)
{
    return tag.Description == QStringLiteral("Color Space") ||
           tag.Description == QStringLiteral("YCb Cr Positioning");
}

QList<TkxPictureMetadata::Tag> WithoutStated(QList<TkxPictureMetadata::Tag> tags)
{
    tags.removeIf(StatedByTheOutput);
    return tags;
}

// A source's tags as an output of that size says them: upright, at its size, with its DCF index
// for sRGB, without the source file's own size.
QList<TkxPictureMetadata::Tag> AsWritten(QList<TkxPictureMetadata::Tag> tags, int width, int height)
{
    // Orientation, pixel size and interoperability index take the values an upright sRGB output of
    // that size states; the tags the output states for itself and the TIFF image size tags are
    // dropped from the list.
    QList<TkxPictureMetadata::Tag> written;
    for (TkxPictureMetadata::Tag& tag : tags) {
        if (tag.Description == QStringLiteral("Orientation"))
            tag.Value = QStringLiteral("Normal");
        else if (tag.Description == QStringLiteral("Pixel XDimension"))
            tag.Value = QString::number(width);
        else if (tag.Description == QStringLiteral("Pixel YDimension"))
            tag.Value = QString::number(height);
        else if (tag.Description == QStringLiteral("Interoperability Index"))
            tag.Value = QStringLiteral("R98");
        if (!StatedByTheOutput(tag) && tag.Description != QStringLiteral("Image Width") &&
            tag.Description != QStringLiteral("Image Length"))
            written << tag;
    }
    return written;
}

// A write at the output's size, with everything else as the request has it by default.
TkxPictureMetadata::OutputRequest Sized(int width, int height)
{
    // Only the size is set; scope, location, thumbnail and the rest keep the request's defaults.
    TkxPictureMetadata::OutputRequest request;
    request.Width = width;
    request.Height = height;
    return request;
}

// XMP key order is not part of the checks, so both lists are sorted before comparing.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// "-" in the ground truth means the file has no such value.
QString Truth(const QString& file, const QString& column)
{
    // Mapping "-" to an empty string makes an absent value compare equal to what ValueOf returns
    // for a missing tag.
    const QString value = GroundTruth(file).value(column);
    return value == QStringLiteral("-") ? QString() : value;
}

} // namespace

// GoogleTest uses this to print tags in failure messages as "Description = Value".
void PrintTo(const TkxPictureMetadata::Tag& tag, std::ostream* os)
{
    *os << tag.Description.toStdString() << " = " << tag.Value.toStdString();
}

// Needed by EXPECT_EQ on tags and on lists of tags; only the description and the value are
// compared.
bool operator==(const TkxPictureMetadata::Tag& a, const TkxPictureMetadata::Tag& b)
{
    return a.Description == b.Description && a.Value == b.Value;
}

// ---------------------------------------------------------------------------------------------
// Descriptions and the static helpers

TEST(ImgDataDescription, BlankBeforeCapitalAfterNonCapital)
{
    // As the rows show, a blank goes before a capital only when the character before it is not a
    // capital, so runs of capitals stay joined ("FNumber", "ISOSpeed Ratings") and a digit counts
    // as a non-capital ("Gamma2 Value").
    const struct {
        const char* Name;
        const char* Description;
    } rows[] = {
        {"DateTimeOriginal", "Date Time Original"},
        {"ExposureTime", "Exposure Time"},
        {"FNumber", "FNumber"},
        {"GPSLatitude", "GPSLatitude"},
        {"ISOSpeedRatings", "ISOSpeed Ratings"},
        {"YCbCrPositioning", "YCb Cr Positioning"},
        {"Gamma2Value", "Gamma2 Value"},
        {"ObjectName", "Object Name"},
        {"Byline", "Byline"},
        {"Make", "Make"},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TkxPictureMetadata::DescriptionOf(QString::fromLatin1(row.Name)),
                  QString::fromLatin1(row.Description))
            << row.Name;
    }
}

TEST(ImgDataDescription, ZeroDateTimeIsTheStartOfThePictureCalendar)
{
    const QDateTime zero = TkxPictureMetadata::ZeroDateTime();
    EXPECT_EQ(zero, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // QDateTime equality compares points in time, so the spec is checked apart from it to require
    // local time.
    EXPECT_EQ(zero.timeSpec(), Qt::LocalTime);
}

TEST(ImgDataDescription, TagNameTablesComeFromTheLibrary)
{
    const QStringList exif = TkxPictureMetadata::ExifTagNames();
    const QStringList gps = TkxPictureMetadata::GpsTagNames();
    // Names that must appear in each table: IFD0 and Exif sub-IFD names in the EXIF list, GPS
    // names in their own.
    for (const char* name : {"Make", "Orientation", "Software", "DateTimeOriginal", "UserComment"})
        EXPECT_TRUE(exif.contains(QLatin1String(name))) << name;
    for (const char* name : {"GPSVersionID", "GPSLatitude", "GPSLongitude", "GPSAltitude"})
        EXPECT_TRUE(gps.contains(QLatin1String(name))) << name;
    // Table order: IFD0 first, then the Exif sub-IFD.
    EXPECT_LT(exif.indexOf(QStringLiteral("Make")), exif.indexOf(QStringLiteral("ExposureTime")));
    // GPS names are kept out of the EXIF table.
    EXPECT_FALSE(exif.contains(QStringLiteral("GPSLatitude")));
    for (const QStringList& names : {exif, gps}) {
        // A set of the same size as the list means no name appears twice.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
        // No entry may be a numbered placeholder or empty.
        for (const QString& name : names)
            EXPECT_FALSE(name.startsWith(QStringLiteral("0x")) || name.isEmpty())
                << name.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Orientation

struct OrientationRow {
    const char* File;
    int Value;
    const char* Text;
};

class ImgDataOrientation : public testing::TestWithParam<OrientationRow> {};

TEST_P(ImgDataOrientation, TextAndValueOfIfd0)
{
    const OrientationRow& row = GetParam();
    TkxPictureMetadata data;
    ASSERT_TRUE(Succeeded(data.ReadFile(TestData(QLatin1String(row.File)))));
    // The number the rotation step uses, with the text the tag lists show next to it.
    EXPECT_EQ(data.Orientation(), row.Value);
    const QString text = data.ExifTagByName(QStringLiteral("Orientation"));
    EXPECT_EQ(text, QString::fromUtf8(row.Text));
    // The tag list shows the same words the rotation step keys on.
    EXPECT_EQ(ValueOf(data.ExifTags(), QStringLiteral("Orientation")), text);
    const QString truth = Truth(QLatin1String(row.File), QStringLiteral("orientation"));
    if (!truth.isEmpty()) {
        // The ground truth gives 0 for the file whose tag is invalid; std::max maps it to 1, the
        // value the reader reports for no turn.
        EXPECT_EQ(std::max(truth.toInt(), 1), row.Value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ImgDataOrientation,
    testing::Values(OrientationRow{"orientation_1.jpg", 1, "Normal"},
                    OrientationRow{"orientation_3.jpg", 3, "Rotated 180°"},
                    OrientationRow{"orientation_6.jpg", 6, "CounterClockwise 90°"},
                    OrientationRow{"orientation_8.jpg", 8, "Clockwise 90°"},
                    OrientationRow{"orientation6_samsung_galaxy_s.jpg", 6, "CounterClockwise 90°"},
                    // 0 is invalid: no turn, and no rotation text.
                    OrientationRow{"orientation_0.jpg", 1, "Unknown (0)"},
                    // No Orientation tag at all.
                    OrientationRow{"adobergb_canon_eos_7d.jpg", 1, ""}),
    [](const testing::TestParamInfo<OrientationRow>& row) {
        // Test names must be identifiers, so the extension is cut at the first dot and each '-'
        // becomes '_'.
        return QString::fromLatin1(row.param.File)
            .section(u'.', 0, 0)
            .replace(u'-', u'_')
            .toStdString();
    });

// ---------------------------------------------------------------------------------------------
// EXIF tags against the ground truth

class ImgDataCamera : public testing::TestWithParam<const char*> {};

TEST_P(ImgDataCamera, TagsMatchGroundTruth)
{
    const QString file = QLatin1String(GetParam());
    TkxPictureMetadata data;
    ASSERT_TRUE(Succeeded(data.ReadFile(TestData(file))));
    EXPECT_TRUE(data.HasExif());
    EXPECT_TRUE(data.HasMetadata());

    const QList<TkxPictureMetadata::Tag> tags = data.ExifTags();
    const struct {
        const char* Column;
        const char* Description;
        const char* Name;
    } fields[] = {{"make", "Make", "Make"},
                  {"model", "Model", "Model"},
                  {"software", "Software", "Software"},
                  {"datetime_original", "Date Time Original", "DateTimeOriginal"}};
    // Each field is checked both ways: by its description in the tag list and by its library name.
    for (const auto& field : fields) {
        const QString truth = Truth(file, QLatin1String(field.Column));
        EXPECT_EQ(ValueOf(tags, QLatin1String(field.Description)), truth) << field.Column;
        EXPECT_EQ(data.ExifTagByName(QLatin1String(field.Name)), truth) << field.Name;
    }

    // EXIF dates use colons in the date part, so the ground truth is parsed in that format.
    const QDateTime expected = QDateTime::fromString(
        Truth(file, QStringLiteral("datetime_original")), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // Asserting validity keeps a missing value from passing as two invalid dates that compare
    // equal.
    ASSERT_TRUE(expected.isValid());
    EXPECT_EQ(data.PictureDateTime(), expected);

    // Every listed tag must be a named main-picture tag, shorter than 400 characters, and free of
    // trailing blanks and NULs.
    for (const TkxPictureMetadata::Tag& tag : tags) {
        // Numbered (unknown) tags and the thumbnail's IFD1 stay out; no binary dumps.
        EXPECT_FALSE(tag.Description.startsWith(QStringLiteral("0x")))
            << tag.Description.toStdString();
        EXPECT_NE(tag.Description, QStringLiteral("JPEGInterchange Format"));
        EXPECT_LT(tag.Value.size(), 400) << tag.Description.toStdString();
        EXPECT_FALSE(tag.Value.endsWith(u' ') || tag.Value.endsWith(QChar(0)))
            << tag.Description.toStdString();
    }
    // An unknown name gives an empty string rather than an error.
    EXPECT_EQ(data.ExifTagByName(QStringLiteral("NoSuchTag")), QString());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImgDataCamera,
                         testing::Values("camera_canon_digital_ixus.jpg", "camera_nikon_e950.jpg",
                                         "gps_sony_dsc-hx5v.jpg",
                                         "orientation6_samsung_galaxy_s.jpg",
                                         "iptc_fujifilm_s1pro.jpg", "adobergb_canon_eos_7d.jpg",
                                         "cmyk_photo_swop_icc.jpg"));

TEST(ImgDataExif, BinaryValuesAreSummarised)
{
    TkxPictureMetadata data;
    ASSERT_TRUE(data.ReadFile(TestData(QStringLiteral("gps_sony_dsc-hx5v.jpg"))));
    // The maker note here is almost 10 kB: one number per byte would be 40,000 characters.
    EXPECT_EQ(data.ExifTagByName(QStringLiteral("MakerNote")),
              QStringLiteral("(binary, 9992 bytes)"));
    EXPECT_FALSE(data.ExifTagByName(QStringLiteral("GPSLatitude")).isEmpty());
}

TEST(ImgDataExif, PictureDateFallsBackToDateTime)
{
    // Only IFD0 DateTime is set.
    TkxPictureMetadata cat;
    ASSERT_TRUE(cat.ReadFile(TestData(QStringLiteral("progressive_cat.jpg"))));
    // With no original or digitized date, the picture date falls back to IFD0 DateTime.
    EXPECT_EQ(cat.PictureDateTime(), QDateTime(QDate(2013, 10, 9), QTime(11, 13, 48)));
    // No date at all.
    TkxPictureMetadata plain;
    ASSERT_TRUE(plain.ReadFile(TestData(QStringLiteral("orientation_1.jpg"))));
    // With no date at all the sentinel ZeroDateTime comes back.
    EXPECT_EQ(plain.PictureDateTime(), TkxPictureMetadata::ZeroDateTime());
}

TEST(ImgDataExif, PictureDateSkipsUnreadableValues)
{
    // Dates a camera left blank or zeroed: each unreadable one passes to the next candidate.
    const struct {
        const char* Original;
        const char* Digitized;
        QDateTime Expected;
    } rows[] = {
        {"0000:00:00 00:00:00", nullptr, QDateTime(QDate(2001, 6, 9), QTime(15, 17, 32))},
        {"    :  :     :  :  ", "2001:06:10 08:00:00",
         QDateTime(QDate(2001, 6, 10), QTime(8, 0, 0))},
        {"2001:13:45 99:00:00", "", QDateTime(QDate(2001, 6, 11), QTime(12, 0, 0))},
    };
    TempFolder folder;
    for (const auto& row : rows) {
        TkxPictureMetadata source;
        ASSERT_TRUE(source.ReadFile(TestData(QStringLiteral("camera_canon_digital_ixus.jpg"))));
        // DateTime is set in every row so that the last candidate is known.
        ASSERT_TRUE(
            source.SetExifText(QStringLiteral("DateTime"), QStringLiteral("2001:06:11 12:00:00")));
        ASSERT_TRUE(
            source.SetExifText(QStringLiteral("DateTimeOriginal"), QLatin1String(row.Original)));
        if (row.Digitized != nullptr) {
            ASSERT_TRUE(source.SetExifText(QStringLiteral("DateTimeDigitized"),
                                           QLatin1String(row.Digitized)));
        }
        const QString path = folder.Path(QStringLiteral("dates.jpg"));
        // The dates are checked after a write and a read back, so what counts is what the written
        // file holds.
        ASSERT_TRUE(Succeeded(source.WriteExifJpeg(EncodeJpeg(32, 24), path, {})));
        TkxPictureMetadata back;
        ASSERT_TRUE(back.ReadFile(path));
        EXPECT_EQ(back.PictureDateTime(), row.Expected) << row.Original;
    }
}

// ---------------------------------------------------------------------------------------------
// IPTC

TEST(ImgDataIptc, FixtureDatasetsInFileOrder)
{
    const QString file = QStringLiteral("iptc_fujifilm_s1pro.jpg");
    TkxPictureMetadata data;
    ASSERT_TRUE(data.ReadFile(TestData(file)));
    EXPECT_TRUE(data.HasIptc());
    // Before ParseIptc the count is 0 even though the block is present.
    EXPECT_EQ(data.IptcTagCount(), 0); // not parsed yet
    const QList<TkxPictureMetadata::Tag> tags = IptcTags(data);
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Caption")),
              Truth(file, QStringLiteral("iptc_caption")));
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Keywords")),
              Truth(file, QStringLiteral("iptc_keywords")));
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Byline")), Truth(file, QStringLiteral("iptc_byline")));
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Object Name")), QStringLiteral("Communications"));
    EXPECT_LT(ValueOf(tags, QStringLiteral("Caption")).size(), 100);
    // File order: Caption (2:120) is stored before Byline (2:80) in this file.
    const auto at = [&](const char* description) {
        for (qsizetype i = 0; i < tags.size(); ++i) {
            if (tags[i].Description == QLatin1String(description))
                return i;
        }
        return qsizetype(-1);
    };
    // Tags keep the order of the file, not the order of their dataset numbers.
    EXPECT_LT(at("Caption"), at("Byline"));

    // A second parse must not add the datasets again.
    data.ParseIptc(); // idempotent
    EXPECT_EQ(data.IptcTagCount(), tags.size());
    // An index out of range on either side gives an empty Tag instead of failing.
    EXPECT_EQ(data.IptcTag(-1), TkxPictureMetadata::Tag{});
    EXPECT_EQ(data.IptcTag(data.IptcTagCount()), TkxPictureMetadata::Tag{});
}

TEST(ImgDataIptc, CopyrightSignOfLatin1Block)
{
    const QString file = QStringLiteral("adobergb_canon_eos_7d.jpg");
    TkxPictureMetadata data;
    ASSERT_TRUE(data.ReadFile(TestData(file)));
    const QList<TkxPictureMetadata::Tag> tags = IptcTags(data);
    // The sign comes from a Latin-1 byte in the block.
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Copyright")), QStringLiteral("© Peter Bemmann"));
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Byline")), Truth(file, QStringLiteral("iptc_byline")));
    EXPECT_EQ(ValueOf(tags, QStringLiteral("Caption")),
              Truth(file, QStringLiteral("iptc_caption")));
}

TEST(ImgDataIptc, TextDecoding)
{
    const QByteArray utf8Set("\x1b%G");
    const struct {
        const char* Name;
        QByteArray CharacterSet; // 1:90, empty when the block does not declare one
        QByteArray Caption;
        // The rows show the decoding order: a declared UTF-8 set, or text that is valid UTF-8,
        // reads as UTF-8; invalid UTF-8 falls back to Windows-1252 or Latin-1 even when UTF-8 is
        // declared; under any other declared set, bytes read one character each; trailing NULs are
        // dropped.
        QString Expected;
    } rows[] = {
        {"utf8 declared", utf8Set,
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac",
         QStringLiteral("Grüße €")},
        {"utf8 undeclared",
         {},
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac",
         QStringLiteral("Grüße €")},
        {"latin1 undeclared",
         {},
         "Gr\xfc\xdf"
         "e \xa9",
         QStringLiteral("Grüße ©")},
        {"cp1252 undeclared", {}, "\x80 \x93quoted\x94", QStringLiteral("€ “quoted”")},
        {"utf8 declared but latin1", utf8Set, "Caf\xe9", QStringLiteral("Café")},
        {"other set declared", QByteArray("\x1b.A"), "\xc3\xa9", QStringLiteral("Ã©")},
        {"trailing nul", {}, QByteArray("Sea\0", 4), QStringLiteral("Sea")},
    };
    TempFolder folder;
    const QByteArray jpeg = EncodeJpeg(16, 16);
    for (const auto& row : rows) {
        QByteArray iptc;
        // Dataset 1:90 goes in only when the row declares a set.
        if (!row.CharacterSet.isEmpty())
            iptc += IptcDataset(1, 90, row.CharacterSet);
        // The record version dataset 2:0 comes before the caption, as in the other blocks built
        // here.
        iptc += IptcDataset(2, 0, QByteArray("\x00\x04", 2));
        iptc += IptcDataset(2, 120, row.Caption);
        const QString path = folder.Path(QStringLiteral("iptc.jpg"));
        // Every row writes to the same path, replacing the previous file.
        ASSERT_TRUE(WriteAll(path, WithSegments(jpeg, PhotoshopIptcSegment(iptc))));
        TkxPictureMetadata data;
        ASSERT_TRUE(Succeeded(data.ReadFile(path)));
        EXPECT_EQ(ValueOf(IptcTags(data), QStringLiteral("Caption")), row.Expected) << row.Name;
    }
}

// The IPTC datasets come over as they are, byte for byte, whatever the library makes of their
// values: a time without a zone (which it would write back with one), a date it cannot read,
// text in any encoding, repeated keywords. From a JPEG, and from a TIFF that keeps them in an
// entry of longs, alike.
TEST(ImgDataIptc, DatasetsComeOverByteForByte)
{
    // Among the datasets are two 2:25 keywords, a time without a zone, a date of only a year, a
    // Latin-1 byte and UTF-8 text: values that must be copied as they are, not reinterpreted.
    const QByteArray iptc = IptcDataset(2, 0, QByteArray("\x00\x04", 2)) +
                            IptcDataset(2, 25, "sea") + IptcDataset(2, 25, "boats") +
                            IptcDataset(2, 55, "20101212") + IptcDataset(2, 60, "132723") +
                            IptcDataset(2, 62, "2010") + IptcDataset(2, 63, "132723+0100") +
                            IptcDataset(2, 116, "\xa9 Mara Quill") +
                            IptcDataset(2, 120,
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e");
    TempFolder folder;
    const QString jpegSource = folder.Path(QStringLiteral("source.jpg"));
    ASSERT_TRUE(WriteAll(jpegSource, WithSegments(EncodeJpeg(32, 24), PhotoshopIptcSegment(iptc))));
    TkxPictureMetadata fromJpeg;
    ASSERT_TRUE(Succeeded(fromJpeg.ReadFile(jpegSource)));

    // The same datasets in a TIFF of our own writing.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes the TIFF, so it holds no metadata until EmbedInPicture adds the JPEG source's.
    ASSERT_TRUE(image.save(&buffer, "TIFF"));
    QByteArray tiffWithIptc;
    ASSERT_TRUE(
        Succeeded(fromJpeg.EmbedInPicture(tiff, tiffWithIptc, QStringLiteral("source.tif"), {})));
    const QString tiffSource = folder.Path(QStringLiteral("source.tif"));
    ASSERT_TRUE(WriteAll(tiffSource, tiffWithIptc));
    TkxPictureMetadata fromTiff;
    ASSERT_TRUE(Succeeded(fromTiff.ReadFile(tiffSource)));

    // Both readers must give the same output block, whichever container the IPTC came from.
    for (TkxPictureMetadata* source : {&fromJpeg, &fromTiff}) {
        const QString path = folder.Path(QStringLiteral("out.jpg"));
        ASSERT_TRUE(Succeeded(source->WriteExifJpeg(EncodeJpeg(32, 24), path, {})));
        // The raw IPTC block of the output, as ExifTool extracts it, must equal the input datasets
        // byte for byte, repeats and order included.
        EXPECT_EQ(ExifToolBlock(path, "IPTC"), iptc);
    }
}

// ---------------------------------------------------------------------------------------------
// Files that are not pictures

TEST(ImgDataRead, FailuresAreValuesAndLeaveTheReaderEmpty)
{
    TempFolder folder;
    const struct {
        const char* Name;
        QString Path;
    } rows[] = {
        {"text", TestData(QStringLiteral("not_an_image.jpg"))},
        {"missing", folder.Path(QStringLiteral("missing.jpg"))},
        {"folder", folder.Root()},
    };
    for (const auto& row : rows) {
        TkxPictureMetadata data;
        // A reader that held a picture's metadata must not keep it after a failed read.
        ASSERT_TRUE(data.ReadFile(TestData(QStringLiteral("iptc_fujifilm_s1pro.jpg"))));
        data.ParseIptc();
        const TkxStatus read = data.ReadFile(row.Path);
        // A TkxStatus is false when the read fails.
        EXPECT_FALSE(read) << row.Name;
        EXPECT_TRUE(read.Reason().contains(row.Path)) << read.Reason().toStdString();
        // More than ten characters beyond the path, so the reason says what went wrong and is not
        // just the path.
        EXPECT_GT(read.Reason().size(), row.Path.size() + 10) << row.Name;
        EXPECT_FALSE(data.HasExif());
        EXPECT_FALSE(data.HasIptc());
        EXPECT_FALSE(data.HasMetadata());
        EXPECT_TRUE(data.ExifTags().isEmpty());
        // With no metadata the orientation is 1, no turn.
        EXPECT_EQ(data.Orientation(), 1);
        EXPECT_EQ(data.PictureDateTime(), TkxPictureMetadata::ZeroDateTime());
        EXPECT_EQ(data.IptcTagCount(), 0);
        // Parsing after a failed read finds nothing.
        data.ParseIptc();
        EXPECT_EQ(data.IptcTagCount(), 0);
    }
}

TEST(ImgDataRead, PicturesWithoutMetadata)
{
    for (const char* file :
         {"png_rgba_toucan.png", "truncated_noise.jpg", "grayscale_hopper.jpg"}) {
        TkxPictureMetadata data;
        // A PNG, a truncated JPEG and a greyscale JPEG still read as pictures: success with no
        // metadata.
        EXPECT_TRUE(data.ReadFile(TestData(QLatin1String(file)))) << file;
        EXPECT_FALSE(data.HasExif()) << file;
        EXPECT_FALSE(data.HasIptc()) << file;
        EXPECT_TRUE(data.ExifTags().isEmpty()) << file;
        EXPECT_EQ(data.Orientation(), 1) << file;
    }
}

// ---------------------------------------------------------------------------------------------
// SetExifText

TEST(ImgDataWrite, SetExifTextKeepsTheWholeText)
{
    TempFolder folder;
    TkxPictureMetadata source;
    ASSERT_TRUE(source.ReadFile(TestData(QStringLiteral("camera_nikon_e950.jpg"))));
    ASSERT_EQ(source.ExifTagByName(QStringLiteral("Software")), QStringLiteral("v981-79"));
    // Longer than the old value, then shorter: neither cut nor padded with the old text.
    ASSERT_TRUE(
        source.SetExifText(QStringLiteral("Software"), QStringLiteral("Dravolen Stampora")));
    EXPECT_EQ(source.ExifTagByName(QStringLiteral("Software")),
              QStringLiteral("Dravolen Stampora"));
    // Shorter than the old value: nothing of the old text may remain after it.
    ASSERT_TRUE(source.SetExifText(QStringLiteral("Model"), QStringLiteral("E")));

    const QString path = folder.Path(QStringLiteral("software.jpg"));
    // The requested size matches the encoded 40 x 30 picture.
    ASSERT_TRUE(Succeeded(source.WriteExifJpeg(EncodeJpeg(40, 30), path, Sized(40, 30))));
    TkxPictureMetadata back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.ExifTagByName(QStringLiteral("Software")), QStringLiteral("Dravolen Stampora"));
    EXPECT_EQ(back.ExifTagByName(QStringLiteral("Model")), QStringLiteral("E"));
}

TEST(ImgDataWrite, SetExifTextRefusesAbsentAndNonTextTags)
{
    TkxPictureMetadata data;
    ASSERT_TRUE(data.ReadFile(TestData(QStringLiteral("camera_canon_digital_ixus.jpg"))));
    const QList<TkxPictureMetadata::Tag> before = data.ExifTags();
    // This fixture has no Software tag, so the first name checks that SetExifText only replaces a
    // tag that exists.
    ASSERT_TRUE(data.ExifTagByName(QStringLiteral("Software")).isEmpty());
    for (const char* name : {"Software", "Orientation", "GPSLatitude", "NoSuchTag"}) {
        const TkxStatus set = data.SetExifText(QLatin1String(name), QStringLiteral("x"));
        EXPECT_FALSE(set) << name;
        // Each refusal names the tag it could not set.
        EXPECT_TRUE(set.Reason().contains(QLatin1String(name))) << name;
    }
    // Refused calls leave the tag list exactly as it was.
    EXPECT_EQ(data.ExifTags(), before);
}

// ---------------------------------------------------------------------------------------------
// WriteExifJpeg

class ImgDataRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(ImgDataRoundTrip, MetadataMovesOverAndPixelsStay)
{
    const QString file = QLatin1String(GetParam());
    TkxPictureMetadata source;
    ASSERT_TRUE(source.ReadFile(TestData(file)));
    const QByteArray jpeg = EncodeJpeg(64, 48);
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("out.jpg"));
    const TkxStatus status = source.WriteExifJpeg(jpeg, path, Sized(64, 48));
    ASSERT_TRUE(Succeeded(status));
    const QByteArray written = ReadAll(path);

    // The scan bytes are identical, so the write changed only the segments before SOS.
    EXPECT_EQ(ScanData(written), ScanData(jpeg));
    // Asserted after the comparison so that two empty scans cannot pass unnoticed.
    ASSERT_FALSE(ScanData(jpeg).isEmpty());

    TkxPictureMetadata back;
    ASSERT_TRUE(Succeeded(back.ReadFile(path)));
    // The output is upright, so it states no turn whatever the source said.
    EXPECT_EQ(back.Orientation(), 1);
    EXPECT_EQ(back.PictureDateTime(), source.PictureDateTime());
    // The request carries no thumbnail, and the source's is not copied.
    EXPECT_TRUE(TkxPictureMetadata::ExifThumbnail(written).isEmpty()) << "source thumbnail copied";

    // Every main-picture tag comes over; only the turn and the size say something new.
    EXPECT_EQ(WithoutStated(back.ExifTags()), AsWritten(source.ExifTags(), 64, 48));
    // These two are asked on their own, since the output states them whatever its source says.
    EXPECT_EQ(back.ExifTagByName(QStringLiteral("ColorSpace")), QStringLiteral("sRGB"));
    EXPECT_EQ(back.ExifTagByName(QStringLiteral("YCbCrPositioning")), QStringLiteral("Centered"));
    for (const char* name : {"Make", "Model", "DateTimeOriginal", "GPSLatitude", "GPSLongitude"})
        EXPECT_EQ(back.ExifTagByName(QLatin1String(name)),
                  source.ExifTagByName(QLatin1String(name)));

    EXPECT_EQ(IptcTags(back), IptcTags(source));
    EXPECT_EQ(back.HasIptc(), source.HasIptc());

    // The XMP comes over too, and says what the EXIF says about the turn and the size; the
    // profile it names is not carried over.
    QStringList expectedKeys;
    // The source's keys less the ICC profile entry, which does not come over.
    for (const QString& key : source.XmpKeys()) {
        if (key != QStringLiteral("Xmp.photoshop.ICCProfile"))
            expectedKeys << key;
    }
    EXPECT_EQ(back.HasXmp(), source.HasXmp());
    EXPECT_EQ(Sorted(back.XmpKeys()), Sorted(expectedKeys));
    // These keys take the output's values; every other key must equal the source's, which is the
    // default value() gives below.
    const QMap<QString, QString> adjusted = {
        {"Xmp.tiff.Orientation", "1"},      {"Xmp.tiff.ImageWidth", "64"},
        {"Xmp.tiff.ImageLength", "48"},     {"Xmp.exif.PixelXDimension", "64"},
        {"Xmp.exif.PixelYDimension", "48"}, {"Xmp.exif.ColorSpace", "1"}};
    for (const QString& key : expectedKeys)
        EXPECT_EQ(back.XmpValue(key), adjusted.value(key, source.XmpValue(key)))
            << key.toStdString();
    // Only the fixture with a damaged entry has something left out.
    EXPECT_EQ(status.Warning().isEmpty(), file != QStringLiteral("gps_sony_dsc-hx5v.jpg"))
        << status.Warning().toStdString();

    // No profile: the pixels are sRGB now.
    QList<Segment> segments;
    // No APP2 segment may carry an ICC profile in the written file.
    ParseJpeg(written, &segments);
    for (const Segment& segment : segments)
        EXPECT_FALSE(segment.Marker == 0xE2 && segment.Payload.startsWith("ICC_PROFILE"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImgDataRoundTrip,
                         testing::Values("iptc_fujifilm_s1pro.jpg", "gps_sony_dsc-hx5v.jpg",
                                         "orientation6_samsung_galaxy_s.jpg",
                                         "camera_canon_digital_ixus.jpg",
                                         "adobergb_canon_eos_7d.jpg", "cmyk_photo_swop_icc.jpg"));

// A new thumbnail of the output replaces the source's, and only where the source had one: a
// viewer that never showed one has no use for it. Nor one that would weigh on a small output.
TEST(ImgDataWrite, ANewThumbnailOnlyWhereTheSourceHadOneAndItWeighsLittle)
{
    TempFolder folder;
    const QString noThumbnail = folder.Path(QStringLiteral("no_thumbnail.jpg"));
    // This source's EXIF has no IFD1, so it carries no thumbnail.
    ASSERT_TRUE(WriteAll(noThumbnail,
                         WithSegments(EncodeJpeg(24, 16),
                                      ExifSegment({{0x010F, 2, 9, QByteArray("Quillcam\0", 9)}}))));
    const QString withThumbnail = TestData(QStringLiteral("iptc_fujifilm_s1pro.jpg"));
    const QByteArray thumbnail = EncodeJpeg(24, 16);
    const QByteArray large = EncodeJpeg(640, 480);
    const QByteArray small = EncodeJpeg(60, 40);
    // The thumbnail is at most a tenth of the large output and more than a tenth of the small one,
    // so the rows fall on either side of that limit.
    ASSERT_LE(thumbnail.size() * 10, large.size());
    ASSERT_GT(thumbnail.size() * 10, small.size());
    const struct {
        const char* Name;
        QString Source;
        QByteArray Jpeg;
        TkxMetadataScope Scope;
        bool Written;
    } rows[] = {
        {"the source had one", withThumbnail, large, TkxMetadataScope::All, true},
        {"the source had none", noThumbnail, large, TkxMetadataScope::All, false},
        {"past a tenth of the output", withThumbnail, small, TkxMetadataScope::All, false},
        {"the rights alone", withThumbnail, large, TkxMetadataScope::Rights, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxPictureMetadata source;
        ASSERT_TRUE(Succeeded(source.ReadFile(row.Source)));
        // Width and height are left unset, so the source's pixel size stays in the output.
        TkxPictureMetadata::OutputRequest request; // no size: the source's stays
        request.Thumbnail = thumbnail;
        request.Scope = row.Scope;
        const QString path = folder.Path(QStringLiteral("out.jpg"));
        ASSERT_TRUE(Succeeded(source.WriteExifJpeg(row.Jpeg, path, request)));
        const QByteArray written = ReadAll(path);
        // When a thumbnail is written, it must be the exact bytes given in the request.
        EXPECT_EQ(TkxPictureMetadata::ExifThumbnail(written),
                  row.Written ? thumbnail : QByteArray());
        if (row.Scope == TkxMetadataScope::All && row.Source == withThumbnail) {
            TkxPictureMetadata back;
            ASSERT_TRUE(back.ReadFile(path));
            // The fixture's own pixel width survives because the request gave no size.
            EXPECT_EQ(back.ExifTagByName(QStringLiteral("PixelXDimension")),
                      QStringLiteral("2400"));
        }
    }
}

TEST(ImgDataWrite, IptcAndCommentWithoutExif)
{
    QByteArray iptc = IptcDataset(2, 0, QByteArray("\x00\x04", 2));
    iptc += IptcDataset(2, 120, "Harbour at dawn");
    // Three repeated 2:25 datasets; all must come back, in this order.
    for (const char* keyword : {"sea", "boats", "morning"})
        iptc += IptcDataset(2, 25, keyword);
    iptc += IptcDataset(2, 80, "Mara Quill");
    const QByteArray comment("Scanned from a slide");
    TempFolder folder;
    const QString sourcePath = folder.Path(QStringLiteral("source.jpg"));
    // An APP13 segment with the IPTC and a COM segment (0xFE) with the comment, and no EXIF.
    ASSERT_TRUE(WriteAll(sourcePath,
                         WithSegments(EncodeJpeg(20, 20),
                                      PhotoshopIptcSegment(iptc) + MarkerSegment(0xFE, comment))));

    TkxPictureMetadata source;
    ASSERT_TRUE(Succeeded(source.ReadFile(sourcePath)));
    EXPECT_FALSE(source.HasExif());
    EXPECT_TRUE(source.HasIptc());
    // The comment bytes are read as Latin-1.
    EXPECT_EQ(source.Comment(), QString::fromLatin1(comment));
    const QList<TkxPictureMetadata::Tag> tags = IptcTags(source);
    QStringList keywords;
    for (const TkxPictureMetadata::Tag& tag : tags) {
        if (tag.Description == QStringLiteral("Keywords"))
            keywords << tag.Value;
    }
    EXPECT_EQ(keywords, QStringList({"sea", "boats", "morning"}));

    const QByteArray jpeg = EncodeJpeg(30, 20);
    const QString path = folder.Path(QStringLiteral("out.jpg"));
    ASSERT_TRUE(Succeeded(source.WriteExifJpeg(jpeg, path, Sized(30, 20))));
    const QByteArray written = ReadAll(path);
    EXPECT_EQ(ScanData(written), ScanData(jpeg));
    TkxPictureMetadata back;
    ASSERT_TRUE(back.ReadFile(path));
    // No EXIF block is made up for a source that had none.
    EXPECT_FALSE(back.HasExif());
    EXPECT_EQ(IptcTags(back), tags);
    EXPECT_EQ(back.Comment(), source.Comment());
}

TEST(ImgDataWrite, RefusalLeavesTheTargetUntouched)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("kept.jpg"));
    const QByteArray original = EncodeJpeg(8, 8);

    TkxPictureMetadata plain;
    ASSERT_TRUE(plain.ReadFile(TestData(QStringLiteral("camera_nikon_e950.jpg"))));

    const struct {
        const char* Name;
        TkxPictureMetadata* Data;
        QByteArray Jpeg;
        QString Path;
    } rows[] = {
        {"not a jpeg", &plain, ReadAll(TestData(QStringLiteral("png_rgba_toucan.png"))), path},
        {"empty data", &plain, QByteArray(), path},
        {"no such folder", &plain, EncodeJpeg(16, 16),
         folder.Path(QStringLiteral("missing/out.jpg"))},
    };
    for (const auto& row : rows) {
        // The target is rewritten before every row, so each row is checked on its own.
        ASSERT_TRUE(WriteAll(path, original));
        const TkxStatus written = row.Data->WriteExifJpeg(row.Jpeg, row.Path, {});
        EXPECT_FALSE(written) << row.Name;
        // The reason names the row's path, which for the last row is the one in the missing
        // folder.
        EXPECT_TRUE(written.Reason().contains(row.Path)) << written.Reason().toStdString();
        EXPECT_EQ(ReadAll(path), original) << row.Name;
    }
    // Only the original file remains, so a refused write leaves no partial or temporary file
    // behind.
    EXPECT_EQ(QDir(folder.Root()).entryList(QDir::Files), QStringList{"kept.jpg"});
}

TEST(ImgDataWrite, AnExifBlockTooLargeLosesOnlyWhatDoesNotFit)
{
    // A block larger than one JPEG segment holds (64 KB): one huge entry, or several large ones
    // together, with a new thumbnail on top. What does not fit is left out and named; the rest
    // of the EXIF, the IPTC and the XMP come over.
    const struct {
        const char* Name;
        // Each pair is a tag and the number of characters set into it.
        std::vector<std::pair<const char*, int>> Texts; // tag, length
        QStringList Dropped;
    } rows[] = {
        {"one entry too large", {{"ImageDescription", 70000}}, {"Exif.Image.ImageDescription"}},
        {"entries too large together",
         {{"ImageDescription", 19000}, {"Software", 19500}, {"Artist", 19000}, {"Make", 9000}},
         {"the new thumbnail", "Exif.Image.Software (19501 bytes)"}},
    };
    TempFolder folder;
    for (const auto& row : rows) {
        TkxPictureMetadata source;
        ASSERT_TRUE(source.ReadFile(TestData(QStringLiteral("iptc_fujifilm_s1pro.jpg"))));
        for (const auto& [tag, length] : row.Texts)
            ASSERT_TRUE(source.SetExifText(QLatin1String(tag), QString(length, u'x'))) << tag;
        const QString path = folder.Path(QStringLiteral("%1.jpg").arg(row.Name));
        const auto WithThumbnail = [](int width, int height) {
            TkxPictureMetadata::OutputRequest request = Sized(width, height);
            request.Thumbnail = EncodeJpeg(32, 24);
            return request;
        };
        const TkxStatus written =
            source.WriteExifJpeg(EncodeJpeg(640, 480), path, WithThumbnail(640, 480));
        ASSERT_TRUE(Succeeded(written));
        for (const QString& dropped : row.Dropped)
            EXPECT_TRUE(written.Warning().contains(dropped))
                << row.Name << ": " << written.Warning().toStdString();
        TkxPictureMetadata back;
        ASSERT_TRUE(back.ReadFile(path));
        // A tag that was not enlarged must still be in the output.
        EXPECT_EQ(back.ExifTagByName(QStringLiteral("Model")), QStringLiteral("FinePixS1Pro"))
            << row.Name;
        back.ParseIptc();
        EXPECT_GT(back.IptcTagCount(), 0) << row.Name;
        EXPECT_TRUE(back.HasXmp()) << row.Name;
    }
}

// ---------------------------------------------------------------------------------------------
// What other programs read

TEST(ImgDataWrite, EntriesOtherProgramsCannotReadAreLeftOut)
{
    // A camera's Make and Model, then an XResolution damaged in one way per row. Written back as
    // Exiv2 reads them, the type errors make other programs drop the whole IFD.
    const IfdEntry make{0x010F, 2, 9, QByteArray("Quillcam\0", 9)};
    const IfdEntry model{0x0110, 2, 5, QByteArray("QX-1\0", 5)};
    const struct {
        const char* Name;
        IfdEntry Damaged;
        const char* Reason;
    } rows[] = {
        {"type 0", {0x011A, 0, 1, QByteArray("\x48\0\0\0", 4)}, "unknown type 0"},
        {"no such type", {0x011A, 14, 2, QByteArray("ab")}, "unknown type 14"},
        {"a BigTIFF type", {0x011A, 16, 1, QByteArray("\x48\0\0\0\0\0\0\0", 8)}, "unknown type 16"},
        {"count 0", {0x011A, 5, 0, {}}, "no value"},
        {"value outside the block", {0x011A, 5, 1, {}, 0x00FFFFF0}, "no value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TempFolder folder;
        const QString sourcePath = folder.Path(QStringLiteral("source.jpg"));
        ASSERT_TRUE(WriteAll(
            sourcePath, WithSegments(EncodeJpeg(24, 16), ExifSegment({make, model, row.Damaged}))));
        TkxPictureMetadata source;
        ASSERT_TRUE(Succeeded(source.ReadFile(sourcePath)));
        const QString path = folder.Path(QStringLiteral("out.jpg"));
        const TkxStatus written = source.WriteExifJpeg(EncodeJpeg(24, 16), path, Sized(24, 16));
        ASSERT_TRUE(Succeeded(written));
        const QString& warning = written.Warning();
        // The warning starts with the output path and a colon.
        EXPECT_TRUE(warning.startsWith(path + QStringLiteral(": "))) << warning.toStdString();
        // It names the left-out entry by its key, with the reason in parentheses.
        EXPECT_TRUE(warning.contains(
            QStringLiteral("Exif.Image.XResolution (%1)").arg(QLatin1String(row.Reason))))
            << warning.toStdString();

        TkxPictureMetadata back;
        ASSERT_TRUE(back.ReadFile(path));
        EXPECT_EQ(back.ExifTagByName(QStringLiteral("Make")), QStringLiteral("Quillcam"));
        EXPECT_EQ(back.ExifTagByName(QStringLiteral("XResolution")), QString());
        // The same file as ExifTool reads it: IFD0 Make and Model are present, and no warning
        // reports a bad format or an invalid entry.
        const QMultiMap<QString, QString> other = ExifToolTags(path);
        EXPECT_EQ(other.value(QStringLiteral("IFD0:Make")), QStringLiteral("Quillcam"));
        EXPECT_EQ(other.value(QStringLiteral("IFD0:Model")), QStringLiteral("QX-1"));
        for (const QString& message : other.values(QStringLiteral("ExifTool:Warning")))
            EXPECT_FALSE(message.contains(QStringLiteral("Bad format")) ||
                         message.contains(QStringLiteral("Invalid")))
                << message.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// XMP

TEST(ImgDataXmp, BroughtInLineWithTheOutputAndTheLocationRemovable)
{
    TempFolder folder;
    const QByteArray packet = EditorXmpPacket();
    // XMP alone is metadata worth keeping; beside a camera's EXIF it says the same things twice.
    const QString xmpOnly = folder.Path(QStringLiteral("xmp_only.jpg"));
    // The same packet goes into a JPEG with no EXIF and into a camera file with EXIF and GPS.
    ASSERT_TRUE(WriteAll(xmpOnly, WithXmpSegment(EncodeJpeg(40, 30), packet)));
    const QString exifAndXmp = folder.Path(QStringLiteral("exif_and_xmp.jpg"));
    ASSERT_TRUE(WriteAll(
        exifAndXmp,
        WithXmpSegment(ReadAll(TestData(QStringLiteral("gps_sony_dsc-hx5v.jpg"))), packet)));
    using Policy = TkxLocationPolicy;
    const struct {
        const char* Name;
        QString Source;
        Policy Location;
    } rows[] = {
        {"XMP only", xmpOnly, Policy::Keep},
        {"XMP only, location removed", xmpOnly, Policy::StripGps},
        {"EXIF and XMP", exifAndXmp, Policy::Keep},
        {"EXIF and XMP, location removed", exifAndXmp, Policy::StripGps},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The rows that keep the location expect GPS data; the others expect none anywhere.
        const bool keep = row.Location == Policy::Keep;
        TkxPictureMetadata source;
        ASSERT_TRUE(Succeeded(source.ReadFile(row.Source)));
        ASSERT_TRUE(source.HasXmp());
        EXPECT_TRUE(source.HasMetadata());
        const QString path = folder.Path(QStringLiteral("out.jpg"));
        TkxPictureMetadata::OutputRequest request = Sized(64, 48);
        request.Location = row.Location;
        ASSERT_TRUE(Succeeded(source.WriteExifJpeg(EncodeJpeg(64, 48), path, request)));
        TkxPictureMetadata back;
        ASSERT_TRUE(back.ReadFile(path));

        // Turned upright, at the output's size, without a picture of the source.
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.tiff.Orientation")), QStringLiteral("1"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.tiff.ImageWidth")), QStringLiteral("64"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.tiff.ImageLength")), QStringLiteral("48"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.exif.PixelXDimension")), QStringLiteral("64"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.exif.PixelYDimension")), QStringLiteral("48"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.dc.creator")), QStringLiteral("Mara Quill"));
        EXPECT_EQ(back.XmpValue(QStringLiteral("Xmp.dc.rights")), QStringLiteral("(c) Mara Quill"));

        // The location goes when asked, and nothing else does; no EXIF is made up.
        QStringList xmpKeys;
        // Expected XMP keys: the source's, always without the XMP thumbnails, and without the exif
        // GPS keys when the location is removed.
        for (const QString& key : source.XmpKeys()) {
            if (!key.startsWith(QStringLiteral("Xmp.xmp.Thumbnails")) &&
                (keep || !key.startsWith(QStringLiteral("Xmp.exif.GPS"))))
                xmpKeys << key;
        }
        EXPECT_EQ(Sorted(back.XmpKeys()), Sorted(xmpKeys));
        QList<TkxPictureMetadata::Tag> exifTags;
        // Expected EXIF: as AsWritten gives it, less the tags whose description starts with "GPS"
        // when the location is removed.
        for (const TkxPictureMetadata::Tag& tag : AsWritten(source.ExifTags(), 64, 48)) {
            if (keep || !tag.Description.startsWith(QStringLiteral("GPS")))
                exifTags << tag;
        }
        EXPECT_EQ(WithoutStated(back.ExifTags()), exifTags);
        EXPECT_EQ(back.HasExif(), source.HasExif());

        // As another program sees it.
        const QMultiMap<QString, QString> other = ExifToolTags(path);
        EXPECT_EQ(other.value(QStringLiteral("XMP-dc:Creator")), QStringLiteral("Mara Quill"));
        EXPECT_EQ(other.value(QStringLiteral("XMP-xmp:Rating")), QStringLiteral("4"));
        EXPECT_EQ(other.value(QStringLiteral("XMP-tiff:Orientation")), QStringLiteral("1"));
        EXPECT_EQ(other.contains(QStringLiteral("XMP-exif:GPSLatitude")), keep);
        // EXIF GPS can only appear when the source had EXIF to begin with.
        EXPECT_EQ(other.contains(QStringLiteral("GPS:GPSLatitude")), keep && source.HasExif());
        // When stripped, no key of any group seen by ExifTool may mention GPS.
        for (const QString& key : other.keys()) {
            EXPECT_FALSE(key.startsWith(QStringLiteral("XMP-xmp:Thumbnails"))) << key.toStdString();
            EXPECT_TRUE(keep || !key.contains(QStringLiteral("GPS"))) << key.toStdString();
        }
    }
}

TEST(ImgDataXmp, XmpThatCannotComeOverIsReported)
{
    TempFolder folder;
    // An XMP packet that does not parse, beside a caption that must still come over.
    const QString broken = folder.Path(QStringLiteral("broken.jpg"));
    // A packet cut off inside its XML, beside an IPTC caption that must still be written.
    ASSERT_TRUE(WriteAll(
        broken, WithXmpSegment(WithSegments(EncodeJpeg(20, 20), PhotoshopIptcSegment(IptcDataset(
                                                                    2, 120, "Harbour at dawn"))),
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><broken")));
    // A packet larger than a JPEG segment holds, from a PNG where it fitted.
    QByteArray big = EditorXmpPacket();
    // 70000 characters in a description keep the packet well-formed XML while making it longer
    // than one JPEG segment.
    big.replace("<dc:creator>", "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
                                    QByteArray(70000, 'x') +
                                    "</rdf:li></rdf:Alt></dc:description><dc:creator>");
    QImage png(20, 20, QImage::Format_RGB32);
    png.fill(Qt::darkGreen);
    // In PNG, XMP lives in a text chunk with this keyword, and the reader picks it up from there.
    png.setText(QStringLiteral("XML:com.adobe.xmp"), QString::fromUtf8(big));
    const QString large = folder.Path(QStringLiteral("large.png"));
    ASSERT_TRUE(png.save(large));

    const struct {
        const char* Name;
        QString Source;
        const char* Reason;
    } rows[] = {
        {"unreadable", broken, "the XMP of the source cannot be read and was left out"},
        {"larger than a segment", large, "does not fit in one JPEG segment (64 KB)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxPictureMetadata source;
        ASSERT_TRUE(Succeeded(source.ReadFile(row.Source)));
        // Both sources count as having XMP, the one that does not parse included.
        ASSERT_TRUE(source.HasXmp());
        const QString path = folder.Path(QStringLiteral("out.jpg"));
        const TkxStatus written = source.WriteExifJpeg(EncodeJpeg(20, 20), path, Sized(20, 20));
        ASSERT_TRUE(Succeeded(written));
        // The warning starts with the output path and a colon, then gives the row's reason.
        EXPECT_TRUE(written.Warning().startsWith(path + QStringLiteral(": ")))
            << written.Warning().toStdString();
        EXPECT_TRUE(written.Warning().contains(QLatin1String(row.Reason)))
            << written.Warning().toStdString();
        TkxPictureMetadata back;
        ASSERT_TRUE(back.ReadFile(path));
        // The XMP is left out entirely while the IPTC caption still comes over.
        EXPECT_FALSE(back.HasXmp());
        EXPECT_EQ(ValueOf(IptcTags(back), QStringLiteral("Caption")),
                  ValueOf(IptcTags(source), QStringLiteral("Caption")));
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded thumbnails

TEST(ImgDataThumbnail, ReadFromBytesInMemory)
{
    for (const char* file : {"camera_canon_digital_ixus.jpg", "camera_nikon_e950.jpg",
                             "gps_sony_dsc-hx5v.jpg", "iptc_fujifilm_s1pro.jpg"}) {
        const QByteArray thumbnail =
            TkxPictureMetadata::ExifThumbnail(ReadAll(TestData(QLatin1String(file))));
        // At least two bytes, so that the SOI check below has something to look at.
        ASSERT_GE(thumbnail.size(), 2) << file;
        EXPECT_TRUE(thumbnail.startsWith("\xFF\xD8")) << file;
        // Size in bytes and pixel size must both match the ground truth, whose size column reads
        // "WxH".
        EXPECT_EQ(thumbnail.size(),
                  Truth(QLatin1String(file), QStringLiteral("thumbnail_bytes")).toInt())
            << file;
        const QString size = Truth(QLatin1String(file), QStringLiteral("thumbnail"));
        EXPECT_EQ(QImage::fromData(thumbnail).size(),
                  QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1, 1).toInt()))
            << file;
    }
    // Files without an IFD1 thumbnail, and a file that is not a picture, give empty data.
    for (const char* file : {"no_metadata_hopper.jpg", "not_an_image.jpg", "orientation_6.jpg"})
        EXPECT_TRUE(
            TkxPictureMetadata::ExifThumbnail(ReadAll(TestData(QLatin1String(file)))).isEmpty())
            << file;
    EXPECT_TRUE(TkxPictureMetadata::ExifThumbnail({}).isEmpty());
    // A picture cut off inside its EXIF block.
    const QByteArray cut = ReadAll(TestData(QStringLiteral("camera_nikon_e950.jpg"))).left(3000);
    EXPECT_TRUE(TkxPictureMetadata::ExifThumbnail(cut).isEmpty());
}

TEST(ImgDataThumbnail, WorkerThreadsAndReadersShareTheLibrary)
{
    // The codec reads thumbnails on worker threads while the window reads tags; every result
    // must be the same as in a quiet run.
    const QByteArray picture = ReadAll(TestData(QStringLiteral("gps_sony_dsc-hx5v.jpg")));
    // The expected bytes are taken before any thread starts.
    const QByteArray expected = TkxPictureMetadata::ExifThumbnail(picture);
    ASSERT_FALSE(expected.isEmpty());
    // The workers count mismatches concurrently, so the counter has to be atomic.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    // Three workers each read the thumbnail 15 times while the main thread reads tags from another
    // file.
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                if (TkxPictureMetadata::ExifThumbnail(picture) != expected)
                    ++mismatches;
            }
        });
    }
    for (int i = 0; i < 15; ++i) {
        TkxPictureMetadata data;
        EXPECT_TRUE(data.ReadFile(TestData(QStringLiteral("iptc_fujifilm_s1pro.jpg"))));
        EXPECT_EQ(data.ExifTagByName(QStringLiteral("Make")), QStringLiteral("FUJIFILM"));
    }
    // Every worker is joined before the count is read.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// ---------------------------------------------------------------------------------------------
// HEIF and AVIF, read through their own libraries

namespace {

// A small TIFF structure as a phone writes it: the maker, the picture turned (6), 300 dpi.
QByteArray PhoneExifTiff()
{
    // Make is ASCII of 14 bytes with its NUL, Orientation is SHORT 6, both resolutions are the
    // rational 300/1, and ResolutionUnit is SHORT 2.
    const QByteArray segment = ExifSegment({
        {0x010F, 2, 14, QByteArray("Stampora test", 14)},
        {0x0112, 3, 1, QByteArray("\x06\x00", 2)},
        {0x011A, 5, 1, QByteArray("\x2C\x01\0\0\x01\0\0\0", 8)},
        {0x011B, 5, 1, QByteArray("\x2C\x01\0\0\x01\0\0\0", 8)},
        {0x0128, 3, 1, QByteArray("\x02\x00", 2)},
    });
    // Skips two marker bytes, two length bytes and the six header bytes, so the result begins at
    // the TIFF header.
    return segment.mid(4 + 6); // past the marker, its length and "Exif\0\0"
}

// An AVIF of 16 x 16 grey pixels made with libavif, carrying the blocks given.
QByteArray MakeAvif(const QByteArray& exifTiff, const QByteArray& xmp)
{
    // unique_ptr with the library's destroy function frees the image on every path out, early
    // returns included.
    std::unique_ptr<avifImage, void (*)(avifImage*)> image(
        avifImageCreate(16, 16, 8, AVIF_PIXEL_FORMAT_YUV420), &avifImageDestroy);
    avifImageAllocatePlanes(image.get(), AVIF_PLANES_YUV);
    // Plane 0 (luma) has 16 rows and both chroma planes have 8 in 4:2:0; each row is filled to its
    // full stride with mid grey.
    for (int plane = 0; plane < 3; ++plane) {
        const uint32_t rows = plane == 0 ? 16 : 8;
        std::memset(image->yuvPlanes[plane], 128, std::size_t(image->yuvRowBytes[plane]) * rows);
    }
    // Blocks are attached only when given, so MakeAvif({}, {}) yields an AVIF with no metadata at
    // all.
    if (!exifTiff.isEmpty())
        avifImageSetMetadataExif(image.get(), reinterpret_cast<const uint8_t*>(exifTiff.data()),
                                 std::size_t(exifTiff.size()));
    if (!xmp.isEmpty())
        avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(xmp.data()),
                                std::size_t(xmp.size()));
    std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(),
                                                                 &avifEncoderDestroy);
    // The fastest speed on one thread keeps encoding quick and independent of the machine.
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->maxThreads = 1;
    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult result = avifEncoderWrite(encoder.get(), image.get(), &out);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(result, AVIF_RESULT_OK) << avifResultToString(result);
    // The bytes are copied into a QByteArray before the library's buffer is freed.
    const QByteArray bytes(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    avifRWDataFree(&out);
    return bytes;
}

// What a metadata read of path comes to, in a line a test can compare: "done" with the EXIF
// maker and orientation, the XMP creator; or "failed" with the reason.
QByteArray ReadOutcome(const QString& path)
{
    TkxPictureMetadata data;
    const TkxStatus read = data.ReadFile(path);
    // A failure gives "failed: " followed by the reason, which the hostile-file tests expect to
    // start with the path.
    if (!read)
        return "failed: " + read.Reason().toUtf8();
    // arg(int) fills %1; the two-string arg then fills the lowest remaining markers, %2 and %3.
    return QStringLiteral("done exif=%1 make=%2 xmp=%3")
        .arg(data.ExifTags().size())
        .arg(data.ExifTagByName(QStringLiteral("Make")),
             data.XmpValue(QStringLiteral("Xmp.dc.creator")))
        .toUtf8();
}

} // namespace

TEST(ImgDataContainer, HeifAndAvifMetadataComesThroughTheirOwnLibraries)
{
    TempFolder folder;
    // What the fixture holds (the camera's JPEG tags, carried over by the encoder).
    TkxPictureMetadata heic;
    ASSERT_TRUE(Succeeded(heic.ReadFile(TestData(QStringLiteral("small_waterfall.heic")))));
    EXPECT_EQ(ValueOf(heic.ExifTags(), QStringLiteral("Orientation")), QStringLiteral("Normal"));
    EXPECT_EQ(ValueOf(heic.ExifTags(), QStringLiteral("YCb Cr Positioning")),
              QStringLiteral("Centered"));
    double x = 0, y = 0;
    int unit = 0;
    // Resolution reports success and fills x, y and the unit through the pointers.
    ASSERT_TRUE(heic.Resolution(&x, &y, &unit));
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 72);
    EXPECT_EQ(unit, 2);
    EXPECT_FALSE(heic.HasXmp());

    // An AVIF from libavif with both blocks, named as a JPEG: the content decides. The same
    // with only "miaf" among its compatible brands, which the HEIF library refuses and the AVIF
    // library (the codec's) reads.
    const QByteArray avif = MakeAvif(PhoneExifTiff(), EditorXmpPacket());
    QByteArray onlyMiaf = avif;
    // Byte 3 is the low byte of the first box's big-endian size; from offset 16, past the 8-byte
    // box header, the major brand and the minor version, each 4 bytes up to that size is a
    // compatible brand, and each is overwritten with "miaf".
    for (qsizetype at = 16; at < qsizetype(quint8(avif[3])); at += 4)
        onlyMiaf.replace(at, 4, "miaf");
    // The AVIF is given a .jpg name, so the bytes, not the extension, must decide how the file is
    // read.
    for (const auto& [name, bytes] : {std::pair{"phone.jpg", avif}, {"miaf.avif", onlyMiaf}}) {
        const QString path = folder.Path(QLatin1String(name));
        ASSERT_TRUE(WriteAll(path, bytes));
        TkxPictureMetadata data;
        ASSERT_TRUE(Succeeded(data.ReadFile(path)));
        EXPECT_EQ(data.ExifTagByName(QStringLiteral("Make")), QStringLiteral("Stampora test"))
            << name;
        ASSERT_TRUE(data.Resolution(&x, &y, &unit)) << name;
        EXPECT_EQ(x, 300) << name;
        EXPECT_EQ(data.XmpValue(QStringLiteral("Xmp.dc.creator")), QStringLiteral("Mara Quill"))
            << name;
        // The container carries the turn, and the decoder applies it: the EXIF says the same,
        // and must not turn the picture a second time.
        EXPECT_EQ(data.ExifTagByName(QStringLiteral("Orientation")),
                  QStringLiteral("CounterClockwise 90°"))
            << name;
        // The container's own turn is applied by the decoder, so the reader reports 1 even though
        // the EXIF text says otherwise.
        EXPECT_EQ(data.Orientation(), 1) << name;
        // The reader is reused: a JPEG's orientation counts again after a HEIF's.
        ASSERT_TRUE(Succeeded(data.ReadFile(TestData(QStringLiteral("orientation_6.jpg")))));
        EXPECT_EQ(data.Orientation(), 6);
    }

    // One without any block reads as a picture without metadata.
    const QString bare = folder.Path(QStringLiteral("bare.avif"));
    ASSERT_TRUE(WriteAll(bare, MakeAvif({}, {})));
    // Success with no EXIF tags and no XMP value.
    EXPECT_EQ(ReadOutcome(bare), "done exif=0 make= xmp=");
}

TEST(ImgDataContainer, TheTiffHeaderOfAnExifItem)
{
    const QByteArray tiff = PhoneExifTiff();
    // The item's first four bytes are a big-endian offset to the TIFF header.
    const auto offset = [](quint32 v) {
        return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
    };
    const QByteArray exifHeader("Exif\0\0", 6);
    const struct {
        const char* Name;
        QByteArray Item;
        QByteArray Tiff;
    } rows[] = {
        {"offset past Exif\\0\\0", offset(6) + exifHeader + tiff, tiff},
        {"offset 0", offset(0) + tiff, tiff},
        {"offset past the end, header right after", offset(0xFFFFFFF0) + exifHeader + tiff, tiff},
        {"offset short of the header", offset(2) + exifHeader + tiff, tiff},
        {"no TIFF header", offset(6) + exifHeader + QByteArray(40, 'x'), {}},
        {"shorter than a header", offset(0) + QByteArray("II*", 3), {}},
        {"empty", {}, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(stampora::TiffOfExifItem(row.Item), row.Tiff) << row.Name;
}

// ---------------------------------------------------------------------------------------------
// Files whose structure claims more than they hold

// A HEIC whose first box claimed 4 GB kept the metadata library busy for minutes and took
// 13 GB. Each of these is refused or read, within the file's own size; the picture's metadata
// survives damage to the picture data alone.
TEST(ImgDataHostile, DoctoredHeifAndAvifBoxesAreRefusedOrReadWithinBounds)
{
    TempFolder folder;
    const struct {
        const char* Kind;
        QByteArray File;
        // A read of an undamaged file must give exactly this line.
        QByteArray Intact; // the outcome of a read of the whole file
    } sources[] = {
        {"heic", ReadAll(TestData(QStringLiteral("small_waterfall.heic"))),
         "done exif=5 make= xmp="},
        {"avif", MakeAvif(PhoneExifTiff(), EditorXmpPacket()),
         "done exif=5 make=Stampora test xmp=Mara Quill"},
    };
    for (const auto& source : sources) {
        int n = 0;
        for (const DoctoredFile& row : DoctoredBoxSizes(source.File)) {
            const QString name = QStringLiteral("%1 (%2)").arg(row.Name, source.Kind);
            // A new name per row, so every row reads its own file.
            const QString path = folder.Path(QStringLiteral("%1.%2").arg(n++).arg(source.Kind));
            ASSERT_TRUE(WriteAll(path, row.Bytes));
            // The read runs under RunBounded, and the test requires it to have ended.
            const BoundedRun run = RunBounded([&] { return ReadOutcome(path); });
            ASSERT_TRUE(run.Ended) << name.toStdString() << ": " << run.Output.toStdString();
            // Damage that leaves the metadata intact must read exactly like the whole file; any
            // other damage must fail with a reason naming the path, not an out-of-memory report.
            if (row.MetadataIntact) {
                EXPECT_EQ(run.Output, source.Intact) << name.toStdString();
            } else {
                EXPECT_TRUE(run.Output.startsWith("failed: " + path.toUtf8()))
                    << name.toStdString() << ": " << run.Output.toStdString();
                EXPECT_FALSE(run.Output.contains("out of memory")) << name.toStdString();
            }
        }
    }
}

// Exiv2 reads video containers too, and its readers follow the sizes their boxes claim. A file
// named like a picture that is none of ours never reaches them.
TEST(ImgDataHostile, VideosNamedLikePicturesAreNeverRead)
{
    TempFolder folder;
    // Eight 0xFF bytes make the largest possible 64-bit size field.
    const QByteArray huge(8, char(0xFF));
    const QByteArray padding(64, '\0');
    const struct {
        const char* Name;
        QByteArray Bytes;
    } rows[] = {
        {"MP4 whose movie box claims 4 GB",
         QByteArray("\0\0\0\030ftypisom\0\0\0\0isommp42\377\377\377\377moov", 32) + padding},
        {"QuickTime movie box first, 64-bit size",
         QByteArray("\0\0\0\001moov", 8) + huge + padding},
        {"QuickTime brand, movie box claiming 4 GB",
         QByteArray("\0\0\0\020ftypqt  \0\0\0\0\377\377\377\377moov", 24) + padding},
        {"AVI whose list claims 4 GB",
         QByteArray("RIFF\377\377\377\377AVI LIST\377\377\377\377hdrl", 24) + padding},
        {"Matroska with an unbounded header",
         QByteArray("\x1A\x45\xDF\xA3\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12) + padding},
        {"ASF header object claiming 2^64 - 1",
         QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16) + huge +
             padding},
    };
    int n = 0;
    for (const auto& row : rows) {
        const QString path = folder.Path(QStringLiteral("video%1.jpg").arg(n++));
        ASSERT_TRUE(WriteAll(path, row.Bytes));
        // Both the metadata read and the thumbnail extraction run within the bound for each file.
        const BoundedRun run = RunBounded([&] {
            return ReadOutcome(path) + "; thumbnail " +
                   QByteArray::number(TkxPictureMetadata::ExifThumbnail(row.Bytes).size());
        });
        ASSERT_TRUE(run.Ended) << row.Name << ": " << run.Output.toStdString();
        // Each video must fail as a picture read, naming the path, with an empty thumbnail.
        EXPECT_TRUE(run.Output.startsWith("failed: " + path.toUtf8())) << run.Output.toStdString();
        EXPECT_TRUE(run.Output.endsWith("; thumbnail 0")) << row.Name;
    }
}
