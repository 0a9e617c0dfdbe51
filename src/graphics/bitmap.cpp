#include "bitmap.h"

#include "canvas.h"
#include "color.h"
#include "filter.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Loads and saves share one shape: a fresh codec for the call, and what it answers.
template <typename Call> TkxStatus WithCodec(Call call)
{
    const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
    return call(*codec);
}

} // namespace

TkxBitmap::TkxBitmap(int width, int height)
{
    Reallocate(width, height, stampora::LargeBuffer::Fill::Zeros);
}

TkxBitmap::~TkxBitmap() = default;

TkxBitmap::TkxBitmap(TkxBitmap&& other) noexcept
    : OnChange(std::move(other.OnChange))
    , FWidth(std::exchange(other.FWidth, 0))
    , FHeight(std::exchange(other.FHeight, 0))
    , FBuffer(std::move(other.FBuffer))
    , FBits(std::exchange(other.FBits, nullptr))
    , FImage(std::move(other.FImage))
{
    other.FCanvas.reset(); // it draws on the bitmap it was made for
}

TkxBitmap& TkxBitmap::operator=(TkxBitmap&& other) noexcept
{
    if (this != &other) {
        OnChange = std::move(other.OnChange);
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
        FBuffer = std::move(other.FBuffer);
        FBits = std::exchange(other.FBits, nullptr);
        FImage = std::move(other.FImage);
        FCanvas.reset();
        other.FCanvas.reset();
    }
    return *this;
}

std::unique_ptr<TkxBitmap> TkxBitmap::CreateFromStream(QIODevice& stream, TkxStatus* status)
{
    auto bitmap = std::make_unique<TkxBitmap>();
    TkxStatus loaded = bitmap->LoadFromStream(stream);
    const bool ok = loaded.Ok();
    if (status)
        *status = std::move(loaded);
    if (!ok)
        return nullptr;
    return bitmap;
}

void TkxBitmap::Reallocate(int width, int height, stampora::LargeBuffer::Fill fill)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (count > std::size_t(PTRDIFF_MAX) / sizeof(TkxColor))
        throw std::bad_alloc();
    // The new buffer (zero-filled: transparent, unless the caller overwrites it) is allocated
    // before the old one goes, so a failure leaves the bitmap as it was.
    stampora::LargeBuffer buffer(count * sizeof(TkxColor), fill);
    FCanvas.reset();
    FImage = QImage();
    FBuffer = std::move(buffer);
    FBits = reinterpret_cast<TkxColor*>(FBuffer.Data());
    FWidth = width;
    FHeight = height;
    FImage = QImage(FBuffer.Data(), width, height, qsizetype(width) * 4,
                    QImage::Format_ARGB32_Premultiplied);
    // Font sizes are given in pixels and drawn as points at 96 dots per inch, whatever the
    // screen: the same text must come out the same size in the batch and in the window.
    constexpr int kDotsPerMeterAt96Dpi = 3780;
    FImage.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    FImage.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
}

void TkxBitmap::Changed()
{
    if (OnChange)
        OnChange(this);
}

TkxColor* TkxBitmap::ScanLine(int y)
{
    if (y < 0 || y >= FHeight)
        return nullptr;
    return FBits + std::size_t(y) * std::size_t(FWidth);
}

const TkxColor* TkxBitmap::ScanLine(int y) const
{
    return const_cast<TkxBitmap*>(this)->ScanLine(y);
}

void TkxBitmap::SetSize(int width, int height)
{
    if (width == FWidth && height == FHeight)
        return;
    Reallocate(width, height, stampora::LargeBuffer::Fill::Zeros);
}

void TkxBitmap::SetSizeToOverwrite(int width, int height)
{
    if (width == FWidth && height == FHeight)
        return;
    Reallocate(width, height, stampora::LargeBuffer::Fill::Uninitialized);
}

void TkxBitmap::Clear(TkxColor color)
{
    std::fill_n(FBits, PixelCount(), PremultiplyAlpha(color));
}

void TkxBitmap::Assign(const TkxBitmap& source)
{
    if (&source == this)
        return;
    SetSize(source.FWidth, source.FHeight);
    std::memcpy(FBits, source.FBits, std::size_t(PixelCount()) * sizeof(TkxColor));
    Changed();
}

void TkxBitmap::Swap(TkxBitmap& other) noexcept
{
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FBuffer, other.FBuffer);
    std::swap(FBits, other.FBits);
    std::swap(FImage, other.FImage);
    FCanvas.reset();
    other.FCanvas.reset();
}

TkxCanvas& TkxBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = CreateDefaultCanvas(*this);
    return *FCanvas;
}

bool TkxBitmap::IsOpaque() const
{
    const TkxColor* p = FBits;
    const std::size_t n = std::size_t(PixelCount());
    // AND all pixels in blocks so the loop vectorises, and stop early at a transparent block.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t i = 0; i < n; i += kBlock) {
        TkxColor all = 0xFFFFFFFFu;
        const std::size_t end = std::min(n, i + kBlock);
        for (std::size_t j = i; j < end; ++j)
            all &= p[j];
        if ((all >> 24) != 0xFF)
            return false;
    }
    return true;
}

TkxStatus TkxBitmap::LoadFromFile(const QString& fileName, float rotate)
{
    return LoadFromFile(fileName, TkxLoadOptions{rotate, false, 1});
}

TkxStatus TkxBitmap::LoadFromFile(const QString& fileName, const TkxLoadOptions& options,
                                  TkxLoaded* loaded)
{
    // A file that is not there fails in the codec like any other, with the system's reason
    // (a dangling link and a loop of links are not "missing" files).
    TkxStatus status =
        WithCodec([&](TkxFilter& c) { return c.LoadFromFile(fileName, *this, options, loaded); });
    if (status)
        Changed();
    return status;
}

TkxStatus TkxBitmap::LoadThumbnailFromFile(const QString& fileName, bool useEmbedded,
                                           float fitWidth, float fitHeight)
{
    TkxStatus status = WithCodec([&](TkxFilter& c) {
        return c.LoadThumbnailFromFile(fileName, useEmbedded, fitWidth, fitHeight, *this);
    });
    if (status)
        Changed();
    return status;
}

TkxStatus TkxBitmap::SaveToFile(const QString& fileName, const QString& params) const
{
    return WithCodec([&](TkxFilter& c) { return c.SaveToFile(fileName, *this, params); });
}

TkxStatus TkxBitmap::LoadFromStream(QIODevice& stream)
{
    TkxStatus status = WithCodec([&](TkxFilter& c) { return c.LoadFromStream(stream, *this); });
    if (status)
        Changed();
    return status;
}

TkxStatus TkxBitmap::SaveToStream(QIODevice& stream) const
{
    // An opaque picture is kept small as a JPEG of the best quality; anything with
    // transparency needs PNG to keep it.
    return WithCodec([&](TkxFilter& c) {
        return IsOpaque() ? c.SaveToStream(stream, *this, QStringLiteral("jpeg"),
                                           QStringLiteral("quality=100"))
                          : c.SaveToStream(stream, *this, QStringLiteral("png"), QString());
    });
}

void TkxBitmap::FlipVertical()
{
    const std::size_t rowBytes = std::size_t(FWidth) * sizeof(TkxColor);
    std::vector<TkxColor> row(static_cast<std::size_t>(FWidth));
    for (int top = 0, bottom = FHeight - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), ScanLine(top), rowBytes);
        std::memcpy(ScanLine(top), ScanLine(bottom), rowBytes);
        std::memcpy(ScanLine(bottom), row.data(), rowBytes);
    }
    Changed();
}

void TkxBitmap::FlipHorizontal()
{
    for (int y = 0; y < FHeight; ++y) {
        TkxColor* row = ScanLine(y);
        std::reverse(row, row + FWidth);
    }
    Changed();
}

void TkxBitmap::LayOnWhite()
{
    // Most pictures are opaque already (every JPEG): reading them is cheaper than rewriting them.
    if (IsOpaque())
        return;
    TkxColor* p = FBits;
    for (std::int64_t i = 0, n = PixelCount(); i < n; ++i) {
        // Premultiplied: the colour plus white times what the alpha leaves uncovered.
        const TkxColor white = 255 - (p[i] >> 24);
        p[i] = 0xFF000000u | (p[i] + white * 0x010101u);
    }
    Changed();
}

void TkxBitmap::InvertAlpha()
{
    TkxColor* p = FBits;
    for (std::int64_t i = 0, n = PixelCount(); i < n; ++i) {
        const TkxColor c = UnpremultiplyAlpha(p[i]);
        p[i] = PremultiplyAlpha((c & 0x00FFFFFFu) | ((255 - AlphaOf(c)) << 24));
    }
    Changed();
}

void TkxBitmap::FillColor(TkxColor color)
{
    // One result per alpha value: the pixels of a picture share at most 256 of them.
    TkxColor byAlpha[256];
    for (int a = 0; a < 256; ++a)
        byAlpha[a] = PremultiplyAlpha(MakeColor(color, static_cast<float>(a / 255.0)));
    byAlpha[0] = 0;
    TkxColor* p = FBits;
    for (std::int64_t i = 0, n = PixelCount(); i < n; ++i)
        p[i] = byAlpha[AlphaOf(p[i])];
    Changed();
}

std::vector<std::uint8_t> TkxBitmap::CreateMask() const
{
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(PixelCount()));
    const TkxColor* p = FBits;
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<std::uint8_t>(AlphaOf(p[i]));
    return mask;
}

void TkxBitmap::ApplyMask(std::span<const std::uint8_t> mask, int dx, int dy)
{
    if (mask.size() < std::size_t(PixelCount()))
        throw std::invalid_argument("ApplyMask: the mask is smaller than the bitmap");
    float opacity[256];
    for (int m = 0; m < 256; ++m)
        opacity[m] = static_cast<float>((255 - m) / 255.0);
    // Only pixels whose mask position (x - dx, y - dy) lies inside the bitmap are touched.
    const int x0 = std::max(0, dx), x1 = std::min(FWidth, FWidth + dx);
    const int y0 = std::max(0, dy), y1 = std::min(FHeight, FHeight + dy);
    for (int y = y0; y < y1; ++y) {
        TkxColor* row = ScanLine(y);
        const std::uint8_t* m = mask.data() + std::size_t(y - dy) * std::size_t(FWidth);
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t v = m[x - dx];
            if (v == 255)
                row[x] = 0; // opacity 0: alpha 0, which premultiplies to 0
            else if (v != 0 && row[x] != 0)
                row[x] = PremultiplyAlpha(MakeColor(UnpremultiplyAlpha(row[x]), opacity[v]));
        }
    }
    Changed();
}
