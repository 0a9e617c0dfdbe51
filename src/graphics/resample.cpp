// The filter works on whole bytes of premultiplied BGRA pixels with 14-bit fixed-point weights:
// exact integer sums, so that the vector and the plain code give the same bytes, and a flat area
// stays exactly flat (each output pixel's weights add up to exactly 1).
//
// The two axes are filtered one after the other, streaming: each output row is made from a few
// rows of the first pass, kept in a small ring, so that no second full-size picture is ever
// held. The order of the passes is chosen by their cost.
#include "resample.h"

#include "bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kRounding = 1 << (kWeightBits - 1);
// Above this reduction factor the picture is first averaged by whole blocks.
constexpr double kBoxAbove = 8;
// What the filter is left to do after block averaging.
constexpr double kFilterShare = 4;

double Lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// A picture's pixels as the filter reads them.
struct View {
    const std::uint8_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0; // bytes

    const std::uint32_t* Row(int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(Bits + Stride * y);
    }
};

struct Target {
    std::uint8_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;

    std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(Bits + Stride * y); }
};

// How the output pixels of one axis gather source pixels: output pixel i is the weighted sum of
// Count[i] source pixels from First[i] on.
struct Taps {
    int Size = 0;
    int Stride = 0; // weights kept per output pixel
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<std::int16_t> Weights;
    bool Identity = false; // output pixel i is source pixel First[0] + i
    int UsedBegin = 0;     // the source pixels any output pixel reads
    int UsedEnd = 0;
    double MeanCount = 0;

    const std::int16_t* WeightsOf(int i) const { return Weights.data() + std::size_t(i) * Stride; }
};

// The taps for outSize pixels covering [start, start + length) of the source, reading only
// source pixels in [clipBegin, clipEnd).
Taps MakeTaps(double start, double length, int clipBegin, int clipEnd, int outSize)
{
    Taps t;
    t.Size = outSize;
    t.First.resize(std::size_t(outSize));
    t.Count.resize(std::size_t(outSize));
    if (length == outSize && start == std::floor(start) && start >= clipBegin &&
        start + length <= clipEnd) {
        t.Identity = true;
        for (int i = 0; i < outSize; ++i) {
            t.First[std::size_t(i)] = int(start) + i;
            t.Count[std::size_t(i)] = 1;
        }
        t.UsedBegin = int(start);
        t.UsedEnd = int(start) + outSize;
        t.MeanCount = 1;
        return t;
    }
    const double scale = outSize / length;
    const double filterScale = std::min(1.0, scale); // a reduction widens the kernel
    const double support = 3 / filterScale;
    // Whole groups of eight, zero-padded, so that the vector code can take eight taps at a time.
    t.Stride = (int(std::ceil(2 * support)) + 2 + 7) / 8 * 8;
    t.Weights.assign(std::size_t(outSize) * std::size_t(t.Stride), 0);
    std::vector<double> f(std::size_t(t.Stride));
    t.UsedBegin = clipEnd;
    t.UsedEnd = clipBegin;
    long long taps = 0;
    for (int i = 0; i < outSize; ++i) {
        const double center = start + (i + 0.5) / scale;
        int lo = std::max(clipBegin, int(std::floor(center - support)));
        int hi = std::min(clipEnd, int(std::ceil(center + support)));
        hi = std::min(hi, lo + t.Stride);
        double sum = 0;
        for (int j = lo; j < hi; ++j) {
            f[std::size_t(j - lo)] = Lanczos3((j + 0.5 - center) * filterScale);
            sum += f[std::size_t(j - lo)];
        }
        if (!(sum > 1e-9)) {
            // Nothing of the kernel lands on the picture: the nearest pixel stands in.
            lo = std::clamp(int(std::floor(center)), clipBegin, clipEnd - 1);
            hi = lo + 1;
            f[0] = sum = 1;
        }
        // Whole weights that add up to exactly one, so that flat areas stay flat: the rounding
        // remainder goes to the largest weight.
        std::int16_t* w = t.Weights.data() + std::size_t(i) * std::size_t(t.Stride);
        int total = 0, largest = 0;
        for (int j = 0; j < hi - lo; ++j) {
            w[j] = std::int16_t(std::lround(f[std::size_t(j)] / sum * kWeightOne));
            total += w[j];
            if (w[j] > w[largest])
                largest = j;
        }
        w[largest] = std::int16_t(w[largest] + (kWeightOne - total));
        // Zero weights at the ends cost time and nothing else.
        int first = 0, last = hi - lo;
        while (last - first > 1 && w[last - 1] == 0)
            --last;
        while (last - first > 1 && w[first] == 0)
            ++first;
        if (first > 0)
            std::memmove(w, w + first, std::size_t(last - first) * sizeof(std::int16_t));
        std::fill(w + (last - first), w + t.Stride, std::int16_t(0));
        t.First[std::size_t(i)] = lo + first;
        t.Count[std::size_t(i)] = last - first;
        t.UsedBegin = std::min(t.UsedBegin, lo + first);
        t.UsedEnd = std::max(t.UsedEnd, lo + last);
        taps += last - first;
    }
    t.MeanCount = double(taps) / outSize;
    return t;
}

std::uint32_t PackPair(std::int16_t a, std::int16_t b)
{
    return std::uint32_t(std::uint16_t(a)) | (std::uint32_t(std::uint16_t(b)) << 16);
}

int Clamp255(int v)
{
    return std::clamp(v, 0, 255);
}

// ---- The kernels: one output row of the horizontal pass, one of the vertical pass --------------

// out[i] = sum of in[First[i] + k] * weight k, per channel. in holds available pixels.
void HorizontalPixelsScalar(const std::uint32_t* in, const Taps& t, int begin, int end,
                            std::uint32_t* out)
{
    for (int i = begin; i < end; ++i) {
        const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(in + t.First[std::size_t(i)]);
        const std::int16_t* w = t.WeightsOf(i);
        int b = kRounding, g = kRounding, r = kRounding, a = kRounding;
        for (int k = 0, n = t.Count[std::size_t(i)]; k < n; ++k, p += 4) {
            b += p[0] * w[k];
            g += p[1] * w[k];
            r += p[2] * w[k];
            a += p[3] * w[k];
        }
        out[i] = std::uint32_t(Clamp255(b >> kWeightBits)) |
                 (std::uint32_t(Clamp255(g >> kWeightBits)) << 8) |
                 (std::uint32_t(Clamp255(r >> kWeightBits)) << 16) |
                 (std::uint32_t(Clamp255(a >> kWeightBits)) << 24);
    }
}

void HorizontalRowScalar(const std::uint32_t* in, int, const Taps& t, std::uint32_t* out)
{
    HorizontalPixelsScalar(in, t, 0, t.Size, out);
}

// out[x] = sum of rows[k][x] * weights[k], byte by byte.
void VerticalRowScalar(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                       int begin, int bytes, std::uint8_t* out)
{
    for (int x = begin; x < bytes; ++x) {
        int sum = kRounding;
        for (int k = 0; k < count; ++k)
            sum += rows[k][x] * weights[k];
        out[x] = std::uint8_t(Clamp255(sum >> kWeightBits));
    }
}

#if defined(__SSE2__)

// Two taps at a time: the two source pixels' channels interleaved as 16-bit pairs, multiplied by
// the weight pair and summed in one step (pmaddwd), four channels at once.
void HorizontalPixelsSse2(const std::uint32_t* in, const Taps& t, int begin, int end,
                          std::uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    for (int i = begin; i < end; ++i) {
        const std::uint32_t* p = in + t.First[std::size_t(i)];
        const std::int16_t* w = t.WeightsOf(i);
        const int n = t.Count[std::size_t(i)];
        __m128i sum = _mm_set1_epi32(kRounding);
        int k = 0;
        for (; k + 1 < n; k += 2) {
            const __m128i a = _mm_cvtsi32_si128(int(p[k]));
            const __m128i b = _mm_cvtsi32_si128(int(p[k + 1]));
            const __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            const __m128i wp = _mm_set1_epi32(int(PackPair(w[k], w[k + 1])));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(ab, wp));
        }
        if (k < n) {
            const __m128i a =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), zero), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(a, _mm_set1_epi32(int(PackPair(w[k], 0)))));
        }
        sum = _mm_srai_epi32(sum, kWeightBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
        out[i] = std::uint32_t(_mm_cvtsi128_si32(packed));
    }
}

void HorizontalRowSse2(const std::uint32_t* in, int, const Taps& t, std::uint32_t* out)
{
    HorizontalPixelsSse2(in, t, 0, t.Size, out);
}

// Sixteen bytes at a time, two rows at a time, the same pairing as above.
void VerticalBytesSse2(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                       int begin, int bytes, std::uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    int x = begin;
    for (; x + 16 <= bytes; x += 16) {
        __m128i s0 = _mm_set1_epi32(kRounding), s1 = s0, s2 = s0, s3 = s0;
        int k = 0;
        for (; k + 1 < count; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
            const __m128i wp = _mm_set1_epi32(int(PackPair(weights[k], weights[k + 1])));
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
        }
        if (k < count) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
            const __m128i wp = _mm_set1_epi32(int(PackPair(weights[k], 0)));
            const __m128i lo = _mm_unpacklo_epi8(a, zero);
            const __m128i hi = _mm_unpackhi_epi8(a, zero);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), wp));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), wp));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), wp));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), wp));
        }
        const __m128i lo =
            _mm_packs_epi32(_mm_srai_epi32(s0, kWeightBits), _mm_srai_epi32(s1, kWeightBits));
        const __m128i hi =
            _mm_packs_epi32(_mm_srai_epi32(s2, kWeightBits), _mm_srai_epi32(s3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    VerticalRowScalar(rows, weights, count, x, bytes, out);
}

void VerticalRowSse2(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                     int bytes, std::uint8_t* out)
{
    VerticalBytesSse2(rows, weights, count, 0, bytes, out);
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define STAMPORA_RESAMPLE_AVX2 1

// Eight taps at a time: the eight source pixels' channels rearranged into 16-bit pairs of
// neighbours (vpshufb, within each half), each pair multiplied by its weight pair and summed.
// The groups of eight read past the last tap (the weights there are zero) as long as the row
// has pixels there; the few output pixels at its right end take the two-tap code.
__attribute__((target("avx2"))) void HorizontalRowAvx2(const std::uint32_t* in, int available,
                                                       const Taps& t, std::uint32_t* out)
{
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0,
                                           4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i firstPairs = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i secondPairs = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i < t.Size; ++i) {
        const int first = t.First[std::size_t(i)], n = t.Count[std::size_t(i)];
        const int groups = (n + 7) / 8;
        if (first + groups * 8 > available)
            break;
        const std::uint32_t* p = in + first;
        const std::int16_t* w = t.WeightsOf(i);
        __m256i sum = _mm256_setzero_si256();
        for (int g = 0; g < groups; ++g, p += 8, w += 8) {
            const __m256i px =
                _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pairs);
            // w0..w7 as the four weight pairs 01 23 45 67, spread so that each half meets the
            // pairs of its own pixels.
            const __m256i wp =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
            const __m256i lo = _mm256_unpacklo_epi8(px, zero); // pixels 0 1 | 4 5
            const __m256i hi = _mm256_unpackhi_epi8(px, zero); // pixels 2 3 | 6 7
            sum = _mm256_add_epi32(
                sum, _mm256_madd_epi16(lo, _mm256_permutevar8x32_epi32(wp, firstPairs)));
            sum = _mm256_add_epi32(
                sum, _mm256_madd_epi16(hi, _mm256_permutevar8x32_epi32(wp, secondPairs)));
        }
        __m128i total =
            _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        total = _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(kRounding)), kWeightBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(total, total), total);
        out[i] = std::uint32_t(_mm_cvtsi128_si32(packed));
    }
    HorizontalPixelsSse2(in, t, i, t.Size, out);
}

__attribute__((target("avx2"))) void VerticalRowAvx2(const std::uint8_t* const* rows,
                                                     const std::int16_t* weights, int count,
                                                     int bytes, std::uint8_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= bytes; x += 32) {
        __m256i s0 = _mm256_set1_epi32(kRounding), s1 = s0, s2 = s0, s3 = s0;
        int k = 0;
        for (; k + 1 < count; k += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + x));
            const __m256i wp = _mm256_set1_epi32(int(PackPair(weights[k], weights[k + 1])));
            const __m256i lo = _mm256_unpacklo_epi8(a, b);
            const __m256i hi = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wp));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wp));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wp));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wp));
        }
        if (k < count) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
            const __m256i wp = _mm256_set1_epi32(int(PackPair(weights[k], 0)));
            const __m256i lo = _mm256_unpacklo_epi8(a, zero);
            const __m256i hi = _mm256_unpackhi_epi8(a, zero);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(lo, zero), wp));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(lo, zero), wp));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(hi, zero), wp));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(hi, zero), wp));
        }
        // The packs work within each half, undoing the unpacks' order exactly.
        const __m256i lo = _mm256_packs_epi32(_mm256_srai_epi32(s0, kWeightBits),
                                              _mm256_srai_epi32(s1, kWeightBits));
        const __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(s2, kWeightBits),
                                              _mm256_srai_epi32(s3, kWeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
    }
    VerticalBytesSse2(rows, weights, count, x, bytes, out);
}
#endif

struct Kernels {
    // out gets t.Size pixels from in, which holds available pixels.
    void (*Horizontal)(const std::uint32_t* in, int available, const Taps& t, std::uint32_t* out);
    void (*Vertical)(const std::uint8_t* const*, const std::int16_t*, int, int, std::uint8_t*);
};

void VerticalRowScalarAll(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                          int bytes, std::uint8_t* out)
{
    VerticalRowScalar(rows, weights, count, 0, bytes, out);
}

constexpr Kernels kScalar{HorizontalRowScalar, VerticalRowScalarAll};

// The fastest kernels this processor runs.
const Kernels& Fast()
{
#if defined(STAMPORA_RESAMPLE_AVX2)
    static const Kernels avx2{HorizontalRowAvx2, VerticalRowAvx2};
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2)
        return avx2;
#endif
#if defined(__SSE2__)
    static const Kernels sse2{HorizontalRowSse2, VerticalRowSse2};
    return sse2;
#else
    return kScalar;
#endif
}

// Negative lobes can leave a colour channel above its alpha, which premultiplied pixels never
// have; such a channel is brought down to the alpha.
void ClampToAlpha(std::uint32_t* row, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = row[i];
        const std::uint32_t a = p >> 24;
        std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        if (b > a || g > a || r > a) {
            b = std::min(b, a);
            g = std::min(g, a);
            r = std::min(r, a);
            row[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Filters the window (x0, y0, w, h) of in to the whole of out.
void Filter(const View& in, double x0, double y0, double w, double h, const Target& out,
            const Kernels& kernels)
{
    const int clipX0 = std::max(0, int(std::floor(x0)));
    const int clipX1 = std::min(in.Width, int(std::ceil(x0 + w)));
    const int clipY0 = std::max(0, int(std::floor(y0)));
    const int clipY1 = std::min(in.Height, int(std::ceil(y0 + h)));
    const Taps tx = MakeTaps(x0, w, clipX0, clipX1, out.Width);
    const Taps ty = MakeTaps(y0, h, clipY0, clipY1, out.Height);

    if (tx.Identity && ty.Identity) {
        for (int y = 0; y < out.Height; ++y)
            std::memcpy(out.Row(y), in.Row(ty.First[std::size_t(y)]) + tx.First[0],
                        std::size_t(out.Width) * 4);
        return;
    }
    if (ty.Identity) {
        for (int y = 0; y < out.Height; ++y)
            kernels.Horizontal(in.Row(ty.First[std::size_t(y)]), in.Width, tx, out.Row(y));
        return;
    }

    std::vector<const std::uint8_t*> rows(std::size_t(ty.Stride));
    const auto gather = [&](int y, auto&& rowOf) {
        const int first = ty.First[std::size_t(y)], count = ty.Count[std::size_t(y)];
        for (int k = 0; k < count; ++k)
            rows[std::size_t(k)] = rowOf(first + k);
        return count;
    };

    if (tx.Identity) {
        const std::size_t offset = std::size_t(tx.First[0]) * 4;
        for (int y = 0; y < out.Height; ++y) {
            const int count = gather(y, [&](int j) {
                return reinterpret_cast<const std::uint8_t*>(in.Row(j)) + offset;
            });
            kernels.Vertical(rows.data(), ty.WeightsOf(y), count, out.Width * 4,
                             reinterpret_cast<std::uint8_t*>(out.Row(y)));
        }
        return;
    }

    const int usedWidth = tx.UsedEnd - tx.UsedBegin;
    const int usedHeight = ty.UsedEnd - ty.UsedBegin;
    const double verticalFirst = double(out.Height) * usedWidth * ty.MeanCount +
                                 double(out.Height) * out.Width * tx.MeanCount;
    const double horizontalFirst = double(usedHeight) * out.Width * tx.MeanCount +
                                   double(out.Height) * out.Width * ty.MeanCount;
    if (verticalFirst <= horizontalFirst) {
        // Each output row: the source rows combined at full width, then that row narrowed.
        std::vector<std::uint32_t> combined(static_cast<std::size_t>(usedWidth));
        Taps shifted = tx;
        for (int& first : shifted.First)
            first -= tx.UsedBegin;
        const std::size_t offset = std::size_t(tx.UsedBegin) * 4;
        for (int y = 0; y < out.Height; ++y) {
            const int count = gather(y, [&](int j) {
                return reinterpret_cast<const std::uint8_t*>(in.Row(j)) + offset;
            });
            kernels.Vertical(rows.data(), ty.WeightsOf(y), count, usedWidth * 4,
                             reinterpret_cast<std::uint8_t*>(combined.data()));
            kernels.Horizontal(combined.data(), usedWidth, shifted, out.Row(y));
        }
        return;
    }
    // Source rows narrowed once each into a ring that holds as many as one output row needs;
    // the rows an output row needs only ever move forward.
    const int ringRows = ty.Stride;
    std::vector<std::uint32_t> ring(std::size_t(ringRows) * std::size_t(out.Width));
    int narrowed = ty.UsedBegin; // source rows below this are in the ring
    const auto ringRow = [&](int j) {
        return ring.data() + std::size_t(j % ringRows) * std::size_t(out.Width);
    };
    for (int y = 0; y < out.Height; ++y) {
        const int first = ty.First[std::size_t(y)], count = ty.Count[std::size_t(y)];
        narrowed = std::max(narrowed, first);
        for (; narrowed < first + count; ++narrowed)
            kernels.Horizontal(in.Row(narrowed), in.Width, tx, ringRow(narrowed));
        gather(y, [&](int j) { return reinterpret_cast<const std::uint8_t*>(ringRow(j)); });
        kernels.Vertical(rows.data(), ty.WeightsOf(y), count, out.Width * 4,
                         reinterpret_cast<std::uint8_t*>(out.Row(y)));
    }
}

// The sums down rows[0 … count) of each byte of a row, for the first (channels / 16) * 16 bytes,
// into acc; the rest is the caller's. count is at most 257, so that 16 bits hold every sum.
void SumColumnsSse2(const std::uint8_t* const* rows, int count, std::size_t channels,
                    std::uint16_t* acc)
{
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i + 16 <= channels; i += 16) {
        __m128i lo = zero, hi = zero;
        for (int r = 0; r < count; ++r) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + i));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i + 8), hi);
    }
}

__attribute__((target("avx2"))) void SumColumnsAvx2(const std::uint8_t* const* rows, int count,
                                                    std::size_t channels, std::uint16_t* acc)
{
    std::size_t i = 0;
    for (; i + 32 <= channels; i += 32) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int r = 0; r < count; ++r) {
            const auto* p = reinterpret_cast<const __m128i*>(rows[r] + i);
            lo = _mm256_add_epi16(lo, _mm256_cvtepu8_epi16(_mm_loadu_si128(p)));
            hi = _mm256_add_epi16(hi, _mm256_cvtepu8_epi16(_mm_loadu_si128(p + 1)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i + 16), hi);
    }
    if (i + 16 <= channels) {
        const std::uint8_t* tail[257];
        for (int r = 0; r < count; ++r)
            tail[r] = rows[r] + i;
        SumColumnsSse2(tail, count, 16, acc + i);
    }
}

using SumColumnsFunction = void (*)(const std::uint8_t* const*, int, std::size_t, std::uint16_t*);

SumColumnsFunction SumColumns()
{
    static const SumColumnsFunction chosen =
        __builtin_cpu_supports("avx2") ? SumColumnsAvx2 : SumColumnsSse2;
    return chosen;
}

// Averages blocks of kx x ky pixels of the whole-pixel area (x0, y0, w, h) into out (the blocks
// at the right and bottom ends may be smaller). The rows of a block are summed column by column
// first, four pixels at a time in 16-bit lanes (or 32-bit ones for blocks too tall for them),
// then the columns of each block: every source pixel is read once, with few instructions, which
// is what a reduction by a large factor (a photo's EXIF thumbnail, for every output) costs.
void AverageBlocks(const View& in, int x0, int y0, int w, int h, int kx, int ky, TkxBitmap& out)
{
    const int ow = (w + kx - 1) / kx, oh = (h + ky - 1) / ky;
    out.SetSizeToOverwrite(ow, oh); // every block is written below
    const std::size_t channels = std::size_t(w) * 4;
    // 16-bit sums hold 257 rows of 255; taller blocks sum into 32 bits.
    const bool wide = ky > 257;
    std::vector<std::uint16_t> narrow(wide ? 0 : channels + 16);
    std::vector<std::uint32_t> sums(wide ? channels : 0);
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ky));
    std::uint32_t divisor = 0;
    std::uint64_t reciprocal = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int oy = 0; oy < oh; ++oy) {
        const int rowsHere = std::min(ky, h - oy * ky);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int r = 0; r < rowsHere; ++r)
            rows[std::size_t(r)] =
                reinterpret_cast<const std::uint8_t*>(in.Row(y0 + oy * ky + r) + x0);
        if (wide) {
            for (int r = 0; r < rowsHere; ++r) {
                for (std::size_t i = 0; i < channels; ++i)
                    sums[i] += rows[std::size_t(r)][i];
            }
        } else {
            // Down the block's rows with the sums in registers, many pixels at a time: the
            // picture is read once, as fast as memory gives it.
            std::uint16_t* acc = narrow.data();
            SumColumns()(rows.data(), rowsHere, channels, acc);
            for (std::size_t i = channels / 16 * 16; i < channels; ++i) {
                acc[i] = 0;
                for (int r = 0; r < rowsHere; ++r)
                    acc[i] = std::uint16_t(acc[i] + rows[std::size_t(r)][i]);
            }
        }
        TkxColor* row = out.ScanLine(oy);
        for (int ox = 0; ox < ow; ++ox) {
            const int colsHere = std::min(kx, w - ox * kx);
            const std::size_t first = std::size_t(ox) * std::size_t(kx) * 4;
            const std::size_t end = first + std::size_t(colsHere) * 4;
            const std::uint32_t n = std::uint32_t(rowsHere * colsHere);
            std::uint32_t s[4] = {0, 0, 0, 0};
            if (wide) {
                for (std::size_t i = first; i < end; i += 4) {
                    for (int c = 0; c < 4; ++c)
                        s[c] += sums[i + std::size_t(c)];
                }
            } else if (n <= 257) {
                // The whole block still fits in 16-bit lanes: one pixel's four channels an add.
                __m128i block = zero;
                for (std::size_t i = first; i < end; i += 4)
                    block = _mm_add_epi16(block, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                     narrow.data() + i)));
                alignas(16) std::uint16_t lanes[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), block);
                for (int c = 0; c < 4; ++c)
                    s[c] = lanes[c];
            } else {
                for (std::size_t i = first; i < end; i += 4) {
                    for (int c = 0; c < 4; ++c)
                        s[c] += narrow[i + std::size_t(c)];
                }
            }
            // Four divisions a block were most of the time of the whole reduction: a block size
            // below 2^16 divides exactly by multiplying with the rounded-up 2^40 / n (every
            // rounded sum then stays below 2^24, where the error cannot reach the next whole).
            if (n != divisor) {
                divisor = n;
                reciprocal = n < 65536 ? ((std::uint64_t(1) << 40) + n - 1) / n : 0;
            }
            const auto avg = [&](int c) {
                const std::uint32_t x = s[c] + n / 2;
                return reciprocal ? std::uint32_t((std::uint64_t(x) * reciprocal) >> 40) : x / n;
            };
            row[ox] = avg(0) | (avg(1) << 8) | (avg(2) << 16) | (avg(3) << 24);
        }
    }
}

void Resample(const View& source, double x0, double y0, double w, double h, const Target& out,
              const Kernels& kernels)
{
    // Clip the window to the picture.
    const double x1 = std::min<double>(source.Width, x0 + w);
    const double y1 = std::min<double>(source.Height, y0 + h);
    x0 = std::max(0.0, x0);
    y0 = std::max(0.0, y0);
    w = x1 - x0;
    h = y1 - y0;
    if (!(w > 0) || !(h > 0)) {
        for (int y = 0; y < out.Height; ++y)
            std::memset(out.Row(y), 0, std::size_t(out.Width) * 4);
        return;
    }
    const double fx = w / out.Width, fy = h / out.Height;
    const int kx = fx > kBoxAbove ? int(fx / kFilterShare) : 1;
    const int ky = fy > kBoxAbove ? int(fy / kFilterShare) : 1;
    if (kx > 1 || ky > 1) {
        const int bx0 = int(std::floor(x0)), by0 = int(std::floor(y0));
        const int bw = int(std::ceil(x1)) - bx0, bh = int(std::ceil(y1)) - by0;
        TkxBitmap blocks;
        AverageBlocks(source, bx0, by0, bw, bh, kx, ky, blocks);
        const View reduced{reinterpret_cast<const std::uint8_t*>(blocks.Bits()), blocks.Width(),
                           blocks.Height(), std::ptrdiff_t(blocks.Width()) * 4};
        Filter(reduced, (x0 - bx0) / kx, (y0 - by0) / ky, w / kx, h / ky, out, kernels);
    } else {
        Filter(source, x0, y0, w, h, out, kernels);
    }
    for (int y = 0; y < out.Height; ++y)
        ClampToAlpha(out.Row(y), out.Width);
}

void ResampleWith(const TkxBitmap& source, const TkxRect& src, int width, int height,
                  TkxBitmap& out, const Kernels& kernels)
{
    TkxBitmap result(width, height);
    const View in{reinterpret_cast<const std::uint8_t*>(source.Bits()), source.Width(),
                  source.Height(), std::ptrdiff_t(source.Width()) * 4};
    const Target target{reinterpret_cast<std::uint8_t*>(result.Bits()), result.Width(),
                        result.Height(), std::ptrdiff_t(result.Width()) * 4};
    Resample(in, src.Left, src.Top, src.Width(), src.Height(), target, kernels);
    out.Swap(result);
}

} // namespace

void ResampleBitmap(const TkxBitmap& source, const TkxRect& src, int width, int height,
                    TkxBitmap& out)
{
    ResampleWith(source, src, width, height, out, Fast());
}

void ResampleBitmapScalar(const TkxBitmap& source, const TkxRect& src, int width, int height,
                          TkxBitmap& out)
{
    ResampleWith(source, src, width, height, out, kScalar);
}

QImage ResampleImage(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied
                                     ? image
                                     : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull() || result.isNull())
        return {};
    const View in{premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
                  premultiplied.bytesPerLine()};
    const Target target{result.bits(), result.width(), result.height(), result.bytesPerLine()};
    Resample(in, 0, 0, in.Width, in.Height, target, Fast());
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}
