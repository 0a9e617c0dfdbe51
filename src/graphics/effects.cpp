#include "effects.h"

#include "color.h"
#include "geometry.h"
#include "stack_blur.h"

#include <algorithm>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Effects

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// NaN goes to the lower bound: a damaged look file must not store NaN.
float ClampSetting(float value, float lo, float hi)
{
    return value >= lo ? std::min(value, hi) : lo;
}

// trunc(factor * softness + add). A float times a small integer is exact in double, so the
// truncation sees the true product: 0.35 * 20 gives 6 here, where a float product rounds to 7.
int SoftnessPixels(float softness, double factor, double add = 0)
{
    return static_cast<int>(std::trunc(factor * static_cast<double>(softness) + add));
}

// The reach of a blur given in pixels, when it is given (0 and above), or that of a softness.
float ReachSetting(float pixels)
{
    return pixels < 0 ? -1 : ClampSetting(pixels, 0, float(1 << 24));
}

int BlurRadius(float reach, float softness)
{
    return reach >= 0 ? static_cast<int>(reach) : SoftnessPixels(softness, 10, 5);
}

int BlurMargin(float reach, float softness)
{
    return reach >= 0 ? static_cast<int>(reach) : SoftnessPixels(softness, 20);
}

// A displacement in whole pixels, rounded half to even. Anything beyond limit acts like limit
// for the masks it is used with; NaN (a damaged setting) counts as no displacement.
int PixelOffset(double value, int limit)
{
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(std::nearbyint(value), -double(limit), double(limit)));
}

// Shadow and glow share one mechanism: the object's silhouette filled with a colour, blurred,
// and cut where the object itself lies (moved by (dx, dy)).
void SilhouetteEffect(TkxBitmap& bitmap, TkxColor color, float opacity, int radius, int dx, int dy)
{
    const std::vector<std::uint8_t> mask = bitmap.CreateMask();
    bitmap.FillColor(MakeColor(color, opacity));
    StackBlur(bitmap, radius);
    bitmap.ApplyMask(mask, dx, dy);
}

TkxRect Inflated(TkxRect R, float by)
{
    InflateRect(R, by, by);
    return R;
}

} // namespace

TkxEffect::~TkxEffect() = default;

void TkxEffect::ProcessEffect(TkxCanvas*, TkxBitmap&, float) {}

// --- shadow

std::unique_ptr<TkxEffect> TkxShadowEffect::Clone() const
{
    return std::make_unique<TkxShadowEffect>(*this);
}

void TkxShadowEffect::SetSoftness(float value)
{
    FSoftness = ClampSetting(value, 0, 3);
}

void TkxShadowEffect::SetReach(float pixels)
{
    FReach = ReachSetting(pixels);
}

void TkxShadowEffect::SetOpacity(float value)
{
    FOpacity = ClampSetting(value, 0, 1);
}

TkxPoint TkxShadowEffect::GetOffset() const
{
    const auto t = static_cast<float>(BlurMargin(FReach, FSoftness));
    return {t, t};
}

TkxRect TkxShadowEffect::GetRect(const TkxRect& R) const
{
    TkxRect result = Inflated(R, GetOffset().X);
    const double angle = double(FDirection) * kDegToRad;
    // In double, so that 90 degrees moves straight down: cos comes out near 1e-17, which
    // vanishes when added to a coordinate.
    OffsetRect(result, static_cast<float>(std::cos(angle) * FDistance),
               static_cast<float>(std::sin(angle) * FDistance));
    return result;
}

void TkxShadowEffect::ProcessEffect(TkxCanvas*, TkxBitmap& bitmap, float scale)
{
    const double angle = double(FDirection) * kDegToRad;
    const double distance = double(FDistance) * double(scale);
    const int dx = PixelOffset(std::cos(angle) * distance, bitmap.Width());
    const int dy = PixelOffset(std::sin(angle) * distance, bitmap.Height());
    // The shadow is drawn displaced by (dx, dy); the object covers it at (x + dx, y + dy).
    SilhouetteEffect(bitmap, FShadowColor, FOpacity, BlurRadius(FReach, FSoftness), -dx, -dy);
}

// --- blur

std::unique_ptr<TkxEffect> TkxBlurEffect::Clone() const
{
    return std::make_unique<TkxBlurEffect>(*this);
}

void TkxBlurEffect::SetSoftness(float value)
{
    FSoftness = ClampSetting(value, 0, 9);
}

TkxPoint TkxBlurEffect::GetOffset() const
{
    const auto t = static_cast<float>(SoftnessPixels(FSoftness, 20));
    return {t, t};
}

TkxRect TkxBlurEffect::GetRect(const TkxRect& R) const
{
    return Inflated(R, GetOffset().X);
}

void TkxBlurEffect::ProcessEffect(TkxCanvas*, TkxBitmap& bitmap, float)
{
    if (FSoftness > 0)
        StackBlur(bitmap, SoftnessPixels(FSoftness, 15));
}

// --- glow

std::unique_ptr<TkxEffect> TkxGlowEffect::Clone() const
{
    return std::make_unique<TkxGlowEffect>(*this);
}

void TkxGlowEffect::SetSoftness(float value)
{
    FSoftness = ClampSetting(value, 0, 9);
}

void TkxGlowEffect::SetReach(float pixels)
{
    FReach = ReachSetting(pixels);
}

void TkxGlowEffect::SetOpacity(float value)
{
    FOpacity = ClampSetting(value, 0, 1);
}

TkxPoint TkxGlowEffect::GetOffset() const
{
    const auto t = static_cast<float>(BlurMargin(FReach, FSoftness));
    return {t, t};
}

TkxRect TkxGlowEffect::GetRect(const TkxRect& R) const
{
    return Inflated(R, GetOffset().X);
}

void TkxGlowEffect::ProcessEffect(TkxCanvas*, TkxBitmap& bitmap, float)
{
    SilhouetteEffect(bitmap, FGlowColor, FOpacity, BlurRadius(FReach, FSoftness), 0, 0);
}

std::unique_ptr<TkxEffect> TkxInnerGlowEffect::Clone() const
{
    return std::make_unique<TkxInnerGlowEffect>(*this);
}

void TkxInnerGlowEffect::ProcessEffect(TkxCanvas* canvas, TkxBitmap& bitmap, float scale)
{
    bitmap.InvertAlpha();
    TkxGlowEffect::ProcessEffect(canvas, bitmap, scale);
}

// --- bevel

std::unique_ptr<TkxEffect> TkxBevelEffect::Clone() const
{
    return std::make_unique<TkxBevelEffect>(*this);
}

TkxPoint TkxBevelEffect::GetOffset() const
{
    return {5, 5};
}

TkxRect TkxBevelEffect::GetRect(const TkxRect& R) const
{
    return Inflated(R, 5);
}

void TkxBevelEffect::ProcessEffect(TkxCanvas*, TkxBitmap& bitmap, float)
{
    if (FSize == 0)
        return;
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    TkxBitmap blurred(w, h);
    blurred.Assign(bitmap);
    StackBlur(blurred, FSize);

    const double angle = double(FDirection) * kDegToRad;
    const double lx = std::cos(angle);
    const double lz = std::sin(angle);
    const double lightLength = std::sqrt(lx * lx + lz * lz);
    const double strength = double(FSize) * 0.4;
    // Each pixel reads only the blurred copy, so the order of the loops does not change the
    // result; it runs bottom-up and right to left all the same.
    for (int y = h - 2; y >= 0; --y) {
        TkxColor* row = bitmap.ScanLine(y);
        const TkxColor* blurRow = blurred.ScanLine(y);
        const TkxColor* blurBelow = blurred.ScanLine(y + 1);
        for (int x = w - 2; x >= 0; --x) {
            const std::uint32_t g = AlphaOf(row[x]);
            if (g == 0)
                continue;
            const double a1 = AlphaOf(blurBelow[x]) / 255.0;
            const double a3 = AlphaOf(blurRow[x + 1]) / 255.0;
            const double a4 = AlphaOf(blurBelow[x + 1]) / 255.0;
            const double nx = a4 - a3;
            const double nz = a4 - a1;
            const double lengths = lightLength * std::sqrt(nx * nx + 1 + nz * nz);
            const double weight = lengths <= 1E-40 ? 1 : (lx * nx + lz * nz) / lengths;
            const auto dL = static_cast<float>(weight * strength);
            // Flat areas (no slope, dL exactly 0) keep their pixels: for an opaque one that is
            // what ChangeHSL gives anyway, as the HSL round trip returns every opaque colour
            // unchanged (the tests check all of them); a partly transparent one is spared the
            // loss of unpremultiplying and premultiplying again.
            if (dL == 0)
                continue;
            if (g == 255) {
                row[x] = ChangeHSL(row[x], 0, 0, dL);
            } else {
                const TkxColor changed = ChangeHSL(UnpremultiplyAlpha(row[x]), 0, 0, dL);
                row[x] = PremultiplyAlpha((changed & 0x00FFFFFFu) | (g << 24));
            }
        }
    }
}

// --- reflection

std::unique_ptr<TkxEffect> TkxReflectionEffect::Clone() const
{
    return std::make_unique<TkxReflectionEffect>(*this);
}

void TkxReflectionEffect::SetLength(float value)
{
    FLength = ClampSetting(value, 0.1f, 1);
}

TkxPoint TkxReflectionEffect::GetOffset() const
{
    return {2, 2};
}

TkxRect TkxReflectionEffect::GetRect(const TkxRect& R) const
{
    TkxRect result = Inflated(R, 2);
    OffsetRect(result, 0, R.Height() + static_cast<float>(FOffset));
    return result;
}

void TkxReflectionEffect::ProcessEffect(TkxCanvas*, TkxBitmap& bitmap, float)
{
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    // (h - 1) * Length is exact in double.
    const auto a = static_cast<int>(std::nearbyint(double(h - 1) * double(FLength)));
    bitmap.FlipVertical();
    for (int y = 0; y < h; ++y) {
        TkxColor* row = bitmap.ScanLine(y);
        if (y >= a) {
            std::fill_n(row, w, TkxColor(0));
            continue;
        }
        const long double fade =
            static_cast<long double>(a - y) / static_cast<long double>(a) * FOpacity;
        // One extended-precision product per alpha value and row instead of one per pixel:
        // x87 arithmetic is slow, and a row has thousands of pixels but only 256 alphas.
        std::uint32_t alphaFor[256];
        for (std::uint32_t b = 0; b < 256; ++b) {
            const long double alpha = std::trunc(fade * static_cast<long double>(b));
            // Opacity above 1 would ask for more than 255; NaN (a damaged setting) gives 0.
            alphaFor[b] = static_cast<std::uint32_t>(alpha >= 0 ? std::min(alpha, 255.0L) : 0.0L);
        }
        for (int x = 0; x < w; ++x) {
            const TkxColor p = row[x];
            const std::uint32_t b = AlphaOf(p);
            if (b == 0)
                continue;
            row[x] = PremultiplyAlpha((UnpremultiplyAlpha(p) & 0x00FFFFFFu) | (alphaFor[b] << 24));
        }
    }
}
