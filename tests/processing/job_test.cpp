// The render job and its protocol: what it renders (turn, crop, chain order, Background last),
// how it stops and restarts, and that a picture that cannot be read or an item that fails
// never yields another picture's render.
#include "batch_run.h"
#include "color.h"
#include "image_compare.h"
#include "processor.h"
#include "style_items.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A picture with distinct quarters, written as PNG.
QString WritePicture(const TempFolder& tmp, const QString& name, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    p.end();
    const QString path = tmp.Path(name);
    img.save(path);
    return path;
}

TkxColor Pixel(const TkxBitmap& b, int x, int y)
{
    return b.ScanLine(y)[x];
}

// An item that counts its Apply calls, can fail, and can take its time.
class ProbeItem : public TkxLookItem {
public:
    explicit ProbeItem(std::shared_ptr<std::atomic<int>> applied, bool fail = false,
                       int delayMs = 0)
        : FApplied(std::move(applied))
        , FFail(fail)
        , FDelay(delayMs)
    {
        SetActiveQuietly(true);
    }
    QString ClassName() const override { return "ProbeItem"; }
    QString Caption() const override { return "Probe"; }
    bool HasEye() const override { return false; }
    std::unique_ptr<TkxLookItem> Clone() const override
    {
        return std::make_unique<ProbeItem>(*this);
    }
    void Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect&) override
    {
        if (FDelay)
            QThread::msleep(FDelay);
        ++*FApplied;
        if (FFail)
            throw std::runtime_error("the probe failed on purpose");
        bitmap.ScanLine(0)[0] = 0xFF010203; // leaves a mark
    }

private:
    std::shared_ptr<std::atomic<int>> FApplied;
    bool FFail;
    int FDelay;
};

class RenderJob : public ::testing::Test {
protected:
    void SetUp() override { Look.BuildDefaultChain(); }

    TkxLookItem& Style(int i) { return *Look.Styles()[std::size_t(i)]; }

    // Waits for the preview job under way to end and be taken over.
    void Settle()
    {
        ASSERT_TRUE(WaitFor([this] { return !Processor.JobRunning(); }));
    }

    // Selects an entry and waits for its preview.
    void Show(TkxPictureEntry& entry)
    {
        Processor.Select(&entry);
        Settle();
    }

    TempFolder Tmp;
    TkxLook Look;
    TkxProcessor Processor{Look};
};

} // namespace

TEST_F(RenderJob, WithEverythingOffTheResultIsTheTurnedPicture)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 30, 20));
    entry.Angle = 90;
    QSignalSpy ready(&Processor, &TkxProcessor::PreviewReady);
    Show(entry);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_TRUE(ready.first().first().toBool()); // the source was read anew
    const TkxBitmap& work = Processor.WorkBitmap();
    ASSERT_EQ(work.Width(), 20);
    ASSERT_EQ(work.Height(), 30);
    EXPECT_EQ(Pixel(work, 19, 0), 0xFFFF0000u); // red top-left turned to the top right
    EXPECT_FALSE(Processor.ReloadSource);
    ASSERT_TRUE(Processor.SourceBitmap());
    EXPECT_EQ(Processor.SourceBitmap()->Width(), 20);
}

TEST_F(RenderJob, CropsWithRoundedSourceAndTruncatedSize)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 200, 100));
    entry.CropEnabled = true;
    Show(entry); // zero width: the crop becomes the whole picture, rendered uncropped
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 200, 100}));
    EXPECT_EQ(Processor.WorkBitmap().Width(), 200);

    entry.CropRect = {10.6f, 0, 100.4f, 50};
    Processor.StartPreview();
    Settle();
    EXPECT_EQ(Processor.WorkBitmap().Width(), 89);
    EXPECT_EQ(Processor.WorkBitmap().Height(), 50);
}

TEST_F(RenderJob, AGenerationShrinkingAJpegMuchDecodesItReducedToTheSameResult)
{
    // 1800 x 1200 turned to 1200 x 1800, with lettering burnt in: a render that keeps no source
    // may decode it at half size when the Resize style leaves at most a fifth of it, and must
    // give what the whole decode gives.
    TkxPictureEntry entry(TestData("orientation_6.jpg"));
    auto& resize = static_cast<TkxResizeItem&>(Style(1));
    resize.SetActive(true);
    const auto psnr = [](const TkxBitmap& a, const TkxBitmap& b) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(a.Bits());
        const auto* q = reinterpret_cast<const std::uint8_t*>(b.Bits());
        double se = 0;
        const std::int64_t n = a.PixelCount() * 4;
        for (std::int64_t i = 0; i < n; ++i)
            se += double(p[i] - q[i]) * (p[i] - q[i]);
        return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / se);
    };
    const struct {
        float W, H;
        bool Fill, Crop;
        double Scale; // the decode expected
    } cases[] = {{200, 300, false, false, 0.5},
                 {150, 150, true, false, 0.5},
                 {100, 100, false, true, 0.25},
                 {90, 120, false, false, 0.25},
                 {600, 900, false, false, 1}};
    for (const auto& c : cases) {
        resize.SetWidth(c.W);
        resize.SetHeight(c.H);
        resize.SetSmart(c.Fill);
        entry.CropEnabled = c.Crop;
        entry.CropRect = c.Crop ? TkxRect{100.4f, 300, 1000, 1500.6f} : TkxRect{};
        const std::atomic<bool> noStop{false};
        TkxRenderOutput results[2];
        for (const bool keep : {true, false}) {
            TkxRenderInput input;
            input.Entry = entry;
            input.KeepSource = keep;
            input.Styles = CloneItems(Look.Styles());
            results[keep ? 0 : 1] = RenderPicture(input, noStop);
            ASSERT_EQ(results[keep ? 0 : 1].Result, TkxRenderOutput::Status::Finished);
        }
        const TkxBitmap& whole = *results[0].Work;
        const TkxBitmap& reduced = *results[1].Work;
        EXPECT_EQ(results[0].LoadScale, 1);
        EXPECT_EQ(results[1].LoadScale, c.Scale) << c.W << " x " << c.H;
        ASSERT_EQ(reduced.Width(), whole.Width());
        ASSERT_EQ(reduced.Height(), whole.Height());
        EXPECT_GT(psnr(reduced, whole), 48) << c.W << " x " << c.H;
    }
}

TEST_F(RenderJob, BackgroundIsDrawnLastUnderThePicture)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 100, 100));
    auto& background = static_cast<TkxBackgroundItem&>(Style(0));
    background.SetColor(SwatchBrush(0xFF00FFFF));
    background.SetActive(true);
    auto& shape = static_cast<TkxShapeItem&>(Style(3));
    shape.SetIndex(6); // a star: the corners are cut away
    shape.SetActive(true);
    Style(7).SetActive(true); // Reflection, after which the background still comes
    Show(entry);
    const TkxBitmap& work = Processor.WorkBitmap();
    EXPECT_EQ(work.Height(), 202);
    EXPECT_EQ(Pixel(work, 3, 1), 0xFF00FFFFu);   // a cut corner shows the background
    EXPECT_EQ(Pixel(work, 3, 200), 0xFF00FFFFu); // so does the area the reflection added
    EXPECT_EQ(Pixel(work, 40, 40), 0xFFFF0000u); // the picture lies on top
}

TEST_F(RenderJob, APictureThatCannotBeReadIsNeverRenderedFromAnother)
{
    TkxPictureEntry good(WritePicture(Tmp, "good.png", 40, 40));
    Show(good);
    ASSERT_EQ(Processor.WorkBitmap().Width(), 40);

    QFile bad(Tmp.Path("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture");
    bad.close();
    TkxPictureEntry broken(Tmp.Path("bad.jpg"));
    QSignalSpy failed(&Processor, &TkxProcessor::PreviewFailed);
    Show(broken);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains("bad.jpg"));
    EXPECT_EQ(Processor.WorkBitmap().Width(), 1); // not the good picture
    EXPECT_FALSE(Processor.SourceBitmap());

    // A settings change keeps failing for it (the file is tried again), never shows "good".
    Style(5).SetActive(true);
    Settle();
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(Processor.WorkBitmap().Width(), 1);
}

TEST_F(RenderJob, AFailingItemFailsTheRenderWithItsReason)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 40, 40));
    auto applied = std::make_shared<std::atomic<int>>(0);
    Look.AddWatermark(std::make_unique<ProbeItem>(applied, true));
    Look.AddWatermark(std::make_unique<ProbeItem>(applied));
    QSignalSpy failed(&Processor, &TkxProcessor::PreviewFailed);
    Show(entry);
    ASSERT_EQ(failed.count(), 1);
    const QString reason = failed.first().first().toString();
    EXPECT_TRUE(reason.contains("Probe")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("on purpose")) << reason.toStdString();
    EXPECT_EQ(applied->load(), 1); // the item after the failing one was skipped

    // The same item fails a picture of a run the same way.
    const std::atomic<bool> noStop{false};
    const TkxBatchRender render = RenderWithClones(entry, Look.Styles(), Look.Watermarks(), noStop);
    EXPECT_EQ(render.Result, TkxRenderOutput::Status::Failed);
    EXPECT_TRUE(render.Error.contains("on purpose"));
}

TEST_F(RenderJob, WithoutASelectionNothingStarts)
{
    QSignalSpy started(&Processor, &TkxProcessor::PreviewStarted);
    Processor.StartPreview();
    Style(5).SetActive(true);
    Look.AddWatermark(std::make_unique<ProbeItem>(std::make_shared<std::atomic<int>>()));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(Processor.PreviewJob(), nullptr);
}

TEST_F(RenderJob, ARestartStopsTheRunningJobAtItsNextCheckpoint)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 40, 40));
    Show(entry);
    auto applied = std::make_shared<std::atomic<int>>(0);
    // Three slow items: a restart while the first runs must not wait for all three.
    for (int i = 0; i < 3; ++i)
        Look.AddWatermark(std::make_unique<ProbeItem>(applied, false, 150));
    Settle();
    EXPECT_GE(applied->load(), 3); // the last job applied all three
    applied->store(0);

    QSignalSpy ready(&Processor, &TkxProcessor::PreviewReady);
    Processor.StartPreview();
    while (!Processor.PreviewJob()->Started())
        QThread::msleep(1);
    QThread::msleep(30);
    Processor.StartPreview();              // lets the first job go: it stops after its current item
    EXPECT_EQ(Processor.RetiredJobs(), 1); // not waited for
    Settle();
    EXPECT_EQ(ready.count(), 1); // only the second job's result is shown
    EXPECT_TRUE(WaitFor([this] { return Processor.RetiredJobs() == 0; })); // and it went
    EXPECT_LE(applied->load(), 1 + 3);
    EXPECT_FALSE(Processor.ReloadSource);
}

TEST_F(RenderJob, ManyQuickRestartsEndWithOneConsistentResult)
{
    TkxPictureEntry entry(WritePicture(Tmp, "p.png", 300, 200));
    auto& shadow = static_cast<TkxShadowItem&>(Style(5));
    shadow.SetActive(true);
    Processor.Select(&entry);
    QSignalSpy ready(&Processor, &TkxProcessor::PreviewReady);
    for (int i = 0; i < 60; ++i) {
        shadow.SetDirection(float(i * 4));
        shadow.Changed();
        if (i % 7 == 0)
            QCoreApplication::processEvents();
    }
    Settle();
    ASSERT_GE(ready.count(), 1);
    // The last result is the last setting's: compare with a render made from scratch.
    TkxRenderInput input;
    input.Entry = entry;
    input.Styles = CloneItems(Look.Styles());
    const std::atomic<bool> noStop{false};
    TkxRenderOutput reference = RenderPicture(input, noStop);
    ASSERT_EQ(reference.Result, TkxRenderOutput::Status::Finished);
    EXPECT_TRUE(ImagesMatch("restarts", Processor.WorkBitmap().Image(), reference.Work->Image()));
}

TEST_F(RenderJob, ReloadSourceFollowsSelectionAndCompletion)
{
    TkxPictureEntry a(WritePicture(Tmp, "a.png", 10, 10));
    TkxPictureEntry b(WritePicture(Tmp, "b.png", 20, 10));
    Show(a);
    EXPECT_FALSE(Processor.ReloadSource);
    const auto sourceA = Processor.SourceBitmap();
    Style(6).SetActive(true); // a setting: no reload
    Settle();
    EXPECT_EQ(Processor.SourceBitmap(), sourceA);
    Processor.Select(&b); // a new selection: reload
    EXPECT_TRUE(Processor.ReloadSource);
    Settle();
    EXPECT_EQ(Processor.SourceBitmap()->Width(), 20);
    Processor.Forget(&b);
    EXPECT_EQ(Processor.Selected(), nullptr);
    EXPECT_TRUE(Processor.ReloadSource);
}
