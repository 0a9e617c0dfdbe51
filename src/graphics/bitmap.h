// TkxBitmap: the one raster type of Stampora.
//
// A bitmap owns a tight buffer of Width x Height premultiplied ARGB pixels, top row first, no
// row padding (stride = Width * 4). That is exactly QImage::Format_ARGB32_Premultiplied, so
// drawing and encoding wrap the buffer without copying it (Image()).
//
// Thread affinity: none. A bitmap may be used by any thread, but by one thread at a time.
#pragma once

#include "large_buffer.h"
#include "status.h"
#include "types.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QIODevice;
class TkxCanvas;
struct TkxLoadOptions;
struct TkxLoaded;

class TkxBitmap {
public:
    // Sizes below 1 become 1; the buffer starts fully transparent. Throws std::bad_alloc when
    // the buffer cannot be allocated.
    explicit TkxBitmap(int width = 1, int height = 1);
    ~TkxBitmap();
    TkxBitmap(const TkxBitmap&) = delete;
    TkxBitmap& operator=(const TkxBitmap&) = delete;
    // Moving hands the buffer over; the moved-from bitmap has no buffer (0 x 0) and may only
    // be destroyed or assigned to.
    TkxBitmap(TkxBitmap&& other) noexcept;
    TkxBitmap& operator=(TkxBitmap&& other) noexcept;

    // Decodes a complete picture file held in a stream; nullptr when it cannot be decoded.
    // *status (when given) receives what LoadFromStream answered: the reason of a failure, or
    // the warning of a picture that decoded only partly.
    static std::unique_ptr<TkxBitmap> CreateFromStream(QIODevice& stream,
                                                       TkxStatus* status = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::int64_t PixelCount() const { return std::int64_t(FWidth) * FHeight; }
    TkxColor* Bits() { return FBits; }
    const TkxColor* Bits() const { return FBits; }
    // Address of row y, or nullptr outside 0 <= y < Height.
    TkxColor* ScanLine(int y);
    const TkxColor* ScanLine(int y) const;

    // Same size: nothing happens and the pixels stay. Otherwise a new, transparent buffer
    // replaces the old one (the Image() wrapper is rebuilt). Throws std::bad_alloc.
    void SetSize(int width, int height);
    // The same for a decoder that writes every pixel before anything reads one: the new buffer's
    // pixels are undefined (not cleared first, which a reused buffer would cost a pass for).
    void SetSizeToOverwrite(int width, int height);
    // Fills every pixel with the premultiplied form of color.
    void Clear(TkxColor color);
    // Takes the size and pixels of source; raises OnChange.
    void Assign(const TkxBitmap& source);
    // Exchanges buffers and sizes with other (no pixel is copied); raises neither OnChange.
    void Swap(TkxBitmap& other) noexcept;
    // True when every pixel has alpha 255.
    bool IsOpaque() const;

    // The drawing surface of this bitmap (canvas.h), made on first use with the identity
    // transformation. It goes with any change of size (and Swap, and a move): never keep it
    // across SetSize, Assign or a load.
    TkxCanvas& Canvas();

    // The pixels as a QImage that shares this bitmap's memory. Valid until the next change of
    // size; painting on it paints on the bitmap.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

    // Files and streams go through a fresh codec of the default filter class (filter.h).
    // Each answers Failed with the reason on failure, leaving the bitmap and OnChange
    // untouched; success raises OnChange and answers Done, with a warning when there is
    // something to say (a picture that decoded only partly, from a file cut short).
    //
    // A file that cannot be opened, is not a regular file or holds no picture data fails with
    // its reason ("cannot open the file (No such file or directory)", "not a regular file (a
    // FIFO)"). rotate is in degrees, clockwise on screen; quarter turns copy pixels exactly,
    // other angles resample.
    TkxStatus LoadFromFile(const QString& fileName, float rotate = 0);
    // The same with every load option (a flip, a reduced decode, a colour space); *loaded
    // (when given) receives the scale of the result and its colour profile (filter.h).
    TkxStatus LoadFromFile(const QString& fileName, const TkxLoadOptions& options,
                           TkxLoaded* loaded = nullptr);
    // A reduced copy that fits fitWidth x fitHeight, never larger than the picture; with
    // useEmbedded the file's own thumbnail is preferred.
    TkxStatus LoadThumbnailFromFile(const QString& fileName, bool useEmbedded, float fitWidth,
                                    float fitHeight);
    // Format by extension (.jpg .jpeg .png .bmp .tif .tiff .gif); params such as "Quality=85".
    TkxStatus SaveToFile(const QString& fileName, const QString& params = {}) const;
    // Decodes the bytes from the stream's position to its end.
    TkxStatus LoadFromStream(QIODevice& stream);
    // Writes a complete picture file: PNG when any pixel is not opaque, otherwise JPEG at
    // quality 100.
    TkxStatus SaveToStream(QIODevice& stream) const;

    // Whole-bitmap pixel operations; each raises OnChange at the end.
    void FlipVertical();
    // Mirrors every row left to right.
    void FlipHorizontal();
    // Lays the picture on opaque white, in place: what a transparent area looks like on a page,
    // for the formats that have no transparency.
    void LayOnWhite();
    void InvertAlpha();
    // Every pixel that is not transparent takes color, its alpha scaled by the pixel's alpha.
    void FillColor(TkxColor color);
    // Width * Height alpha bytes, row by row.
    std::vector<std::uint8_t> CreateMask() const;
    // Multiplies the alpha of pixel (x, y) by (255 - m) / 255, where m is the mask byte at
    // (x - dx, y - dy) of a Width x Height mask; pixels whose mask position lies outside are
    // kept. Throws std::invalid_argument when the mask is smaller than Width * Height.
    void ApplyMask(std::span<const std::uint8_t> mask, int dx, int dy);

    // Raised (sender = this) after loading, assigning and the whole-bitmap operations; not by
    // SetSize or Clear.
    std::function<void(TkxBitmap*)> OnChange;

private:
    void Reallocate(int width, int height, stampora::LargeBuffer::Fill fill);
    void Changed();

    int FWidth = 0;
    int FHeight = 0;
    stampora::LargeBuffer FBuffer;
    TkxColor* FBits = nullptr; // FBuffer's data
    QImage FImage;
    std::unique_ptr<TkxCanvas> FCanvas;
};
