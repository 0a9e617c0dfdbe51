// Bitmap effects of a watermark or a picture layer: drop shadow, blur, outer and inner glow,
// bevel and reflection, built on the stack blur (stack_blur.h).
//
// An effect works on a bitmap that holds the object alone on a transparent margin (premultiplied
// ARGB, bitmap.h). GetOffset says how large that margin must be and GetRect where the
// effect's result lands relative to the object's rectangle. ProcessEffect rewrites the bitmap in
// place: for shadow, glow, inner glow and reflection the result is drawn together with the
// object (ReplacesSource() false); for blur and bevel it takes the object's place.
//
// Thread affinity: none. Effects are plain settings objects; ProcessEffect reads only its own
// settings and may run on a worker thread, one effect and one bitmap per thread at a time.
#pragma once

#include "bitmap.h"
#include "stack_blur.h"
#include "types.h"

#include <cstdint>
#include <memory>

class TkxCanvas;

class TkxEffect {
public:
    TkxEffect() = default;
    virtual ~TkxEffect();

    // A copy with the same settings (the render job works on copies).
    virtual std::unique_ptr<TkxEffect> Clone() const = 0;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }

    // True when the result takes the object's place instead of being drawn with it.
    virtual bool ReplacesSource() const { return false; }
    // Where the result lands for an object occupying R.
    virtual TkxRect GetRect(const TkxRect& R) const { return R; }
    // The transparent margin the bitmap needs on the left and on the top (and as much on the
    // right and at the bottom).
    virtual TkxPoint GetOffset() const { return {}; }
    // Rewrites bitmap in place. scale multiplies distances given in pixels of the finished
    // picture (the shadow's displacement); the canvas is not used by the pixel work.
    virtual void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale);

protected:
    TkxEffect(const TkxEffect&) = default;
    TkxEffect& operator=(const TkxEffect&) = default;

private:
    bool FEnabled = true;
};

// The object's silhouette in ShadowColor, blurred and moved by Distance towards Direction, with
// the part that the object covers cut away.
class TkxShadowEffect : public TkxEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;

    // Pixels; any value.
    float Distance() const { return FDistance; }
    void SetDistance(float value) { FDistance = value; }
    // Degrees clockwise from +x (y grows downwards); any value.
    float Direction() const { return FDirection; }
    void SetDirection(float value) { FDirection = value; }
    // 0 ... 3: blur radius trunc(10 * Softness + 5), margin trunc(20 * Softness).
    float Softness() const { return FSoftness; }
    void SetSoftness(float value);
    // The blur given by how far it reaches, in pixels, instead of by Softness: blur radius and
    // margin both trunc(Reach). Negative (the default): Softness decides. See TkxGlowEffect.
    float Reach() const { return FReach; }
    void SetReach(float pixels);
    // 0 ... 1.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value);
    TkxColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TkxColor value) { FShadowColor = value; }

    TkxRect GetRect(const TkxRect& R) const override;
    TkxPoint GetOffset() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;

private:
    float FDistance = 3;
    float FDirection = 45;
    float FSoftness = 0.3f;
    float FReach = -1;
    float FOpacity = 0.6f;
    TkxColor FShadowColor = 0xFF000000;
};

// The object blurred in place.
class TkxBlurEffect : public TkxEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;

    // 0 ... 9: blur radius trunc(15 * Softness), margin trunc(20 * Softness).
    float Softness() const { return FSoftness; }
    void SetSoftness(float value);

    bool ReplacesSource() const override { return true; }
    TkxRect GetRect(const TkxRect& R) const override;
    TkxPoint GetOffset() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;

private:
    float FSoftness = 0.3f;
};

// A blurred halo of GlowColor around the object, with the object's own area cut away.
class TkxGlowEffect : public TkxEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;

    // 0 ... 9: blur radius trunc(10 * Softness + 5), margin trunc(20 * Softness).
    float Softness() const { return FSoftness; }
    void SetSoftness(float value);
    // The blur given by how far it reaches, in pixels, instead of by Softness: blur radius and
    // margin both trunc(Reach), so that the whole effect grows in proportion to it (a softness
    // always blurs at least 5 pixels and its margin grows twice as fast as its radius). 0 and
    // above; NaN counts as 0. Negative (the default): Softness decides.
    float Reach() const { return FReach; }
    void SetReach(float pixels);
    // 0 ... 1.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value);
    TkxColor GlowColor() const { return FGlowColor; }
    void SetGlowColor(TkxColor value) { FGlowColor = value; }

    TkxRect GetRect(const TkxRect& R) const override;
    TkxPoint GetOffset() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;

private:
    float FSoftness = 0.4f;
    float FReach = -1;
    float FOpacity = 0.9f;
    TkxColor FGlowColor = 0xFFFFD700;
};

// The glow of the object's outside (its alpha inverted) kept where the object is transparent:
// a halo that falls inwards from the object's edges.
class TkxInnerGlowEffect : public TkxGlowEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;
};

// Raised edges: the lightness of each pixel changes with the slope of the blurred alpha
// (blur radius Size) against a light from Direction. With the slope's normal
// N = (da/dy, 1, da/dx) and the light (cos Direction, 0, sin Direction), Direction 0 lights the
// top edges and darkens the bottom ones, 90 lights the left edges, 180 the bottom ones.
// Pixels where the blurred alpha is flat (no slope) keep their value, and so do the last column
// and the last row.
// A partly transparent pixel is lightened on its own colour: it is unpremultiplied, its
// lightness changed, its alpha kept and premultiplied again, so it stays a valid premultiplied
// value (no colour channel above its alpha) and changes like an opaque pixel of its colour.
class TkxBevelEffect : public TkxEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;

    // Degrees; any value.
    float Direction() const { return FDirection; }
    void SetDirection(float value) { FDirection = value; }
    // Pixels; any value. 0 does nothing; the lightness change is up to 0.4 * Size.
    std::int32_t Size() const { return FSize; }
    void SetSize(std::int32_t value) { FSize = value; }

    bool ReplacesSource() const override { return true; }
    TkxRect GetRect(const TkxRect& R) const override;
    TkxPoint GetOffset() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;

private:
    float FDirection = 45;
    std::int32_t FSize = 10;
};

// The object mirrored below itself, fading out over Length of its height.
// Row y of the mirrored picture (a = round((height - 1) * Length)) keeps
// trunc((a - y) / a * Opacity * alpha) of its alpha for y < a and is cleared from a on. Opacity
// above 1 would ask for alphas above 255: they stop at 255 (and a negative Opacity gives 0).
class TkxReflectionEffect : public TkxEffect {
public:
    std::unique_ptr<TkxEffect> Clone() const override;

    // Pixels between the object's bottom and the reflection's top; any value.
    std::int32_t Offset() const { return FOffset; }
    void SetOffset(std::int32_t value) { FOffset = value; }
    // Any value; see above.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value) { FOpacity = value; }
    // 0.1 ... 1, the part of the height that fades.
    float Length() const { return FLength; }
    void SetLength(float value);

    TkxRect GetRect(const TkxRect& R) const override;
    TkxPoint GetOffset() const override;
    void ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale) override;

private:
    std::int32_t FOffset = 0;
    float FOpacity = 0.5f;
    float FLength = 0.5f;
};
