// HSL conversions. Everything is computed in 32-bit floats: the bevel and the colour styles
// depend on the exact rounding of these values, so no step may be widened or fused.
#include "color.h"

#include <algorithm>
#include <cmath>

namespace {

// Round to nearest, ties to even (the default floating-point environment), kept to a byte.
std::uint32_t ToByte(float v)
{
    const float scaled = std::nearbyint(v * 255.0f);
    // p = 2L - q can come out a hair below zero; a channel never leaves 0..255.
    return static_cast<std::uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
}

float HueToChannel(float p, float q, float t)
{
    t -= std::floor(t);
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

// NaN goes to the lower bound, so a damaged look file cannot push NaN into a conversion.
float Clamp01(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

} // namespace

TkxHsl RGBToHSL(TkxColor color)
{
    const float r = static_cast<float>(RedOf(color)) / 255.0f;
    const float g = static_cast<float>(GreenOf(color)) / 255.0f;
    const float b = static_cast<float>(BlueOf(color)) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;

    TkxHsl hsl;
    hsl.L = (max + min) / 2.0f;
    if (max == min)
        return hsl;
    hsl.S = hsl.L < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float h;
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h /= 6.0f;
    if (h < 0.0f)
        h += 1.0f;
    hsl.H = h;
    return hsl;
}

TkxColor HSLToRGB(float h, float s, float l)
{
    if (s == 0.0f) {
        const std::uint32_t v = ToByte(l);
        return ColorOf(255, v, v, v);
    }
    const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    return ColorOf(255, ToByte(HueToChannel(p, q, h + 1.0f / 3.0f)), ToByte(HueToChannel(p, q, h)),
                   ToByte(HueToChannel(p, q, h - 1.0f / 3.0f)));
}

TkxColor ChangeHSL(TkxColor color, float dH, float dS, float dL)
{
    const TkxHsl hsl = RGBToHSL(color);
    const TkxColor rgb = HSLToRGB(Clamp01(hsl.H + dH), Clamp01(hsl.S + dS), Clamp01(hsl.L + dL));
    return (rgb & 0x00FFFFFFu) | (color & 0xFF000000u);
}
