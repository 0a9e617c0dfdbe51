// stampora-batch as a user runs it: a look made and saved by the command, a run on real camera
// pictures (with a file that is no picture and one cut short among them) whose outputs keep
// their metadata as it must be, folders as inputs, the options (the location left out when
// asked), and every usage error.
#include "batch_cli.h"
#include "filter.h"
#include "picture_metadata.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Result of one in-process run of the batch command. Exit stays -1 if the command never returns a
// code. Out and Err hold everything the command wrote to standard output and standard error, so
// tests can match messages without starting a process.
struct Outcome {
    int Exit = -1;
    QString Out;
    QString Err;
};

// Runs the batch command inside the test process, with the console's two streams writing into the
// Outcome's strings. The arguments are taken by value because a program name is put in front of
// them.
Outcome RunCommand(QStringList arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.Out);
    QTextStream err(&outcome.Err);
    TkxBatchConsole console{out, err, false};
    // The parser reads the arguments as a full command line, so the first entry must be the
    // program's name; the help text is expected to begin with exactly this name.
    arguments.prepend("stampora-batch");
    outcome.Exit = RunBatchCommand(arguments, console);
    // QTextStream buffers its writes, so both streams are flushed before returning; otherwise the
    // last messages could still be missing from Out and Err when the test reads them.
    out.flush();
    err.flush();
    return outcome;
}

// Gives an empty array when the file cannot be opened, so comparing a missing file with another
// missing one compares two empty arrays rather than failing here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, because QImage::save does not create them. Every picture is 64 ×
// 48 and one colour, which is why later reports expect 64x48 and why a pixel's colour shows which
// source an output came from.
QString WritePicture(const QString& path, QColor color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(color);
    // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions that return
    // void, and this helper returns the path.
    EXPECT_TRUE(img.save(path));
    return path;
}

// Parses the IPTC block, then searches the tags in order and returns the first whose description
// matches. It returns an empty string when no tag matches, which is also what Truth gives for a
// column marked "-".
QString Iptc(TkxPictureMetadata& data, const QString& description)
{
    data.ParseIptc();
    for (int i = 0; i < data.IptcTagCount(); ++i) {
        if (data.IptcTag(i).Description == description)
            return data.IptcTag(i).Value;
    }
    return {};
}

// The ground-truth table writes "-" for a field the picture lacks. That is turned into an empty
// string so it compares equal to the empty value returned for an absent tag.
QString Truth(const QString& file, const QString& column)
{
    const QString value = GroundTruth(file).value(column);
    return value == "-" ? QString() : value;
}

} // namespace

// One saved look is applied to several camera pictures at once, and each output's metadata is
// checked against its source and against the ground-truth table.
TEST(BatchCommand, EndToEndOnCameraPictures)
{
    TempFolder tmp;
    // The look is made and saved by the command itself, then applied from the file.
    const QString look = tmp.Path("look.wmks");
    // The look uses the shadow style and a text watermark showing the picture's file name in the
    // bottom-right corner, and it is only written to the file, not applied.
    const Outcome saved = RunCommand({"--style", "shadow", "--text", "%filename%", "--anchor",
                                      "bottom-right", "--save-settings", look});
    ASSERT_EQ(saved.Exit, 0) << saved.Err.toStdString();
    // Loading the saved file and describing it shows that the options survived the save.
    const Outcome described = RunCommand({"-s", look, "--describe"});
    EXPECT_EQ(described.Exit, 0);
    // " +" allows any number of spaces between the style's name and its state, since the
    // description pads its columns.
    EXPECT_TRUE(described.Out.contains(QRegularExpression("Shadow Effect +on")))
        << described.Out.toStdString();
    EXPECT_TRUE(described.Out.contains("Text Watermark: \"%filename%\""))
        << described.Out.toStdString();

    const QStringList pictures{"iptc_fujifilm_s1pro.jpg", "orientation_6.jpg",
                               "adobergb_canon_eos_7d.jpg", "gps_sony_dsc-hx5v.jpg",
                               "truncated_noise.jpg"};
    // Two jobs, so pictures are processed in parallel and their messages may arrive in any order;
    // the checks below look for substrings only.
    QStringList arguments{"-s", look, "-o", tmp.Path("out"), "-j", "2"};
    for (const QString& name : pictures)
        arguments << TestData(name);
    // Worked example: the arguments are six options followed by five pictures, eleven entries in
    // all. Inserting at 11 - 2 = 9 puts the non-picture after the third picture and before the
    // last two, so it is not the last argument.
    arguments.insert(arguments.size() - 2, TestData("not_an_image.jpg"));
    const Outcome run = RunCommand(arguments);

    // Exit 1 means some picture failed. "5 written" shows that the cut-short picture is still
    // decoded and written; only the file that is no picture fails.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains(TestData("not_an_image.jpg"))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("5 written, 1 failed")) << run.Err.toStdString();
    // The outputs keep their sources' names and the folder holds nothing else, so the failed input
    // left no partial file behind.
    QStringList expected = pictures;
    expected.sort();
    EXPECT_EQ(QDir(tmp.Path("out")).entryList(QDir::Files, QDir::Name), expected);

    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QString output = tmp.Path("out/" + name);
        // QImageReader::size reads only the header, which is enough to compare the stored
        // dimensions with the EXIF tags.
        QImageReader reader(output);
        const QSize size = reader.size();
        ASSERT_TRUE(size.isValid());
        TkxPictureMetadata source;
        ASSERT_TRUE(Succeeded(source.ReadFile(TestData(name))));
        TkxPictureMetadata written;
        ASSERT_TRUE(Succeeded(written.ReadFile(output)));
        // Whether the output has EXIF at all must match the ground truth; pictures without it skip
        // the tag checks.
        ASSERT_EQ(written.HasExif(), Truth(name, "exif") == "yes");
        if (!written.HasExif())
            continue;

        // These tags must come over byte for byte: camera, time and location are copied, not
        // rewritten.
        for (const char* tag :
             {"Make", "Model", "DateTimeOriginal", "GPSLatitude", "GPSLongitude", "GPSAltitude"})
            EXPECT_EQ(written.ExifTagByName(tag), source.ExifTagByName(tag)) << tag;
        EXPECT_EQ(written.ExifTagByName("Make"), Truth(name, "make"));
        EXPECT_EQ(written.ExifTagByName("DateTimeOriginal"), Truth(name, "datetime_original"));
        EXPECT_EQ(!written.ExifTagByName("GPSLatitude").isEmpty(),
                  !Truth(name, "gps_lat").isEmpty());
        EXPECT_EQ(Iptc(written, "Caption"), Truth(name, "iptc_caption"));
        EXPECT_EQ(Iptc(written, "Byline"), Truth(name, "iptc_byline"));

        // The pixels were turned upright, the shadow made the picture larger: the tags say so.
        EXPECT_EQ(written.Orientation(), 1);
        // The pixel-dimension tags are checked only when present, and then they must give the
        // output's real size, which the shadow made larger than the source.
        if (!written.ExifTagByName("PixelXDimension").isEmpty()) {
            EXPECT_EQ(written.ExifTagByName("PixelXDimension").toInt(), size.width());
            EXPECT_EQ(written.ExifTagByName("PixelYDimension").toInt(), size.height());
        }
        // The Software tag is rewritten only when the source had one; otherwise it stays empty
        // rather than being added.
        EXPECT_EQ(written.ExifTagByName("Software"),
                  Truth(name, "software").isEmpty() ? QString("") : QString("Dravolen Stampora"));

        // Never the source's thumbnail; a new one only where the source had one and it weighs
        // at most a tenth of the file (this 600 × 400 picture's would weigh more), with the
        // output's proportions.
        const QByteArray thumbnail = TkxPictureMetadata::ExifThumbnail(ReadAll(output));
        const QByteArray sourceThumbnail =
            TkxPictureMetadata::ExifThumbnail(ReadAll(TestData(name)));
        // An output has a thumbnail exactly when its source had one, except for the one picture
        // whose new thumbnail would weigh more than a tenth of its file.
        EXPECT_EQ(thumbnail.isEmpty(),
                  sourceThumbnail.isEmpty() || name == "iptc_fujifilm_s1pro.jpg");
        // A thumbnail, if there is one, must differ from the source's, so it was made again from
        // the watermarked pixels.
        EXPECT_TRUE(thumbnail.isEmpty() || thumbnail != sourceThumbnail);
        // Holds trivially when there is no thumbnail (0 × 10 ≤ any size); otherwise the thumbnail
        // weighs at most a tenth of the file.
        EXPECT_LE(thumbnail.size() * 10, QFileInfo(output).size());
        if (!thumbnail.isEmpty()) {
            const QImage thumb = QImage::fromData(thumbnail, "JPEG");
            ASSERT_FALSE(thumb.isNull());
            // Proportions are compared within 0.03 because a small thumbnail's sides are rounded
            // to whole pixels.
            EXPECT_NEAR(double(thumb.width()) / thumb.height(),
                        double(size.width()) / size.height(), 0.03);
        }
    }
    // Turned upright: the portrait is stored as a landscape with Orientation 6.
    const QSize upright = QImageReader(tmp.Path("out/orientation_6.jpg")).size();
    // The source stores a portrait's pixels lying on their side with Orientation 6; after turning
    // them upright the stored image is wider than tall.
    EXPECT_GT(upright.width(), upright.height());

    // Again into the same folder: nothing is replaced, every output gets the next free name.
    // (This picture's metadata comes over whole: --quiet has no warning to print either.)
    const QByteArray first = ReadAll(tmp.Path("out/iptc_fujifilm_s1pro.jpg"));
    // A second run into the same folder, with --quiet so only problems would be printed.
    const Outcome again = RunCommand(
        {"-s", look, "-o", tmp.Path("out"), "--quiet", TestData("iptc_fujifilm_s1pro.jpg")});
    EXPECT_EQ(again.Exit, 0) << again.Err.toStdString();
    // --quiet together with metadata that comes over whole leaves nothing to say, so standard
    // error is empty.
    EXPECT_EQ(again.Err, "");
    // The earlier output is untouched and the new one takes the next free name with "-1" before
    // the extension.
    EXPECT_EQ(ReadAll(tmp.Path("out/iptc_fujifilm_s1pro.jpg")), first);
    EXPECT_TRUE(QFileInfo::exists(tmp.Path("out/iptc_fujifilm_s1pro-1.jpg")));
}

// Folders given as inputs, index naming with prefix and suffix, PNG output, writing beside the
// sources, and leaving metadata out.
TEST(BatchCommand, FoldersNamingFormatsAndMetadataOptions)
{
    TempFolder tmp;
    WritePicture(tmp.Path("in/b.JPG"), Qt::red);
    WritePicture(tmp.Path("in/a.png"), Qt::blue);
    // A picture in a subfolder is not read, because the run is not recursive without -r.
    WritePicture(tmp.Path("in/sub/c.png"), Qt::green);                          // not recursive
    // A JPEG renamed to .txt is not read either: inputs are chosen by extension, not by content.
    QFile::copy(TestData("iptc_fujifilm_s1pro.jpg"), tmp.Path("in/notes.txt")); // not by type

    // -j 1 runs one job, and index naming numbers the inputs in name order.
    const Outcome indexed = RunCommand({tmp.Path("in"), "-o", tmp.Path("out"), "-n", "index", "-f",
                                        "png", "--prefix", "x_", "--suffix", "_y", "-j", "1"});
    EXPECT_EQ(indexed.Exit, 0) << indexed.Err.toStdString();
    // Only two outputs: the upper-case .JPG is accepted, while the subfolder and the .txt file are
    // not read. Sorted by name, a.png comes before b.JPG, so it becomes x_0_y.png.
    EXPECT_EQ(QDir(tmp.Path("out")).entryList(QDir::Files, QDir::Name),
              (QStringList{"x_0_y.png", "x_1_y.png"}));
    // By name: a.png is 0.
    EXPECT_EQ(QImage(tmp.Path("out/x_0_y.png")).pixelColor(5, 5), QColor(Qt::blue));

    // Beside the sources, and no metadata when told so.
    QFile::copy(TestData("iptc_fujifilm_s1pro.jpg"), tmp.Path("in/sub/photo.jpg"));
    // --same-folder needs a prefix or suffix so the output does not take the source's name; -q 60
    // sets the quality.
    const Outcome beside = RunCommand({"--same-folder", "--suffix", "_wm", "--no-metadata", "-q",
                                       "60", tmp.Path("in/sub/photo.jpg")});
    EXPECT_EQ(beside.Exit, 0) << beside.Err.toStdString();
    TkxPictureMetadata stripped;
    EXPECT_TRUE(Succeeded(stripped.ReadFile(tmp.Path("in/sub/photo_wm.jpg"))));
    // The output can still be read as metadata, but it carries none.
    EXPECT_FALSE(stripped.HasMetadata());
}

// People who publish their pictures keep their credits and leave out where they live: the
// location goes from the EXIF and from the XMP, and only when asked.
TEST(BatchCommand, StripGpsKeepsEverythingButTheLocation)
{
    // The test compares two runs, one without and one with --strip-gps, on a picture with IPTC
    // credits and on one whose location is in both EXIF and XMP.
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    QFile::copy(TestData("iptc_fujifilm_s1pro.jpg"), tmp.Path("in/fuji.jpg"));
    // A camera's EXIF (with an entry other programs cannot read) and an editor's XMP, both with
    // a location.
    QFile edited(tmp.Path("in/edited.jpg"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // WithXmpSegment adds an editor's XMP packet to the camera JPEG, so the location appears twice
    // and both copies must go.
    edited.write(WithXmpSegment(ReadAll(TestData("gps_sony_dsc-hx5v.jpg")), EditorXmpPacket()));
    edited.close();

    // Each row names an output folder, the extra options and whether the location may remain.
    const struct {
        const char* Name;
        QStringList Options;
        bool Location;
    } rows[] = {
        {"kept", {}, true},
        {"removed", {"--strip-gps"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString out = tmp.Path(row.Name);
        // The row's options come first, then the output folder and both pictures.
        const Outcome run = RunCommand(row.Options + QStringList{"-o", out, tmp.Path("in/fuji.jpg"),
                                                                 tmp.Path("in/edited.jpg")});
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        // The left-out entry is a warning, printed as the others are.
        EXPECT_TRUE(run.Err.contains("stampora-batch: warning: " + out +
                                     "/edited.jpg: EXIF entries that other programs cannot read"))
            << run.Err.toStdString();

        // ExifToolTags gives "group:tag" keys mapped to values, so the same tag can be checked
        // separately in EXIF (GPS:) and XMP (XMP-exif:).
        const QMultiMap<QString, QString> fuji = ExifToolTags(out + "/fuji.jpg");
        const QMultiMap<QString, QString> edit = ExifToolTags(out + "/edited.jpg");
        EXPECT_EQ(fuji.contains("GPS:GPSLatitude"), row.Location);
        EXPECT_EQ(edit.contains("GPS:GPSLatitude"), row.Location);
        EXPECT_EQ(edit.contains("XMP-exif:GPSLatitude"), row.Location);
        // When the location is removed, no tag of either picture may mention GPS at all, not only
        // the latitude.
        for (const QString& key : fuji.keys() + edit.keys())
            EXPECT_TRUE(row.Location || !key.contains("GPS")) << key.toStdString();
        // Camera, time and credits stay in both rows: removing the location touches nothing else.
        EXPECT_EQ(fuji.value("IFD0:Make"), "FUJIFILM");
        EXPECT_EQ(fuji.value("ExifIFD:DateTimeOriginal"),
                  Truth("iptc_fujifilm_s1pro.jpg", "datetime_original"));
        EXPECT_EQ(fuji.value("IPTC:By-line"), "Ian Britton");
        EXPECT_EQ(fuji.value("XMP-dc:Creator"), "Ian Britton");
        EXPECT_EQ(fuji.value("XMP-photoshop:Credit"), "Ian Britton");
        EXPECT_EQ(edit.value("IFD0:Model"), "DSC-HX5V");
        EXPECT_EQ(edit.value("XMP-dc:Creator"), "Mara Quill");
        EXPECT_EQ(edit.value("XMP-dc:Rights"), "(c) Mara Quill");
    }
}

// Every bad command line exits with 2, prints a message naming what was wrong, and writes no
// output.
TEST(BatchCommand, UsageErrorsExitWithTwo)
{
    TempFolder tmp;
    const QString picture = TestData("no_metadata_hopper.jpg");
    const QString out = tmp.Path("out");
    // A look file cut short in the middle of its records.
    const QByteArray look = ReadAll(TestData("looks/all_styles.wmks"));
    ASSERT_GT(look.size(), 40);
    QFile cut(tmp.Path("cut.wmks"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first half of a valid look file is written, so reading it stops partway through its
    // records and the error gives the byte where it stopped.
    cut.write(look.left(look.size() / 2));
    cut.close();

    const struct {
        const char* Name;
        QStringList Arguments;
        const char* Message;
    } rows[] = {
        {"no destination", {picture}, "Please select destination folder."},
        {"same folder, same names", {"--same-folder", picture}, "Please type prefix or suffix."},
        {"both destinations", {"--same-folder", "--prefix", "p", "-o", out, picture}, "--output"},
        {"no input", {"-o", out}, "no input pictures"},
        {"quality", {"-o", out, "-q", "101", picture}, "--quality"},
        {"jobs", {"-o", out, "-j", "0", picture}, "--jobs"},
        {"format", {"-o", out, "-f", "jxl", picture}, "--format"},
        {"naming", {"-o", out, "-n", "random", picture}, "--naming"},
        {"style", {"--style", "sparkle", "--describe"}, "--style"},
        {"unknown option", {"--colour", "red", picture}, "colour"},
        {"look cut short", {"-s", tmp.Path("cut.wmks"), "-o", out, picture}, "at byte"},
        {"no look file", {"-s", tmp.Path("none.wmks"), "--describe"}, "none.wmks"},
        {"a picture as the look", {"-s", picture, "--describe"}, "not a look file"},
        {"resize", {"--resize", "800x", "--resize", "big", "--describe"}, "--resize"},
        {"if exists", {"-o", out, "--if-exists", "replace", picture}, "--if-exists"},
        {"shard", {"-o", out, "--shard", "5/4", picture}, "--shard"},
        {"template", {"-o", out, "--name", "{nmae}", picture}, "unknown field {nmae}"},
        {"template and naming", {"-o", out, "--name", "{n}", "-n", "index", picture}, "--name"},
        {"nul without list", {"-o", out, "-0", picture}, "--files-from"},
        {"no list", {"-o", out, "--files-from", tmp.Path("none.txt")}, "none.txt"},
        {"text size", {"--text-size", "200%", "--describe"}, "--text-size"},
        {"logo size", {"--logo-size", "0", "--describe"}, "--logo-size"},
        {"memory limit", {"-o", out, "--memory-limit", "lots", picture}, "--memory-limit"},
        {"metadata", {"-o", out, "--metadata", "camera", picture}, "--metadata takes"},
        {"metadata contradicted",
         {"-o", out, "--metadata", "rights", "--no-metadata", picture},
         "--no-metadata and --metadata rights"},
        {"colour profile",
         {"-o", out, "--colour-profile", "adobe-rgb", picture},
         "--colour-profile takes srgb, display-p3 or keep"},
        {"profile in a GIF",
         {"-o", out, "-f", "gif", "--colour-profile", "keep", picture},
         "BMP and GIF hold no colour profile"},
        {"profile in a BMP",
         {"-o", out, "-f", "bmp", "--embed-profile", picture},
         "BMP and GIF hold no colour profile"},
    };
    // Each row must exit with 2 and its standard error must contain the row's message; the row's
    // name is printed when either check fails.
    for (const auto& row : rows) {
        const Outcome outcome = RunCommand(row.Arguments);
        EXPECT_EQ(outcome.Exit, 2) << row.Name;
        EXPECT_TRUE(outcome.Err.contains(row.Message))
            << row.Name << ": " << outcome.Err.toStdString();
    }
    // None of the rows created the output folder, so each error is found before any writing
    // begins.
    EXPECT_FALSE(QFileInfo::exists(out)); // nothing was written by any of them

    const Outcome help = RunCommand({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Out.contains("--same-folder"));
    EXPECT_TRUE(help.Out.contains("--strip-gps"));
    EXPECT_TRUE(help.Out.contains("--strip-location"));
    // The help must show the metadata option together with its three accepted values.
    EXPECT_TRUE(help.Out.contains("--metadata <all|rights|none>"));
    // Every format that holds metadata keeps it: no option speaks of JPEG outputs alone.
    EXPECT_FALSE(help.Out.contains("JPEG outputs")) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains("--colour-profile"));
    EXPECT_EQ(RunCommand({"--version"}).Exit, 0);
}

// ParseBatchArguments is called directly, and the metadata scope and location policy it produces
// are compared with each row.
TEST(BatchCommand, MetadataOptionsBecomeTheRunsChoices)
{
    using Scope = TkxMetadataScope;
    using Location = TkxLocationPolicy;
    const struct {
        QStringList Arguments;
        Scope Metadata;
        Location Where;
    } rows[] = {
        {{}, Scope::All, Location::Keep},
        {{"--metadata", "rights"}, Scope::Rights, Location::Keep},
        {{"--metadata", "NONE"}, Scope::None, Location::Keep},
        {{"--no-metadata"}, Scope::None, Location::Keep},
        {{"--metadata", "none", "--no-metadata"}, Scope::None, Location::Keep},
        {{"--strip-gps"}, Scope::All, Location::StripGps},
        // Place names go, and the coordinates with them, whichever is asked first.
        {{"--strip-location"}, Scope::All, Location::StripLocation},
        {{"--strip-gps", "--strip-location"}, Scope::All, Location::StripLocation},
    };
    for (const auto& row : rows) {
        // Every row gets an output folder and an input so the request is otherwise complete.
        // "NONE" in upper case is accepted, and --no-metadata after --metadata none agrees with
        // it; only a different scope together with --no-metadata is an error.
        const TkxBatchRequest request = ParseBatchArguments(
            QStringList{"stampora-batch", "-o", "out"} + row.Arguments + QStringList{"in.jpg"});
        EXPECT_EQ(request.Options.Metadata, row.Metadata) << row.Arguments.join(' ').toStdString();
        EXPECT_EQ(request.Options.Location, row.Where) << row.Arguments.join(' ').toStdString();
    }
}

// Each row writes a PNG in its own folder and reads back the description of the embedded ICC
// profile.
TEST(BatchCommand, ColourProfilesReachTheOutputs)
{
    TempFolder tmp;
    const QString picture = TestData("adobergb_canon_eos_7d.jpg");
    const struct {
        const char* Name;
        QStringList Arguments;
        // By default the output is converted to sRGB without embedding a profile. --embed-profile
        // adds the sRGB profile, and keep carries the source's own profile over.
        const char* Description; // of the output's profile; empty: none
    } rows[] = {
        {"default", {}, ""},
        {"srgb", {"--colour-profile", "srgb"}, ""},
        {"srgb_embedded", {"--embed-profile"}, "sRGB"},
        {"display_p3", {"--colour-profile", "display-p3"}, "Display P3"},
        {"keep", {"--colour-profile", "keep"}, "Adobe RGB (1998)"},
    };
    for (const auto& row : rows) {
        const QString out = tmp.Path(row.Name);
        const Outcome outcome =
            RunCommand(QStringList{"-o", out, "-f", "png", "--quiet", picture} + row.Arguments);
        ASSERT_EQ(outcome.Exit, 0) << row.Name << ": " << outcome.Err.toStdString();
        EXPECT_EQ(ExifToolTags(out + "/adobergb_canon_eos_7d.png")
                      .value("ICC_Profile:ProfileDescription"),
                  row.Description)
            << row.Name;
    }
}

// A bare number or "Nx" sets the width and "xN" the height. "WxH" fits inside the box and "^"
// covers it; ">" only shrinks and "<" only enlarges; "N%" scales, and spaces around the text are
// ignored. Rows with a nullopt value must be refused.
TEST(BatchCommand, ResizeGeometriesParseAsOtherImageToolsReadThem)
{
    using M = TkxResizeMode;
    using L = TkxResizeLimit;
    const struct {
        const char* Text;
        std::optional<TkxResizeGeometry> Expected;
    } rows[] = {
        {"800", TkxResizeGeometry{M::Width, 800, 0, 0, L::Any}},
        {"800x", TkxResizeGeometry{M::Width, 800, 0, 0, L::Any}},
        {"x600", TkxResizeGeometry{M::Height, 0, 600, 0, L::Any}},
        {"2048x2048", TkxResizeGeometry{M::Fit, 2048, 2048, 0, L::Any}},
        {"2048X1536>", TkxResizeGeometry{M::Fit, 2048, 1536, 0, L::OnlyShrink}},
        {"300x300^", TkxResizeGeometry{M::Cover, 300, 300, 0, L::Any}},
        {"300x300^<", TkxResizeGeometry{M::Cover, 300, 300, 0, L::OnlyEnlarge}},
        {"50%", TkxResizeGeometry{M::Percent, 0, 0, 50, L::Any}},
        {"12.5%>", TkxResizeGeometry{M::Percent, 0, 0, 12.5f, L::OnlyShrink}},
        {" 640 ", TkxResizeGeometry{M::Width, 640, 0, 0, L::Any}},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"0x100", std::nullopt},
        {"5001", std::nullopt},
        {"-800", std::nullopt},
        {"800x600x", std::nullopt},
        {"800^", std::nullopt},
        {"x600^", std::nullopt},
        {"0%", std::nullopt},
        {"2000%", std::nullopt},
        {"abc%", std::nullopt},
        {"800><", std::nullopt},
        {"+800", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<TkxResizeGeometry> g = ParseResizeGeometry(QString::fromUtf8(row.Text));
        // ASSERT, so that a refused geometry never reaches the dereferences below.
        ASSERT_EQ(g.has_value(), row.Expected.has_value()) << row.Text;
        if (!g)
            continue;
        EXPECT_EQ(g->Mode, row.Expected->Mode) << row.Text;
        EXPECT_EQ(g->Width, row.Expected->Width) << row.Text;
        EXPECT_EQ(g->Height, row.Expected->Height) << row.Text;
        EXPECT_EQ(g->Percent, row.Expected->Percent) << row.Text;
        EXPECT_EQ(g->Limit, row.Expected->Limit) << row.Text;
    }
}

TEST(BatchCommand, SizesThatFollowThePictureAreSavedDescribedAndApplied)
{
    TempFolder tmp;
    const QString logo = WritePicture(tmp.Path("logo.png"), Qt::red);
    const QString look = tmp.Path("look.wmks");
    // The look saves the resize limit, the text size as a share of the picture and the logo's long
    // side in pixels, so the sizes follow each picture's dimensions.
    const Outcome saved =
        RunCommand({"--resize", "100x100>", "--text", "Hi", "--text-size", "5%", "--logo", logo,
                    "--logo-size", "250", "--save-settings", look});
    ASSERT_EQ(saved.Exit, 0) << saved.Err.toStdString();

    const Outcome described = RunCommand({"-s", look, "--describe"});
    ASSERT_EQ(described.Exit, 0) << described.Err.toStdString();
    for (const char* expected :
         {"fit within 100 x 100, only shrink", "Tahoma 5 %", "long side 250 px"}) {
        EXPECT_TRUE(described.Out.contains(QLatin1String(expected)))
            << expected << " in " << described.Out.toStdString();
    }
    // The styles' sizes: in percent for the styles switched on with --style-percent, in pixels
    // (a softness as its value) for the others.
    const Outcome styles = RunCommand({"--style", "shadow,glow", "--style-percent", "--describe"});
    ASSERT_EQ(styles.Exit, 0) << styles.Err.toStdString();
    for (const char* expected :
         {"direction 45, size 5 px", "distance 1 %, opacity 0.7, softness 2 %",
          "opacity 0.8, softness 2 %", "offset 0 px, opacity 0.8"}) {
        EXPECT_TRUE(styles.Out.contains(QLatin1String(expected)))
            << expected << " in " << styles.Out.toStdString();
    }

    // A landscape and a portrait picture each keep their proportions within 100 x 100; one
    // already smaller keeps its size.
    const QString in = tmp.Path("in");
    QDir().mkpath(in);
    const struct {
        const char* Name;
        QSize Size;
        QSize Expected;
    } pictures[] = {
        {"landscape", {400, 300}, {100, 75}},
        {"portrait", {300, 400}, {75, 100}},
        {"small", {80, 60}, {80, 60}},
    };
    for (const auto& p : pictures) {
        QImage img(p.Size, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(in + "/" + p.Name + ".png"));
    }
    const QString out = tmp.Path("out");
    // The folder is given as the input; all three pictures are in it directly, so no -r is needed.
    const Outcome run = RunCommand({"-s", look, "-o", out, "-f", "png", "--quiet", in});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    for (const auto& p : pictures) {
        EXPECT_EQ(QImageReader(out + "/" + p.Name + ".png").size(), p.Expected) << p.Name;
    }
}

// The test covers dry runs that name outputs without writing, a NUL-separated list of inputs, a
// JSON report per picture and --if-exists skip.
TEST(BatchCommand, DryRunsReportsAndListsOfFiles)
{
    TempFolder tmp;
    const QString a = WritePicture(tmp.Path("in/a.png"), Qt::red);
    const QString b = WritePicture(tmp.Path("in/sub/a.png"), Qt::blue);
    const QString c = WritePicture(tmp.Path("in/sub/deeper/c.png"), Qt::green);
    const QString out = tmp.Path("out");

    // A dry run names every output, collisions included, and creates nothing.
    const Outcome dry = RunCommand({"-r", "--dry-run", "-o", out, tmp.Path("in")});
    EXPECT_EQ(dry.Exit, 0) << dry.Err.toStdString();
    // One "source -> output" line per picture, in this order, and nothing else on standard output.
    EXPECT_EQ(dry.Out, QString("%1 -> %2/a.jpg\n%3 -> %2/sub/a.jpg\n%4 -> %2/sub/deeper/c.jpg\n")
                           .arg(a, out, b, c));
    EXPECT_FALSE(QFileInfo::exists(out));

    // The same inputs from a NUL-separated list, with a report: one JSON object per picture.
    QFile list(tmp.Path("list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Three paths, each ended by a NUL character; the third does not exist, so that picture must
    // fail.
    list.write((a + QChar(0) + b + QChar(0) + tmp.Path("in/none.png") + QChar(0)).toUtf8());
    list.close();
    const QString report = tmp.Path("report.jsonl");
    // In the name template, {n:2} is the index padded to two digits, and {width}x{height} is the
    // output's size, here 00-64x48 for the first picture.
    const Outcome run = RunCommand({"--files-from", tmp.Path("list"), "-0", "--report", report,
                                    "-o", out, "--quiet", "--name", "{n:2}-{width}x{height}"});
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString(); // the missing file fails
    QFile lines(report);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    QMap<QString, QJsonObject> bySource;
    // The report holds one JSON object per line, and empty lines, such as one after the final
    // newline, are skipped. Objects are keyed by their source because jobs may finish in any
    // order.
    for (const QByteArray& line : lines.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        bySource[doc.object().value("source").toString()] = doc.object();
    }
    // Three objects: two written and one failed; a failure gets a report line too.
    ASSERT_EQ(bySource.size(), 3);
    const QJsonObject first = bySource.value(a);
    EXPECT_EQ(first.value("status").toString(), "written");
    EXPECT_EQ(first.value("output").toString(), out + "/00-64x48.jpg");
    EXPECT_EQ(first.value("width").toInt(), 64);
    EXPECT_EQ(first.value("height").toInt(), 48);
    // "bytes" must be the written file's size on disk.
    EXPECT_EQ(first.value("bytes").toInteger(), QFileInfo(out + "/00-64x48.jpg").size());
    EXPECT_GE(first.value("milliseconds").toInteger(), 0);
    // The second listed picture gets index 01, in list order, although its name is the same as the
    // first's.
    EXPECT_EQ(bySource.value(b).value("output").toString(), out + "/01-64x48.jpg");
    const QJsonObject missing = bySource.value(tmp.Path("in/none.png"));
    EXPECT_EQ(missing.value("status").toString(), "failed");
    EXPECT_TRUE(missing.value("reason").toString().contains("none.png"));

    // Again with skip: everything is there already.
    const Outcome again =
        RunCommand({"--files-from", tmp.Path("list"), "-0", "--report", "-", "-o", out, "--quiet",
                    "--name", "{n:2}-{width}x{height}", "--if-exists", "skip"});
    // With "--report -" the JSON lines go to standard output, so the skipped outputs are counted
    // there; the summary on standard error names them too.
    EXPECT_EQ(again.Out.count("\"status\":\"skipped\""), 2) << again.Out.toStdString();
    EXPECT_TRUE(again.Err.contains("2 skipped")) << again.Err.toStdString();
}

TEST(BatchCommand, MessagesSayWhatHappenedInTheProgramsOwnWords)
{
    TempFolder tmp;
    // The output folder lies two levels down, so a failed run must remove both levels it created.
    const QString out = tmp.Path("out/deeper");
    const struct {
        const char* Name;
        QStringList Arguments;
        int Exit;
        const char* Err; // what standard error holds
    } rows[] = {
        // The first thing missing is named first: what to read before where to write.
        {"nothing at all", {}, 2, "no input pictures"},
        {"no destination",
         {TestData("no_metadata_hopper.jpg")},
         2,
         "Please select destination folder."},
        {"saved look",
         {"--style", "shadow", "--text", "x", "--save-settings", tmp.Path("a.wmks")},
         0,
         "wrote the look to"},
        {"nothing written", {"-o", out, TestData("not_an_image.jpg")}, 1, "0 written, 1 failed"},
    };
    for (const auto& row : rows) {
        const Outcome outcome = RunCommand(row.Arguments);
        EXPECT_EQ(outcome.Exit, row.Exit) << row.Name << ": " << outcome.Err.toStdString();
        EXPECT_TRUE(outcome.Err.contains(QLatin1String(row.Err)))
            << row.Name << ": " << outcome.Err.toStdString();
    }
    // The save message counts the styles switched on and the watermarks in the look.
    EXPECT_TRUE(
        RunCommand({"--style", "shadow", "--text", "x", "--save-settings", tmp.Path("b.wmks")})
            .Err.contains("(1 style on, 1 watermark)"));
    // A run that writes nothing leaves no folder behind, not even the parents it made.
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("out")));
    // Help names the program, not the path it was started by.
    EXPECT_TRUE(RunCommand({"--help"}).Out.startsWith("Usage: stampora-batch "));
}

// What the format cannot hold is one note for the run, after the pictures' own lines and before
// the summary; a run that loses nothing has none.
TEST(BatchCommand, ANoteSaysOnceWhatTheFormatCannotHold)
{
    // Three inputs: two with IPTC and one whose EXIF has an entry other programs cannot read.
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    for (const char* name : {"in/a.jpg", "in/b.jpg"})
        QFile::copy(TestData("iptc_fujifilm_s1pro.jpg"), tmp.Path(name));
    // Its EXIF has an entry other programs cannot read: a warning of its own.
    QFile::copy(TestData("gps_sony_dsc-hx5v.jpg"), tmp.Path("in/c.jpg"));
    const QStringList inputs{tmp.Path("in/a.jpg"), tmp.Path("in/b.jpg"), tmp.Path("in/c.jpg")};

    const Outcome png =
        RunCommand(QStringList{"-o", tmp.Path("png"), "-f", "png", "-j", "2"} + inputs);
    EXPECT_EQ(png.Exit, 0) << png.Err.toStdString();
    const QStringList lines = png.Err.split('\n', Qt::SkipEmptyParts);
    // At least the warning, the note and the summary, with empty lines dropped.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), "stampora-batch: 3 written");
    // "2 of 3": the two IPTC copies lose their IPTC in PNG; the third had none.
    EXPECT_EQ(lines[lines.size() - 2],
              "stampora-batch: note: PNG cannot hold IPTC; it was left out of the pictures whose "
              "sources had it (2 of 3)");
    // One note for the whole run, even though two jobs each met pictures with IPTC.
    EXPECT_EQ(png.Err.count("note:"), 1) << png.Err.toStdString();
    // The warning about the third picture's EXIF comes before the note, with the other per-picture
    // lines.
    EXPECT_TRUE(lines.first().startsWith("stampora-batch: warning: ")) << png.Err.toStdString();

    // JPEG holds IPTC, so the same inputs give no note.
    const Outcome jpeg = RunCommand(QStringList{"-o", tmp.Path("jpeg"), "-j", "2"} + inputs);
    EXPECT_EQ(jpeg.Exit, 0) << jpeg.Err.toStdString();
    EXPECT_FALSE(jpeg.Err.contains("note:")) << jpeg.Err.toStdString();
}

// The desktop offers the window for every kind of picture the codec reads.
TEST(Desktop, TheMimeTypesAreThoseOfTheCodecsFormats)
{
    // The desktop entry's path comes from the STAMPORA_DESKTOP_FILE build macro.
    QFile desktop(QStringLiteral(STAMPORA_DESKTOP_FILE));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    QStringList listed;
    for (const QByteArray& line : desktop.readAll().split('\n')) {
        // mid(9) drops "MimeType=", which is nine characters, and the rest is split on ';'. An
        // empty entry after a trailing ';' is skipped.
        if (line.startsWith("MimeType="))
            listed = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
    const QMimeDatabase mimes;
    // Each pattern loses its first character and gets "x" in front, so a pattern such as *.png
    // becomes the file name x.png, whose type is found from its extension alone.
    for (const QString& pattern :
         CreateDefaultFilter()->GetFileTypes().split(u';', Qt::SkipEmptyParts)) {
        const QMimeType type = mimes.mimeTypeForFile(QStringLiteral("x") + pattern.mid(1),
                                                     QMimeDatabase::MatchExtension);
        QStringList names{type.name()};
        names << type.aliases();
        // A type counts as listed if its name or any alias of it appears in the desktop entry,
        // since the entry may use an alias.
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const QString& name) { return listed.contains(name); }))
            << pattern.toStdString() << " (" << type.name().toStdString() << ")";
    }
}

// Suffixes count in powers of 1024, and a bare number is bytes. Worked example: 1.5G is 1.5 × 2^30
// = 3 × 2^29. 16M is accepted and 15M refused, so a floor lies between them; 2000T is refused as
// too large.
TEST(BatchCommand, MemorySizesReadAsPowersOfTwo)
{
    const struct {
        const char* Text;
        qint64 Bytes; // 0: refused
    } rows[] = {
        {"4G", 4LL << 30},
        {"4gb", 4LL << 30},
        {"4 GiB", 4LL << 30},
        {"1.5G", 3LL << 29},
        {"800M", 800LL << 20},
        {"16M", 16LL << 20},
        {"20000000", 20000000},
        {"1T", 1LL << 40},
        {"15M", 0},
        {"0", 0},
        {"-4G", 0},
        {"4X", 0},
        {"", 0},
        {"G", 0},
        {"2000T", 0},
    };
    for (const auto& row : rows) {
        const std::optional<qint64> bytes = ParseMemorySize(QString::fromLatin1(row.Text));
        // The table writes 0 for a refused size, so a nullopt result is compared as 0.
        EXPECT_EQ(bytes.value_or(0), row.Bytes) << row.Text;
    }
}
