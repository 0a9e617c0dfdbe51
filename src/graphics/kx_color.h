// Per-pixel colour helpers. Pure functions, callable from any thread.
#pragma once

#include "kx_types.h"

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
