// The stack blur: triangular weights in exact integer arithmetic, a running sum per column so
// that the time per pixel does not grow with the radius, vector kernels where the processor has
// them, and large pictures shared among the cores.
#include "stack_blur.h"

#include "color.h"
#include "large_buffer.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// The fast kernels use SSE2, which every x86-64 processor has, and AVX2 where present. Other
// processors (or a build with STAMPORA_BLUR_PORTABLE) get the plain kernel for every radius.
#if defined(__SSE2__) && !defined(STAMPORA_BLUR_PORTABLE)
#define STAMPORA_BLUR_SSE2 1
#include <immintrin.h>
#else
#define STAMPORA_BLUR_SSE2 0
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Stack blur
//
// Each pass is a sliding triangular sum. For the window centred on p it keeps
//   S = sum of (r + 1 - |d|) * v[clamp(p + d)],  O = sum of v[clamp(p + d)] for d <= 0,
//   I = the same for d > 0,
// and moves on with S -= O; O -= v[p - r]; I += v[p + r + 1]; S += I; then v[p + 1] passes
// from I to O (positions clamped into the line). That is the published algorithm with its ring
// of pixels replaced by reads of the clamped positions it would hold, so the cost per pixel does
// not depend on the radius.
//
// A pass works on "lines": n positions along the blur, each a run of `Lanes` bytes (the
// channels of several pixels). Lanes never mix, so a pass runs across many pixels at once with
// wide vectors. The vertical pass has that shape as it is (a position is a row); the horizontal
// pass gets it by transposing a block of rows into a small buffer first.
//
// The two passes run together, a band of rows per thread: rows are blurred horizontally a
// block at a time into a ring of 2r + 2 + block rows, and the vertical pass follows as soon as
// the rows it needs are there. No picture-sized buffer is touched, and a row of the picture is
// overwritten only after the horizontal pass has read it.

struct Lines {
    // Position p is read at Src + (p - SrcFirst) * SrcStride, or, for a ring of Ring positions,
    // at Src + (p mod Ring) * SrcStride; it is written at Dst + (p - DstFirst) * DstStride.
    const std::uint8_t* Src;
    std::ptrdiff_t SrcStride;
    int SrcFirst;
    int Ring;
    std::uint8_t* Dst;
    std::ptrdiff_t DstStride;
    int DstFirst;
    int N;     // positions along the blur; reads are clamped to 0 ... N - 1
    int Lanes; // bytes per position

    const std::uint8_t* At(std::int64_t p) const
    {
        return Src + (Ring != 0 ? p % Ring : p - SrcFirst) * SrcStride;
    }
    std::uint8_t* OutAt(std::int64_t p) const { return Dst + (p - DstFirst) * DstStride; }
    // The same lines narrowed to the lanes [from, from + count).
    Lines Narrowed(int from, int count) const
    {
        Lines part = *this;
        part.Src += from;
        part.Dst += from;
        part.Lanes = count;
        return part;
    }
};

__extension__ typedef __int128 Int128;

// sum of (r + 1 - |d|) for d = lo ... hi, with -r <= lo <= hi <= r.
template <typename Acc> Acc TriangleSum(std::int64_t lo, std::int64_t hi, std::int64_t r)
{
    // sum of |d| over lo ... hi, split at zero; every term fits Acc for the radii it serves.
    auto absSum = [](std::int64_t a, std::int64_t b) -> Acc {
        if (a > b)
            return 0;
        if (b <= 0)
            return Acc(-a - b) * Acc(b - a + 1) / 2;
        if (a >= 0)
            return Acc(a + b) * Acc(b - a + 1) / 2;
        return Acc(-a) * Acc(-a + 1) / 2 + Acc(b) * Acc(b + 1) / 2;
    };
    return Acc(hi - lo + 1) * Acc(r + 1) - absSum(lo, hi);
}

// Calls f(q, weight, outCount, inCount) for every position q of the window centred on c: the
// total weight of the window's samples that clamp to q, and how many of them lie at d <= 0 and
// at d > 0. Samples beyond the line's ends pile up on the end positions, so this is
// O(min(n, r)) even for a radius far larger than the picture.
template <typename Acc, typename F> void ForEachWindowPosition(int c, std::int64_t r, int n, F f)
{
    const std::int64_t first = std::max<std::int64_t>(0, c - r);
    const std::int64_t last = std::min<std::int64_t>(n - 1, c + r);
    for (std::int64_t q = first; q <= last; ++q) {
        const std::int64_t lo = q == 0 ? -r : q - c;
        const std::int64_t hi = q == n - 1 ? r : q - c;
        const std::int64_t outCount =
            std::max<std::int64_t>(0, std::min<std::int64_t>(hi, 0) - lo + 1);
        const std::int64_t inCount =
            std::max<std::int64_t>(0, hi - std::max<std::int64_t>(lo, 1) + 1);
        f(static_cast<int>(q), TriangleSum<Acc>(lo, hi, r), outCount, inCount);
    }
}

// Where the step after centre p reads and writes: the output position, and the positions that
// leave the window, enter it and pass from its right half to its left half.
struct StepRows {
    std::uint8_t* Out;
    const std::uint8_t* Leave;
    const std::uint8_t* Enter;
    const std::uint8_t* Middle;
};

inline StepRows RowsAt(const Lines& L, int p, std::int64_t r)
{
    return {L.OutAt(p), L.At(std::max<std::int64_t>(p - r, 0)),
            L.At(std::min<std::int64_t>(p + r + 1, L.N - 1)),
            L.At(std::min<std::int64_t>(p + 1, L.N - 1))};
}

// Any radius, scalar. Acc holds 255 * (r + 1)^2: 64 bits up to r < 2^27, 128 bits beyond.
// Used for radii above the fast kernel's range (a bevel may ask for any size). Sums are laid
// out as S, I and O arrays of Lanes each.
template <typename Acc> struct GenericKernel {
    using AccType = Acc;

    void Start(const Lines& L, int p0, std::int64_t r, Acc* acc) const
    {
        const int lanes = L.Lanes;
        std::fill_n(acc, 3 * lanes, Acc(0));
        ForEachWindowPosition<Acc>(p0, r, L.N, [&](int q, Acc w, std::int64_t oc, std::int64_t ic) {
            const std::uint8_t* v = L.At(q);
            for (int i = 0; i < lanes; ++i) {
                acc[i] += w * v[i];
                acc[lanes + i] += Acc(ic) * v[i];
                acc[2 * lanes + i] += Acc(oc) * v[i];
            }
        });
    }

    void Run(const Lines& L, int from, int to, std::int64_t r, Acc* acc) const
    {
        const int lanes = L.Lanes;
        Acc* S = acc;
        Acc* I = acc + lanes;
        Acc* O = acc + 2 * lanes;
        const Acc divsum = Acc(r + 1) * Acc(r + 1);
        for (int p = from; p < to; ++p) {
            const StepRows rows = RowsAt(L, p, r);
            for (int i = 0; i < lanes; ++i) {
                rows.Out[i] = static_cast<std::uint8_t>(S[i] / divsum);
                S[i] -= O[i];
                O[i] -= rows.Leave[i];
                I[i] += rows.Enter[i];
                S[i] += I[i];
                I[i] -= rows.Middle[i];
                O[i] += rows.Middle[i];
            }
        }
    }
};

// Radii up to 254, the fast path: (r + 1)^2 < 2^16 and every sum (at most 255 * (r + 1)^2)
// below 2^24, so sums fit 32-bit lanes and are exact as floats. That covers every radius the
// effects use by default (shadow and glow at most 95, blur at most 135).
//
// The quotient s / D (D = (r + 1)^2) starts as the estimate trunc(s * c), c the float
// reciprocal of D raised by three units in the last place: at least (1 + 2^-23) / D, so the
// rounded product is never below s / D and the estimate never falls short. Where s / D lies
// just under a whole number the product can round up to it, so the estimate is lowered by one
// where q * D > s; q * D and s are exact floats (below 2^24), so that step is exact. The tests
// check s = kD and s = kD - 1 for every k and every radius of this range; as the estimate
// grows with s, that covers every sum in between.
constexpr int kFastMaxRadius = 254;

#if STAMPORA_BLUR_SSE2

// Lanes handled together: 16 bytes of one position (four pixels, or one pixel of four rows).
constexpr int kChunk = 16;
// Per chunk the sums S, I and O lie side by side, so one step touches one small block; the
// lanes that do not fill a chunk follow as S, I and O arrays of their own.
constexpr int kChunkSums = 3 * kChunk;

struct Quotients {
    float C;      // the raised reciprocal
    float Divsum; // (r + 1)^2
};

Quotients QuotientsFor(int r)
{
    const std::int32_t divsum = (r + 1) * (r + 1);
    float c = 1.0f / static_cast<float>(divsum);
    for (int i = 0; i < 3; ++i)
        c = std::nextafter(c, 2.0f);
    return {c, static_cast<float>(divsum)};
}

void StartFastSums(const Lines& L, int p0, int r, std::int32_t* acc)
{
    const int chunks = L.Lanes / kChunk;
    const int tailStart = chunks * kChunk;
    const int tail = L.Lanes - tailStart;
    std::int32_t* tailSums = acc + chunks * kChunkSums;
    std::fill_n(acc, 3 * L.Lanes, 0);
    ForEachWindowPosition<std::int64_t>(
        p0, r, L.N, [&](int q, std::int64_t w64, std::int64_t oc64, std::int64_t ic64) {
            const auto w = static_cast<std::int32_t>(w64);
            const auto oc = static_cast<std::int32_t>(oc64);
            const auto ic = static_cast<std::int32_t>(ic64);
            const std::uint8_t* v = L.At(q);
            for (int k = 0; k < chunks; ++k) {
                std::int32_t* a = acc + k * kChunkSums;
                for (int i = 0; i < kChunk; ++i) {
                    const std::int32_t x = v[k * kChunk + i];
                    a[i] += x * w;
                    a[kChunk + i] += x * ic;
                    a[2 * kChunk + i] += x * oc;
                }
            }
            for (int i = 0; i < tail; ++i) {
                const std::int32_t x = v[tailStart + i];
                tailSums[i] += x * w;
                tailSums[tail + i] += x * ic;
                tailSums[2 * tail + i] += x * oc;
            }
        });
}

// The lanes that do not fill a chunk, one at a time, with the same quotient as the vectors.
void TailStep(const Lines& L, const StepRows& rows, std::int32_t* acc, const Quotients& d)
{
    const int chunks = L.Lanes / kChunk;
    const int tailStart = chunks * kChunk;
    const int tail = L.Lanes - tailStart;
    std::int32_t* S = acc + chunks * kChunkSums;
    std::int32_t* I = S + tail;
    std::int32_t* O = I + tail;
    for (int i = 0; i < tail; ++i) {
        const float sf = static_cast<float>(S[i]);
        auto q = static_cast<std::int32_t>(sf * d.C);
        q -= static_cast<float>(q) * d.Divsum > sf ? 1 : 0;
        rows.Out[tailStart + i] = static_cast<std::uint8_t>(q);
        S[i] -= O[i];
        O[i] -= rows.Leave[tailStart + i];
        I[i] += rows.Enter[tailStart + i];
        S[i] += I[i];
        I[i] -= rows.Middle[tailStart + i];
        O[i] += rows.Middle[tailStart + i];
    }
}

// One step for the 16 lanes of chunk k, with SSE2 (every x86-64 processor): sums as four
// vectors of four.
inline void ChunkStepSse2(std::int32_t* a, const StepRows& rows, int k, const Quotients& d)
{
    const int at = k * kChunk;
    const __m128i zero = _mm_setzero_si128();
    auto expand = [&](const std::uint8_t* p, __m128i v[4]) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i lo = _mm_unpacklo_epi8(b, zero);
        const __m128i hi = _mm_unpackhi_epi8(b, zero);
        v[0] = _mm_unpacklo_epi16(lo, zero);
        v[1] = _mm_unpackhi_epi16(lo, zero);
        v[2] = _mm_unpacklo_epi16(hi, zero);
        v[3] = _mm_unpackhi_epi16(hi, zero);
    };
    auto load = [&](int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    };
    auto store = [&](int i, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), v);
    };
    const __m128 c = _mm_set1_ps(d.C);
    const __m128 divsum = _mm_set1_ps(d.Divsum);

    __m128i q[4], leave[4], enter[4], middle[4];
    for (int j = 0; j < 4; ++j) {
        const __m128 sf = _mm_cvtepi32_ps(load(4 * j));
        const __m128i est = _mm_cvttps_epi32(_mm_mul_ps(sf, c));
        const __m128 over = _mm_cmpgt_ps(_mm_mul_ps(_mm_cvtepi32_ps(est), divsum), sf);
        q[j] = _mm_add_epi32(est, _mm_castps_si128(over)); // true is -1
    }
    const __m128i packed =
        _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows.Out + at), packed);

    expand(rows.Leave, leave);
    expand(rows.Enter, enter);
    expand(rows.Middle, middle);
    for (int j = 0; j < 4; ++j) {
        __m128i S = load(4 * j), I = load(kChunk + 4 * j), O = load(2 * kChunk + 4 * j);
        S = _mm_sub_epi32(S, O);
        O = _mm_sub_epi32(O, leave[j]);
        I = _mm_add_epi32(I, enter[j]);
        S = _mm_add_epi32(S, I);
        I = _mm_sub_epi32(I, middle[j]);
        O = _mm_add_epi32(O, middle[j]);
        store(4 * j, S);
        store(kChunk + 4 * j, I);
        store(2 * kChunk + 4 * j, O);
    }
}

void FastRunSse2(const Lines& L, int from, int to, int r, std::int32_t* acc)
{
    const Quotients d = QuotientsFor(r);
    const int chunks = L.Lanes / kChunk;
    for (int p = from; p < to; ++p) {
        const StepRows rows = RowsAt(L, p, r);
        for (int k = 0; k < chunks; ++k)
            ChunkStepSse2(acc + k * kChunkSums, rows, k, d);
        if (L.Lanes % kChunk != 0)
            TailStep(L, rows, acc, d);
    }
}

// The same with AVX2: sums as two vectors of eight.
[[gnu::target("avx2")]] inline void ChunkStepAvx2(std::int32_t* a, const StepRows& rows, int k,
                                                  const Quotients& d)
{
    const int at = k * kChunk;
    const __m256 c = _mm256_set1_ps(d.C);
    const __m256 divsum = _mm256_set1_ps(d.Divsum);
    __m256i q[2], leave[2], enter[2], middle[2];
    for (int j = 0; j < 2; ++j) {
        const __m256 sf =
            _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 8 * j)));
        const __m256i est = _mm256_cvttps_epi32(_mm256_mul_ps(sf, c));
        const __m256 over =
            _mm256_cmp_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(est), divsum), sf, _CMP_GT_OQ);
        q[j] = _mm256_add_epi32(est, _mm256_castps_si256(over));
        leave[j] = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.Leave + at + 8 * j)));
        enter[j] = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.Enter + at + 8 * j)));
        middle[j] = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.Middle + at + 8 * j)));
    }
    // packs works within 128-bit halves; put the four groups of four back in order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(q[0], q[1]), 0xD8);
    const __m128i packed =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows.Out + at), packed);

    for (int j = 0; j < 2; ++j) {
        auto* sp = reinterpret_cast<__m256i*>(a + 8 * j);
        auto* ip = reinterpret_cast<__m256i*>(a + kChunk + 8 * j);
        auto* op = reinterpret_cast<__m256i*>(a + 2 * kChunk + 8 * j);
        __m256i S = _mm256_loadu_si256(sp), I = _mm256_loadu_si256(ip), O = _mm256_loadu_si256(op);
        S = _mm256_sub_epi32(S, O);
        O = _mm256_sub_epi32(O, leave[j]);
        I = _mm256_add_epi32(I, enter[j]);
        S = _mm256_add_epi32(S, I);
        I = _mm256_sub_epi32(I, middle[j]);
        O = _mm256_add_epi32(O, middle[j]);
        _mm256_storeu_si256(sp, S);
        _mm256_storeu_si256(ip, I);
        _mm256_storeu_si256(op, O);
    }
}

[[gnu::target("avx2")]] void FastRunAvx2(const Lines& L, int from, int to, int r, std::int32_t* acc)
{
    const Quotients d = QuotientsFor(r);
    const int chunks = L.Lanes / kChunk;
    for (int p = from; p < to; ++p) {
        const StepRows rows = RowsAt(L, p, r);
        for (int k = 0; k < chunks; ++k)
            ChunkStepAvx2(acc + k * kChunkSums, rows, k, d);
        if (L.Lanes % kChunk != 0)
            TailStep(L, rows, acc, d);
    }
}

// The instruction set of the fast path: the best the processor has, unless the environment
// variable STAMPORA_BLUR_ISA asks for "sse2" (to compare the two, and to test both).
using FastRunFn = void (*)(const Lines&, int, int, int, std::int32_t*);
FastRunFn ChooseFastRun()
{
    const char* isa = std::getenv("STAMPORA_BLUR_ISA");
    if (isa != nullptr && std::strcmp(isa, "sse2") == 0)
        return FastRunSse2;
    if (__builtin_cpu_supports("avx2"))
        return FastRunAvx2;
    return FastRunSse2;
}

struct FastKernel {
    using AccType = std::int32_t;
    FastRunFn RunFn = ChooseFastRun();

    void Start(const Lines& L, int p0, std::int64_t r, std::int32_t* acc) const
    {
        StartFastSums(L, p0, static_cast<int>(r), acc);
    }
    void Run(const Lines& L, int from, int to, std::int64_t r, std::int32_t* acc) const
    {
        RunFn(L, from, to, static_cast<int>(r), acc);
    }
};

#else

// Exact integer division, one lane at a time; the sums fit 32 bits in this range.
using FastKernel = GenericKernel<std::int32_t>;

#endif

// ---------------------------------------------------------------------------------------------
// The two passes over a picture, a tile of columns at a time.
//
// A tile runs down the whole picture: its rows are blurred horizontally a block at a time into
// a ring of 2r + 2 + block rows, and the vertical pass follows as soon as the rows it needs are
// there. Tiles are narrow enough for their ring to stay in the second-level cache, so the
// cost per pixel does not grow with the radius, and no picture-sized buffer is needed.
//
// A tile writes a row only after its horizontal pass has read the rows it needs, but its
// horizontal pass also reads up to r columns on either side, which neighbouring tiles write.
// Those margins are copied before any tile starts; tiles then share nothing and run on as many
// threads as there are cores, with the same result.

// Rows per block of the horizontal pass: 8 rows of 4 channels are two chunks of lanes.
constexpr int kRowBlock = 8;
// Lanes per strip of the vertical pass (a multiple of kChunk): the strip's sums, 3 x 4 bytes a
// lane, stay in the first-level cache while it runs down a block of rows.
constexpr int kStripLanes = 512;
// Bytes of ring a tile aims at: inside the second-level cache of current processors (1 MB and
// more); a tile of a 4000-pixel-wide picture at radius 35 is half of it.
constexpr std::int64_t kRingBytes = 768 * 1024;
// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kThreadMinPixels = 1 << 16;

template <typename Acc> struct Tile {
    int X0 = 0, X1 = 0; // the columns it writes
    int Lo = 0, Hi = 0; // the columns its horizontal pass reads, [Lo, Hi)
    // Every row's columns [Lo, X0) and [X1, Hi), which the neighbouring tiles overwrite.
    TkxColor* Left = nullptr;
    TkxColor* Right = nullptr;
    TkxColor* Ring = nullptr;               // row q of the tile in slot q mod ring rows
    TkxColor *In = nullptr, *Out = nullptr; // a block of rows transposed, and its blur
    Acc *RowSums = nullptr, *ColumnSums = nullptr;

    int Width() const { return X1 - X0; }
    int LeftWidth() const { return X0 - Lo; }
    int RightWidth() const { return Hi - X1; }
};

template <typename Kernel> class PictureBlur {
    using Acc = typename Kernel::AccType;

public:
    PictureBlur(const Kernel& kernel, TkxColor* bits, int w, int h, std::int64_t r)
        : FKernel(kernel)
        , FBits(bits)
        , FW(w)
        , FH(h)
        , FR(r)
        , FRingRows(int(std::min<std::int64_t>(h, 2 * r + 2 + kRowBlock)))
    {
        int threads = 1;
        if (std::int64_t(w) * h >= kThreadMinPixels)
            threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        // STAMPORA_BLUR_THREADS caps the threads (to measure, or to leave cores to a batch).
        if (const char* cap = std::getenv("STAMPORA_BLUR_THREADS"); cap != nullptr)
            threads = std::clamp(std::atoi(cap), 1, threads);
        // Tiles as wide as the ring budget allows, and one per thread; but at least 4r wide,
        // so that the margins (copied, and blurred twice) stay below half of a tile.
        const std::int64_t budget = kRingBytes / (std::int64_t(FRingRows) * 4);
        const std::int64_t widest = std::max<std::int64_t>(budget, 64);
        const std::int64_t most =
            std::max<std::int64_t>(1, std::min<std::int64_t>(w / 16, w / (4 * r)));
        const std::int64_t tiles =
            std::min(std::max<std::int64_t>((w + widest - 1) / widest, threads), most);
        FThreads = int(std::min<std::int64_t>(threads, tiles));

        FTiles.resize(std::size_t(tiles));
        for (std::int64_t i = 0; i < tiles; ++i) {
            Tile<Acc>& t = FTiles[std::size_t(i)];
            // Edges on multiples of 4 columns keep the vector lanes whole.
            t.X0 = i == 0 ? 0 : int(w * i / tiles) & ~3;
            t.X1 = i == tiles - 1 ? w : int(w * (i + 1) / tiles) & ~3;
            t.Lo = int(std::max<std::int64_t>(0, t.X0 - r));
            t.Hi = int(std::min<std::int64_t>(w, t.X1 + r + 1));
        }

        // One allocation for every buffer, made here before any thread starts (a failure is
        // std::bad_alloc in the caller); large enough to come in huge pages, so the call does
        // not spend its time on page faults.
        std::size_t bytes = 0;
        auto reserve = [&bytes](std::size_t count, std::size_t size) {
            const std::size_t at = bytes;
            bytes += (count * size + 63) & ~std::size_t(63);
            return at;
        };
        struct Offsets {
            std::size_t Left, Right, Ring, In, Out, RowSums, ColumnSums;
        };
        std::vector<Offsets> offsets;
        const std::size_t rows = std::size_t(h);
        for (const Tile<Acc>& t : FTiles) {
            const std::size_t width0 = std::size_t(t.Width());
            const std::size_t span = std::size_t(t.Hi - t.Lo);
            offsets.push_back({reserve(std::size_t(t.LeftWidth()) * rows, sizeof(TkxColor)),
                               reserve(std::size_t(t.RightWidth()) * rows, sizeof(TkxColor)),
                               reserve(std::size_t(FRingRows) * width0, sizeof(TkxColor)),
                               reserve(kRowBlock * span, sizeof(TkxColor)),
                               reserve(kRowBlock * width0, sizeof(TkxColor)),
                               reserve(3 * 4 * kRowBlock, sizeof(Acc)),
                               reserve(3 * 4 * width0, sizeof(Acc))});
        }
        FMemory = stampora::LargeBuffer(bytes);
        std::uint8_t* base = FMemory.Data();
        for (std::size_t i = 0; i < FTiles.size(); ++i) {
            Tile<Acc>& t = FTiles[i];
            const Offsets& o = offsets[i];
            t.Left = reinterpret_cast<TkxColor*>(base + o.Left);
            t.Right = reinterpret_cast<TkxColor*>(base + o.Right);
            t.Ring = reinterpret_cast<TkxColor*>(base + o.Ring);
            t.In = reinterpret_cast<TkxColor*>(base + o.In);
            t.Out = reinterpret_cast<TkxColor*>(base + o.Out);
            t.RowSums = reinterpret_cast<Acc*>(base + o.RowSums);
            t.ColumnSums = reinterpret_cast<Acc*>(base + o.ColumnSums);
            for (int y = 0; y < h; ++y) {
                const TkxColor* row = bits + std::size_t(y) * std::size_t(w);
                std::copy(row + t.Lo, row + t.X0,
                          t.Left + std::size_t(y) * std::size_t(t.LeftWidth()));
                std::copy(row + t.X1, row + t.Hi,
                          t.Right + std::size_t(y) * std::size_t(t.RightWidth()));
            }
        }
    }

    // Thread i takes the tiles [i * tiles / threads, (i + 1) * tiles / threads).
    void Run()
    {
        const std::size_t tiles = FTiles.size();
        auto part = [this, tiles](int i) {
            for (std::size_t t = tiles * std::size_t(i) / std::size_t(FThreads);
                 t < tiles * std::size_t(i + 1) / std::size_t(FThreads); ++t)
                BlurTile(FTiles[t]);
        };
        stampora::RunParts(FThreads, part);
    }

private:
    // Blurs rows [c0, c1) of the tile horizontally into their ring slots.
    void BlurRows(Tile<Acc>& t, int c0, int c1) const
    {
        const int rows = c1 - c0;
        const TkxColor* left[kRowBlock];
        const TkxColor* middle[kRowBlock];
        const TkxColor* right[kRowBlock];
        TkxColor* dst[kRowBlock];
        for (int j = 0; j < rows; ++j) {
            // Margins from their copies, the rest from the picture (this tile has not written
            // that row yet).
            const std::size_t y = std::size_t(c0 + j);
            left[j] = t.Left + y * std::size_t(t.LeftWidth());
            middle[j] = FBits + y * std::size_t(FW) + t.X0;
            right[j] = t.Right + y * std::size_t(t.RightWidth());
            dst[j] = t.Ring + std::size_t((c0 + j) % FRingRows) * std::size_t(t.Width());
        }
        Transpose(left, rows, t.LeftWidth(), t.In);
        Transpose(middle, rows, t.Width(), t.In + std::size_t(t.LeftWidth()) * std::size_t(rows));
        Transpose(right, rows, t.RightWidth(), t.In + std::size_t(t.X1 - t.Lo) * std::size_t(rows));
        const Lines lines{reinterpret_cast<const std::uint8_t*>(t.In),
                          rows * 4,
                          t.Lo,
                          0,
                          reinterpret_cast<std::uint8_t*>(t.Out),
                          rows * 4,
                          t.X0,
                          FW,
                          rows * 4};
        FKernel.Start(lines, t.X0, FR, t.RowSums);
        FKernel.Run(lines, t.X0, t.X1, FR, t.RowSums);
        TransposeBack(t.Out, rows, t.Width(), dst);
    }

    // The vertical pass over the ring, a strip of lanes at a time; start (true) sets the sums
    // up for centre y, otherwise rows [y, yEnd) are written.
    template <bool start> void Columns(Tile<Acc>& t, int y, int yEnd) const
    {
        const int lanes = 4 * t.Width();
        const Lines lines{reinterpret_cast<const std::uint8_t*>(t.Ring),
                          std::ptrdiff_t(lanes),
                          0,
                          FRingRows,
                          reinterpret_cast<std::uint8_t*>(FBits + t.X0),
                          std::ptrdiff_t(FW) * 4,
                          0,
                          FH,
                          lanes};
        for (int from = 0; from < lanes; from += kStripLanes) {
            const Lines strip = lines.Narrowed(from, std::min(kStripLanes, lanes - from));
            Acc* sums = t.ColumnSums + 3 * from;
            if constexpr (start)
                FKernel.Start(strip, y, FR, sums);
            else
                FKernel.Run(strip, y, yEnd, FR, sums);
        }
    }

    void BlurTile(Tile<Acc>& t) const
    {
        // Rows [0, done) are blurred horizontally. The step after output row y reads row
        // min(y + r + 1, h - 1), so row y can be written once that row is done.
        int done = 0;
        auto blurUpTo = [&](std::int64_t last) {
            while (done <= last) {
                const int end = std::min(FH, done + kRowBlock);
                BlurRows(t, done, end);
                done = end;
            }
        };
        blurUpTo(std::min<std::int64_t>(FH - 1, FR + 1));
        Columns<true>(t, 0, 0);
        for (int y = 0; y < FH;) {
            const int yEnd = done == FH ? FH : int(std::min<std::int64_t>(FH, done - FR - 1));
            if (yEnd <= y) {
                // One more block; the slots it takes held rows before y - r, no longer read.
                blurUpTo(std::min<std::int64_t>(FH - 1, y + FR + 1));
                continue;
            }
            Columns<false>(t, y, yEnd);
            y = yEnd;
        }
    }

    // block[x * rows + j] = row j's pixel x for x < width; full blocks go 4 x 4 pixels at a time.
    static void Transpose(const TkxColor* const* src, int rows, int width, TkxColor* block)
    {
        int x = 0;
#if STAMPORA_BLUR_SSE2
        if (rows == kRowBlock) {
            for (; x + 4 <= width; x += 4) {
                for (int half = 0; half < 2; ++half) {
                    __m128i v[4];
                    for (int j = 0; j < 4; ++j)
                        v[j] = _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(src[4 * half + j] + x));
                    Transpose4x4(v);
                    for (int i = 0; i < 4; ++i)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(
                                             block + std::size_t(x + i) * kRowBlock + 4 * half),
                                         v[i]);
                }
            }
        }
#endif
        for (; x < width; ++x)
            for (int j = 0; j < rows; ++j)
                block[std::size_t(x) * std::size_t(rows) + std::size_t(j)] = src[j][x];
    }

    // The way back: row j's pixel x = block[x * rows + j].
    static void TransposeBack(const TkxColor* block, int rows, int width, TkxColor* const* dst)
    {
        int x = 0;
#if STAMPORA_BLUR_SSE2
        if (rows == kRowBlock) {
            for (; x + 4 <= width; x += 4) {
                for (int half = 0; half < 2; ++half) {
                    __m128i v[4];
                    for (int i = 0; i < 4; ++i)
                        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                            block + std::size_t(x + i) * kRowBlock + 4 * half));
                    Transpose4x4(v);
                    for (int j = 0; j < 4; ++j)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[4 * half + j] + x), v[j]);
                }
            }
        }
#endif
        for (; x < width; ++x)
            for (int j = 0; j < rows; ++j)
                dst[j][x] = block[std::size_t(x) * std::size_t(rows) + std::size_t(j)];
    }

#if STAMPORA_BLUR_SSE2
    static void Transpose4x4(__m128i v[4])
    {
        const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]);
        const __m128i t1 = _mm_unpacklo_epi32(v[2], v[3]);
        const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]);
        const __m128i t3 = _mm_unpackhi_epi32(v[2], v[3]);
        v[0] = _mm_unpacklo_epi64(t0, t1);
        v[1] = _mm_unpackhi_epi64(t0, t1);
        v[2] = _mm_unpacklo_epi64(t2, t3);
        v[3] = _mm_unpackhi_epi64(t2, t3);
    }
#endif

    const Kernel& FKernel;
    TkxColor* FBits;
    int FW, FH;
    std::int64_t FR;
    int FRingRows;
    int FThreads = 1;
    std::vector<Tile<Acc>> FTiles;
    stampora::LargeBuffer FMemory;
};

template <typename Kernel>
void BlurPicture(const Kernel& kernel, TkxColor* bits, int w, int h, std::int64_t r)
{
    PictureBlur<Kernel> blur(kernel, bits, w, h, r);
    blur.Run();
}

} // namespace

void StackBlur(TkxBitmap& bitmap, int radius, bool withAlpha)
{
    if (radius <= 0)
        return;
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w <= 0 || h <= 0)
        return;
    TkxColor* bits = bitmap.Bits();

    std::vector<std::uint8_t> alpha;
    if (!withAlpha)
        alpha = bitmap.CreateMask();

    if (radius <= kFastMaxRadius)
        BlurPicture(FastKernel{}, bits, w, h, radius);
    else if (radius < (1 << 27))
        BlurPicture(GenericKernel<std::int64_t>{}, bits, w, h, radius);
    else
        BlurPicture(GenericKernel<Int128>{}, bits, w, h, radius);

    if (!withAlpha) {
        // Colour blurred over a different alpha: keep each pixel's own alpha and limit its
        // colour to it, so the pixel stays a valid premultiplied value.
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            const std::uint32_t a = alpha[i];
            const TkxColor c = bits[i];
            bits[i] =
                ColorOf(a, std::min(RedOf(c), a), std::min(GreenOf(c), a), std::min(BlueOf(c), a));
        }
    }
}
