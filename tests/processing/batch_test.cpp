// Batch generation: output names (base, prefix and suffix, the never-overwrite counter, files
// that appear only whole), the panel's validation, the metadata that goes into outputs (and what
// another program reads of it), and whole runs: with one worker or several (the same files
// under the same names, byte for byte), and as the window runs them (a task on its own thread),
// with a failure and a cancel in the middle.
#include "batch_run.h"
#include "file_system.h"
#include "generation_task.h"
#include "look.h"
#include "publish.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        << path.toStdString();
    return path;
}

// A small picture that differs with seed, so that outputs mixed up between inputs show.
QString WritePicture(const QString& path, int seed, int w = 96, int h = 64)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor::fromHsv((seed * 47) % 360, 200, 220));
    p.fillRect(seed % (w / 2), 0, w / 4, h, Qt::black);
    p.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

// The names in a folder, by name.
QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A JPEG with a Photoshop IPTC block (one caption) and neither EXIF nor a comment.
QByteArray JpegWithIptcOnly(const QByteArray& caption)
{
    QByteArray jpeg = SolidPicture(32, 24, Qt::darkCyan, "jpeg");
    jpeg.insert(2, PhotoshopIptcSegment(IptcDataset(2, 120, caption)));
    return jpeg;
}

// The n bytes of v, low byte first (or high byte first).
QByteArray BytesOf(qint64 v, int n, bool bigEndian = false)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += char(v >> (8 * (bigEndian ? n - 1 - i : i)));
    return bytes;
}

// A PNG whose EXIF block (an eXIf chunk: Make, and a description of 70 000 characters) is
// larger than a JPEG segment can ever hold.
QByteArray PngWithHugeExif()
{
    QByteArray png = SolidPicture(16, 12, Qt::darkYellow, "png");

    const QByteArray description = QByteArray(70000, 'x') + '\0';
    const QByteArray make("Canon\0", 6);
    const qsizetype dataAt = 8 + 2 + 2 * 12 + 4;
    QByteArray tiff = QByteArray("II*\0", 4) + BytesOf(8, 4) + BytesOf(2, 2);
    tiff += BytesOf(0x10E, 2) + BytesOf(2, 2) + BytesOf(description.size(), 4) + BytesOf(dataAt, 4);
    tiff += BytesOf(0x10F, 2) + BytesOf(2, 2) + BytesOf(make.size(), 4) +
            BytesOf(dataAt + description.size(), 4);
    tiff += BytesOf(0, 4) + description + make;
    png.insert(8 + 25, PngChunk("eXIf", tiff)); // after the signature and IHDR
    return png;
}

// The jpeg with a comment segment right after its start.
QByteArray WithComment(QByteArray jpeg, const QByteArray& comment)
{
    jpeg.insert(2, MarkerSegment(0xFE, comment));
    return jpeg;
}

QString IptcValue(TkxPictureMetadata& data, const QString& description)
{
    data.ParseIptc();
    for (int i = 0; i < data.IptcTagCount(); ++i) {
        if (data.IptcTag(i).Description == description)
            return data.IptcTag(i).Value;
    }
    return {};
}

// A watermark that draws nothing and calls the test on the worker with the number of the render
// it is in (1 for the first, counted across the clones the workers make): to take a name, or to
// hold a render, at a moment no timing decides.
class HookItem : public TkxLookItem {
public:
    explicit HookItem(std::function<void(int render)> hook)
        : FHook(std::make_shared<std::function<void(int)>>(std::move(hook)))
    {
        SetActiveQuietly(true);
    }
    QString ClassName() const override { return "HookItem"; }
    QString Caption() const override { return "Hook"; }
    bool HasEye() const override { return false; }
    std::unique_ptr<TkxLookItem> Clone() const override
    {
        return std::make_unique<HookItem>(*this);
    }
    void Apply(const TkxPictureInfo*, TkxBitmap&, TkxRect&) override { (*FHook)(++*FRenders); }

private:
    std::shared_ptr<std::function<void(int)>> FHook;
    std::shared_ptr<std::atomic<int>> FRenders = std::make_shared<std::atomic<int>>(0);
};

} // namespace

// ---- Naming
// --------------------------------------------------------------------------------------

TEST(BatchNaming, BaseNames)
{
    const QDateTime when(QDate(2002, 7, 13), QTime(15, 58, 28));
    const struct {
        const char* Name;
        TkxNaming Naming;
        const char* Source;
        int Index;
        const char* Pattern;
        const char* Expected;
    } rows[] = {
        {"last dot only", TkxNaming::OriginalName, "/p/holiday.beach.png", 0, "", "holiday.beach"},
        {"no dot stays whole", TkxNaming::OriginalName, "/p/holiday", 0, "", "holiday"},
        {"dot in the folder", TkxNaming::OriginalName, "/p.q/holiday", 0, "", "holiday"},
        {"index from 0", TkxNaming::ImageIndex, "/p/a.jpg", 0, "", "0"},
        {"index unpadded", TkxNaming::ImageIndex, "/p/a.jpg", 10, "", "10"},
        {"date", TkxNaming::Date, "/p/a.jpg", 0, "yyyy-MM-dd hh.mm.ss", "2002-07-13 15.58.28"},
        {"date: slashes, quotes, commas", TkxNaming::Date, "/p/a.jpg", 0,
         R"(dd/MM\yyyy "hh" mm,ss'')", "13-07-2002 -15- 58-28-"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(OutputBaseName(row.Naming, row.Source, row.Index, row.Pattern, when),
                  QString::fromUtf8(row.Expected))
            << row.Name;
    }
}

TEST(BatchNaming, FullNamesAndSaveParameters)
{
    TkxBatchOptions options;
    options.DestFolder = "/out";
    options.Prefix = "wm_";
    EXPECT_EQ(FirstOutputName(options, "/in/holiday.beach.png", 3), "/out/wm_holiday.beach.jpg");
    EXPECT_EQ(FirstOutputName(options, "/in/holiday", 3), "/out/wm_holiday.jpg");
    options.Prefix.clear();
    options.Suffix = " (web)"; // exactly as typed
    options.Format = TkxOutputFormat::Png;
    EXPECT_EQ(FirstOutputName(options, "/in/a.jpg", 0), "/out/a (web).png");
    options.SameFolder = true;
    options.Naming = TkxNaming::ImageIndex;
    options.Format = TkxOutputFormat::Gif;
    EXPECT_EQ(FirstOutputName(options, "/in/deeper/a.jpg", 7), "/in/deeper/7 (web).gif");

    EXPECT_EQ(WithTrailingSlash("/out"), "/out/");
    EXPECT_EQ(WithTrailingSlash("/out/"), "/out/");
    EXPECT_EQ(OutputExtension(TkxOutputFormat::Bmp), ".bmp");
    // The choices reach the codec as values, each only where its format takes it; the quality
    // clamped, and none where a lossless WebP is asked for.
    const struct {
        TkxOutputFormat Format;
        int Quality;
        bool Asked; // progressive, 4:4:4 and lossless
        int WantQuality;
        bool WantProgressive, WantChroma, WantLossless;
    } rows[] = {
        {TkxOutputFormat::Jpeg, 80, true, 80, true, true, false},
        {TkxOutputFormat::Jpeg, 140, false, 100, false, false, false},
        {TkxOutputFormat::Jpeg, -5, false, 0, false, false, false},
        {TkxOutputFormat::Webp, 70, true, -1, false, false, true},
        {TkxOutputFormat::Webp, 70, false, 70, false, false, false},
        {TkxOutputFormat::Avif, 70, true, 70, false, false, false},
        {TkxOutputFormat::Png, 80, true, -1, false, false, false},
        {TkxOutputFormat::Tiff, 80, true, -1, false, false, false},
    };
    for (const auto& row : rows) {
        TkxBatchOptions asked;
        asked.Format = row.Format;
        asked.Quality = row.Quality;
        asked.Progressive = asked.Chroma444 = asked.Lossless = row.Asked;
        const TkxSaveParams params = OutputSaveParams(asked);
        const QString name = OutputExtension(row.Format);
        EXPECT_EQ(params.Quality, row.WantQuality) << name.toStdString() << row.Quality;
        EXPECT_EQ(params.Progressive, row.WantProgressive) << name.toStdString();
        EXPECT_EQ(params.Chroma444, row.WantChroma) << name.toStdString();
        EXPECT_EQ(params.Lossless, row.WantLossless) << name.toStdString();
    }

    // The date is the file's modification time.
    TempFolder tmp;
    const QString source = WritePicture(tmp.Path("d.png"), 1);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2011, 4, 2), QTime(18, 30, 10)),
                                 QFileDevice::FileModificationTime));
    file.close();
    TkxBatchOptions dated;
    dated.DestFolder = "/out";
    dated.Naming = TkxNaming::Date;
    dated.DateFormat = "yyyyMMdd-hhmmss";
    EXPECT_EQ(FirstOutputName(dated, source, 0), "/out/20110402-183010.jpg");
}

TEST(BatchNaming, ValidationMessages)
{
    const auto with = [](auto change) {
        TkxBatchOptions o;
        o.DestFolder = "/out";
        change(o);
        return ValidateBatchOptions(o);
    };
    EXPECT_EQ(with([](TkxBatchOptions&) {}), "");
    EXPECT_EQ(with([](TkxBatchOptions& o) { o.DestFolder.clear(); }),
              "Please select destination folder.");
    EXPECT_EQ(with([](TkxBatchOptions& o) { o.SameFolder = true; }),
              "Please type prefix or suffix.");
    // The same folder is fine with a prefix, a suffix, or names that are not the sources'.
    EXPECT_EQ(with([](TkxBatchOptions& o) {
                  o.SameFolder = true;
                  o.Suffix = "_s";
              }),
              "");
    EXPECT_EQ(with([](TkxBatchOptions& o) {
                  o.SameFolder = true;
                  o.Naming = TkxNaming::ImageIndex;
              }),
              "");
    EXPECT_EQ(with([](TkxBatchOptions& o) { o.Format = TkxOutputFormat::None; }),
              "Please select output format.");
    // BMP and GIF hold no profile: their pixels can only be sRGB, and no profile goes with them.
    const QString noProfile =
        "BMP and GIF hold no colour profile: choose sRGB without an embedded profile, or another "
        "format.";
    for (const TkxOutputFormat format : {TkxOutputFormat::Bmp, TkxOutputFormat::Gif}) {
        EXPECT_EQ(with([&](TkxBatchOptions& o) { o.Format = format; }), "");
        EXPECT_EQ(with([&](TkxBatchOptions& o) {
                      o.Format = format;
                      o.ColourProfile = TkxColourProfile::DisplayP3;
                  }),
                  noProfile);
        EXPECT_EQ(with([&](TkxBatchOptions& o) {
                      o.Format = format;
                      o.ColourProfile = TkxColourProfile::Keep;
                  }),
                  noProfile);
        EXPECT_EQ(with([&](TkxBatchOptions& o) {
                      o.Format = format;
                      o.EmbedProfile = true;
                  }),
                  noProfile);
    }
}

TEST(BatchNaming, NeverOverwritesAndCountsOn)
{
    TempFolder tmp;
    const QString first = tmp.Path("a.jpg");
    WriteFile(first, "mine");
    TkxOutputNames names;
    EXPECT_EQ(names.Claim(first).ValueOr({}), tmp.Path("a-1.jpg"));
    EXPECT_EQ(names.Claim(first).ValueOr({}),
              tmp.Path("a-2.jpg"));                       // a-1 is given, though unwritten
    EXPECT_EQ(Listing(tmp.Root()), QStringList{"a.jpg"}); // claims create nothing

    // x.jpg and x-1.jpg taken: x-2.jpg, never x-1-1.jpg.
    WriteFile(tmp.Path("x.jpg"), "x");
    WriteFile(tmp.Path("x-1.jpg"), "x1");
    EXPECT_EQ(names.Claim(tmp.Path("x.jpg")).ValueOr({}), tmp.Path("x-2.jpg"));

    // A link that points nowhere is a name in use, and what it points at is not created.
    ASSERT_TRUE(QFile::link(tmp.Path("nowhere/target.jpg"), tmp.Path("l.jpg")));
    EXPECT_EQ(names.Claim(tmp.Path("l.jpg")).ValueOr({}), tmp.Path("l-1.jpg"));
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("nowhere")));

    // A name at the file system's limit: its alternatives are shortened to fit, not refused.
    const QString longName = tmp.Path(QString(251, u'n') + ".jpg");
    WriteFile(longName, "long");
    const TkxResult<QString> claimed = names.Claim(longName);
    const QString alternative = claimed.ValueOr({});
    EXPECT_EQ(QFileInfo(alternative).fileName().toUtf8().size(), 255)
        << claimed.Reason().toStdString();
    EXPECT_TRUE(alternative.endsWith("-1.jpg"));
    const TkxResult<TkxPublishResult> published = PublishFile(alternative, "ok");
    EXPECT_EQ(published.ValueOr(TkxPublishResult::NameTaken), TkxPublishResult::Written)
        << published.Reason().toStdString();

    // Publishing never replaces: a taken name is reported and left as it was.
    EXPECT_EQ(PublishFile(first, "theirs").ValueOr(TkxPublishResult::Written),
              TkxPublishResult::NameTaken);
    EXPECT_EQ(ReadAll(first), "mine");
    EXPECT_EQ(PublishFile(tmp.Path("l.jpg"), "theirs").ValueOr(TkxPublishResult::Written),
              TkxPublishResult::NameTaken);
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("nowhere")));

    // A folder that does not exist: nothing written, and the system's reason.
    const TkxResult<TkxPublishResult> missing = PublishFile(tmp.Path("missing/b.jpg"), "b");
    EXPECT_FALSE(missing.Ok());
    const QString error = missing.Reason();
    EXPECT_TRUE(error.contains("missing/b.jpg") && error.contains("No such file or directory"))
        << error.toStdString();
}

TEST(BatchNaming, NamesAtTheLimitGiveWayInTheBaseAlone)
{
    // Source names of 251 to 255 bytes that differ only at their ends, in UTF-8 of two and four
    // bytes a character, and in bytes that are not UTF-8 at all: with a prefix and a suffix,
    // each output name fits, keeps prefix, suffix and extension, cuts between characters, and
    // stays apart from the others, in its first choice and in its numbered alternatives.
    TempFolder tmp;
    TkxBatchOptions options;
    options.DestFolder = tmp.Root();
    options.Prefix = "web_";
    options.Suffix = "_wm";
    QStringList sources;
    for (int length = 251; length <= 255; ++length)
        sources << "/in/" + QString(length - 5, u'x') + QString::number(length) + ".png";
    sources << "/in/" + QString(130, QChar(0xE9)) + ".png" // é: 2 bytes
            << "/in/" + QString(140, QChar(0xE9)) + ".png" // cut alike, another base
            << "/in/" + QString::fromUtf8("\U0001F600").repeated(70) + ".png" // 4 bytes
            << "/in/" + stampora::DecodeFileName(QByteArray(260, '\xE9')) + ".png";

    QStringList names;
    for (const QString& source : sources) {
        const TkxOutputName name = OutputName(options, source, 0);
        for (const int n : {0, 1, 1000}) {
            const QString path = name.Path(n);
            const QString file = QFileInfo(path).fileName();
            const QByteArray bytes = stampora::EncodeFileName(file);
            const QString ending = n == 0 ? "_wm.jpg" : QString("_wm-%1.jpg").arg(n);
            EXPECT_LE(bytes.size(), 255) << file.toStdString();
            EXPECT_GE(bytes.size(), 250) << "cut no more than needed: " << file.toStdString();
            EXPECT_TRUE(file.startsWith("web_") && file.endsWith(ending)) << file.toStdString();
            // Cut between characters: what decodes as UTF-8 still does, pairs stay whole, and
            // the bytes that were no UTF-8 come back as they were.
            EXPECT_EQ(stampora::DecodeFileName(bytes), file);
            EXPECT_EQ(stampora::HasUndecodableBytes(file), source.contains(QChar(0xDCE9)));
            EXPECT_EQ(OutputName(options, source, 0).Path(n), path) << "the same in every run";
            names << path;
            EXPECT_EQ(PublishFile(path, "x").ValueOr(TkxPublishResult::NameTaken),
                      TkxPublishResult::Written)
                << file.toStdString();
        }
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString& name : names) { // Qt's removal of the folder cannot name these
        if (stampora::HasUndecodableBytes(name))
            ::unlink(stampora::EncodeFileName(name).constData());
    }

    // A name that fits stays as it is; a name given whole gives way in its stem.
    EXPECT_EQ(OutputName(options, "/in/a.png", 0).Path(2), tmp.Path("web_a_wm-2.jpg"));
    const QString whole = NumberedOutputName("/out/" + QString(251, u'n') + ".jpg", 1);
    EXPECT_EQ(stampora::EncodeFileName(QFileInfo(whole).fileName()).size(), 255);
    EXPECT_TRUE(whole.startsWith("/out/nnn") && whole.endsWith("-1.jpg")) << whole.toStdString();
}

TEST(BatchNaming, SeparateRunsInOneFolderNeverShareNorReplaceAName)
{
    // Each thread stands for a run of its own (its own names): they all start from one name,
    // and only the file system keeps them apart.
    TempFolder tmp;
    const QString first = tmp.Path("same.jpg");
    constexpr int kRuns = 4, kEach = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kRuns; ++t) {
        threads.emplace_back([&, t] {
            TkxOutputNames names;
            for (int i = 0; i < kEach; ++i) {
                const QByteArray content = QByteArray::number(t * 1000 + i);
                for (;;) {
                    const QString name = names.Claim(first).ValueOr({});
                    const TkxResult<TkxPublishResult> r = PublishFile(name, content);
                    if (r && r.Value() == TkxPublishResult::Written)
                        break;
                    if (!r) {
                        ++failures;
                        break;
                    }
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    const QStringList files = Listing(tmp.Root());
    ASSERT_EQ(files.size(), kRuns * kEach); // no temporary file left either
    QSet<QByteArray> contents;
    for (const QString& file : files)
        contents.insert(ReadAll(tmp.Path(file)));
    EXPECT_EQ(contents.size(), kRuns * kEach); // every file holds what one writer wrote
}

TEST(BatchNaming, AWriteThatFailsLeavesNoFileBehind)
{
    // The file system refuses the bytes part-way (here: a file size limit, as a full disk
    // would): the name must not appear, neither empty nor cut short.
    TempFolder tmp;
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TkxResult<TkxPublishResult> r = PublishFile(tmp.Path("big.jpg"), QByteArray(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(r.Ok());
    const QString error = r.Reason();
    EXPECT_TRUE(error.contains("big.jpg") && error.contains("File too large"))
        << error.toStdString();
    EXPECT_TRUE(QDir(tmp.Root())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(BatchNaming, ARunSweepsAwayTheTemporariesOfKilledRunsAndNothingElse)
{
    // What a run killed between writing a temporary and renaming it leaves, beside a temporary
    // that another run is writing now (it holds the lock), hidden files of other programs, names
    // that only look like ours, and a folder and a link with our kind of name.
    TempFolder tmp;
    QDir().mkpath(tmp.Path("out"));
    const QString stale = WriteFile(tmp.Path("out/.stampora-Abc123Xyz789.part"), "killed");
    const QString live = WriteFile(tmp.Path("out/.stampora-LiveLiveLive.part"), "being written");
    const int writer = ::open(QFile::encodeName(live).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const QStringList others{".qaoPM9E",
                             ".stampora-Short.part",
                             ".stampora-Abc123Xyz789.part.jpg",
                             "stampora-Abc123Xyz789.part",
                             ".stampora-Abc123Xyz78_.part",
                             ".stampora-Abc123Xyz789.partial"};
    for (const QString& name : others)
        WriteFile(tmp.Path("out/" + name), name.toUtf8());
    QDir().mkpath(tmp.Path("out/.stampora-FolderFolder.part"));
    const QString target = WriteFile(tmp.Path("target"), "theirs");
    ASSERT_TRUE(QFile::link(target, tmp.Path("out/.stampora-LinkLinkLink.part")));

    TkxBatchOptions options;
    options.DestFolder = tmp.Path("out");
    TkxLook look;
    look.BuildDefaultChain();
    TkxBatchGenerator generator(options);
    const TkxBatchRun run =
        generator.Run({WritePicture(tmp.Path("in/a.png"), 1)}, look.Styles(), look.Watermarks(), 1);
    EXPECT_TRUE(run.Complete()) << run.Summary().toStdString();
    ::close(writer);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(ReadAll(live), "being written");
    for (const QString& name : others)
        EXPECT_EQ(ReadAll(tmp.Path("out/" + name)), name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(tmp.Path("out/.stampora-FolderFolder.part")).isDir());
    EXPECT_TRUE(QFileInfo(tmp.Path("out/.stampora-LinkLinkLink.part")).isSymLink());
    EXPECT_EQ(ReadAll(target), "theirs");
    EXPECT_TRUE(QFileInfo::exists(tmp.Path("out/a.jpg")));
}

// ---- Metadata
// ------------------------------------------------------------------------------------

TEST(BatchMetadata, WhatGoesIntoEachOutput)
{
    TempFolder tmp;
    const QString iptcOnly =
        WriteFile(tmp.Path("in/iptc.jpg"), JpegWithIptcOnly("Harbour at dawn"));
    const QString exif = TestData("gps_sony_dsc-hx5v.jpg");
    QImage plain(32, 24, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    plain.save(&encoded, "jpeg");
    const QString xmpOnly =
        WriteFile(tmp.Path("in/xmp.jpg"), WithXmpSegment(encoded.data(), EditorXmpPacket()));
    const QString exifAndXmp =
        WriteFile(tmp.Path("in/exif_xmp.jpg"), WithXmpSegment(ReadAll(exif), EditorXmpPacket()));
    constexpr auto All = TkxMetadataScope::All;
    constexpr auto None = TkxMetadataScope::None;
    constexpr auto Keep = TkxLocationPolicy::Keep;
    constexpr auto StripGps = TkxLocationPolicy::StripGps;
    const struct {
        const char* Name;
        QString Source;
        TkxOutputFormat Format;
        TkxMetadataScope Metadata;
        TkxLocationPolicy Location;
        bool Exif;
        bool Iptc;
        bool Xmp;
    } rows[] = {
        // A caption without EXIF beside it is kept, and no EXIF is made up for it; the same for
        // the credits an editor wrote into XMP.
        {"IPTC without EXIF", iptcOnly, TkxOutputFormat::Jpeg, All, Keep, false, true, false},
        {"XMP alone", xmpOnly, TkxOutputFormat::Jpeg, All, Keep, false, false, true},
        {"EXIF", exif, TkxOutputFormat::Jpeg, All, Keep, true, false, false},
        {"EXIF and XMP", exifAndXmp, TkxOutputFormat::Jpeg, All, Keep, true, false, true},
        {"EXIF and XMP without the location", exifAndXmp, TkxOutputFormat::Jpeg, All, StripGps,
         true, false, true},
        {"not asked", exifAndXmp, TkxOutputFormat::Jpeg, None, Keep, false, false, false},
        {"PNG: EXIF and XMP", exifAndXmp, TkxOutputFormat::Png, All, Keep, true, false, true},
        {"PNG without the location", exifAndXmp, TkxOutputFormat::Png, All, StripGps, true, false,
         true},
        {"PNG cannot hold IPTC", iptcOnly, TkxOutputFormat::Png, All, Keep, false, false, false},
        {"GIF copies none", iptcOnly, TkxOutputFormat::Gif, All, Keep, false, false, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        TkxBatchOptions options;
        options.Format = row.Format;
        options.Metadata = row.Metadata;
        options.Location = row.Location;
        TkxPictureEntry entry(row.Source);
        TkxBitmap picture(40, 30);
        picture.Clear(0xFF336699);
        const QString output =
            tmp.Path(QString("out%1%2").arg(n++).arg(OutputExtension(row.Format)));
        const TkxEncodedPicture made = EncodeBatchPicture(picture, entry, output, options);
        ASSERT_EQ(made.Outcome.Result, TkxSaveOutcome::Status::Written)
            << row.Name << ": " << made.Outcome.Message.toStdString();
        const TkxResult<TkxPublishResult> published = PublishFile(output, made.Bytes);
        ASSERT_EQ(published.ValueOr(TkxPublishResult::NameTaken), TkxPublishResult::Written)
            << published.Reason().toStdString();
        TkxPictureMetadata written;
        ASSERT_TRUE(Succeeded(written.ReadFile(output))) << row.Name;
        EXPECT_EQ(written.HasExif(), row.Exif) << row.Name;
        EXPECT_EQ(written.HasIptc(), row.Iptc) << row.Name;
        EXPECT_EQ(written.HasXmp(), row.Xmp) << row.Name;
        if (row.Iptc) {
            EXPECT_EQ(IptcValue(written, "Caption"), "Harbour at dawn") << row.Name;
        }
        if (row.Exif) {
            EXPECT_EQ(written.ExifTagByName("Make"), "SONY") << row.Name;
            EXPECT_EQ(written.ExifTagByName("PixelXDimension"), "40") << row.Name;
            EXPECT_EQ(written.ExifTagByName("GPSLatitude").isEmpty(), row.Location != Keep)
                << row.Name;
        }
        if (row.Xmp) {
            EXPECT_EQ(written.XmpValue("Xmp.dc.creator"), "Mara Quill") << row.Name;
            EXPECT_EQ(written.XmpValue("Xmp.tiff.ImageWidth"), "40") << row.Name;
            EXPECT_EQ(written.XmpValue("Xmp.exif.GPSLatitude").isEmpty(), row.Location != Keep)
                << row.Name;
        }
    }
}

// A camera's EXIF with an entry of type 0 made other programs drop the whole IFD0 of the
// output. The entry is left out, the picture counts as written, and the run says what it left.
TEST(BatchMetadata, EntriesOtherProgramsCannotReadAreAWarning)
{
    TempFolder tmp;
    const QString source = TestData("gps_sony_dsc-hx5v.jpg");
    TkxBatchOptions options;
    options.DestFolder = tmp.Path("out");
    TkxBatchGenerator generator(options);
    TkxLook look;
    look.BuildDefaultChain();
    const TkxBatchRun run = generator.Run({source}, look.Styles(), look.Watermarks(), 1);
    ASSERT_EQ(run.Results.size(), 1u);
    const TkxBatchResult& result = run.Results[0];
    EXPECT_EQ(result.Result, TkxBatchResult::Status::Written);
    EXPECT_TRUE(run.Complete());
    EXPECT_EQ(run.Summary(), "1 written");
    EXPECT_EQ(result.Message, tmp.Path("out/gps_sony_dsc-hx5v.jpg") +
                                  ": EXIF entries that other programs cannot read were left "
                                  "out: Exif.Image.0x0001 (unknown type 0)");

    const QMultiMap<QString, QString> other = ExifToolTags(result.Output);
    for (const QString& warning : other.values("ExifTool:Warning"))
        EXPECT_FALSE(warning.contains("Bad format")) << warning.toStdString();
    const QMap<QString, QString> truth = GroundTruth("gps_sony_dsc-hx5v.jpg");
    EXPECT_EQ(other.value("IFD0:Make"), truth.value("make"));
    EXPECT_EQ(other.value("IFD0:Model"), truth.value("model"));
    EXPECT_EQ(other.value("ExifIFD:DateTimeOriginal"), truth.value("datetime_original"));
    EXPECT_NEAR(other.value("GPS:GPSLatitude").toDouble(), truth.value("gps_lat").toDouble(), 1e-5);
    EXPECT_NEAR(other.value("GPS:GPSLongitude").toDouble(), truth.value("gps_lon").toDouble(),
                1e-5);
    EXPECT_NEAR(other.value("GPS:GPSAltitude").toDouble(), truth.value("gps_alt_m").toDouble(),
                0.05);
}

// Metadata that cannot go into a JPEG does not cost the picture: it is written, and the loss
// is reported rather than passed over.
TEST(BatchMetadata, AnExifBlockTooLargeKeepsWhatFitsAndSaysWhatNot)
{
    // A PNG's EXIF may be larger than a JPEG segment holds: the entry that does not fit is
    // left out and named, the picture counts as written, and the rest of its EXIF comes over.
    TempFolder tmp;
    const QString source = WriteFile(tmp.Path("in/huge.png"), PngWithHugeExif());
    TkxPictureEntry entry(source);
    ASSERT_TRUE(entry.ExifData().HasExif());
    TkxBatchOptions options;
    options.DestFolder = tmp.Path("out");
    TkxBatchGenerator generator(options);
    TkxLook look;
    look.BuildDefaultChain();
    const TkxBatchRun run = generator.Run({source}, look.Styles(), look.Watermarks(), 1);
    ASSERT_EQ(run.Results.size(), 1u);
    const TkxBatchResult& result = run.Results[0];
    EXPECT_EQ(result.Result, TkxBatchResult::Status::Written);
    EXPECT_TRUE(run.Complete());
    EXPECT_EQ(result.Output, tmp.Path("out/huge.jpg"));
    EXPECT_TRUE(result.Message.contains(tmp.Path("out/huge.jpg")) &&
                result.Message.contains("Exif.Image.ImageDescription"))
        << result.Message.toStdString();
    TkxPictureMetadata written;
    ASSERT_TRUE(written.ReadFile(result.Output));
    EXPECT_EQ(written.ExifTagByName("Make"), "Canon");
    EXPECT_EQ(QImage(result.Output).size(), QSize(16, 12));
}

TEST(BatchMetadata, TheSourcesResolutionGoesWithThePicture)
{
    // What a picture says it prints at, in its own header or in its EXIF, comes out in every
    // format that can say it, metadata copied or not.
    TempFolder tmp;
    const auto made = [&](const char* name, const char* format, double dpi) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QString path = tmp.Path(QString("in/%1").arg(name));
        QDir().mkpath(tmp.Path("in"));
        EXPECT_TRUE(image.save(path, format));
        return path;
    };
    constexpr auto All = TkxMetadataScope::All;
    constexpr auto None = TkxMetadataScope::None;
    const struct {
        const char* Name;
        QString Source;
        TkxOutputFormat Format;
        TkxMetadataScope Metadata;
        double Dpi;
    } rows[] = {
        {"JPEG header to JPEG", made("scan.jpg", "jpeg", 300), TkxOutputFormat::Jpeg, All, 300},
        {"without metadata", made("scan2.jpg", "jpeg", 300), TkxOutputFormat::Jpeg, None, 300},
        {"PNG to JPEG", made("scan.png", "png", 600), TkxOutputFormat::Jpeg, All, 600},
        {"BMP to PNG", made("scan.bmp", "bmp", 150), TkxOutputFormat::Png, All, 150},
        {"EXIF only, to BMP", TestData("camera_canon_digital_ixus.jpg"), TkxOutputFormat::Bmp, All,
         180},
    };
    int n = 0;
    for (const auto& row : rows) {
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(QString("out%1").arg(n++));
        options.Format = row.Format;
        options.Metadata = row.Metadata;
        TkxBatchGenerator generator(options);
        TkxLook look;
        look.BuildDefaultChain();
        const TkxBatchRun run = generator.Run({row.Source}, look.Styles(), look.Watermarks(), 1);
        ASSERT_TRUE(run.Complete()) << row.Name << ": " << run.Results[0].Message.toStdString();
        const QString output = run.Results[0].Output;
        // Read back by Qt's own readers, and by ours.
        const QImage back(output);
        EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, row.Dpi, 0.5) << row.Name;
        EXPECT_NEAR(back.dotsPerMeterY() * 0.0254, row.Dpi, 0.5) << row.Name;
        const TkxResolution read = ReadPictureResolution(output);
        EXPECT_NEAR(read.X, row.Dpi, 0.5) << row.Name;
    }
}

// HEIF and AVIF sources are read through their own libraries; what they carry goes on into
// the outputs, an AVIF of our own making included.
TEST(BatchMetadata, HeifAndAvifSourcesKeepTheirMetadata)
{
    TempFolder tmp;
    const QString camera =
        WriteFile(tmp.Path("in/camera.jpg"),
                  WithXmpSegment(ReadAll(TestData("gps_sony_dsc-hx5v.jpg")), EditorXmpPacket()));
    TkxLook look;
    look.BuildDefaultChain();
    const auto run = [&](const QStringList& sources, TkxOutputFormat format, const char* folder) {
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(folder);
        options.Format = format;
        TkxBatchGenerator generator(options);
        return generator.Run(sources, look.Styles(), look.Watermarks(), 1);
    };
    const TkxBatchRun avif = run({camera}, TkxOutputFormat::Avif, "avif");
    ASSERT_TRUE(avif.Complete()) << avif.Results[0].Message.toStdString();
    const TkxBatchRun jpeg = run({avif.Results[0].Output, TestData("small_waterfall.heic")},
                                 TkxOutputFormat::Jpeg, "jpeg");
    ASSERT_TRUE(jpeg.Complete()) << jpeg.Summary().toStdString();

    TkxPictureMetadata fromAvif;
    ASSERT_TRUE(Succeeded(fromAvif.ReadFile(jpeg.Results[0].Output)));
    EXPECT_EQ(fromAvif.ExifTagByName("Make"), "SONY");
    EXPECT_FALSE(fromAvif.ExifTagByName("GPSLatitude").isEmpty());
    EXPECT_EQ(fromAvif.XmpValue("Xmp.dc.creator"), "Mara Quill");
    TkxPictureMetadata fromHeic;
    ASSERT_TRUE(Succeeded(fromHeic.ReadFile(jpeg.Results[1].Output)));
    EXPECT_EQ(fromHeic.ExifTagByName("YCbCrPositioning"), "Centered");
}

// A PNG output carries the EXIF, the XMP and the comment where other programs read them, and
// they read them without a complaint.
TEST(BatchMetadata, OtherProgramsReadAPngsMetadataWithoutAWarning)
{
    TempFolder tmp;
    const QString camera = WriteFile(
        tmp.Path("in/camera.jpg"),
        WithComment(WithXmpSegment(ReadAll(TestData("gps_sony_dsc-hx5v.jpg")), EditorXmpPacket()),
                    "Harbour at dawn"));
    TkxBatchOptions options;
    options.DestFolder = tmp.Path("out");
    options.Format = TkxOutputFormat::Png;
    TkxBatchGenerator generator(options);
    TkxLook look;
    look.BuildDefaultChain();
    const TkxBatchRun run = generator.Run({camera}, look.Styles(), look.Watermarks(), 1);
    ASSERT_TRUE(run.Complete()) << run.Results[0].Message.toStdString();
    EXPECT_TRUE(run.Notes.isEmpty()) << run.Notes.join('\n').toStdString();

    const QString output = run.Results[0].Output;
    const QMultiMap<QString, QString> other = ExifToolTags(output);
    EXPECT_EQ(other.values("ExifTool:Warning"), QStringList());
    const QMap<QString, QString> truth = GroundTruth("gps_sony_dsc-hx5v.jpg");
    EXPECT_EQ(other.value("IFD0:Make"), truth.value("make"));
    EXPECT_EQ(other.value("IFD0:Model"), truth.value("model"));
    EXPECT_EQ(other.value("ExifIFD:DateTimeOriginal"), truth.value("datetime_original"));
    EXPECT_NEAR(other.value("GPS:GPSLatitude").toDouble(), truth.value("gps_lat").toDouble(), 1e-5);
    EXPECT_NEAR(other.value("GPS:GPSLongitude").toDouble(), truth.value("gps_lon").toDouble(),
                1e-5);
    EXPECT_EQ(other.value("IFD0:Orientation"), "1");
    EXPECT_EQ(other.value("XMP-dc:Creator"), "Mara Quill");
    EXPECT_EQ(other.value("PNG:Comment"), "Harbour at dawn");
    // The picture as it was written: its size, and the density the source's EXIF gives.
    const QImage back(output);
    EXPECT_EQ(other.value("ExifIFD:ExifImageWidth"), QString::number(back.width()));
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 72, 0.5);
}

// What the output's format cannot hold of what the sources had is said once for the whole run,
// never passed over and never repeated for every picture; a run that loses nothing says nothing.
TEST(BatchMetadata, WhatAFormatCannotHoldIsSaidOnceARun)
{
    TempFolder tmp;
    const QStringList sources{
        WriteFile(tmp.Path("in/caption1.jpg"), JpegWithIptcOnly("Harbour at dawn")),
        WriteFile(tmp.Path("in/caption2.jpg"), JpegWithIptcOnly("Harbour at dusk")),
        WriteFile(tmp.Path("in/commented.jpg"),
                  WithComment(ReadAll(TestData("no_metadata_hopper.jpg")), "scanned")),
        WriteFile(tmp.Path("in/camera.jpg"),
                  WithXmpSegment(ReadAll(TestData("gps_sony_dsc-hx5v.jpg")), EditorXmpPacket())),
        WritePicture(tmp.Path("in/plain.png"), 1),
    };
    constexpr auto All = TkxMetadataScope::All;
    constexpr auto None = TkxMetadataScope::None;
    const struct {
        const char* Name;
        TkxOutputFormat Format;
        TkxMetadataScope Metadata;
        const char* Note; // empty: none
    } rows[] = {
        {"JPEG", TkxOutputFormat::Jpeg, All, ""},
        {"PNG", TkxOutputFormat::Png, All,
         "PNG cannot hold IPTC; it was left out of the pictures whose sources had it (2 of 5)"},
        {"PNG without metadata", TkxOutputFormat::Png, None, ""},
        {"WebP", TkxOutputFormat::Webp, All,
         "WebP cannot hold IPTC or comments; it was left out of the pictures whose sources had "
         "it (3 of 5)"},
        {"AVIF", TkxOutputFormat::Avif, All,
         "AVIF cannot hold IPTC or comments; it was left out of the pictures whose sources had "
         "it (3 of 5)"},
        {"TIFF", TkxOutputFormat::Tiff, All,
         "TIFF cannot hold comments; it was left out of the pictures whose sources had it (1 of "
         "5)"},
        {"BMP", TkxOutputFormat::Bmp, All,
         "BMP cannot hold EXIF, IPTC, XMP or comments; it was left out of the pictures whose "
         "sources had it (4 of 5)"},
        {"GIF", TkxOutputFormat::Gif, All,
         "GIF cannot hold EXIF, IPTC, XMP or comments; it was left out of the pictures whose "
         "sources had it (4 of 5)"},
    };
    TkxLook look;
    look.BuildDefaultChain();
    int n = 0;
    for (const auto& row : rows) {
        TkxBatchOptions options;
        options.DestFolder = tmp.Path(QString("out%1").arg(n++));
        options.Format = row.Format;
        options.Metadata = row.Metadata;
        TkxBatchGenerator generator(options);
        const TkxBatchRun run = generator.Run(sources, look.Styles(), look.Watermarks(), 2);
        ASSERT_TRUE(run.Complete()) << row.Name << ": " << run.Summary().toStdString();
        const QStringList expected =
            *row.Note ? QStringList{QString::fromUtf8(row.Note)} : QStringList();
        EXPECT_EQ(run.Notes, expected) << row.Name;
        // The pictures' own messages are not where it is said.
        for (const TkxBatchResult& result : run.Results)
            EXPECT_FALSE(result.Message.contains("cannot hold")) << row.Name;
    }
}

TEST(BatchMetadata, ThumbnailIsTheOutputFitted)
{
    TkxBitmap wide(1200, 300);
    wide.Clear(0xFFFF0000);
    const QImage thumb = QImage::fromData(MakeExifThumbnail(wide), "JPEG");
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(160, 40));
    EXPECT_GT(qRed(thumb.pixel(80, 20)), 240);
    // A picture smaller than a thumbnail is its own thumbnail, never enlarged.
    EXPECT_EQ(QImage::fromData(MakeExifThumbnail(TkxBitmap(30, 20)), "JPEG").size(), QSize(30, 20));
}

// ---- Runs
// ----------------------------------------------------------------------------------------

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Look.BuildDefaultChain();
        // A style that changes every pixel and the size, and both kinds of watermark (text is
        // drawn on the workers' threads too), so that a mix-up would show.
        Look.Styles()[5]->SetActive(true); // Shadow
        auto text = std::make_unique<TkxTextWatermark>();
        text->SetText("%filename%");
        text->SetSize(12);
        Look.AddWatermark(std::move(text));
        auto logo = std::make_unique<TkxImageWatermark>();
        auto picture = std::make_shared<TkxBitmap>(20, 10);
        picture->Clear(0x80FF0000);
        logo->SetPicture(picture);
        logo->SetAlign(8);
        Look.AddWatermark(std::move(logo));
        // Several sources with one name, and a file that is not a picture between them: the
        // counter runs across the failure, whose name stays taken to the end of the run.
        Files << WritePicture(Tmp.Path("in/a/p.png"), 1) << WritePicture(Tmp.Path("in/b/p.png"), 2)
              << WriteFile(Tmp.Path("in/c/p.png"), "not a picture")
              << WritePicture(Tmp.Path("in/d/p.png"), 3);
        for (int i = 0; i < 6; ++i)
            Files << WritePicture(Tmp.Path(QString("in/q%1.png").arg(i)), 10 + i, 60 + 7 * i);
    }

    TkxBatchOptions Into(const QString& name) const
    {
        TkxBatchOptions options;
        options.DestFolder = Tmp.Path(name);
        return options;
    }

    TkxLook Look;
    TempFolder Tmp;
    QStringList Files;
};

TEST_F(BatchRun, ParallelWritesWhatSerialWrites)
{
    TkxBatchGenerator serial(Into("serial"));
    const TkxBatchRun one = serial.Run(Files, Look.Styles(), Look.Watermarks(), 1);
    TkxBatchGenerator parallel(Into("parallel/deeper")); // created with its parents
    std::vector<int> progress;
    parallel.OnProgress = [&](const TkxBatchResult&, int done, int total) {
        EXPECT_EQ(total, Files.size());
        progress.push_back(done);
    };
    const TkxBatchRun three = parallel.Run(Files, Look.Styles(), Look.Watermarks(), 3);

    ASSERT_EQ(one.Results.size(), std::size_t(Files.size()));
    EXPECT_EQ(one.Written, Files.size() - 1);
    EXPECT_EQ(one.Failed, 1);
    EXPECT_EQ(one.Summary(), "9 written, 1 failed");
    EXPECT_EQ(three.Summary(), one.Summary());
    EXPECT_EQ(progress.size(), std::size_t(Files.size()));
    EXPECT_EQ(progress.back(), Files.size());

    // Input order decides the names; the failure's name (p-2) is never reused.
    const QStringList expected{"p-1.jpg", "p-3.jpg", "p.jpg",  "q0.jpg", "q1.jpg",
                               "q2.jpg",  "q3.jpg",  "q4.jpg", "q5.jpg"};
    EXPECT_EQ(Listing(Tmp.Path("serial")), expected);
    ASSERT_EQ(Listing(Tmp.Path("parallel/deeper")), expected);
    for (const QString& name : expected) {
        const QByteArray bytes = ReadAll(Tmp.Path("serial/" + name));
        EXPECT_GT(bytes.size(), 0) << name.toStdString();
        EXPECT_EQ(bytes, ReadAll(Tmp.Path("parallel/deeper/" + name))) << name.toStdString();
    }
    const TkxBatchResult& failed = three.Results[2];
    EXPECT_EQ(failed.Result, TkxBatchResult::Status::Failed);
    EXPECT_EQ(failed.Source, Files[2]);
    EXPECT_TRUE(failed.Output.isEmpty());
    EXPECT_TRUE(failed.Message.contains(Files[2])) << failed.Message.toStdString();
    EXPECT_EQ(three.Results[3].Output, Tmp.Path("parallel/deeper/p-3.jpg"));
}

TEST_F(BatchRun, IndexNamesCountFromZero)
{
    TkxBatchOptions options = Into("index");
    options.Naming = TkxNaming::ImageIndex;
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << Files[3 + i % 7];
    TkxBatchGenerator generator(options);
    const TkxBatchRun run = generator.Run(eleven, Look.Styles(), Look.Watermarks(), 2);
    EXPECT_TRUE(run.Complete()) << run.Summary().toStdString();
    QStringList expected;
    for (int i = 0; i < 11; ++i)
        expected << QString("%1.jpg").arg(i);
    expected.sort();
    EXPECT_EQ(Listing(Tmp.Path("index")), expected);
}

TEST_F(BatchRun, SameFolderPutsEachOutputBesideItsSource)
{
    TkxBatchOptions options;
    options.SameFolder = true;
    options.Prefix = "wm_";
    options.Format = TkxOutputFormat::Png;
    TkxBatchGenerator generator(options);
    const TkxBatchRun run =
        generator.Run({Files[0], Files[1], Files[4]}, Look.Styles(), Look.Watermarks(), 2);
    EXPECT_TRUE(run.Complete()) << run.Summary().toStdString();
    EXPECT_EQ(Listing(Tmp.Path("in/a")), (QStringList{"p.png", "wm_p.png"}));
    EXPECT_EQ(Listing(Tmp.Path("in/b")), (QStringList{"p.png", "wm_p.png"}));
    EXPECT_TRUE(QFileInfo::exists(Tmp.Path("in/wm_q0.png")));
}

TEST_F(BatchRun, RefusesOptionsThePanelRefuses)
{
    TkxBatchOptions options;
    options.SameFolder = true;
    TkxBatchGenerator generator(options);
    const TkxBatchRun run = generator.Run(Files, Look.Styles(), Look.Watermarks(), 1);
    EXPECT_EQ(run.Error, "Please type prefix or suffix.");
    EXPECT_TRUE(run.Results.empty());
    EXPECT_EQ(Listing(Tmp.Path("in/a")), QStringList{"p.png"});
}

TEST_F(BatchRun, ANameTakenWhileThePictureRendersIsSkippedOrReplacedNeverCountedOn)
{
    // Another run of the same list takes the name while this one renders the picture. Skip
    // leaves what it wrote, overwrite replaces it (but never a folder), and neither writes the
    // picture a second time under the next name; rename takes the next free one, as ever.
    const struct {
        const char* Name;
        TkxIfExists Policy;
        bool Folder; // what appears is a folder rather than a file
        TkxBatchResult::Status Result;
        QStringList Listing;
        bool TheirsKept;
    } rows[] = {
        {"skip", TkxIfExists::Skip, false, TkxBatchResult::Status::Skipped, {"q0.jpg"}, true},
        {"overwrite",
         TkxIfExists::Overwrite,
         false,
         TkxBatchResult::Status::Written,
         {"q0.jpg"},
         false},
        {"rename",
         TkxIfExists::Rename,
         false,
         TkxBatchResult::Status::Written,
         {"q0-1.jpg", "q0.jpg"},
         true},
        {"overwrite, a folder",
         TkxIfExists::Overwrite,
         true,
         TkxBatchResult::Status::Failed,
         {},
         true},
    };
    int n = 0;
    for (const auto& row : rows) {
        const QString out = Tmp.Path(QString("taken%1").arg(n++));
        QDir().mkpath(out); // not the run's to tidy away when nothing comes out
        TkxLook look;
        look.BuildDefaultChain();
        look.AddWatermark(std::make_unique<HookItem>([&](int) {
            if (row.Folder)
                QDir().mkpath(out + "/q0.jpg");
            else
                WriteFile(out + "/q0.jpg", "theirs");
        }));
        TkxBatchOptions options = Into(QFileInfo(out).fileName());
        options.IfExists = row.Policy;
        TkxBatchGenerator generator(options);
        const TkxBatchRun run = generator.Run({Files[4]}, look.Styles(), look.Watermarks(), 1);
        ASSERT_EQ(run.Results.size(), 1u);
        const TkxBatchResult& result = run.Results[0];
        EXPECT_EQ(result.Result, row.Result) << row.Name << ": " << result.Message.toStdString();
        EXPECT_EQ(Listing(out), row.Listing) << row.Name;
        if (row.Folder) {
            EXPECT_TRUE(result.Message.contains("not a regular file (a folder)"))
                << result.Message.toStdString();
            EXPECT_TRUE(QFileInfo(out + "/q0.jpg").isDir());
        } else {
            EXPECT_EQ(ReadAll(out + "/q0.jpg") == "theirs", row.TheirsKept) << row.Name;
            EXPECT_EQ(result.Output,
                      out + (row.Policy == TkxIfExists::Rename ? "/q0-1.jpg" : "/q0.jpg"))
                << row.Name;
        }
    }
}

// The window's way: a task that runs the generator on a thread of its own and reports on the
// main thread. It writes what the command writes, the pictures' turns, flips and crops come
// with them, and a cancel leaves only complete files.
TEST_F(BatchRun, TheWindowsRunWritesWhatTheCommandWrites)
{
    std::vector<TkxBatchPicture> pictures;
    for (const QString& file : Files)
        pictures.push_back(TkxBatchPicture::From(TkxPictureEntry(file)));
    const auto run = [&](TkxGenerationTask& task, std::function<void(int)> onProgress = {}) {
        std::vector<int> done;
        bool finished = false;
        QObject::connect(&task, &TkxGenerationTask::Progress,
                         [&](const TkxBatchResult&, int n, int) {
                             done.push_back(n);
                             if (onProgress)
                                 onProgress(n);
                         });
        QObject::connect(&task, &TkxGenerationTask::Finished, [&] { finished = true; });
        task.Start();
        EXPECT_TRUE(task.Running());
        EXPECT_TRUE(WaitFor([&] { return finished; }));
        EXPECT_FALSE(task.Running());
        return done;
    };
    const auto sameFiles = [&](const QString& a, const QString& b) {
        const QStringList names = Listing(Tmp.Path(b));
        ASSERT_EQ(Listing(Tmp.Path(a)), names);
        for (const QString& name : names)
            EXPECT_EQ(ReadAll(Tmp.Path(a + "/" + name)), ReadAll(Tmp.Path(b + "/" + name)))
                << name.toStdString();
    };

    TkxGenerationTask window(Into("window"), pictures, Look, 3);
    const std::vector<int> progress = run(window);
    EXPECT_EQ(window.Result().Summary(), "9 written, 1 failed");
    EXPECT_EQ(progress.size(), std::size_t(Files.size()));
    TkxBatchGenerator command(Into("command"));
    command.Run(Files, Look.Styles(), Look.Watermarks(), 1);
    sameFiles("window", "command");

    // What the user did to single pictures comes out, as a serial run of the same pictures
    // writes it.
    pictures[3].Angle = 90;
    pictures[4].Flip = true;
    pictures[5].CropEnabled = true;
    pictures[5].CropRect = {2, 3, 40, 30};
    TkxGenerationTask adjusted(Into("adjusted"), pictures, Look, 2);
    run(adjusted);
    TkxBatchGenerator serial(Into("serial"));
    serial.Run(pictures, Look.Styles(), Look.Watermarks(), 1);
    sameFiles("adjusted", "serial");
    const QImage turned(Tmp.Path("adjusted/p-3.jpg")), upright(Tmp.Path("command/p-3.jpg"));
    EXPECT_EQ(turned.size(), upright.size().transposed());
    EXPECT_NE(ReadAll(Tmp.Path("adjusted/q1.jpg")), ReadAll(Tmp.Path("command/q1.jpg")));

    // Cancelled once the third picture (the file that is no picture) has ended: the fourth
    // render is held until then, so that however fast the worker is, it cannot have gone on.
    // The rest is left out, and what is there is whole.
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    Look.AddWatermark(std::make_unique<HookItem>([&](int render) {
        if (render != 3) // the fourth picture: the third has no render
            return;
        std::unique_lock lock(gate);
        // Bounded, so that a failure elsewhere cannot hang the test.
        opened.wait_for(lock, std::chrono::seconds(60), [&] { return open; });
    }));
    TkxGenerationTask cancelled(Into("cancelled"), pictures, Look, 1);
    run(cancelled, [&](int done) {
        if (done != 3)
            return;
        cancelled.Cancel();
        const std::lock_guard lock(gate);
        open = true;
        opened.notify_all();
    });
    const TkxBatchRun& stopped = cancelled.Result();
    EXPECT_EQ(stopped.Summary(), "2 written, 1 failed, 7 cancelled");
    const QStringList left = Listing(Tmp.Path("cancelled"));
    EXPECT_EQ(left, (QStringList{"p-1.jpg", "p.jpg"}));
    for (const QString& name : left)
        EXPECT_FALSE(QImage(Tmp.Path("cancelled/" + name)).isNull()) << name.toStdString();
}
