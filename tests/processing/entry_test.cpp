// Picture entries: size from the codec, rotation and flip from the EXIF orientation, tag lines and
// the date from the metadata, and what a file without (some) metadata gives.
#include "image_compare.h"
#include "picture_entry.h"
#include "render_job.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A small JPEG with the given segments inserted right after its start-of-image marker.
QByteArray JpegWith(const QByteArray& segments)
{
    QByteArray jpeg = SolidPicture(8, 8, Qt::gray, "jpeg");
    jpeg.insert(2, segments);
    return jpeg;
}

// An EXIF block with one ASCII tag, Make, in IFD0 (little-endian TIFF).
QByteArray ExifWithMakeOnly()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                              // one entry
    tiff += QByteArray("\x0F\x01\x02\0\x06\0\0\0\x1A\0\0\0", 12); // Make, ASCII, 6, at 26
    tiff += QByteArray("\0\0\0\0", 4);                            // no next IFD
    tiff += QByteArray("Canon\0", 6);
    return MarkerSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// A Photoshop IPTC block with one caption (2:120), and no EXIF.
QByteArray IptcOnly()
{
    return PhotoshopIptcSegment(IptcDataset(2, 120, "Harbour at dawn"));
}

QString Write(const TempFolder& tmp, const QString& name, const QByteArray& bytes)
{
    QFile f(tmp.Path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(PictureEntry, EveryExifOrientationRendersUprightAndUnmirrored)
{
    // The nine files show one landscape (sky at the top left, a waterfall at the right) stored
    // in each of the ways a camera or an editor records; rendered, all must look alike.
    const struct {
        const char* File;
        int Angle;
        bool Flip;
    } cases[] = {{"orientation_0.jpg", 0, false},  {"orientation_1.jpg", 0, false},
                 {"orientation_2.jpg", 0, true},   {"orientation_3.jpg", 180, false},
                 {"orientation_4.jpg", 180, true}, {"orientation_5.jpg", 270, true},
                 {"orientation_6.jpg", 90, false}, {"orientation_7.jpg", 90, true},
                 {"orientation_8.jpg", 270, false}};
    for (const auto& c : cases) {
        TkxPictureEntry entry(TestData(c.File));
        EXPECT_EQ(entry.Angle, c.Angle) << c.File;
        EXPECT_EQ(entry.Flip, c.Flip) << c.File;
        TkxRenderInput input;
        input.Entry = entry;
        input.KeepSource = false;
        const std::atomic<bool> noStop{false};
        const TkxRenderOutput out = RenderPicture(input, noStop);
        ASSERT_EQ(out.Result, TkxRenderOutput::Status::Finished) << c.File;
        const auto truth = GroundTruth(QString::fromLatin1(c.File));
        EXPECT_EQ(out.Work->Width(), truth["display_width"].toInt()) << c.File;
        EXPECT_EQ(out.Work->Height(), truth["display_height"].toInt()) << c.File;
        EXPECT_TRUE(GridMatches(QString::fromLatin1(c.File), out.Work->Image(),
                                truth["grid3x3_display_srgb"], 12));
    }
    TkxPictureEntry plain(TestData("no_metadata_hopper.jpg"));
    EXPECT_EQ(plain.Angle, 0);
    EXPECT_FALSE(plain.Flip);
    EXPECT_EQ(TkxPictureEntry::AngleForOrientation("Mirror horizontal"), 0);
}

TEST(PictureEntry, TakesItsSizeTagsAndDateFromTheFile)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    EXPECT_EQ(entry.ImageSize, (TkxPoint{600, 400}));
    EXPECT_TRUE(entry.HasInfo());
    EXPECT_TRUE(entry.TagLines.contains("Make=FUJIFILM"));
    EXPECT_TRUE(entry.TagLines.contains("Caption=Communications")); // IPTC after EXIF
    EXPECT_EQ(entry.FileDate, QDateTime(QDate(2002, 7, 13), QTime(15, 58, 28)));
}

TEST(PictureEntry, WhatAFileWithLittleOrNoMetadataGives)
{
    TempFolder tmp;
    // EXIF without a date: the zero date, not the file's.
    TkxPictureEntry noDate(Write(tmp, "nodate.jpg", JpegWith(ExifWithMakeOnly())));
    EXPECT_TRUE(noDate.HasInfo());
    EXPECT_EQ(noDate.TagLines, QStringList{"Make=Canon"});
    EXPECT_EQ(noDate.FileDate, TkxPictureMetadata::ZeroDateTime());

    // IPTC without EXIF: no tag lines at all, no Info button, the file's date.
    const QString iptcPath = Write(tmp, "iptc.jpg", JpegWith(IptcOnly()));
    TkxPictureEntry iptc(iptcPath);
    ASSERT_TRUE(iptc.ExifData().HasIptc());
    EXPECT_FALSE(iptc.HasInfo());
    EXPECT_TRUE(iptc.TagLines.isEmpty());
    EXPECT_EQ(iptc.FileDate, QFileInfo(iptcPath).lastModified());

    // Not a picture: still an entry, of size (0, 0).
    TkxPictureEntry text(TestData("not_an_image.jpg"));
    EXPECT_EQ(text.ImageSize, (TkxPoint{0, 0}));
    EXPECT_EQ(text.Angle, 0);
    EXPECT_FALSE(text.HasInfo());
}
