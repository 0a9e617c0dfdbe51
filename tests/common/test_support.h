// Paths and fixtures shared by the test programs.
#pragma once

#include "status.h"

#include <QByteArray>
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

// The jpeg with an XMP segment holding packet, right after its JFIF header.
QByteArray WithXmpSegment(const QByteArray& jpeg, const QByteArray& packet);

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
