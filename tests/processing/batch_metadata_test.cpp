// What the outputs' metadata says, as another program (exiftool) reads it: every output format
// that holds metadata by every choice of what to keep (all, the rights alone, none, no GPS, no
// location), on one picture that carries what a camera and an editor put there
// (full_metadata_canon_eos_7d.jpg: EXIF with GPS, a maker note, a thumbnail, the camera's size
// and Adobe RGB; IPTC with a time without a zone and place names; XMP with IPTC Extension
// locations and GPS). The IPTC datasets come out byte for byte, the sizes and the colour space
// say the output's, a thumbnail only where the source had one, and exiftool finds nothing to
// warn about but what the source itself carries.
#include "batch_run.h"
#include "look.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const char* const kSource = "full_metadata_canon_eos_7d.jpg"; // 600 × 900

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One output format, one row of the table.
struct Format {
    const char* Name;
    TkxOutputFormat Value;
    bool Iptc;           // holds the IPTC datasets
    const char* Comment; // where exiftool reads the JPEG comment the format holds, or nullptr
    bool Thumbnail;      // holds an EXIF thumbnail
};

void PrintTo(const Format& format, std::ostream* os)
{
    *os << format.Name;
}

const Format kFormats[] = {
    {"jpeg", TkxOutputFormat::Jpeg, true, "File:Comment", true},
    {"tiff", TkxOutputFormat::Tiff, true, nullptr, false},
    {"webp", TkxOutputFormat::Webp, false, nullptr, false},
    {"avif", TkxOutputFormat::Avif, false, nullptr, false},
    {"png", TkxOutputFormat::Png, false, "PNG:Comment", false},
};

// What the user keeps.
struct Choice {
    const char* Name;
    TkxMetadataScope Scope;
    TkxLocationPolicy Location;
};

const Choice kChoices[] = {
    {"all", TkxMetadataScope::All, TkxLocationPolicy::Keep},
    {"rights", TkxMetadataScope::Rights, TkxLocationPolicy::Keep},
    {"none", TkxMetadataScope::None, TkxLocationPolicy::Keep},
    {"strip-gps", TkxMetadataScope::All, TkxLocationPolicy::StripGps},
    {"strip-location", TkxMetadataScope::All, TkxLocationPolicy::StripLocation},
};

// An IPTC dataset as the file holds it.
struct Dataset {
    int Record = 0;
    int Number = 0;
    QByteArray Value;
    bool operator==(const Dataset&) const = default;
};

void PrintTo(const Dataset& d, std::ostream* os)
{
    *os << d.Record << ':' << d.Number << " \"" << d.Value.toStdString() << '"';
}

// The datasets of an IPTC block (what may pad it, such as a TIFF's alignment, is no dataset).
std::vector<Dataset> Datasets(const QByteArray& block)
{
    std::vector<Dataset> datasets;
    const auto byte = [&](qsizetype i) {
        return int(static_cast<unsigned char>(block[i]));
    };
    qsizetype at = 0;
    while (at + 5 <= block.size() && byte(at) == 0x1C) {
        const int length = (byte(at + 3) << 8) | byte(at + 4);
        datasets.push_back({byte(at + 1), byte(at + 2), block.mid(at + 5, length)});
        at += 5 + length;
    }
    return datasets;
}

// The datasets that name the place: Content Location, City, Sub-location, Province/State,
// Country Code and Name.
bool NamesThePlace(const Dataset& d)
{
    return d.Record == 2 && (d.Number == 26 || d.Number == 27 || d.Number == 90 || d.Number == 92 ||
                             d.Number == 95 || d.Number == 100 || d.Number == 101);
}

// The datasets of who made the picture and on what terms (with the record version): By-line,
// Credit, Source, Copyright Notice.
bool TellsTheRights(const Dataset& d)
{
    return d.Record == 2 && (d.Number == 0 || d.Number == 80 || d.Number == 110 ||
                             d.Number == 115 || d.Number == 116);
}

// What exiftool reads of the source's metadata (the groups of our fixture), whatever the
// container: every key that would show some of it came over.
bool IsSourceMetadata(const QString& key)
{
    static const QStringList groups = {
        "XMP", "IPTC:", "GPS:", "ExifIFD:", "InteropIFD:", "IFD1:", "Canon", "MakerNotes:"};
    static const QStringList ifd0 = {
        "IFD0:Make",     "IFD0:Model",      "IFD0:Artist",           "IFD0:Copyright",
        "IFD0:Software", "IFD0:ModifyDate", "IFD0:ImageDescription", "File:Comment",
        "PNG:Comment"};
    return ifd0.contains(key) || std::any_of(groups.begin(), groups.end(),
                                             [&](const QString& g) { return key.startsWith(g); });
}

bool IsRightsKey(const QString& key)
{
    static const QStringList keys = {"IFD0:Artist",          "IFD0:Copyright",
                                     "XMP-x:XMPToolkit",     "XMP-dc:Creator",
                                     "XMP-dc:Rights",        "XMP-photoshop:Credit",
                                     "XMP-photoshop:Source", "IPTC:ApplicationRecordVersion",
                                     "IPTC:By-line",         "IPTC:Credit",
                                     "IPTC:Source",          "IPTC:CopyrightNotice"};
    // The creator's contact (exiftool names CreatorContactInfo's fields one by one).
    return keys.contains(key) || key.startsWith("XMP-xmpRights:") ||
           key.startsWith("XMP-iptcCore:Creator");
}

QMultiMap<QString, QString> WriteAndRead(const Format& format, const Choice& choice,
                                         const QString& folder)
{
    TkxBatchOptions options;
    options.DestFolder = folder;
    options.Format = format.Value;
    options.Metadata = choice.Scope;
    options.Location = choice.Location;
    TkxLook look;
    look.BuildDefaultChain();
    TkxBatchGenerator generator(options);
    const TkxBatchRun run = generator.Run({TestData(kSource)}, look.Styles(), look.Watermarks(), 1);
    EXPECT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
    EXPECT_EQ(run.Results[0].Message, QString());
    return ExifToolTags(run.Results[0].Output);
}

class BatchMetadataPolicy : public testing::TestWithParam<Format> {};

TEST_P(BatchMetadataPolicy, EachChoiceKeepsWhatItSaysAsAnotherProgramReadsIt)
{
    const Format& format = GetParam();
    TempFolder tmp;
    const std::vector<Dataset> sourceIptc = Datasets(ExifToolBlock(TestData(kSource), "IPTC"));
    ASSERT_EQ(sourceIptc.size(), 20u);
    // What the container says of itself (a TIFF's own IFD0, an AVIF's boxes), which every
    // output has: the keys of the one without metadata.
    const QMultiMap<QString, QString> bare = WriteAndRead(format, kChoices[2], tmp.Path("bare"));

    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.Name);
        const QString folder = tmp.Path(choice.Name);
        const QMultiMap<QString, QString> tags = WriteAndRead(format, choice, folder);
        const QString output =
            folder + "/" + QFileInfo(kSource).completeBaseName() + OutputExtension(format.Value);
        const bool all = choice.Scope == TkxMetadataScope::All;
        const bool rights = choice.Scope == TkxMetadataScope::Rights;
        const bool none = choice.Scope == TkxMetadataScope::None;
        const bool gps = all && choice.Location == TkxLocationPolicy::Keep;
        const bool places = all && choice.Location != TkxLocationPolicy::StripLocation;

        // Nothing to warn about but what the source carries: its time of six bytes, which comes
        // over as it is, and in a TIFF a GPS without the processing method a TIFF's GPS must
        // name, which we do not make up.
        for (const QString& warning : tags.values("ExifTool:Warning")) {
            EXPECT_TRUE(warning.contains("IPTC TimeCreated too short") ||
                        (format.Value == TkxOutputFormat::Tiff && gps &&
                         warning.contains("GPSProcessingMethod")))
                << warning.toStdString();
        }

        // What is kept, and nothing else.
        if (none) {
            for (const QString& key : tags.keys()) {
                EXPECT_FALSE(IsSourceMetadata(key)) << key.toStdString();
            }
        }
        if (rights) {
            for (const QString& key : tags.keys()) {
                EXPECT_TRUE(bare.contains(key) || !IsSourceMetadata(key) || IsRightsKey(key))
                    << key.toStdString();
            }
            EXPECT_EQ(tags.value("IFD0:Artist"), "Peter Bemmann");
            EXPECT_EQ(tags.value("XMP-dc:Rights"), "© Peter Bemmann");
            EXPECT_EQ(tags.value("XMP-xmpRights:UsageTerms"), "Nur mit Genehmigung");
            EXPECT_EQ(tags.value("XMP-photoshop:Credit"), "Peter Bemmann");
            EXPECT_EQ(tags.value("XMP-iptcCore:CreatorWorkEmail"), "pb@meine-ansichten.de");
        }
        if (all) {
            EXPECT_EQ(tags.value("IFD0:Make"), "Canon");
            EXPECT_EQ(tags.value("XMP-dc:Description"), "mit blauem Kleid");
            EXPECT_EQ(tags.value("XMP-iptcCore:CreatorCity"), "Mainz"); // a contact, no place
            if (format.Comment != nullptr) {
                EXPECT_EQ(tags.value(format.Comment), "Studio, Dezember 2010");
            }
            if (format.Iptc) {
                EXPECT_EQ(tags.value("IPTC:Caption-Abstract"), "mit blauem Kleid");
            }
        }
        if ((rights || none) && format.Comment != nullptr) {
            EXPECT_FALSE(tags.contains(format.Comment));
        }

        // The location: coordinates only when kept, place names unless asked away.
        for (const QString& key : tags.keys()) {
            if (!gps) {
                EXPECT_FALSE(key.contains("GPS") || key.contains("Latitude") ||
                             key.contains("Longitude"))
                    << key.toStdString();
            }
            if (!places) {
                EXPECT_FALSE(
                    key.startsWith("XMP-iptcExt:Location") || key == "XMP-iptcCore:Location" ||
                    key == "XMP-iptcCore:CountryCode" || key == "XMP-photoshop:City" ||
                    key == "XMP-photoshop:State" || key == "XMP-photoshop:Country" ||
                    key == "IPTC:City" || key == "IPTC:Sub-location" ||
                    key == "IPTC:Province-State" || key == "IPTC:Country-PrimaryLocationCode" ||
                    key == "IPTC:Country-PrimaryLocationName" || key == "IPTC:ContentLocationName")
                    << key.toStdString();
            }
        }
        if (gps) {
            EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 49.99895, 1e-6);
            EXPECT_NEAR(tags.value("XMP-exif:GPSLatitude").toDouble(), 49.99895, 1e-6);
            EXPECT_NEAR(tags.value("XMP-iptcExt:LocationShownGPSLongitude").toDouble(), 8.2398,
                        1e-6);
        }
        if (places) {
            EXPECT_EQ(tags.value("XMP-photoshop:City"), "Mainz");
            EXPECT_EQ(tags.value("XMP-iptcExt:LocationCreatedCity"), "Mainz");
            EXPECT_EQ(tags.value("XMP-iptcExt:LocationShownCity"), "Wiesbaden");
        }

        // The IPTC datasets, byte for byte, but for those left out whole.
        if (format.Iptc && !none) {
            std::vector<Dataset> expected;
            for (const Dataset& d : sourceIptc) {
                if ((!rights || TellsTheRights(d)) && (places || !NamesThePlace(d)))
                    expected.push_back(d);
            }
            EXPECT_EQ(Datasets(ExifToolBlock(output, "IPTC")), expected);
        } else {
            for (const QString& key : tags.keys()) {
                EXPECT_FALSE(key.startsWith("IPTC:")) << key.toStdString();
            }
        }

        // Sizes and colour space say the output's: no size of the camera's anywhere, sRGB in
        // EXIF and XMP alike (the source says Adobe RGB).
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            const QString tag = it.key().section(':', 1);
            const std::string key = it.key().toStdString();
            if (tag == "ImageWidth" || tag == "ExifImageWidth") {
                EXPECT_EQ(it.value(), "600") << key;
            } else if (tag == "ImageHeight" || tag == "ExifImageHeight") {
                EXPECT_EQ(it.value(), "900") << key;
            } else if (tag == "ColorSpace") {
                EXPECT_EQ(it.value(), "1") << key;
            } else if (tag == "InteropIndex") {
                EXPECT_EQ(it.value(), "R98") << key;
            }
        }
        if (all) {
            EXPECT_EQ(tags.value("XMP-tiff:ImageWidth"), "600");
            EXPECT_EQ(tags.value("XMP-exif:ColorSpace"), "1");
            if (format.Value != TkxOutputFormat::Tiff) {
                EXPECT_EQ(tags.value("ExifIFD:ExifImageHeight"), "900");
                EXPECT_EQ(tags.value("ExifIFD:ColorSpace"), "1");
            }
        }

        // A new thumbnail where the source had one, in the formats that hold one, well under a
        // tenth of the file.
        const bool thumbnail = all && format.Thumbnail;
        EXPECT_EQ(tags.contains("IFD1:ThumbnailLength"), thumbnail);
        if (thumbnail) {
            EXPECT_LE(tags.value("IFD1:ThumbnailLength").toLongLong() * 10,
                      QFileInfo(output).size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BatchMetadataPolicy, testing::ValuesIn(kFormats),
                         [](const auto& row) { return std::string(row.param.Name); });

// The EXIF and the XMP say the output's colour space, and say it alike: sRGB is ColorSpace 1 with
// the DCF's index R98; Display P3, or the source's own Adobe RGB kept, is Uncalibrated, without an
// index that would claim sRGB or Adobe RGB (the source says R03).
TEST(BatchMetadata, TheColourSpaceTagsSayTheOutputsSpace)
{
    TempFolder tmp;
    const struct {
        const char* Name;
        TkxColourProfile Colour;
        const char* ColorSpace;
        const char* Index; // empty: none
        const char* Profile;
    } rows[] = {
        {"srgb", TkxColourProfile::Srgb, "1", "R98", ""},
        {"display-p3", TkxColourProfile::DisplayP3, "65535", "", "Display P3"},
        {"keep", TkxColourProfile::Keep, "65535", "", "Adobe RGB (1998)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(row.Name);
        options.ColourProfile = row.Colour;
        TkxLook look;
        look.BuildDefaultChain();
        TkxBatchGenerator generator(options);
        const TkxBatchRun run =
            generator.Run({TestData(kSource)}, look.Styles(), look.Watermarks(), 1);
        ASSERT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
        const QMultiMap<QString, QString> tags = ExifToolTags(run.Results[0].Output);
        EXPECT_EQ(tags.value("ICC_Profile:ProfileDescription"), row.Profile);
        EXPECT_EQ(tags.value("ExifIFD:ColorSpace"), row.ColorSpace);
        EXPECT_EQ(tags.value("XMP-exif:ColorSpace"), row.ColorSpace);
        EXPECT_EQ(tags.value("InteropIFD:InteropIndex"), row.Index);
        for (const QString& warning : tags.values("ExifTool:Warning")) {
            EXPECT_TRUE(warning.contains("IPTC TimeCreated too short")) << warning.toStdString();
        }
    }
}

// A new EXIF thumbnail only where the source had one, and never one that weighs on a small
// output: a 300-pixel picture's took 13 to 17 % of its file.
TEST(BatchMetadata, AThumbnailOnlyWhereTheSourceHadOneAndNeverPastATenth)
{
    // Where the output is the source's own picture (nothing drawn, turned, cut or converted),
    // the source's thumbnail still shows it and goes over as it is; anything else gets a new
    // one.
    TempFolder tmp;
    enum class Thumb { None, New, Own };
    const struct {
        const char* Name;
        const char* Source;
        float Size; // the Resize style's box, 0 for none
        bool Watermark;
        Thumb Expected;
    } rows[] = {
        {"converted from Adobe RGB", kSource, 0, false, Thumb::New},
        {"the picture as its file holds it", "camera_canon_digital_ixus.jpg", 0, false, Thumb::Own},
        {"a watermark", "camera_canon_digital_ixus.jpg", 0, true, Thumb::New},
        {"turned upright", "orientation6_samsung_galaxy_s.jpg", 0, false, Thumb::New},
        {"the source had none", "orientation_1.jpg", 0, false, Thumb::None},
        {"300 pixels", kSource, 300, false, Thumb::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QByteArray own = TkxPictureMetadata::ExifThumbnail(ReadAll(TestData(row.Source)));
        ASSERT_EQ(own.isEmpty(), row.Source == std::string("orientation_1.jpg"));
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(row.Name);
        TkxLook look;
        look.BuildDefaultChain();
        if (row.Size > 0) {
            auto& resize = static_cast<TkxResizeItem&>(*look.Styles()[1]);
            resize.SetActive(true);
            resize.SetWidth(row.Size);
            resize.SetHeight(row.Size);
        }
        if (row.Watermark) {
            auto text = std::make_unique<TkxTextWatermark>();
            text->SetText(QStringLiteral("©"));
            look.AddWatermark(std::move(text));
        }
        TkxBatchGenerator generator(options);
        const TkxBatchRun run =
            generator.Run({TestData(row.Source)}, look.Styles(), look.Watermarks(), 1);
        ASSERT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
        const QMultiMap<QString, QString> tags = ExifToolTags(run.Results[0].Output);
        EXPECT_EQ(tags.contains("IFD1:ThumbnailLength"), row.Expected != Thumb::None);
        EXPECT_TRUE(tags.contains("IFD0:XResolution")); // the rest of the EXIF came over
        const QByteArray written =
            TkxPictureMetadata::ExifThumbnail(ReadAll(run.Results[0].Output));
        if (row.Expected == Thumb::Own) {
            EXPECT_EQ(written, own);
        } else if (row.Expected == Thumb::New) {
            EXPECT_TRUE(!written.isEmpty() && written != own);
        }
    }
}

} // namespace
