// The render job on a 12-megapixel picture: the whole chain (all eight styles on) from the
// file, and a settings change (the kept source re-rendered without decoding), which is what a
// preview costs after each slider release.
#include "batch_encode.h"
#include "look.h"
#include "processor.h"
#include "render_job.h"
#include "style_items.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir Dir;
    QString Picture;
    TkxLook Look;
    TkxProcessor Processor{Look};

    Fixture()
    {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 4000, 3000);
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(1, Qt::yellow);
        p.fillRect(image.rect(), g);
        p.end();
        Picture = Dir.filePath("big.jpg");
        image.save(Picture, "jpeg", 90);
        Look.BuildDefaultChain();
    }

    void AllOn()
    {
        for (const auto& style : Look.Styles())
            style->SetActive(true);
        // Keep the size: a Resize to 256 × 256 would make the rest of the chain trivial.
        auto* resize = static_cast<TkxResizeItem*>(Look.Styles()[1].get());
        resize->SetWidth(4000);
        resize->SetHeight(3000);
    }

    TkxRenderInput Input(bool reload, std::shared_ptr<const TkxBitmap> source = {})
    {
        static TkxPictureEntry entry(Picture);
        TkxRenderInput input;
        input.Entry = entry;
        input.ReloadSource = reload;
        input.Source = std::move(source);
        input.Styles = CloneItems(Look.Styles());
        input.Watermarks = CloneItems(Look.Watermarks());
        return input;
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

const std::atomic<bool> kNoStop{false};

void BM_FullChainFromFile12MP(benchmark::State& state)
{
    Fixture& f = TheFixture();
    f.AllOn();
    for (auto _ : state) {
        TkxRenderInput input = f.Input(true);
        TkxRenderOutput out = RenderPicture(input, kNoStop);
        if (out.Result != TkxRenderOutput::Status::Finished)
            state.SkipWithError(out.Error.toStdString().c_str());
    }
}

void BM_SettingChange12MP(benchmark::State& state, bool allOn)
{
    Fixture& f = TheFixture();
    for (const auto& style : f.Look.Styles())
        style->SetActive(false);
    if (allOn)
        f.AllOn();
    TkxRenderInput first = f.Input(true);
    const std::shared_ptr<const TkxBitmap> source = RenderPicture(first, kNoStop).NewSource;
    for (auto _ : state) {
        TkxRenderInput input = f.Input(false, source);
        benchmark::DoNotOptimize(RenderPicture(input, kNoStop).Work);
    }
}

void BM_SettingChangeNoStyles12MP(benchmark::State& state)
{
    BM_SettingChange12MP(state, false);
}
void BM_SettingChangeAllStyles12MP(benchmark::State& state)
{
    BM_SettingChange12MP(state, true);
}

// Runs the event loop until the preview under way has ended.
void WaitForPreview(TkxProcessor& processor)
{
    if (!processor.JobRunning())
        return;
    QEventLoop loop;
    QObject::connect(&processor, &TkxProcessor::PreviewReady, &loop, &QEventLoop::quit);
    QObject::connect(&processor, &TkxProcessor::PreviewFailed, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the user waits for after releasing a Shadow slider: the window's protocol through the
// processor (Changed → StartPreview → a job on its thread → PreviewReady on the main thread),
// the picture already loaded.
void BM_PreviewAfterShadowChange12MP(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (const auto& style : f.Look.Styles())
        style->SetActive(false);
    auto* shadow = static_cast<TkxShadowItem*>(f.Look.Styles()[5].get());
    shadow->SetActive(true);
    TkxPictureEntry entry(f.Picture);
    f.Processor.Select(&entry);
    WaitForPreview(f.Processor);
    float distance = 5;
    for (auto _ : state) {
        distance = distance == 5 ? 10 : 5;
        shadow->SetDistance(distance);
        shadow->Changed();
        WaitForPreview(f.Processor);
        if (!f.Processor.PreviewError().isEmpty())
            state.SkipWithError(f.Processor.PreviewError().toStdString().c_str());
    }
    f.Processor.Forget(&entry);
}

} // namespace

// The EXIF thumbnail every JPEG output whose source had one gets: the picture fitted into
// 160 × 120 with every pixel counted, then encoded.
void BM_ExifThumbnail12MP(benchmark::State& state)
{
    TkxBitmap picture;
    (void)picture.LoadFromFile(TheFixture().Picture, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeExifThumbnail(picture));
}

BENCHMARK(BM_ExifThumbnail12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewAfterShadowChange12MP)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullChainFromFile12MP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SettingChangeNoStyles12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingChangeAllStyles12MP)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
