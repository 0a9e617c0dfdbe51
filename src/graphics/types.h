// Basic value types shared by the whole graphics core; plain values, usable on any thread.
#pragma once

#include <cstdint>

// 32-bit ARGB colour, alpha in the top byte ($AARRGGBB). In memory (little endian) a pixel's
// bytes are blue, green, red, alpha, which is QImage::Format_ARGB32(_Premultiplied).
using TkxColor = std::uint32_t;

// Points and rectangles are in pixels, origin top left, y growing downwards.
struct TkxPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TkxPoint&, const TkxPoint&) = default;
};

struct TkxRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    friend bool operator==(const TkxRect&, const TkxRect&) = default;
};
