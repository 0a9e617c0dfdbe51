// TkxCanvas: the drawing surface of a bitmap. Every vector, picture and text drawing into a
// bitmap goes through one: the transformation, the fill and stroke brushes, the stroke
// geometry and the font are its state, kept between calls; each caller sets what it relies on
// and restores the transformation to the identity when it changed it.
//
// Coordinates are world coordinates in pixels (y downwards), mapped to the bitmap's pixels by
// Matrix(). Opacities are in [0, 1] and scale the alpha of what is drawn.
//
// A bitmap's canvas (TkxBitmap::Canvas) lives until the bitmap changes size or is destroyed;
// callers never keep it across SetSize, Assign or a load. Thread affinity: the thread that
// uses the bitmap; one thread at a time.
#pragma once

#include "brush.h"
#include "font.h"
#include "geometry.h"
#include "path.h"
#include "types.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;
class TkxBitmap;

enum TkxStrokeCap { kxCapFlat = 0, kxCapRound = 1 };
enum TkxStrokeJoin { kxJoinMiter = 0, kxJoinRound = 1, kxJoinBevel = 2 };
enum TkxStrokeDash {
    kxDashSolid = 0,
    kxDashDash,
    kxDashDot,
    kxDashDashDot,
    kxDashDashDotDot,
    kxDashCustom,
};

// A set of corners of a rounded rectangle.
using TkxCorners = std::uint8_t;
inline constexpr TkxCorners kxCornerTopLeft = 1;
inline constexpr TkxCorners kxCornerTopRight = 2;
inline constexpr TkxCorners kxCornerBottomLeft = 4;
inline constexpr TkxCorners kxCornerBottomRight = 8;
inline constexpr TkxCorners kxAllCorners = 0x0F;

enum TkxCornerType {
    kxCornerRound = 0,      // a quarter ellipse (two control points at half the radius)
    kxCornerBevel = 1,      // a straight cut
    kxCornerInnerRound = 2, // a curve bent into the rectangle
    kxCornerInnerLine = 3,  // a notch of two lines
};

enum TkxTextAlign { kxTextAlignCenter = 0, kxTextAlignNear = 1, kxTextAlignFar = 2 };

class TkxCanvas {
public:
    explicit TkxCanvas(TkxBitmap& bitmap);
    virtual ~TkxCanvas();
    TkxCanvas(const TkxCanvas&) = delete;
    TkxCanvas& operator=(const TkxCanvas&) = delete;

    TkxBitmap& Bitmap() const { return FBitmap; }
    int Width() const;
    int Height() const;

    const TkxMatrix& Matrix() const { return FMatrix; }
    // Replaces the transformation.
    virtual void SetMatrix(const TkxMatrix& matrix) { FMatrix = matrix; }
    // Prepends matrix to the transformation (it applies first).
    void MultiplyMatrix(const TkxMatrix& matrix) { SetMatrix(matrix * FMatrix); }

    // Drawing state.
    TkxBrush Fill{kxBrushSolid, 0xFFFFFFFF};
    TkxBrush Stroke{kxBrushSolid, 0xFF000000};
    float StrokeThickness = 0;
    TkxStrokeCap StrokeCap = kxCapFlat;
    TkxStrokeJoin StrokeJoin = kxJoinMiter;
    TkxStrokeDash StrokeDash = kxDashSolid;
    QList<float> StrokeDashArray; // in multiples of the stroke thickness
    float StrokeDashOffset = 0;
    TkxFont Font;

    // Fills R, with its corners in Corners shaped by CornerType at radii rx, ry (each clamped
    // to half the rectangle). Radii 0 or no corners fill the plain rectangle.
    virtual void FillRect(const TkxRect& R, float rx, float ry, TkxCorners corners, float opacity,
                          TkxCornerType cornerType) = 0;
    // The path stretched so that its bounds fill R exactly, filled even-odd with Fill.
    virtual void FillPath(const TkxPathData& path, const TkxRect& R, float opacity) = 0;
    // The same path outlined with Stroke (the stroke brush spans the path's own bounds).
    virtual void DrawPath(const TkxPathData& path, const TkxRect& R, float opacity) = 0;
    // Draws the src part (bitmap pixels) of bitmap into dst (world coordinates), source over,
    // its alpha scaled by opacity; nothing for opacity 0. highSpeed chooses nearest-neighbour
    // sampling, otherwise smooth; the choice stays for later drawing of pictures and textures.
    // A smooth draw that shrinks the picture is filtered (Lanczos-3) rather than sampled.
    virtual void DrawBitmap(const TkxBitmap& bitmap, const TkxRect& src, const TkxRect& dst,
                            float opacity, bool highSpeed) = 0;
    // Draws text in R with Fill and Font, aligned horizontally and vertically, not clipped,
    // wrapped at R's width when wordWrap. The second rectangle is not used.
    virtual void FillText(const TkxRect& R, const TkxRect& unused, const QString& text,
                          bool wordWrap, float opacity, TkxTextAlign hAlign,
                          TkxTextAlign vAlign) = 0;
    // Sets R to the bounds of text laid out in R as FillText would lay it out. Without
    // wordWrap the width is not limited (R.Right = R.Left first); an empty text changes only
    // that.
    virtual void MeasureText(TkxRect& R, const TkxRect& unused, const QString& text, bool wordWrap,
                             TkxTextAlign hAlign, TkxTextAlign vAlign) = 0;

private:
    TkxBitmap& FBitmap;
    TkxMatrix FMatrix;
};

// The canvas on QPainter, drawing straight on the bitmap's own memory.
class TkxCanvasQt : public TkxCanvas {
public:
    explicit TkxCanvasQt(TkxBitmap& bitmap);
    ~TkxCanvasQt() override;

    void FillRect(const TkxRect& R, float rx, float ry, TkxCorners corners, float opacity,
                  TkxCornerType cornerType) override;
    void FillPath(const TkxPathData& path, const TkxRect& R, float opacity) override;
    void DrawPath(const TkxPathData& path, const TkxRect& R, float opacity) override;
    void DrawBitmap(const TkxBitmap& bitmap, const TkxRect& src, const TkxRect& dst, float opacity,
                    bool highSpeed) override;
    void FillText(const TkxRect& R, const TkxRect& unused, const QString& text, bool wordWrap,
                  float opacity, TkxTextAlign hAlign, TkxTextAlign vAlign) override;
    void MeasureText(TkxRect& R, const TkxRect& unused, const QString& text, bool wordWrap,
                     TkxTextAlign hAlign, TkxTextAlign vAlign) override;

private:
    // Opens a painter with the Fill brush's paint for R (its opacity, a stretched texture's
    // clip) and hands it to draw; nothing when the brush paints nothing.
    template <typename Draw> void WithFill(const TkxRect& R, float opacity, Draw draw);
    // A smooth draw that shrinks the picture below kxFilteredReductionBelow on either axis goes
    // through the reduction filter first (resample.h); false when the painter can draw it
    // as it is.
    bool DrawReduced(QPainter& painter, const TkxBitmap& bitmap, const TkxRect& src,
                     const TkxRect& dst);

    bool FSmoothPictures = true; // until DrawBitmap asks for speed
};

using TkxCanvasFactory = std::unique_ptr<TkxCanvas> (*)(TkxBitmap& bitmap);
// The canvas class every bitmap's Canvas() is made of; TkxCanvasQt unless set at start-up.
void SetDefaultCanvasClass(TkxCanvasFactory factory);
std::unique_ptr<TkxCanvas> CreateDefaultCanvas(TkxBitmap& bitmap);
