// The stack blur at the radii the effects use, and a whole drop shadow, on 12-megapixel
// pictures. The blur's cost per pixel must not grow with the radius: radius 35 (the softest
// shadow) should run within 1.2 times the time of radius 5 (the hardest).
#include "bitmap.h"
#include "color.h"
#include "effects.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Photo-like opaque pixels: smooth gradients with noise, so no value pattern favours a path.
void FillPhoto(TkxBitmap& bitmap)
{
    std::mt19937 random(1);
    for (int y = 0; y < bitmap.Height(); ++y) {
        TkxColor* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint32_t noise = random() & 15;
            row[x] = ColorOf(255, (x / 16 + noise) & 255, (y / 12 + noise) & 255,
                             ((x + y) / 28 + noise) & 255);
        }
    }
}

void BM_StackBlur(benchmark::State& state)
{
    TkxBitmap source(kWidth, kHeight);
    FillPhoto(source);
    TkxBitmap bitmap(kWidth, kHeight);
    const auto radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        bitmap.Assign(source);
        state.ResumeTiming();
        StackBlur(bitmap, radius);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetItemsProcessed(state.iterations() * source.PixelCount());
}

// A watermark-sized problem at full scale: a picture inside a transparent margin of 60 pixels
// (the softest shadow's), shadow at the default settings but the softest blur.
void BM_ShadowEffect(benchmark::State& state)
{
    TkxBitmap source(kWidth, kHeight);
    {
        TkxBitmap picture(kWidth - 120, kHeight - 120);
        FillPhoto(picture);
        for (int y = 0; y < picture.Height(); ++y) {
            const TkxColor* from = picture.ScanLine(y);
            std::copy(from, from + picture.Width(), source.ScanLine(y + 60) + 60);
        }
    }
    TkxShadowEffect shadow;
    shadow.SetSoftness(3);
    TkxBitmap bitmap(kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        bitmap.Assign(source);
        state.ResumeTiming();
        shadow.ProcessEffect(nullptr, bitmap, 1);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetItemsProcessed(state.iterations() * source.PixelCount());
}

} // namespace

BENCHMARK(BM_StackBlur)
    ->Arg(5)
    ->Arg(8)
    ->Arg(35)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ShadowEffect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_MAIN();
