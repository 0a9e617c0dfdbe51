// Paths and fixtures shared by the test programs.
#pragma once

#include "status.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Whether an operation was done, with its reason when not:
// ASSERT_TRUE(Succeeded(data.ReadFile(path))) says why the file could not be read.
::testing::AssertionResult Succeeded(const TkxStatus& status);

// Absolute path of a fixture in tests/data.
QString TestData(const QString& name);

// The reads of tests/data/ground_truth.tsv: column name -> value for one file.
QMap<QString, QString> GroundTruth(const QString& file);

// A temporary folder that lives as long as the object; tests write only there.
class TempFolder {
public:
    TempFolder();
    QString Path(const QString& name) const;
    // A fixture of tests/data copied in under name (its folders made), writable as a user's
    // own file is; its path. A failed copy fails the test.
    QString CopyFixture(const QString& fixture, const QString& name) const;
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

// What exiftool reads in a file, as another program sees our metadata: "Group:Tag" (family 1
// groups: "IFD0:Make", "GPS:GPSLatitude", "XMP-dc:Creator") -> value, numbers as numbers, every
// duplicate kept; its warnings, the validation's included, under "ExifTool:Warning". exiftool is
// required, not optional (scripts/install-deps.sh installs it): when it cannot be run the test
// fails and the map is empty.
QMultiMap<QString, QString> ExifToolTags(const QString& path);

// A block of a file's metadata as exiftool extracts it, byte for byte ("IPTC": the IPTC
// datasets; "XMP", "EXIF"); empty when the file has none.
QByteArray ExifToolBlock(const QString& path, const char* block);

// The bytes Qt's writer makes of image in format ("jpeg", "png"), at quality (-1: its default).
QByteArray EncodedImage(const QImage& image, const char* format, int quality = -1);
// A picture of one colour, encoded in format at the writer's default quality.
QByteArray SolidPicture(int width, int height, const QColor& colour, const char* format);

// A JPEG marker segment: 0xFF, the marker, the length and the payload.
QByteArray MarkerSegment(int marker, const QByteArray& payload);
// The jpeg with segments put right after its JFIF header (after SOI when it has none).
QByteArray WithSegments(const QByteArray& jpeg, const QByteArray& segments);
// The jpeg with an XMP segment holding packet, right after its JFIF header.
QByteArray WithXmpSegment(const QByteArray& jpeg, const QByteArray& packet);
// One IPTC dataset: its tag marker, record and number, a 16-bit length and the value.
QByteArray IptcDataset(int record, int dataset, const QByteArray& value);
// An APP13 "Photoshop 3.0" segment holding one resource block 0x0404 with the IPTC datasets.
QByteArray PhotoshopIptcSegment(const QByteArray& iptc);

// The CRC-32 a PNG chunk ends with, over its type and data.
quint32 PngCrc(const QByteArray& typeAndData);
// A PNG chunk of that type and data, with its length and checksum.
QByteArray PngChunk(const char* type, const QByteArray& data);
// A PNG file made by hand, for the kinds no writer at hand makes: its header, the chunks given
// (before the picture data), and the rows (packed samples, without their filter byte) in one
// compressed IDAT chunk.
QByteArray MakePng(quint32 width, quint32 height, int bitDepth, int colourType,
                   const QList<QByteArray>& rows, const QByteArray& chunks = {});

// An XMP packet as a photo editor writes one: the creator, keywords, rights and a rating; the
// picture turned (tiff:Orientation 6) at 4000 x 3000; a location (exif:GPSLatitude,
// GPSLongitude, GPSAltitude); and a thumbnail (xmp:Thumbnails).
QByteArray EditorXmpPacket();

// Runs the event loop until condition holds or timeoutMs have passed; whether it holds. For
// tests of work that ends on other threads and reports through queued signals.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000);

// A file's bytes (empty when it cannot be read), and a file written whole (false when not).
QByteArray ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// One message of a translation catalogue (translations/*.ts).
struct CatalogueMessage {
    QString Context;
    QString Source;
    QString Translation;
    QString Type; // "unfinished", "vanished", "obsolete" or empty
};
// Every message of a catalogue, in file order; a file that cannot be read or parsed fails the
// test that asks.
std::vector<CatalogueMessage> ReadCatalogue(const QString& path);

// What body answers when run in a child process whose address space may grow by at most
// extraBytes beyond this program's, and which is ended after guardSeconds: a read that runs
// away then fails its test instead of taking the machine's memory or holding the run. Ended is
// false when the child did not run through, and Output then says how it ended. Under the
// sanitizers, which reserve address space of their own and must not see a fork, body runs in
// this process without either bound.
struct BoundedRun {
    bool Ended = false;
    QByteArray Output;
};
BoundedRun RunBounded(const std::function<QByteArray()>& body, qint64 extraBytes = 512 << 20,
                      int guardSeconds = 120);

// A HEIF or AVIF file (ftyp, meta and mdat at the top level, in that order) with one box header
// changed to a size no reader may trust, or cut short: the first box claiming 4 GB, 256 MB, 0
// (up to the end), less than its own header; the meta box claiming past the end, a 64-bit
// 2^64 - 1, 0, less than its header; the file cut inside the meta box; the picture data (mdat)
// claiming past the end. MetadataIntact: the boxes and items the metadata lives in are whole
// (only the picture data's box is damaged).
struct DoctoredFile {
    QString Name;
    QByteArray Bytes;
    bool MetadataIntact = false;
};
std::vector<DoctoredFile> DoctoredBoxSizes(const QByteArray& file);
