// Per-pixel colour helpers. Pure functions, callable from any thread.
#pragma once

#include "types.h"

#include <QString>

constexpr std::uint32_t AlphaOf(TkxColor c)
{
    return c >> 24;
}
constexpr std::uint32_t RedOf(TkxColor c)
{
    return (c >> 16) & 0xFF;
}
constexpr std::uint32_t GreenOf(TkxColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr std::uint32_t BlueOf(TkxColor c)
{
    return c & 0xFF;
}
constexpr TkxColor ColorOf(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Each colour channel c becomes floor(c * a / 255); alpha 0 gives 0, alpha 255 is unchanged.
TkxColor PremultiplyAlpha(TkxColor color);

// Each colour channel becomes trunc(c / (a / 255)) evaluated in extended precision (so $01010101
// gives $01FEFEFE), kept to its low 8 bits; alpha 0 gives 0, alpha 255 is unchanged.
TkxColor UnpremultiplyAlpha(TkxColor color);

// Scales the alpha byte to trunc(a * opacity) and keeps the colour channels; an opacity of 1 or
// more returns the colour unchanged. No premultiplication is involved.
TkxColor MakeColor(TkxColor color, float opacity);

// The colour text form: "#" and eight upper-case hexadecimal digits AARRGGBB ("#FF00FF00").
QString ColorToString(TkxColor color);

// Reads the colour text form: "" gives 0; "#" and hexadecimal digits; one of the 147 colour
// keywords of SVG 1.1 / CSS 3, any case ("white", "Aliceblue"), opaque; otherwise an integer,
// decimal or hexadecimal after "$". Text that is none of these gives 0 (transparent).
TkxColor StringToColor(const QString& text);

// HSL with H, S and L in [0, 1]; alpha is ignored on the way in.
struct TkxHsl {
    float H = 0;
    float S = 0;
    float L = 0;
};
TkxHsl RGBToHSL(TkxColor color);
// An opaque colour; each channel round(v * 255), ties to even.
TkxColor HSLToRGB(float h, float s, float l);
// Adds dH, dS and dL, clamps each component to [0, 1] and keeps the original alpha.
TkxColor ChangeHSL(TkxColor color, float dH, float dS, float dL);
