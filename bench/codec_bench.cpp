// In-process codec kernels on a 12-megapixel photo-like JPEG: decode (colour managed), decode
// with a quarter turn, thumbnail, and encode (JPEG, and PNG opaque and transparent). The fixture is
// made by scripts/bench.sh; pass its folder in STAMPORA_BENCH_DATA.
#include "bitmap.h"

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString Fixture(const char* name)
{
    const char* dir = std::getenv("STAMPORA_BENCH_DATA");
    return QDir(QString::fromLocal8Bit(dir ? dir : ".")).filePath(QString::fromLatin1(name));
}

void Decode(benchmark::State& state, float angle)
{
    const QString file = Fixture("big.jpg");
    TkxBitmap bitmap;
    for (auto _ : state) {
        if (!bitmap.LoadFromFile(file, angle))
            state.SkipWithError("cannot decode big.jpg (run scripts/bench.sh)");
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetItemsProcessed(state.iterations() * bitmap.PixelCount());
}

void BM_DecodeJpeg12MP(benchmark::State& state)
{
    Decode(state, 0);
}
void BM_DecodeJpeg12MPTurned90(benchmark::State& state)
{
    Decode(state, 90);
}

void BM_DecodeAdobeRgb12MP(benchmark::State& state)
{
    const QString file = Fixture("big_adobergb.jpg");
    TkxBitmap bitmap;
    for (auto _ : state) {
        if (!bitmap.LoadFromFile(file))
            state.SkipWithError("cannot decode big_adobergb.jpg (run scripts/bench.sh)");
    }
}

void BM_Thumbnail160(benchmark::State& state)
{
    const QString file = Fixture("big.jpg");
    TkxBitmap bitmap;
    for (auto _ : state) {
        if (!bitmap.LoadThumbnailFromFile(file, false, 160, 120))
            state.SkipWithError("cannot decode big.jpg (run scripts/bench.sh)");
    }
}

void BM_EncodeJpeg12MP(benchmark::State& state)
{
    TkxBitmap bitmap;
    if (!bitmap.LoadFromFile(Fixture("big.jpg"))) {
        state.SkipWithError("cannot decode big.jpg (run scripts/bench.sh)");
        return;
    }
    const QString out = Fixture("bench_out.jpg");
    for (auto _ : state) {
        if (!bitmap.SaveToFile(out, QStringLiteral("Quality=80")))
            state.SkipWithError("cannot write bench_out.jpg");
    }
}

// PNG is the lossless choice of the batch, and its writer carries the metadata chunks: its time
// on a photo is what a run of PNG outputs pays per picture.
void EncodePng(benchmark::State& state, bool transparent)
{
    TkxBitmap bitmap;
    if (!bitmap.LoadFromFile(Fixture("big.jpg"))) {
        state.SkipWithError("cannot decode big.jpg (run scripts/bench.sh)");
        return;
    }
    if (transparent) {
        // Half the picture half covered: the writer's straight-alpha path.
        for (int y = 0; y < bitmap.Height() / 2; ++y) {
            TkxColor* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                row[x] = ((row[x] >> 1) & 0x007F7F7Fu) | 0x80000000u;
        }
    }
    const QString out = Fixture("bench_out.png");
    for (auto _ : state) {
        if (!bitmap.SaveToFile(out, QStringLiteral("Resolution=300x300")))
            state.SkipWithError("cannot write bench_out.png");
    }
}

void BM_EncodePng12MP(benchmark::State& state)
{
    EncodePng(state, false);
}
void BM_EncodePng12MPTransparent(benchmark::State& state)
{
    EncodePng(state, true);
}

} // namespace

BENCHMARK(BM_DecodeJpeg12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg12MPTurned90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAdobeRgb12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng12MPTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
