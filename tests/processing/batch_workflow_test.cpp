// The batch for real workflows: name templates (with hostile tag values), what happens to names
// that are taken, folder trees, dry runs and shares of a list.
#include "batch_run.h"
#include "folder_listing.h"
#include "look.h"
#include "name_template.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any non-empty expected content.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a solid picture whose format Qt picks from the path's suffix, and returns the path so a
// call can sit inline in a list of sources.
QString WritePicture(const QString& path, int seed, int w = 48, int h = 32)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The hue is (seed × 47) mod 360. Seeds 1, 2 and 3 give 47, 94 and 141, so pictures written
    // with different seeds encode to different bytes.
    img.fill(QColor::fromHsv((seed * 47) % 360, 200, 220));
    // Creates the parent folders first, because paths such as in/2024/summer/b.png do not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

// Every file under folder, as paths relative to it, sorted.
QStringList Tree(const QString& folder)
{
    QStringList files;
    const QDir root(folder);
    // Held in a std::function because the lambda calls itself for each sub-folder, and a lambda
    // cannot name itself.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QDir dir(path);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir())
                walk(info.filePath());
            else
                files << root.relativeFilePath(info.filePath());
        }
    };
    walk(folder);
    // Sorted so that the expected lists do not depend on the order the file system returns entries
    // in.
    files.sort();
    return files;
}

// The modification date is fixed at 2024-07-14 09:05:30, which is where "{date}" → "2024-07-14"
// and "{date:yyyyMMdd-HHmm}" → "20240714-0905" come from. The size defaults to 4000 × 3000.
TkxNameSource Source(const QString& file, int position, QMap<QString, QString> tags = {},
                     QSize size = {4000, 3000})
{
    TkxNameSource source;
    source.File = file;
    source.Position = position;
    source.Modified = [] {
        return QDateTime(QDate(2024, 7, 14), QTime(9, 5, 30));
    };
    // Captures the map by value, so the closure outlives this call. value() gives an empty string
    // for an absent tag, which is the "picture lacks the tag" case.
    source.Exif = [tags](const QString& tag) {
        return tags.value(tag);
    };
    source.Size = [size] {
        return size;
    };
    return source;
}

} // namespace

TEST(NameTemplate, EveryFieldExpands)
{
    const QMap<QString, QString> tags{{"Model", "Canon EOS 7D"},
                                      {"DateTimeOriginal", "2009:10:06 14:22:01"}};
    // Position 7 gives "{n}" → "7" and "{n:3}" → "007". The lone "{exif:LensModel}" falls back to
    // the file's base name, while inside other text the empty tag leaves "shot 07 ".
    const struct {
        const char* Template;
        const char* Expected;
    } rows[] = {
        {"{name}", "IMG_0042"},
        {"{folder}-{name}", "holiday-IMG_0042"},
        {"{n}", "7"},
        {"{n:3}", "007"},
        {"{date}", "2024-07-14"},
        {"{date:yyyyMMdd-HHmm}", "20240714-0905"},
        {"{exif:Model}", "Canon EOS 7D"},
        {"{exif:DateTimeOriginal:yyyy-MM-dd}", "2009-10-06"},
        {"{exif:DateTimeOriginal}", "2009_10_06 14_22_01"}, // ":" never stays in a name
        {"{width}x{height}", "4000x3000"},
        {"{exif:LensModel}", "IMG_0042"}, // a tag the picture lacks: nothing, so the name
        {"shot {n:2} {exif:LensModel}", "shot 07 "},
    };
    for (const auto& row : rows) {
        const QString text = QString::fromUtf8(row.Template);
        // Each template must first pass the check with no problem reported, so an expansion is
        // never asserted on a template the check would refuse.
        EXPECT_TRUE(CheckNameTemplate(text).isEmpty()) << row.Template;
        EXPECT_EQ(ExpandNameTemplate(text, Source("/photos/holiday/IMG_0042.JPG", 7, tags)),
                  QString::fromUtf8(row.Expected))
            << row.Template;
    }
    // Only fields that need the picture's metadata or size report true; a template made only of
    // the name and the counter does not.
    EXPECT_TRUE(NameTemplateReadsPicture("{exif:Model}"));
    EXPECT_TRUE(NameTemplateReadsPicture("{width}"));
    EXPECT_FALSE(NameTemplateReadsPicture("{name}-{n:4}"));
}

TEST(NameTemplate, BadTemplatesAreRefusedWithTheReason)
{
    const struct {
        const char* Template;
        const char* Reason;
    } rows[] = {
        {"", "empty"},
        {"{nmae}", "unknown field {nmae}"},
        {"{name", "not closed"},
        {"name}", "without its"},
        {"{n:0}", "1 to 9"},
        {"{n:x}", "1 to 9"},
        {"{exif:}", "names no tag"},
        {"{name:x}", "takes no argument"},
        {"sub/{name}", "\"/\""},
    };
    // Only a fragment of each reason is matched, so the wording around it may change without
    // breaking the rows.
    for (const auto& row : rows) {
        const QString problem = CheckNameTemplate(QString::fromUtf8(row.Template));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(row.Reason)))
            << row.Template << ": " << problem.toStdString();
    }
}

// A tag is written by any camera or editor: whatever it holds, the name stays one visible file
// name in the destination.
TEST(NameTemplate, HostileTagValuesNeverLeaveTheFolderNorHideTheFile)
{
    // At 300 characters this value is well past the 64-character cap checked below.
    const QString longValue(300, u'x');
    const struct {
        const char* Name;
        QString Value;
    } rows[] = {
        {"parent", "../../../etc/passwd"},
        {"absolute", "/etc/cron.d/job"},
        {"backslash", "..\\..\\windows"},
        {"dots_only", ".."},
        {"hidden", ".bashrc"},
        {"control", QString::fromUtf8("a\x01\nb\x7f") + QChar(0x202E) + "gpj.exe"},
        {"long", longValue},
    };
    TempFolder tmp;
    for (const auto& row : rows) {
        const QString name =
            ExpandNameTemplate("{exif:Artist}", Source("/in/p.jpg", 0, {{"Artist", row.Value}}));
        EXPECT_FALSE(name.contains(u'/')) << row.Name << ": " << name.toStdString();
        EXPECT_FALSE(name.contains(u'\\')) << row.Name;
        EXPECT_FALSE(name.contains(QStringLiteral(".."))) << row.Name;
        EXPECT_FALSE(name.startsWith(u'.')) << row.Name;
        // The expanded tag value alone is capped at 64 characters, whatever the length of the raw
        // value.
        EXPECT_LE(name.size(), 64) << row.Name;
        // Format characters such as U+202E, the right-to-left override in the "control" row, are
        // refused along with non-printable ones, so the visible name cannot be reordered.
        for (const QChar c : name)
            EXPECT_TRUE(c.isPrint() && c.category() != QChar::Other_Format) << row.Name;
        // As a whole output name it lands in the destination, as a file there.
        TkxBatchOptions options;
        options.DestFolder = tmp.Path("out");
        options.Naming = TkxNaming::Template;
        options.NameTemplate = "{exif:Artist}";
        // A 250-character prefix pushes the whole name toward the 255-byte limit. The assertion
        // below requires the final name, in UTF-8, to stay at or under it.
        options.Prefix = QString(250, u'p'); // and a name at the file system's limit
        const QString full = FirstOutputName(options, TestData("iptc_fujifilm_s1pro.jpg"), 0);
        // Comparing the parent path with the destination catches any "/", "..", or absolute part
        // that would move the file elsewhere.
        EXPECT_EQ(QFileInfo(full).path(), tmp.Path("out")) << row.Name;
        EXPECT_LE(QFileInfo(full).fileName().toUtf8().size(), 255) << row.Name;
        EXPECT_TRUE(full.endsWith(".jpg")) << row.Name;
    }
}

// {width} and {height} as the picture is shown, read from its header; a source that is no
// regular file (a FIFO named like a picture) gives 0 × 0 at once instead of blocking the run.
TEST(NameTemplate, SizesAreThePictureAsShownAndNeverBlock)
{
    TempFolder tmp;
    TkxBatchOptions options;
    options.DestFolder = tmp.Path("out");
    options.Naming = TkxNaming::Template;
    options.NameTemplate = "{width}x{height}";
    const QString fifo = tmp.Path("pipe.jpg");
    // A FIFO made here has no writer, so anything that opened it to read the picture's content
    // would wait indefinitely.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString File;
        const char* Name;
    } rows[] = {
        {TestData("orientation_1.jpg"), "out/1800x1200.jpg"},
        {TestData("orientation_6.jpg"), "out/1800x1200.jpg"}, // stored 1200 × 1800, turned
        {fifo, "out/0x0.jpg"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FirstOutputName(options, row.File, 0), tmp.Path(row.Name))
            << row.File.toStdString();
}

class BatchWorkflow : public ::testing::Test {
protected:
    void SetUp() override { Look.BuildDefaultChain(); }

    // Builds a generator for one share of the list; the defaults, share 0 of 1, mean the whole
    // list. Every run uses the fixture's default-chain styles and watermarks.
    TkxBatchRun Run(TkxBatchOptions options, const std::vector<TkxBatchPicture>& pictures,
                    int share = 0, int shares = 1)
    {
        TkxBatchGenerator generator(std::move(options));
        generator.SetShare(share, shares);
        return generator.Run(pictures, Look.Styles(), Look.Watermarks(), 2);
    }
    // Only the file name is set; SubFolder and Position keep their defaults.
    std::vector<TkxBatchPicture> Pictures(const QStringList& files)
    {
        std::vector<TkxBatchPicture> pictures;
        for (const QString& file : files) {
            TkxBatchPicture p;
            p.FileName = file;
            pictures.push_back(p);
        }
        return pictures;
    }
    // The folder is relative to the temporary folder and may have several levels, such as
    // "out/deeper/still".
    TkxBatchOptions Into(const QString& folder)
    {
        TkxBatchOptions options;
        options.DestFolder = Tmp.Path(folder);
        return options;
    }

    TkxLook Look;
    TempFolder Tmp;
};

TEST_F(BatchWorkflow, EachPolicyForNamesThatAreTaken)
{
    const QString a = WritePicture(Tmp.Path("in/a.png"), 1);
    const QString b = WritePicture(Tmp.Path("in/b.png"), 2);
    const QByteArray old = "the user's own file";
    struct Row {
        TkxIfExists Policy;
        QStringList Listing;
        int Written, Skipped;
        bool OldKept;
    } const rows[] = {
        {TkxIfExists::Rename, {"a-1.jpg", "a.jpg", "b.jpg"}, 2, 0, true},
        {TkxIfExists::Skip, {"a.jpg", "b.jpg"}, 1, 1, true},
        {TkxIfExists::Overwrite, {"a.jpg", "b.jpg"}, 2, 0, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Each policy gets its own folder (out0, out1, out2), so one row's outputs never meet
        // another's. Because n is incremented here, the failure messages number the rows 1 to 3.
        const QString out = Tmp.Path(QString("out%1").arg(n++));
        QDir().mkpath(out);
        // The pre-existing a.jpg holds text rather than a picture, so ReadAll tells the user's
        // file apart from any output.
        QFile existing(out + "/a.jpg");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(old);
        existing.close();
        // Into expects a name under the temporary folder, so only the last component, e.g. "out0",
        // is passed.
        TkxBatchOptions options = Into(QFileInfo(out).fileName());
        options.IfExists = row.Policy;
        const TkxBatchRun run = Run(options, Pictures({a, b}));
        EXPECT_EQ(Tree(out), row.Listing) << n;
        EXPECT_EQ(run.Written, row.Written) << n;
        EXPECT_EQ(run.Skipped, row.Skipped) << n;
        // A run counts as complete even with skipped pictures; only the Skip row has any.
        EXPECT_TRUE(run.Complete()) << run.Summary().toStdString();
        EXPECT_EQ(ReadAll(out + "/a.jpg") == old, row.OldKept) << n;
        if (!row.OldKept) { // replaced whole: a picture now
            EXPECT_FALSE(QImage(out + "/a.jpg").isNull());
        }
    }
    // Two sources with one name in one overwriting run: the second never replaces the first.
    WritePicture(Tmp.Path("in/x/a.png"), 3);
    TkxBatchOptions options = Into("twice");
    options.IfExists = TkxIfExists::Overwrite;
    // Both sources are named a, so under Overwrite the second must still be renamed rather than
    // replace the first within the same run.
    const TkxBatchRun run = Run(options, Pictures({a, Tmp.Path("in/x/a.png")}));
    EXPECT_EQ(Tree(Tmp.Path("twice")), (QStringList{"a-1.jpg", "a.jpg"}));
}

TEST_F(BatchWorkflow, OverwritingNeverReplacesASourcePicture)
{
    // Outputs beside their sources, named as them: each would replace its own source.
    const QString a = WritePicture(Tmp.Path("in/a.jpg"), 1);
    // The source's bytes are kept so the final comparison shows the file was not touched at all,
    // not merely that it still decodes.
    const QByteArray before = ReadAll(a);
    TkxBatchOptions options;
    // Same folder plus "{name}" plus a .jpg source makes the output path identical to the source
    // path.
    options.SameFolder = true;
    options.Naming = TkxNaming::Template;
    options.NameTemplate = "{name}";
    options.IfExists = TkxIfExists::Overwrite;
    const TkxBatchRun run = Run(options, Pictures({a}));
    ASSERT_EQ(run.Results.size(), 1u);
    EXPECT_EQ(run.Results[0].Result, TkxBatchResult::Status::Failed);
    EXPECT_TRUE(run.Results[0].Message.contains("source picture"))
        << run.Results[0].Message.toStdString();
    EXPECT_EQ(ReadAll(a), before);
}

TEST_F(BatchWorkflow, AFolderTreeKeepsItsStructureUnderTheDestination)
{
    WritePicture(Tmp.Path("in/top.png"), 1);
    WritePicture(Tmp.Path("in/2024/a.png"), 2);
    WritePicture(Tmp.Path("in/2024/summer/b.png"), 3);
    WritePicture(Tmp.Path("in/2024/summer/a.png"), 4);
    WritePicture(Tmp.Path("in/.cache/hidden.png"), 5);
    QDir().mkpath(Tmp.Path("in/empty"));
    QFile::link(Tmp.Path("in"), Tmp.Path("in/2024/loop")); // a link back up is not walked

    // With the second argument true the listing recurses. SubFolders runs parallel to Files, holds
    // paths relative to the root (empty for the root itself), and has no entry for .cache or the
    // loop link.
    const TkxFolderPictures tree = ListFolderPictures(Tmp.Path("in"), true);
    ASSERT_TRUE(tree.Error.isEmpty());
    EXPECT_EQ(tree.SubFolders, (QStringList{"", "2024", "2024/summer", "2024/summer"}));
    // Without recursion only in/top.png is found.
    EXPECT_EQ(ListFolderPictures(Tmp.Path("in")).Files.size(), 1);

    std::vector<TkxBatchPicture> pictures;
    // SubFolder is copied index for index from the listing so each output mirrors its source's
    // place in the tree.
    for (qsizetype i = 0; i < tree.Files.size(); ++i) {
        TkxBatchPicture p;
        p.FileName = tree.Files[i];
        p.SubFolder = tree.SubFolders[i];
        pictures.push_back(p);
    }
    const TkxBatchRun run = Run(Into("out"), pictures);
    EXPECT_TRUE(run.Complete()) << run.Summary().toStdString();
    // The .png sources come out as .jpg. The two a.png files do not collide because they land in
    // different sub-folders.
    EXPECT_EQ(Tree(Tmp.Path("out")),
              (QStringList{"2024/a.jpg", "2024/summer/a.jpg", "2024/summer/b.jpg", "top.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(Tmp.Path("out/empty"))); // no folder without a picture
}

TEST_F(BatchWorkflow, ADryRunNamesWhatARunWritesAndWritesNothing)
{
    const QString a = WritePicture(Tmp.Path("in/a.png"), 1);
    const QString a2 = WritePicture(Tmp.Path("in/x/a.png"), 2);
    const QString b = WritePicture(Tmp.Path("in/b.png"), 3);
    // The empty b.jpg in "out" does not matter to the loop, which writes deeper down, but it makes
    // b collide in the Skip plan at the end.
    QDir().mkpath(Tmp.Path("out"));
    QFile taken(Tmp.Path("out/b.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    for (const TkxIfExists policy : {TkxIfExists::Rename, TkxIfExists::Skip}) {
        TkxBatchOptions options = Into("out/deeper/still");
        options.IfExists = policy;
        TkxBatchGenerator planner(options);
        const std::vector<TkxBatchResult> plan = planner.Plan(Pictures({a, a2, b}));
        ASSERT_EQ(plan.size(), 3u);
        // Planning must not create the destination folders that a real run would create.
        EXPECT_FALSE(QFileInfo::exists(Tmp.Path("out/deeper"))) << "nothing is created";
        const TkxBatchRun run = Run(options, Pictures({a, a2, b}));
        // A plan and a run agree picture by picture, both in the output path and in the status.
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].Output, run.Results[i].Output) << i;
            EXPECT_EQ(plan[i].Result, run.Results[i].Result) << i;
        }
        // The folder the run created is removed so the next policy plans against an empty
        // destination again.
        QDir(Tmp.Path("out/deeper")).removeRecursively();
    }
    TkxBatchOptions skip = Into("out");
    skip.IfExists = TkxIfExists::Skip;
    const std::vector<TkxBatchResult> plan = TkxBatchGenerator(skip).Plan(Pictures({a, a2, b}));
    // Even under Skip, a name that is taken only by an earlier picture of the same plan is renamed
    // rather than skipped; only b, taken on disk, is skipped.
    EXPECT_EQ(plan[1].Output, Tmp.Path("out/a-1.jpg")) << "collisions in the run are renamed";
    EXPECT_EQ(plan[2].Result, TkxBatchResult::Status::Skipped);
}

TEST_F(BatchWorkflow, SharesOfAListWriteWhatOneRunWrites)
{
    QStringList files;
    // i = 0, 1, 2 give in/0/0.png, in/1/0.png and in/2/0.png, three sources named alike. i = 3 to
    // 6 give in/0/3.png, in/1/4.png, in/2/5.png and in/0/6.png.
    for (int i = 0; i < 7; ++i) // three sources named alike, in different folders
        files << WritePicture(Tmp.Path(QString("in/%1/%2.png").arg(i % 3).arg(i < 3 ? 0 : i)), i);
    std::vector<TkxBatchPicture> pictures = Pictures(files);
    // Positions are set so that ImageIndex naming follows each picture's place in the whole list,
    // not its place within a share.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        pictures[i].Position = int(i);
    for (const TkxNaming naming : {TkxNaming::OriginalName, TkxNaming::ImageIndex}) {
        TkxBatchOptions one = Into("one");
        one.Naming = naming;
        ASSERT_TRUE(Run(one, pictures).Complete());
        int written = 0;
        // All three shares write into one folder. The totals and trees are then compared with the
        // single run's.
        for (int share = 0; share < 3; ++share) {
            TkxBatchOptions part = Into("shares");
            part.Naming = naming;
            const TkxBatchRun run = Run(part, pictures, share, 3);
            EXPECT_TRUE(run.Complete());
            written += run.Written;
        }
        // A total of seven means every picture was written by exactly one share.
        EXPECT_EQ(written, 7);
        const QStringList names = Tree(Tmp.Path("one"));
        EXPECT_EQ(Tree(Tmp.Path("shares")), names);
        for (const QString& name : names)
            EXPECT_EQ(ReadAll(Tmp.Path("one/" + name)), ReadAll(Tmp.Path("shares/" + name)))
                << name.toStdString();
        // Both folders are cleared so the next naming mode starts from empty destinations.
        QDir(Tmp.Path("one")).removeRecursively();
        QDir(Tmp.Path("shares")).removeRecursively();
    }
}
