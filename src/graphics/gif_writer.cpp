// GIF writing: giflib lays out the file and compresses the rows, the palette is ours.
//
// A GIF holds at most 256 colours, so every picture goes through one of two paths:
//
// - Exact. Logos, watermarks, screenshots and flat artwork usually have few colours. When the
//   opaque pixels use at most 256 (255 when one index is kept for transparency), the palette
//   is exactly those colours, sorted by value, and the picture comes back unchanged.
// - Median cut. Everything else (photos, gradients, anti-aliased edges over a photo) is reduced
//   by our own quantizer. giflib ships one, but it keeps only 5 bits per channel, which shows as
//   steps of 8 levels in skies and skin.
//
// The quantizer, in order:
//  1. A histogram on 6 bits per channel (262,144 cells of 4 x 4 x 4 levels). Each cell keeps
//     its population and the full-precision sums of its red, green and blue, so a cell's mean
//     is the true mean of its pixels, not the cell's centre. When fewer than 4,096 cells are
//     occupied (greyscale, sepia, duotones) the exact colours are counted instead, or a grey
//     picture, which fills only 64 cells, could not use more than 64 entries.
//  2. Median cut over the occupied cells: the box with the largest squared error (population
//     weighted, around its mean) is split next; it is cut across the channel with the largest
//     variance, at the position that leaves the two halves with the least squared error (the
//     "median" by error rather than by count, which keeps small but distinct regions, such as
//     a coloured watermark on a photo, from being merged into a large one). Splitting stops
//     when the palette is full or no box holds more than one cell.
//  3. Palette entry = the population-weighted mean of its box, then three rounds of k-means
//     over the cells (each cell to its nearest entry, each entry to the mean of its cells).
//     Measured on our photo fixtures that lowers the mean error by 2-4 %, for a few
//     milliseconds, since it works on cells, not pixels.
//  4. Every occupied cell (or exact colour) gets its nearest palette entry once, and the pixels
//     are mapped through that table: a 24-megapixel photo costs one look-up per pixel.
//
// Distances are plain RGB Euclidean, no perceptual weighting: it keeps the error easy to
// reason about and test, and at 256 entries the difference is small. There is no dithering:
// it speckles flat areas of graphics that just miss the exact path, and the noise makes the
// LZW data larger. Photos show some banding in smooth skies instead; PNG or JPEG is the
// better choice for them anyway.
//
// Everything is sequential and tie-breaks are fixed, so the same bitmap gives the same bytes.
#include "gif_writer.h"

#include "bitmap.h"
#include "color.h"

#include <QCoreApplication>
#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

namespace stampora::gif {
namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

constexpr int MaxSide = 65535;           // the screen and image descriptors hold 16-bit sizes
constexpr int PaletteSize = 256;         // the global colour map is always 8 bits
constexpr std::uint32_t MinOpaque = 128; // alpha below this becomes the transparent index
constexpr int KMeansRounds = 3;

// ---- Pixels ---------------------------------------------------------------------------------

bool IsTransparent(TkxColor p)
{
    return AlphaOf(p) < MinOpaque;
}

// The straight (unpremultiplied) colour of a pixel that is not transparent, as 0x00RRGGBB.
std::uint32_t StraightRgb(TkxColor p)
{
    // Most pixels are opaque; skip the call for them.
    return (AlphaOf(p) == 255 ? p : UnpremultiplyAlpha(p)) & 0xFFFFFFu;
}

// Calls fn with the straight colour of every pixel that is not transparent, row by row.
template <typename Fn> void ForEachOpaqueRgb(const TkxBitmap& bitmap, Fn fn)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TkxColor* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (!IsTransparent(row[x]))
                fn(StraightRgb(row[x]));
        }
    }
}

// ---- Colour tables --------------------------------------------------------------------------

// An open-addressing table of 24-bit colours, each with a pixel count and a palette index.
// Linear probing with Fibonacci hashing; callers keep the load at or below a half, so a look-up
// is one or two probes.
class ColorHash {
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    // Room for at most limit colours.
    explicit ColorHash(std::size_t limit)
        : FLimit(limit)
    {
        int bits = 4;
        while ((std::size_t(1) << bits) < 2 * limit)
            ++bits;
        FShift = 32 - bits;
        FMask = (std::size_t(1) << bits) - 1;
        FKeys.assign(FMask + 1, Empty);
        FCounts.assign(FMask + 1, 0);
        FIndexes.assign(FMask + 1, 0);
    }

    // The slot of rgb, added if new; None when it is new and the table is full.
    std::size_t Insert(std::uint32_t rgb)
    {
        std::size_t slot = SlotOf(rgb);
        while (FKeys[slot] != rgb) {
            if (FKeys[slot] == Empty) {
                if (FSize == FLimit)
                    return None;
                FKeys[slot] = rgb;
                ++FSize;
                return slot;
            }
            slot = (slot + 1) & FMask;
        }
        return slot;
    }

    // The slot of a colour that was inserted.
    std::size_t Find(std::uint32_t rgb) const
    {
        std::size_t slot = SlotOf(rgb);
        while (FKeys[slot] != rgb)
            slot = (slot + 1) & FMask;
        return slot;
    }

    std::size_t Size() const { return FSize; }
    std::uint64_t& Count(std::size_t slot) { return FCounts[slot]; }
    std::uint8_t& Index(std::size_t slot) { return FIndexes[slot]; }
    std::uint8_t Index(std::size_t slot) const { return FIndexes[slot]; }

    // The colours with their counts, by ascending colour: the order does not depend on how
    // the table happened to fill.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> Sorted() const
    {
        std::vector<std::pair<std::uint32_t, std::uint64_t>> colors;
        colors.reserve(FSize);
        for (std::size_t slot = 0; slot <= FMask; ++slot)
            if (FKeys[slot] != Empty)
                colors.emplace_back(FKeys[slot], FCounts[slot]);
        std::sort(colors.begin(), colors.end());
        return colors;
    }

private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFFu; // never a 24-bit colour

    std::size_t SlotOf(std::uint32_t rgb) const
    {
        // The top bits of the product spread neighbouring colours apart.
        return std::size_t((rgb * 2654435769u) >> FShift);
    }

    std::size_t FLimit;
    std::size_t FSize = 0;
    int FShift = 0;
    std::size_t FMask = 0;
    std::vector<std::uint32_t> FKeys;
    std::vector<std::uint64_t> FCounts;
    std::vector<std::uint8_t> FIndexes;
};

// What the first pass over the pixels tells before a palette is chosen.
struct Survey {
    bool HasTransparent = false;
    ColorHash Colors{PaletteSize}; // fills up on photos, usually within the first rows
    bool Exact = true;             // the opaque pixels use at most PaletteSize colours
};

void SurveyPixels(const TkxBitmap& bitmap, Survey& survey)
{
    std::uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TkxColor* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TkxColor p = row[x];
            if (IsTransparent(p)) {
                survey.HasTransparent = true;
                continue;
            }
            if (!survey.Exact)
                continue;
            const std::uint32_t rgb = StraightRgb(p);
            if (rgb == last) // runs of one colour are the rule in graphics
                continue;
            last = rgb;
            survey.Exact = survey.Colors.Insert(rgb) != ColorHash::None;
        }
        if (!survey.Exact && survey.HasTransparent)
            return; // nothing more to learn
    }
}

// ---- Median cut -----------------------------------------------------------------------------

constexpr int CellBits = 6;
constexpr int CellCount = 1 << (3 * CellBits);
constexpr int CellSize = 1 << (3 * (8 - CellBits)); // colours per cell

// Below this many occupied cells, the median cut works on the exact colours instead. A box
// cannot be cut finer than one cell, and when the colours crowd into few cells (greyscale,
// sepia, duotones: a greyscale picture fills just 64 cells) that would leave most of the
// palette unused. Up to this many cells the exact colours number at most 262,144, a table of a
// few megabytes.
constexpr int FineCellLimit = 4096;

constexpr std::uint32_t CellOf(std::uint32_t rgb)
{
    constexpr std::uint32_t drop = 8 - CellBits;
    constexpr std::uint32_t mask = (1u << CellBits) - 1;
    return (((rgb >> (16 + drop)) & mask) << (2 * CellBits)) |
           (((rgb >> (8 + drop)) & mask) << CellBits) | ((rgb >> drop) & mask);
}

struct Vec3 {
    std::array<double, 3> C{}; // red, green, blue
};

double Distance2(const Vec3& a, const Vec3& b)
{
    const double dr = a.C[0] - b.C[0], dg = a.C[1] - b.C[1], db = a.C[2] - b.C[2];
    return dr * dr + dg * dg + db * db;
}

// Population and channel sums of one histogram cell. 64-bit: a 65535 x 65535 picture has more
// pixels than 32 bits can count.
struct Bin {
    std::uint64_t N = 0;
    std::array<std::uint64_t, 3> Sum{};
};

// What the median cut works on: an occupied histogram cell, or one exact colour.
struct Cell {
    Vec3 Mean;
    double N = 0;
    std::uint32_t Key = 0; // cell number or colour: the last tie-break, so sorts are total
};

// The histogram on 6 bits per channel, as its occupied cells.
std::vector<Cell> CoarseCells(const TkxBitmap& bitmap)
{
    std::vector<Bin> bins(CellCount);
    ForEachOpaqueRgb(bitmap, [&](std::uint32_t rgb) {
        Bin& bin = bins[CellOf(rgb)];
        ++bin.N;
        bin.Sum[0] += (rgb >> 16) & 0xFF;
        bin.Sum[1] += (rgb >> 8) & 0xFF;
        bin.Sum[2] += rgb & 0xFF;
    });
    std::vector<Cell> cells;
    for (std::uint32_t key = 0; key < std::uint32_t(CellCount); ++key) {
        const Bin& bin = bins[key];
        if (bin.N == 0)
            continue;
        Cell cell;
        cell.N = double(bin.N);
        for (std::size_t c = 0; c < 3; ++c)
            cell.Mean.C[c] = double(bin.Sum[c]) / cell.N;
        cell.Key = key;
        cells.push_back(cell);
    }
    return cells;
}

// The exact colours of the opaque pixels, counted into table, as cells.
std::vector<Cell> FineCells(const TkxBitmap& bitmap, ColorHash& table)
{
    std::uint32_t last = 0xFFFFFFFFu;
    std::size_t lastSlot = 0;
    ForEachOpaqueRgb(bitmap, [&](std::uint32_t rgb) {
        if (rgb != last) {
            last = rgb;
            lastSlot = table.Insert(rgb); // sized for every colour the cells can hold
        }
        ++table.Count(lastSlot);
    });
    std::vector<Cell> cells;
    cells.reserve(table.Size());
    for (const auto& [rgb, n] : table.Sorted()) {
        Cell cell;
        cell.N = double(n);
        cell.Mean.C = {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
        cell.Key = rgb;
        cells.push_back(cell);
    }
    return cells;
}

// A box of the median cut: the cells [Begin, End) of the cell list.
struct Box {
    std::size_t Begin = 0;
    std::size_t End = 0;
    double Error = 0; // sum over its cells of N * |mean - box mean|^2
    Vec3 Mean;
    std::array<double, 3> Spread{}; // the same per channel

    bool Splittable() const { return End - Begin > 1 && Error > 0; }
};

Box MakeBox(const std::vector<Cell>& cells, std::size_t begin, std::size_t end)
{
    Box box;
    box.Begin = begin;
    box.End = end;
    double n = 0;
    std::array<double, 3> sum{};
    for (std::size_t i = begin; i < end; ++i) {
        n += cells[i].N;
        for (std::size_t c = 0; c < 3; ++c)
            sum[c] += cells[i].N * cells[i].Mean.C[c];
    }
    for (std::size_t c = 0; c < 3; ++c)
        box.Mean.C[c] = sum[c] / n;
    // Two passes (mean first) rather than sum of squares minus square of sums: no cancellation
    // when a box holds millions of nearly equal pixels.
    for (std::size_t i = begin; i < end; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = cells[i].Mean.C[c] - box.Mean.C[c];
            box.Spread[c] += cells[i].N * d * d;
        }
    box.Error = box.Spread[0] + box.Spread[1] + box.Spread[2];
    return box;
}

// Cuts box in two; the first half stays in box, the second is returned.
Box SplitBox(std::vector<Cell>& cells, Box& box)
{
    const std::size_t axis =
        std::size_t(std::max_element(box.Spread.begin(), box.Spread.end()) - box.Spread.begin());
    const auto first = cells.begin() + std::ptrdiff_t(box.Begin);
    const auto last = cells.begin() + std::ptrdiff_t(box.End);
    std::sort(first, last, [axis](const Cell& a, const Cell& b) {
        if (a.Mean.C[axis] != b.Mean.C[axis])
            return a.Mean.C[axis] < b.Mean.C[axis];
        return a.Key < b.Key;
    });

    // Cutting a set in two lowers its squared error by n1 * n2 / n * |mean1 - mean2|^2, so the
    // best cut maximises |sum1|^2 / n1 + |sum2|^2 / n2 (the rest is constant).
    double total = 0;
    std::array<double, 3> totalSum{};
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        total += cells[i].N;
        for (std::size_t c = 0; c < 3; ++c)
            totalSum[c] += cells[i].N * cells[i].Mean.C[c];
    }
    double n1 = 0;
    std::array<double, 3> sum1{};
    double bestScore = -1;
    std::size_t bestCut = box.Begin + 1;
    for (std::size_t i = box.Begin; i + 1 < box.End; ++i) {
        n1 += cells[i].N;
        for (std::size_t c = 0; c < 3; ++c)
            sum1[c] += cells[i].N * cells[i].Mean.C[c];
        const double n2 = total - n1;
        double s1 = 0, s2 = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d2 = totalSum[c] - sum1[c];
            s1 += sum1[c] * sum1[c];
            s2 += d2 * d2;
        }
        const double score = s1 / n1 + s2 / n2;
        if (score > bestScore) {
            bestScore = score;
            bestCut = i + 1;
        }
    }
    const std::size_t end = box.End;
    box = MakeBox(cells, box.Begin, bestCut);
    return MakeBox(cells, bestCut, end);
}

std::vector<Vec3> MedianCut(std::vector<Cell>& cells, int colors)
{
    std::vector<Box> boxes;
    boxes.reserve(std::size_t(colors));
    boxes.push_back(MakeBox(cells, 0, cells.size()));
    while (boxes.size() < std::size_t(colors)) {
        std::size_t worst = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].Splittable() &&
                (worst == boxes.size() || boxes[i].Error > boxes[worst].Error))
                worst = i;
        if (worst == boxes.size())
            break; // every box is a single cell (or a single colour)
        Box second = SplitBox(cells, boxes[worst]);
        boxes.push_back(second);
    }
    std::vector<Vec3> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes)
        palette.push_back(box.Mean);
    return palette;
}

// Nearest palette entry by RGB distance. The entries are sorted by green and the search walks
// outwards from the query's green, stopping on each side once the green difference alone is
// further than the best match: a few dozen distances instead of 256. Equal distances go to
// the lower palette index, so the answer does not depend on the walk.
class NearestEntry {
public:
    explicit NearestEntry(const std::vector<Vec3>& palette)
        : FPalette(palette)
        , FOrder(palette.size())
    {
        std::iota(FOrder.begin(), FOrder.end(), 0);
        std::sort(FOrder.begin(), FOrder.end(), [&palette](int a, int b) {
            const double ga = palette[std::size_t(a)].C[1], gb = palette[std::size_t(b)].C[1];
            return ga != gb ? ga < gb : a < b;
        });
        FGreen.reserve(FOrder.size());
        for (const int i : FOrder)
            FGreen.push_back(palette[std::size_t(i)].C[1]);
    }

    int Find(const Vec3& color) const
    {
        const double g = color.C[1];
        const auto n = std::ptrdiff_t(FOrder.size());
        std::ptrdiff_t up = std::lower_bound(FGreen.begin(), FGreen.end(), g) - FGreen.begin();
        std::ptrdiff_t down = up - 1;
        double best = std::numeric_limits<double>::infinity();
        int bestIndex = std::numeric_limits<int>::max();
        const auto consider = [&](std::ptrdiff_t k) {
            const int index = FOrder[std::size_t(k)];
            const double d = Distance2(color, FPalette[std::size_t(index)]);
            if (d < best || (d == best && index < bestIndex)) {
                best = d;
                bestIndex = index;
            }
        };
        while (up < n || down >= 0) {
            if (up < n) {
                const double dg = FGreen[std::size_t(up)] - g;
                if (dg * dg > best)
                    up = n;
                else
                    consider(up++);
            }
            if (down >= 0) {
                const double dg = g - FGreen[std::size_t(down)];
                if (dg * dg > best)
                    down = -1;
                else
                    consider(down--);
            }
        }
        return bestIndex;
    }

private:
    const std::vector<Vec3>& FPalette;
    std::vector<int> FOrder;
    std::vector<double> FGreen;
};

// Lloyd's rounds over the cells, starting from the median-cut palette.
void Refine(const std::vector<Cell>& cells, std::vector<Vec3>& palette)
{
    for (int round = 0; round < KMeansRounds; ++round) {
        std::vector<double> n(palette.size(), 0.0);
        std::vector<Vec3> sum(palette.size());
        {
            const NearestEntry nearest(palette);
            for (const Cell& cell : cells) {
                const auto k = std::size_t(nearest.Find(cell.Mean));
                n[k] += cell.N;
                for (std::size_t c = 0; c < 3; ++c)
                    sum[k].C[c] += cell.N * cell.Mean.C[c];
            }
        }
        for (std::size_t k = 0; k < palette.size(); ++k)
            if (n[k] > 0) // an entry nobody chose keeps its place
                for (std::size_t c = 0; c < 3; ++c)
                    palette[k].C[c] = sum[k].C[c] / n[k];
    }
}

// ---- Palette --------------------------------------------------------------------------------

// The colours of the GIF and how a pixel finds its index.
class Palette {
public:
    std::array<GifColorType, PaletteSize> Colors{}; // unused entries stay black
    int Transparent = -1;                           // reserved index, or -1

    // Index of a pixel that is not transparent.
    std::uint8_t IndexOf(std::uint32_t rgb)
    {
        if (rgb == FLastRgb)
            return FLastIndex;
        FLastRgb = rgb;
        FLastIndex = FTable ? FTable->Index(FTable->Find(rgb)) : FCellIndex[CellOf(rgb)];
        return FLastIndex;
    }

    // The picture's own colours, by ascending value. survey must outlive the palette.
    void SetExact(Survey& survey)
    {
        const auto colors = survey.Colors.Sorted();
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const std::uint32_t rgb = colors[i].first;
            Colors[i] = {GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
            survey.Colors.Index(survey.Colors.Find(rgb)) = std::uint8_t(i);
        }
        FTable = &survey.Colors;
        if (survey.HasTransparent)
            Transparent = int(colors.size());
    }

    void SetQuantized(const TkxBitmap& bitmap, bool hasTransparent)
    {
        std::vector<Cell> cells = CoarseCells(bitmap);
        if (cells.size() < std::size_t(FineCellLimit)) {
            const auto most =
                std::min<std::int64_t>(std::int64_t(cells.size()) * CellSize, bitmap.PixelCount());
            FFine = std::make_unique<ColorHash>(std::size_t(most));
            cells = FineCells(bitmap, *FFine);
            FTable = FFine.get();
        }
        std::vector<Vec3> means = MedianCut(cells, hasTransparent ? PaletteSize - 1 : PaletteSize);
        Refine(cells, means);
        // The file holds whole levels; match the colours against what the reader will see.
        for (std::size_t k = 0; k < means.size(); ++k) {
            for (std::size_t c = 0; c < 3; ++c)
                means[k].C[c] = std::clamp(std::round(means[k].C[c]), 0.0, 255.0);
            Colors[k] = {GifByteType(means[k].C[0]), GifByteType(means[k].C[1]),
                         GifByteType(means[k].C[2])};
        }
        const NearestEntry nearest(means);
        if (FTable) {
            for (const Cell& cell : cells)
                FTable->Index(FTable->Find(cell.Key)) = std::uint8_t(nearest.Find(cell.Mean));
        } else {
            FCellIndex.assign(CellCount, 0);
            for (const Cell& cell : cells)
                FCellIndex[cell.Key] = std::uint8_t(nearest.Find(cell.Mean));
        }
        if (hasTransparent)
            Transparent = int(means.size());
    }

private:
    ColorHash* FTable = nullptr;          // colour -> index: exact palette, or fine quantizing
    std::unique_ptr<ColorHash> FFine;     // the exact colours, when the cells were too few
    std::vector<std::uint8_t> FCellIndex; // cell -> index, coarse quantizing
    std::uint32_t FLastRgb = 0xFFFFFFFFu;
    std::uint8_t FLastIndex = 0;
};

// ---- giflib ---------------------------------------------------------------------------------

struct Sink {
    QIODevice* Device = nullptr;
    bool Failed = false; // a short write happened, or the file is being abandoned
};

// giflib's output callback: whatever the device does not take fails the whole file. It must
// not throw: the exception would have to cross giflib's C frames.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) noexcept
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    if (sink->Failed)
        return 0;
    qint64 written = -1;
    try {
        written = sink->Device->write(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        written = -1;
    }
    if (written != length) {
        sink->Failed = true;
        return 0;
    }
    return length;
}

// One giflib encoder on a device. Owns the handle; a file that is not closed with Close() is
// abandoned without writing anything more.
class GifFile {
public:
    explicit GifFile(QIODevice& device)
        : FSink{&device}
    {
    }

    ~GifFile()
    {
        if (FGif) {
            FSink.Failed = true;
            int ignored = 0;
            EGifCloseFile(FGif, &ignored); // frees the handle whatever it returns
        }
    }

    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    bool Open(QString& error)
    {
        int code = E_GIF_SUCCEEDED;
        FGif = EGifOpen(&FSink, WriteToDevice, &code);
        if (!FGif)
            return Fail(code, error);
        EGifSetGifVersion(FGif, true);
        return true;
    }

    GifFileType* Handle() const { return FGif; }

    // Turns a giflib result into a message; true when rc is GIF_OK.
    bool Check(int rc, QString& error) const { return rc == GIF_OK || Fail(FGif->Error, error); }

    // Writes the trailer and frees the handle.
    bool Close(QString& error)
    {
        int code = E_GIF_SUCCEEDED;
        const int rc = EGifCloseFile(FGif, &code);
        FGif = nullptr;
        // giflib ignores a failure to write the trailer; the sink has seen it.
        if (FSink.Failed)
            return Fail(E_GIF_ERR_WRITE_FAILED, error);
        return rc == GIF_OK || Fail(code, error);
    }

private:
    bool Fail(int code, QString& error) const
    {
        // giflib does not check every write; once the device refused one, that is the cause
        // whatever giflib reports afterwards.
        if (FSink.Failed)
            code = E_GIF_ERR_WRITE_FAILED;
        QString reason = QString::fromUtf8(GifErrorString(code));
        if (FSink.Failed) {
            const QString device = FSink.Device->errorString();
            // The device's words for "no error" say nothing, in English or in Qt's own
            // translation of them (looked up through variables: they are Qt's text, not ours).
            const char* const qtContext = "QIODevice";
            const char* const unknown = "Unknown error";
            if (!device.isEmpty() && device != QLatin1String(unknown) &&
                device != QCoreApplication::translate(qtContext, unknown))
                reason += QStringLiteral(": ") + device;
        }
        error = CodecText::tr("GIF encoding failed (%1)").arg(reason);
        return false;
    }

    Sink FSink;
    GifFileType* FGif = nullptr;
};

struct MapDeleter {
    void operator()(ColorMapObject* map) const noexcept { GifFreeMapObject(map); }
};

bool Write(const TkxBitmap& bitmap, Palette& palette, QIODevice& device, QString& error)
{
    // giflib copies the map into the handle, so ours only has to live through the call.
    const std::unique_ptr<ColorMapObject, MapDeleter> map(
        GifMakeMapObject(PaletteSize, palette.Colors.data()));
    if (!map) {
        error = CodecText::tr("not enough memory to encode the GIF");
        return false;
    }
    GifFile file(device);
    if (!file.Open(error))
        return false;
    GifFileType* gif = file.Handle();
    const int background = std::max(palette.Transparent, 0);
    if (!file.Check(
            EGifPutScreenDesc(gif, bitmap.Width(), bitmap.Height(), 8, background, map.get()),
            error))
        return false;
    if (palette.Transparent >= 0) {
        // Graphics control: flags (bit 0: a transparent index is given; disposal unspecified),
        // no delay, the index.
        const std::array<GifByteType, 4> control{0x01, 0, 0, GifByteType(palette.Transparent)};
        if (!file.Check(
                EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(control.size()), control.data()),
                error))
            return false;
    }
    if (!file.Check(EGifPutImageDesc(gif, 0, 0, bitmap.Width(), bitmap.Height(), false, nullptr),
                    error))
        return false;

    std::vector<GifPixelType> line(std::size_t(bitmap.Width()));
    const auto transparent = GifPixelType(std::max(palette.Transparent, 0));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TkxColor* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TkxColor p = row[x];
            line[std::size_t(x)] = IsTransparent(p) ? transparent : palette.IndexOf(StraightRgb(p));
        }
        if (!file.Check(EGifPutLine(gif, line.data(), bitmap.Width()), error))
            return false;
    }
    return file.Close(error);
}

} // namespace

bool Encode(const TkxBitmap& bitmap, QIODevice& device, QString& error)
{
    if (bitmap.Width() > MaxSide || bitmap.Height() > MaxSide) {
        error = CodecText::tr("GIF cannot hold pictures wider or higher than 65535 pixels");
        return false;
    }
    if (!device.isWritable()) {
        error = CodecText::tr("GIF encoding failed (the output is not open for writing)");
        return false;
    }
    try {
        Survey survey;
        SurveyPixels(bitmap, survey);
        const int room = survey.HasTransparent ? PaletteSize - 1 : PaletteSize;
        Palette palette;
        if (survey.Exact && survey.Colors.Size() <= std::size_t(room))
            palette.SetExact(survey);
        else
            palette.SetQuantized(bitmap, survey.HasTransparent);
        return Write(bitmap, palette, device, error);
    } catch (const std::bad_alloc&) {
        error = CodecText::tr("not enough memory to encode the GIF");
        return false;
    }
}

} // namespace stampora::gif
